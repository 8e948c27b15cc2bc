// latency_probe: how soon a key press shows on the X display, and how evenly frames follow each
// other, measured from outside the program that draws.
//
//   latency_probe keys --keys K1,K2,... [--presses N] [--region X,Y,W,H] [--settle S]
//   latency_probe frames [--seconds S] [--region X,Y,W,H]
//
// keys presses the keys in turn in the X server (the XTest extension), each once, and grabs the
// region over and over from just before the press until it differs from what it showed before:
// one latency, from the press to the end of the grab that saw the change (late by at most one
// grab). The key is then released, the region left to settle (no change for S seconds, 0.15 by
// default), and the next press waits a random part of a 30 Hz step more, so that presses fall
// evenly over the program's own cycle. A press that changed nothing within a second counts as a
// second. It prints
//   latency presses N missed M min_ms A median_ms B p95_ms C poll_ms P
// frames grabs the region for S seconds (10 by default) and takes every change that comes 8 ms or
// more after the one before as a new frame (closer ones are the rest of the same frame):
//   frame_gaps gaps N p5_ms A median_ms B p95_ms C max_ms D poll_ms P
// P is the longest time between the starts of two grabs: the resolution of every figure.
// The region is the whole screen unless given. Exit status: 0 measured, 1 failed, 2 bad use.
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/x_grab.h"

static const int EXIT_MEASURED = 0;
static const int EXIT_FAILED = 1;
static const int EXIT_BAD_USE = 2;

static const double STEP_SECONDS = 1.0 / 30; // the stepping cycle presses are spread over
static const double MISSED_SECONDS = 1.0;     // a press that changed nothing by then is missed
static const double SETTLE_TIMEOUT_SECONDS = 10;
static const double SAME_FRAME_SECONDS = 0.008; // changes closer than this are one frame's parts

struct Watch {
  XGrab region;
  std::vector<unsigned char> shown; // the region as last seen
  double longest_gap; // between the starts of two grabs while measuring
  double last_grab;   // start of the last grab while measuring: 0 before the first, -1 when not measuring
};

static int usage() {
  fprintf(stderr, "usage: latency_probe keys --keys K1,K2,... [--presses N] [--region X,Y,W,H] [--settle S]\n"
                  "       latency_probe frames [--seconds S] [--region X,Y,W,H]\n");
  return EXIT_BAD_USE;
}

// Grabs the region once. Returns 1 when it differs from what was seen before (and keeps it as
// seen), 0 when not, -1 when the grab failed; *grab_end gets the time the grab ended.
static int grab_changed(Watch *w, double *grab_end) {
  double start = now_seconds();
  if (w->last_grab > 0 && start - w->last_grab > w->longest_gap) w->longest_gap = start - w->last_grab;
  if (w->last_grab >= 0) w->last_grab = start;
  XImage *image = take_grab(&w->region);
  *grab_end = now_seconds();
  if (!image) return -1;
  int row = grab_row_bytes(image);
  w->shown.resize((size_t)row * image->height);
  int changed = 0;
  for (int y = 0; y < image->height; y++) {
    unsigned char *seen = w->shown.data() + (size_t)row * y;
    const char *now = image->data + (size_t)image->bytes_per_line * y;
    if (memcmp(seen, now, row) != 0) {
      memcpy(seen, now, row);
      changed = 1;
    }
  }
  release_grab(&w->region, image);
  return changed;
}

// Grabs until the region has not changed for `settle` seconds. 0 when it settled.
static int wait_until_still(Watch *w, double settle) {
  w->last_grab = -1; // the pauses between grabs here are no part of the resolution
  double end;
  if (grab_changed(w, &end) < 0) return -1;
  double still_since = end, start = end;
  for (;;) {
    int changed = grab_changed(w, &end);
    if (changed < 0) return -1;
    if (changed) still_since = end;
    if (end - still_since >= settle) return 0;
    if (end - start > SETTLE_TIMEOUT_SECONDS) return -1;
    usleep(1000);
  }
}

// The value at fraction q of the sorted values, nearest rank.
static double quantile(const std::vector<double> &sorted, double q) {
  size_t rank = (size_t)(q * sorted.size() + 0.999999);
  if (rank < 1) rank = 1;
  if (rank > sorted.size()) rank = sorted.size();
  return sorted[rank - 1];
}

static int parse_region(const char *text, XGrab *region, Display *display) {
  int x, y, w, h;
  if (sscanf(text, "%d,%d,%d,%d", &x, &y, &w, &h) != 4 || x < 0 || y < 0 || w < 1 || h < 1) return 0;
  attach_grab(region, display, x, y, w, h);
  return 1;
}

static std::vector<KeyCode> parse_keys(Display *display, const char *text) {
  std::vector<KeyCode> codes;
  std::string all = text;
  size_t at = 0;
  while (at <= all.size()) {
    size_t comma = all.find(',', at);
    std::string name = all.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    KeySym sym = XStringToKeysym(name.c_str());
    KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
    if (code == 0) {
      fprintf(stderr, "latency_probe: no key %s\n", name.c_str());
      return {};
    }
    codes.push_back(code);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  return codes;
}

static int run_keys(Watch *w, const std::vector<KeyCode> &keys, int presses, double settle) {
  Display *display = w->region.display;
  std::mt19937 random(12345);
  std::uniform_real_distribution<double> phase(0, STEP_SECONDS);
  std::vector<double> latencies;
  int missed = 0;
  for (int i = 0; i < presses; i++) {
    if (wait_until_still(w, settle) != 0) {
      fprintf(stderr, "latency_probe: the region never settled\n");
      return EXIT_FAILED;
    }
    usleep((useconds_t)(phase(random) * 1e6));
    double end;
    if (grab_changed(w, &end) != 0) { // it moved on its own after all: try this press again
      i--;
      continue;
    }
    w->last_grab = 0;
    double pressed = now_seconds();
    XTestFakeKeyEvent(display, keys[i % keys.size()], True, CurrentTime);
    XFlush(display);
    int changed = 0;
    while (!changed && end - pressed < MISSED_SECONDS) {
      changed = grab_changed(w, &end);
      if (changed < 0) return EXIT_FAILED;
    }
    XTestFakeKeyEvent(display, keys[i % keys.size()], False, CurrentTime);
    XFlush(display);
    if (!changed) missed++;
    latencies.push_back(changed ? end - pressed : MISSED_SECONDS);
  }
  std::sort(latencies.begin(), latencies.end());
  printf("latency presses %d missed %d min_ms %.1f median_ms %.1f p95_ms %.1f poll_ms %.1f\n", presses, missed,
         latencies.front() * 1e3, quantile(latencies, 0.5) * 1e3, quantile(latencies, 0.95) * 1e3,
         w->longest_gap * 1e3);
  return EXIT_MEASURED;
}

static int run_frames(Watch *w, double seconds) {
  std::vector<double> gaps;
  double end, start = now_seconds(), last_change = -1, frame_start = -1;
  if (grab_changed(w, &end) < 0) return EXIT_FAILED;
  while (end - start < seconds) {
    int changed = grab_changed(w, &end);
    if (changed < 0) return EXIT_FAILED;
    if (!changed) continue;
    // The X server may take another client's grab between the requests of one frame: changes
    // that follow the last one closely are the rest of the same frame.
    if (last_change >= 0 && end - last_change < SAME_FRAME_SECONDS) {
      last_change = end;
      continue;
    }
    if (frame_start >= 0) gaps.push_back(end - frame_start);
    frame_start = last_change = end;
  }
  if (gaps.size() < 2) {
    fprintf(stderr, "latency_probe: the region hardly changed\n");
    return EXIT_FAILED;
  }
  std::sort(gaps.begin(), gaps.end());
  printf("frame_gaps gaps %zu p5_ms %.1f median_ms %.1f p95_ms %.1f max_ms %.1f poll_ms %.1f\n", gaps.size(),
         quantile(gaps, 0.05) * 1e3, quantile(gaps, 0.5) * 1e3, quantile(gaps, 0.95) * 1e3, gaps.back() * 1e3,
         w->longest_gap * 1e3);
  return EXIT_MEASURED;
}

int main(int argc, char **argv) {
  if (argc < 2) return usage();
  Display *display = open_probe_display("latency_probe");
  if (!display) return EXIT_BAD_USE;
  int event_base, error_base, major, minor;
  if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
    fprintf(stderr, "latency_probe: the display has no XTest extension\n");
    return EXIT_BAD_USE;
  }
  Watch w = {};
  const char *keys = nullptr;
  int presses = 60;
  double settle = 0.15, seconds = 10;
  int region_given = 0;
  for (int i = 2; i < argc; i += 2) {
    if (i + 1 >= argc) return usage();
    if (strcmp(argv[i], "--keys") == 0) keys = argv[i + 1];
    else if (strcmp(argv[i], "--presses") == 0) presses = atoi(argv[i + 1]);
    else if (strcmp(argv[i], "--settle") == 0) settle = atof(argv[i + 1]);
    else if (strcmp(argv[i], "--seconds") == 0) seconds = atof(argv[i + 1]);
    else if (strcmp(argv[i], "--region") == 0) {
      if (!parse_region(argv[i + 1], &w.region, display)) return usage();
      region_given = 1;
    } else
      return usage();
  }
  if (!region_given) attach_grab(&w.region, display, 0, 0, 0, 0);
  if (strcmp(argv[1], "keys") == 0) {
    if (!keys || presses < 1) return usage();
    std::vector<KeyCode> codes = parse_keys(display, keys);
    return codes.empty() ? EXIT_BAD_USE : run_keys(&w, codes, presses, settle);
  }
  if (strcmp(argv[1], "frames") == 0) return seconds > 0 ? run_frames(&w, seconds) : usage();
  return usage();
}
