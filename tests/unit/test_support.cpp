/*
 * Lets tests run without a window: Allegro starts once with no system driver, a memory bitmap
 * stands in as the global screen, and a pass hook feeds timer ticks by hand. Set-up state sits in
 * statics, so it lasts for the whole process and later calls reuse it. The other helpers move raw
 * bytes to and from files and measure colours; both the Lab conversion and the luminance first
 * turn 6-bit channels into linear light.
 */
#include "test_support.h"

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "shell/assets.h"
#include "shell/shell.h"

void start_headless_allegro() {
  static bool started = false;
  if (started) return;
  started = true;
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
    fprintf(stderr, "install_allegro failed\n");
    abort();
  }
  set_color_depth(8);
}

BITMAP *headless_screen() {
  start_headless_allegro();
  static BITMAP *fake = nullptr;
  if (!fake) {
    fake = create_bitmap(SCREEN_W_PIXELS, SCREEN_H_PIXELS);
    clear_bitmap(fake);
  }
  // Set on every call, so a test that pointed screen elsewhere gets this bitmap back. Only the
  // first call clears it, so later callers find the pixels of earlier ones.
  screen = fake;
  return fake;
}

bool load_real_datafiles() {
  start_headless_allegro();
  // 0 means not tried yet, 1 loaded, -1 failed; a failure is remembered, and the load is not tried
  // again.
  static int loaded = 0;
  if (loaded == 0) loaded = load_game_datafiles() ? 1 : -1;
  return loaded == 1;
}

// The build names both folders when it compiles the tests.
std::string source_dir() { return GRIDRUSH_SOURCE_DIR; }
std::string build_dir() { return GRIDRUSH_BUILD_DIR; }

std::string read_file(const std::string &path) {
  std::string bytes;
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return bytes;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  fclose(f);
  return bytes;
}

std::string write_temp_file(const std::string &name, const void *bytes, size_t size) {
  static std::string folder;
  if (folder.empty()) {
    // mkdtemp writes the folder's real name over the X's, so the pattern must be a writable array.
    char pattern[] = "/tmp/gridrush-test-XXXXXX";
    folder = mkdtemp(pattern);
  }
  std::string path = folder + "/" + name;
  FILE *f = fopen(path.c_str(), "wb");
  if (size) fwrite(bytes, 1, size, f);
  fclose(f);
  return path;
}

static long simulated_tick = 0;
static void advance_simulated_timer() { simulate_timer_tick(++simulated_tick); }

void install_simulated_timer() { pace_pass_hook = advance_simulated_timer; }

// 2 of 63 is about 0.032 and takes the straight part of the curve; 3 of 63 is about 0.048 and
// takes the power part.
static double linear_channel(int six_bits) {
  double v = six_bits / 63.0;
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

static double lab_f(double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; }

LabColour lab_of(const RGB &c) {
  double r = linear_channel(c.r), g = linear_channel(c.g), b = linear_channel(c.b);
  double x = (0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047;
  double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  double z = (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883;
  return {116 * lab_f(y) - 16, 500 * (lab_f(x) - lab_f(y)), 200 * (lab_f(y) - lab_f(z))};
}

double delta_e(const LabColour &x, const LabColour &y) {
  return std::sqrt((x.l - y.l) * (x.l - y.l) + (x.a - y.a) * (x.a - y.a) + (x.b - y.b) * (x.b - y.b));
}

double relative_luminance(const RGB &c) {
  return 0.2126 * linear_channel(c.r) + 0.7152 * linear_channel(c.g) + 0.0722 * linear_channel(c.b);
}

double contrast_ratio(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

double mean_luminance(BITMAP *b, const RGB *pal, int x1, int y1, int x2, int y2) {
  double sum = 0;
  for (int y = y1; y <= y2; y++)
    for (int x = x1; x <= x2; x++) sum += relative_luminance(pal[getpixel(b, x, y)]);
  // Both ends count, hence the + 1: a box from 0 to 9 is 10 pixels wide.
  return sum / ((x2 - x1 + 1) * (y2 - y1 + 1));
}

double mean_luminance(BITMAP *b, const RGB *pal) { return mean_luminance(b, pal, 0, 0, b->w - 1, b->h - 1); }
