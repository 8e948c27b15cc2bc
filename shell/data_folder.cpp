// Where the game's files are: the working directory first, then the data folder of an
// installation, or the executable's own folder.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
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

int install_library(int system_id) {
  // The library converts every file name between its own text format (UTF-8 by default) and the
  // locale's file name encoding, which with no locale at all (cron, services, a clean
  // environment) is 7-bit: a path beyond ASCII came out as another path, and every file under it
  // as missing. The game's paths are the bytes the file system holds; with one byte a character
  // on both sides the library passes them through untouched, in every locale. The game writes
  // only ASCII text.
  set_uformat(U_ASCII);
  set_filename_encoding(U_ASCII);
  int result = install_allegro(system_id, &errno, atexit);
  // Start-up sets the encoding from the locale.
  set_filename_encoding(U_ASCII);
  return result;
}

int path_bytes_of_library_name(const char *name, char *out, int size) {
  // The library hands names on in its current text format; after install_library that is the
  // bytes themselves, and this a copy. Any other format (a tool that started the library itself)
  // writes each byte above 127 as two, which this gives back.
  do_uconvert(name, U_CURRENT, out, U_ASCII, size);
  return (int)strlen(out) < size - 1 ? 1 : 0;
}

// The folder of the running executable, where the library looks for its own files.
static char program_folder[DATA_PATH_MAX];

void find_data_folder() {
  // Room for a path of DATA_PATH_MAX bytes each written as two.
  static char library_name[2 * DATA_PATH_MAX];
  char executable[DATA_PATH_MAX];
  get_executable_name(library_name, sizeof library_name);
  // A path too long for the game's buffers leaves the working directory alone, where every file
  // is looked for first anyway.
  program_folder[0] = '\0';
  if (!path_bytes_of_library_name(library_name, executable, sizeof executable) ||
      !data_folder_of(executable, data_folder, sizeof data_folder)) {
    data_folder[0] = '\0';
    return;
  }
  const char *slash = strrchr(executable, '/');
  if (slash) snprintf(program_folder, sizeof program_folder, "%.*s", slash == executable ? 1 : (int)(slash - executable), executable);
}

// Something of that name that a file can be read from: anything but a folder.
static int is_there(const char *path) {
  struct stat s;
  return stat(path, &s) == 0 && !S_ISDIR(s.st_mode);
}

static int is_regular(const char *path) {
  struct stat s;
  return stat(path, &s) == 0 && S_ISREG(s.st_mode);
}

int data_file_path(const char *name, char *out, int size) {
  int n = data_folder[0] && !is_there(name) ? snprintf(out, size, "%s/%s", data_folder, name)
                                            : snprintf(out, size, "%s", name);
  return n >= 0 && n < size ? 1 : 0;
}

// The synthesiser opens every patches file it considers, even to learn whether it is there: one
// that is not a regular file (a FIFO waits for a writer for ever) must never reach it.
static int refuse_patches(const char *path) {
  report_reason("gridrush: %s: cannot open: not a regular file; the game plays no music", path);
  return 0;
}

int use_data_folder_patches() {
  char found[DATA_PATH_MAX];
  if (!data_file_path(PATCHES_FILE, found, sizeof found) || !is_there(found)) {
    // None of the game's: the library looks beside the executable.
    char beside[DATA_PATH_MAX];
    int n = snprintf(beside, sizeof beside, "%s/%s", program_folder, PATCHES_FILE);
    if (program_folder[0] && n > 0 && n < (int)sizeof beside && is_there(beside) && !is_regular(beside))
      return refuse_patches(beside);
    return -1;
  }
  if (!is_regular(found)) return refuse_patches(found);
  // The synthesiser looks for a relative name beside the executable: one in the working
  // directory is named from the root.
  char path[DATA_PATH_MAX];
  char here[DATA_PATH_MAX];
  if (found[0] == '/') {
    snprintf(path, sizeof path, "%s", found);
  } else {
    if (!getcwd(here, sizeof here)) return -1;
    int n = snprintf(path, sizeof path, "%s/%s", here, found);
    if (n < 0 || n >= (int)sizeof path) return -1;
  }
  // The library parses the text into its own tables; kept for the whole run all the same.
  static char config[DATA_PATH_MAX + 32];
  int n = snprintf(config, sizeof config, "[sound]\npatches = %s\n", path);
  if (n > 0 && n < (int)sizeof config) override_config_data(config, n);
  return -1;
}
