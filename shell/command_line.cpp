// The command line: the screen mode the player asks for, the usage and the version.
#include <cerrno>
#include <cstring>

#include <allegro.h>

#include "net/net.h"
#include "shell/shell.h"

#ifndef GRIDRUSH_VERSION
// Stands in when the build defines no version, so --version still has text to print.
#define GRIDRUSH_VERSION "unknown"
#endif

const char GAME_VERSION[] = GRIDRUSH_VERSION;
const char WINDOW_TITLE[] = "Gridrush";

int screen_choice = SCREEN_AUTO;

// The text goes through fprintf as a format: its one conversion takes NET_DEFAULT_PORT, and a
// literal percent sign added here must be doubled.
static void print_usage(FILE *to) {
  fprintf(to,
          "usage: gridrush [--windowed | --fullscreen] [--host [PORT] | --join HOST[:PORT]] [--record FILE]\n"
          "                [--power-save] [--verbose] [--playdemo FILE | --timedemo FILE] [--help] [--version]\n"
          "  --windowed         play in a window\n"
          "  --fullscreen       play on the whole screen\n"
          "  --host [PORT]      race a guest on another machine: listen on UDP port PORT (%d)\n"
          "  --join HOST[:PORT] race on the machine HOST (a name or an IPv4 address) that hosts\n"
          "  --record FILE      write a demo of every race: the first to FILE, then FILE.2, FILE.3, ...\n"
          "  --playdemo FILE    show the race of a demo again, tick for tick; Esc leaves\n"
          "  --timedemo FILE    draw the race of a demo as fast as it can and print how fast\n"
          "  --power-save       draw a frame only when the game has moved on, and rest between\n"
          "                     its steps: less processor and battery, the same race\n"
          "  --verbose          say on standard error why a file was refused\n"
          "  --help             print this help and exit\n"
          "  --version          print the version and exit\n",
          NET_DEFAULT_PORT);
}

// Returns -1 when every argument was accepted, 0 once help or the version is printed, and 2 after
// a bad option. Arguments are taken left to right: of two screen options the last one holds, and
// --help ends the reading before later arguments are looked at.
int read_command_line(int argc, char **argv, FILE *out, FILE *err) {
  for (int i = 1; i < argc; i++) {
    const char *a = argv[i];
    if (strcmp(a, "--windowed") == 0) {
      screen_choice = SCREEN_WINDOWED;
    } else if (strcmp(a, "--fullscreen") == 0) {
      screen_choice = SCREEN_FULLSCREEN;
    } else if (strcmp(a, "--power-save") == 0) {
      pacing = PACE_POWER_SAVE;
    } else if (strcmp(a, "--verbose") == 0) {
      verbose_reasons = -1;
    } else if (strcmp(a, "--help") == 0) {
      print_usage(out);
      return 0;
    } else if (strcmp(a, "--version") == 0) {
      fprintf(out, "gridrush %s\n", GAME_VERSION);
      return 0;
    } else if (int used = read_online_option(argc, argv, i, err)) {
      // The option readers answer 0 for an option that is not theirs, which lets the chain go on,
      // a negative number for a refused one, and otherwise how many arguments they took.
      if (used < 0) {
        print_usage(err);
        return 2;
      }
      // The loop's own i++ steps over one of them: with 2 taken, i moves on by 1 here and by 1
      // there.
      i += used - 1;
    } else if (int taken = read_demo_option(argc, argv, i, err)) {
      if (taken < 0) {
        print_usage(err);
        return 2;
      }
      i += taken - 1;
    } else {
      fprintf(err, "gridrush: unknown option '%s'\n", a);
      print_usage(err);
      return 2;
    }
  }
  // Checked after the loop, when all the options are known, so their order does not matter.
  if (!check_demo_options(err)) return 2;
  return -1;
}

int screen_driver(int choice) {
  switch (choice) {
  case SCREEN_WINDOWED: return GFX_AUTODETECT_WINDOWED;
  case SCREEN_FULLSCREEN: return GFX_AUTODETECT_FULLSCREEN;
  default: return GFX_AUTODETECT;
  }
}

// Output is buffered, so a failed write may only show at the flush; ferror also catches one that
// failed earlier. In that case errno can still be 0 from the reset, and the message falls back to
// "write error". Returns 1 when all was written, else 0.
int output_written(FILE *out, const char *program) {
  errno = 0;
  if (fflush(out) == 0 && !ferror(out)) return 1;
  fprintf(stderr, "%s: cannot write %s: %s\n", program, out == stdout ? "to standard output" : "the output",
          errno ? strerror(errno) : "write error");
  return 0;
}
