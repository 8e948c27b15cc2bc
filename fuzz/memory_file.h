// A file that lives in memory, for fuzz targets: the game's loaders open files by name, and each
// input is written into the one file again rather than onto the disk.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

struct MemoryFile {
  int fd;
  char path[64]; // the name the loaders open it by
};

// Makes the file; aborts when it cannot, since no input could be tried.
inline void open_memory_file(MemoryFile *file, const char *name) {
  file->fd = memfd_create(name, 0);
  if (file->fd < 0) abort();
  snprintf(file->path, sizeof file->path, "/proc/self/fd/%d", file->fd);
}

// The file now holds exactly these bytes.
inline void fill_memory_file(const MemoryFile *file, const uint8_t *data, size_t size) {
  if (ftruncate(file->fd, 0) != 0) abort();
  if (size && pwrite(file->fd, data, size, 0) != (ssize_t)size) abort();
}
