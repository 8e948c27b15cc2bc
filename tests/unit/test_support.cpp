#include "test_support.h"

#include <cerrno>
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
  screen = fake;
  return fake;
}

bool load_real_datafiles() {
  start_headless_allegro();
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

void install_simulated_timer() { pace_idle_hook = advance_simulated_timer; }
