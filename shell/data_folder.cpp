// Where the game's files are: the data folder of an installation, or the executable's own folder.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include <allegro.h>

#include "shell/shell.h"

// The build passes the installation's data folder as seen from its games folder.
#ifndef GRIDRUSH_DATA_FROM_GAMES
#define GRIDRUSH_DATA_FROM_GAMES "../share/games/gridrush"
#endif

const char INSTALLED_DATA_FROM_GAMES[] = GRIDRUSH_DATA_FROM_GAMES;

char data_folder[DATA_PATH_MAX] = "";

static int is_folder(const char *path) {
  struct stat s;
  return stat(path, &s) == 0 && S_ISDIR(s.st_mode);
}

int data_folder_of(const char *executable, char *out, int size) {
  const char *slash = strrchr(executable, '/');
  // A bare name was found on the search path or started from its own folder: "." either way.
  int dir_length = slash ? (int)(slash - executable) : 1;
  const char *dir = slash ? executable : ".";
  // The root folder keeps its one slash.
  if (slash == executable) dir_length = 1;
  int n = snprintf(out, size, "%.*s/%s", dir_length, dir, INSTALLED_DATA_FROM_GAMES);
  if (n < 0 || n >= size) return 0;
  if (is_folder(out)) return 1;
  n = snprintf(out, size, "%.*s", dir_length, dir);
  return n >= 0 && n < size ? 1 : 0;
}

void find_data_folder() {
  char executable[DATA_PATH_MAX];
  get_executable_name(executable, sizeof executable);
  // A path too long for the game's buffers leaves the working directory, where it looked before.
  if (!data_folder_of(executable, data_folder, sizeof data_folder)) data_folder[0] = '\0';
}

int data_file_path(const char *name, char *out, int size) {
  int n = data_folder[0] ? snprintf(out, size, "%s/%s", data_folder, name) : snprintf(out, size, "%s", name);
  return n >= 0 && n < size ? 1 : 0;
}

void use_data_folder_patches() {
  char path[DATA_PATH_MAX];
  if (!data_file_path(PATCHES_FILE, path, sizeof path) || !exists(path)) return;
  // The library parses the text into its own tables; kept for the whole run all the same.
  static char config[DATA_PATH_MAX + 32];
  int n = snprintf(config, sizeof config, "[sound]\npatches = %s\n", path);
  if (n > 0 && n < (int)sizeof config) override_config_data(config, n);
}
