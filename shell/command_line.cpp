// The command line: the screen mode the player asks for, the usage and the version.
#include <cerrno>
#include <cstring>

#include <allegro.h>

#include "shell/shell.h"

#ifndef GRIDRUSH_VERSION
#define GRIDRUSH_VERSION "unknown"
#endif

const char GAME_VERSION[] = GRIDRUSH_VERSION;
const char WINDOW_TITLE[] = "Gridrush";

int screen_choice = SCREEN_AUTO;

static void print_usage(FILE *to) {
  fputs("usage: gridrush [--windowed | --fullscreen] [--help] [--version]\n"
        "  --windowed    play in a window\n"
        "  --fullscreen  play on the whole screen\n"
        "  --help        print this help and exit\n"
        "  --version     print the version and exit\n",
        to);
}

int read_command_line(int argc, char **argv, FILE *out, FILE *err) {
  for (int i = 1; i < argc; i++) {
    const char *a = argv[i];
    if (strcmp(a, "--windowed") == 0) {
      screen_choice = SCREEN_WINDOWED;
    } else if (strcmp(a, "--fullscreen") == 0) {
      screen_choice = SCREEN_FULLSCREEN;
    } else if (strcmp(a, "--help") == 0) {
      print_usage(out);
      return 0;
    } else if (strcmp(a, "--version") == 0) {
      fprintf(out, "gridrush %s\n", GAME_VERSION);
      return 0;
    } else {
      fprintf(err, "gridrush: unknown option '%s'\n", a);
      print_usage(err);
      return 2;
    }
  }
  return -1;
}

int screen_driver(int choice) {
  switch (choice) {
  case SCREEN_WINDOWED: return GFX_AUTODETECT_WINDOWED;
  case SCREEN_FULLSCREEN: return GFX_AUTODETECT_FULLSCREEN;
  default: return GFX_AUTODETECT;
  }
}

int output_written(FILE *out, const char *program) {
  errno = 0;
  if (fflush(out) == 0 && !ferror(out)) return 1;
  fprintf(stderr, "%s: cannot write %s: %s\n", program, out == stdout ? "to standard output" : "the output",
          errno ? strerror(errno) : "write error");
  return 0;
}
