// Fuzz target: any bytes as a datafile. Whatever the start-up check lets through, the library's
// loader must load (or refuse) without a crash, and the loaded file must unload cleanly.
#include <allegro.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

#include "shell/assets.h"

static int data_fd = -1;
static char data_path[64];

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) abort();
  set_color_depth(8);
  data_fd = memfd_create("game.dat", 0);
  if (data_fd < 0) abort();
  snprintf(data_path, sizeof data_path, "/proc/self/fd/%d", data_fd);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (ftruncate(data_fd, 0) != 0) abort();
  if (size && pwrite(data_fd, data, size, 0) != (ssize_t)size) abort();
  if (!datafile_is_intact(data_path)) return 0;
  DATAFILE *loaded = load_datafile(data_path);
  if (!loaded) return 0;
  // Start-up's catalogue check walks the entries of whatever was loaded.
  datafile_matches(loaded, RACE_ENTRY_KINDS, RACE_ENTRY_COUNT);
  datafile_matches(loaded, TRACK_ENTRY_KINDS, TRACK_ENTRY_COUNT);
  datafile_matches(loaded, BIGPICS_ENTRY_KINDS, BIGPICS_ENTRY_COUNT);
  datafile_matches(loaded, MUSIC_ENTRY_KINDS, SONG_COUNT);
  unload_datafile(loaded);
  return 0;
}
