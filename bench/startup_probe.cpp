// startup_probe: how soon a program shows its first picture on the X display, measured from outside.
//
//   startup_probe exec [--timeout S] [--shot FILE.ppm] PROGRAM [ARGS...]
//   startup_probe wait [--timeout S]
//
// exec starts PROGRAM (in the current folder) and grabs the whole root window over and over until
// it shows a picture: two pixels of different colours. (A screen all of one colour is no picture:
// the empty display, the game's black screen, and the one flat colour the library's mode switch
// shows for a moment.) It prints
//   first_frame_seconds F poll_seconds P polls N
// where F runs from just before the exec to the end of the grab that saw the picture (an upper
// bound, late by at most one poll), P is the longest time between the starts of two grabs (the
// resolution) and N the number of grabs. The program is then ended. wait only grabs until the
// screen shows a picture. Grabs go through shared memory when the server offers it.
// Exit status: 0 seen, 1 not seen within the time-out (or the program ended first), 2 bad use.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/x_grab.h"

static const int EXIT_SEEN = 0;
static const int EXIT_NOT_SEEN = 1;
static const int EXIT_BAD_USE = 2;

struct Probe {
  XGrab screen; // the whole screen
  double timeout;
  const char *shot;
  double longest_gap;
  long polls;
};

static int usage() {
  fprintf(stderr, "usage: startup_probe exec [--timeout S] [--shot FILE.ppm] PROGRAM [ARGS...]\n"
                  "       startup_probe wait [--timeout S]\n");
  return EXIT_BAD_USE;
}

// -1 when the grab holds two pixels of different colours; 32-bit pixels are read a word at a time.
static int shows_picture(XImage *image) {
  unsigned long mask = image->red_mask | image->green_mask | image->blue_mask;
  unsigned long first = XGetPixel(image, 0, 0) & mask;
  if (image->bits_per_pixel == 32) {
    for (int y = 0; y < image->height; y++) {
      const unsigned int *row = (const unsigned int *)(image->data + (long)y * image->bytes_per_line);
      for (int x = 0; x < image->width; x++)
        if ((row[x] & mask) != first) return -1;
    }
    return 0;
  }
  for (int y = 0; y < image->height; y++)
    for (int x = 0; x < image->width; x++)
      if ((XGetPixel(image, x, y) & mask) != first) return -1;
  return 0;
}

// Writes the grab as a binary PPM, 8 bits a channel.
static void save_ppm(XImage *image, const char *path) {
  FILE *f = fopen(path, "wb");
  if (!f) return;
  fprintf(f, "P6\n%d %d\n255\n", image->width, image->height);
  for (int y = 0; y < image->height; y++)
    for (int x = 0; x < image->width; x++) {
      unsigned long p = XGetPixel(image, x, y);
      unsigned char rgb[3] = {(unsigned char)((p & image->red_mask) >> 16),
                              (unsigned char)((p & image->green_mask) >> 8),
                              (unsigned char)(p & image->blue_mask)};
      fwrite(rgb, 1, 3, f);
    }
  fclose(f);
}

// Grabs until the screen shows a picture, the time-out passes or `child` (when not 0) ends.
// Returns the time at the end of the grab that saw the picture, or a negative number when none did.
static double grab_until_picture(Probe *probe, double start, pid_t child) {
  double last_grab = -1;
  for (;;) {
    double grab_start = now_seconds();
    if (last_grab >= 0 && grab_start - last_grab > probe->longest_gap) probe->longest_gap = grab_start - last_grab;
    last_grab = grab_start;
    XImage *image = take_grab(&probe->screen);
    double grab_end = now_seconds();
    probe->polls++;
    int seen = image && shows_picture(image);
    if (seen && probe->shot) save_ppm(image, probe->shot);
    release_grab(&probe->screen, image);
    if (seen) return grab_end;
    if (grab_end - start > probe->timeout) return -1;
    if (child && waitpid(child, nullptr, WNOHANG) == child) return -1;
  }
}

// Ends the program: asked first, then killed, since a program stuck in its shut-down never goes.
static void end_child(pid_t child) {
  kill(child, SIGTERM);
  for (int i = 0; i < 200; i++) {
    if (waitpid(child, nullptr, WNOHANG) == child) return;
    usleep(10000);
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

static int run_exec(Probe *probe, char **program) {
  double start = now_seconds();
  pid_t child = fork();
  if (child < 0) return EXIT_BAD_USE;
  if (child == 0) {
    execvp(program[0], program);
    _exit(127);
  }
  double seen = grab_until_picture(probe, start, child);
  end_child(child);
  if (seen < 0) {
    fprintf(stderr, "startup_probe: no picture within %.1f s\n", probe->timeout);
    return EXIT_NOT_SEEN;
  }
  printf("first_frame_seconds %.4f poll_seconds %.4f polls %ld\n", seen - start, probe->longest_gap, probe->polls);
  return EXIT_SEEN;
}

int main(int argc, char **argv) {
  if (argc < 2) return usage();
  Probe probe = {};
  probe.timeout = 10;
  int i = 2;
  for (; i + 1 < argc && strncmp(argv[i], "--", 2) == 0; i += 2) {
    if (strcmp(argv[i], "--timeout") == 0) probe.timeout = atof(argv[i + 1]);
    else if (strcmp(argv[i], "--shot") == 0) probe.shot = argv[i + 1];
    else return usage();
  }
  Display *display = open_probe_display("startup_probe");
  if (!display) return EXIT_BAD_USE;
  attach_grab(&probe.screen, display, 0, 0, 0, 0);
  if (strcmp(argv[1], "exec") == 0) return i < argc ? run_exec(&probe, argv + i) : usage();
  if (strcmp(argv[1], "wait") == 0)
    return grab_until_picture(&probe, now_seconds(), 0) >= 0 ? EXIT_SEEN : EXIT_NOT_SEEN;
  return usage();
}
