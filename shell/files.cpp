// Questions about files that the game's loaders ask before they open one.
#include "shell/files.h"

#include <sys/stat.h>

int is_regular_file(const char *path) {
  struct stat s;
  return stat(path, &s) == 0 && S_ISREG(s.st_mode) ? -1 : 0;
}
