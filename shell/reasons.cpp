// Where the reasons behind a refused file go. The game's own box says that a file was refused; the
// reason, which only someone mending the files needs, is asked for with --verbose.
#include <cstdarg>
#include <cstdio>

#include <allegro.h>

#include "shell/shell.h"

int verbose_reasons = 0;

// Headless programs (the tools, the tests) have no box to show: there the reason is all anyone sees.
static int no_box_can_be_shown() { return !system_driver || system_driver->id == SYSTEM_NONE; }

void report_reason(const char *format, ...) {
  if (verbose_reasons != -1 && !no_box_can_be_shown()) return;
  va_list args;
  va_start(args, format);
  vfprintf(stderr, format, args);
  va_end(args);
  fputc('\n', stderr);
  fflush(stderr);
}
