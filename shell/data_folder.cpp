// Where the game's files are: the working directory first, then the data folder of an
// installation, or the executable's own folder.
#include <sys/stat.h>
#include <unistd.h>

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

int path_bytes_of_library_name(const char *name, char *out, int size) {
  // The library reads the path's bytes as 8-bit characters and hands them on in its own text
  // format (UTF-8), so each byte above 127 comes back as two; this gives the bytes back. Its
  // file routines take the bytes themselves.
  do_uconvert(name, U_CURRENT, out, U_ASCII, size);
  return (int)strlen(out) < size - 1 ? 1 : 0;
}

void find_data_folder() {
  // Room for a path of DATA_PATH_MAX bytes each written as two.
  static char library_name[2 * DATA_PATH_MAX];
  char executable[DATA_PATH_MAX];
  get_executable_name(library_name, sizeof library_name);
  // A path too long for the game's buffers leaves the working directory alone, where every file
  // is looked for first anyway.
  if (!path_bytes_of_library_name(library_name, executable, sizeof executable) ||
      !data_folder_of(executable, data_folder, sizeof data_folder))
    data_folder[0] = '\0';
}

// Something of that name that a file can be read from: anything but a folder.
static int is_there(const char *path) {
  struct stat s;
  return stat(path, &s) == 0 && !S_ISDIR(s.st_mode);
}

int data_file_path(const char *name, char *out, int size) {
  int n = data_folder[0] && !is_there(name) ? snprintf(out, size, "%s/%s", data_folder, name)
                                            : snprintf(out, size, "%s", name);
  return n >= 0 && n < size ? 1 : 0;
}

void use_data_folder_patches() {
  char found[DATA_PATH_MAX];
  if (!data_file_path(PATCHES_FILE, found, sizeof found) || !is_there(found)) return;
  // The synthesiser looks for a relative name beside the executable: one in the working
  // directory is named from the root.
  char path[DATA_PATH_MAX];
  char here[DATA_PATH_MAX];
  if (found[0] == '/') {
    snprintf(path, sizeof path, "%s", found);
  } else {
    if (!getcwd(here, sizeof here)) return;
    int n = snprintf(path, sizeof path, "%s/%s", here, found);
    if (n < 0 || n >= (int)sizeof path) return;
  }
  // The library parses the text into its own tables; kept for the whole run all the same.
  static char config[DATA_PATH_MAX + 32];
  int n = snprintf(config, sizeof config, "[sound]\npatches = %s\n", path);
  if (n > 0 && n < (int)sizeof config) override_config_data(config, n);
}
