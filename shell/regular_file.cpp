// Opening only regular files. Everything the game and its tools read (datafiles, instrument
// patches, maps, sources) and the files they write go through here: opening a FIFO waits for the
// other end, and a device such as /dev/zero never ends.
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shell/values.h"

int open_regular_at(int folder, const char *name, int flags, int *not_regular) {
  if (not_regular) *not_regular = 0;
  int fd = openat(folder, name, flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    // A FIFO opened for writing without a reader refuses at once instead of waiting.
    if (errno == ENXIO && not_regular) *not_regular = 1;
    return -1;
  }
  struct stat info = {};
  int status = fcntl(fd, F_GETFL);
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || status < 0 ||
      fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    int was_regular = S_ISREG(info.st_mode);
    close(fd);
    if (not_regular && !was_regular) *not_regular = 1;
    errno = EINVAL;
    return -1;
  }
  return fd;
}

int open_regular(const char *path, int flags, int *not_regular) {
  return open_regular_at(AT_FDCWD, path, flags, not_regular);
}

FILE *open_regular_file(const char *path, int *not_regular) {
  int fd = open_regular(path, O_RDONLY, not_regular);
  if (fd < 0) return NULL;
  FILE *file = fdopen(fd, "rb");
  if (!file) close(fd);
  return file;
}

const char *open_failure(int not_regular) { return not_regular ? "not a regular file" : strerror(errno); }
