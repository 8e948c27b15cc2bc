// Fuzz target: any bytes as a track map file, its preview in the options menu, then a whole short
// race on whatever map resulted.
//
// The first 22,510 bytes are the map file the loader sees; the bytes after them, which the loader
// never reads, choose the race: byte 0 the number of cars, byte 1 the laps, byte 2 the difficulty,
// byte 3 the human players and whether it is a demonstration race, and every later byte the keys
// the human cars hold for the next eight ticks. With the game folder's datafiles (the environment
// variable GRIDRUSH_GAME_DIR names it) a race frame is drawn now and then as well.
#include <allegro.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "display/display.h"
#include "frontend/frontend.h"
#include "fuzz/memory_file.h"
#include "input/input.h"
#include "race/race.h"
#include "race/race_state.h"
#include "shell/assets.h"
#include "shell/shell.h"
#include "track/track.h"

// Past the five-and-a-half-second countdown, and some way into the racing.
static const long RACE_TICKS = 400;
static const long TICKS_PER_KEY_BYTE = 8;
static const long DRAW_EVERY = 200;

// Bits of a key byte: what the human cars hold.
constexpr int HELD_BITS = CONTROL_KEY_UP | CONTROL_KEY_DOWN | CONTROL_KEY_LEFT | CONTROL_KEY_RIGHT | CONTROL_KEY_BUTTON1;

struct RaceBytes {
  const uint8_t *keys;
  size_t key_count;
};

static MemoryFile map_file;
static int can_draw = 0;
static long simulated_tick = 0;

static void no_alert(const char *, const char *) {}

// Loads the datafiles from the game folder, if one is named, so frames can be drawn.
static void load_datafiles_from_game_dir() {
  const char *dir = getenv("GRIDRUSH_GAME_DIR");
  char here[4096];
  if (!dir || !getcwd(here, sizeof here) || chdir(dir) != 0) return;
  can_draw = load_game_datafiles() ? -1 : 0;
  if (chdir(here) != 0) abort();
  if (!can_draw) unload_game_datafiles();
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) abort();
  set_color_depth(8);
  // The map file lives in memory; the loader opens it by name like any other.
  open_memory_file(&map_file, "track.map");
  invalid_map_alert = no_alert;
  load_datafiles_from_game_dir();
  screen = create_bitmap(SCREEN_W_PIXELS, SCREEN_H_PIXELS);
  ensure_minimap_bitmap();
  return 0;
}

// Every race global as the program starts, so that one input never depends on the one before.
static void reset_world() {
  for (View &v : views) release_view(&v);
  reset_race_state();
  restore_default_settings();
}

static uint8_t byte_at(const uint8_t *data, size_t size, size_t at) {
  return at < size ? data[at] : 0;
}

// The race the bytes after the map ask for, set as the options menu or the title would set it.
static RaceBytes configure_race(const uint8_t *data, size_t size) {
  size_t at = MAP_FILE_SIZE;
  racer_count = MIN_RACERS + byte_at(data, size, at) % MAX_RACERS;
  race_laps = MIN_LAPS + byte_at(data, size, at + 1) % 3;
  int difficulty = byte_at(data, size, at + 2) % 4;
  // The fourth choice is the tolerance a demonstration race runs with.
  ai_tolerance = difficulty < 3 ? tolerance_for_difficulty(difficulty) : 0;
  uint8_t players = byte_at(data, size, at + 3);
  human_players = 1 + (players & 1);
  demo_mode = (players & 4) ? -1 : 0;
  sound_on = (players & 8) ? 0 : -1;
  for (int i = 0; i < MAX_CARS; i++) controls[i].type = Computer;
  if (players & 2) controls[0].type = Fed;
  if ((players & 2) && human_players == 2) controls[1].type = Fed;
  RaceBytes race = {nullptr, 0};
  if (size > at + 4) race = RaceBytes{data + at + 4, size - at - 4};
  return race;
}

// Both human cars are fed the same keys.
static void hold_keys(uint8_t bits) {
  feed_controls(0, bits & HELD_BITS);
  feed_controls(1, bits & HELD_BITS);
}

static void run_ticks(const RaceBytes &race) {
  long n = 0;
  auto hold_race_keys = [&](long) {
    if (race_over != 0) return 0;
    size_t k = (size_t)(n++ / TICKS_PER_KEY_BYTE);
    hold_keys(k < race.key_count ? race.keys[k] : 0);
    return 1;
  };
  auto draw_and_check = [&](long) {
    if (can_draw && n % DRAW_EVERY == 0) draw_race_frame();
    race_end_check();
  };
  run_simulated_ticks(&simulated_tick, RACE_TICKS, hold_race_keys, draw_and_check);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  reset_world();
  fill_memory_file(&map_file, data, size);
  load_track_map(map_file.path);
  // The options menu previews every track it loads.
  draw_minimap();
  RaceBytes race = configure_race(data, size);
  layout_views(human_players == 2 || demo_mode == -1);
  setup_race();
  run_ticks(race);
  end_race();
  return 0;
}
