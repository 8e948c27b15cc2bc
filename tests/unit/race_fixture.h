// Shared state handling for the race's unit tests: a clean race world, tiny maps, a sound recorder.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "display/display.h"
#include "input/input.h"
#include "race/race.h"
#include "race/race_state.h"
#include "shell/shell.h"
#include "test_support.h"
#include "track/track.h"

// One sound the race asked for.
struct HeardSound {
  int call;
  int entry;
  int frequency;
};

inline std::vector<HeardSound> &heard_sounds() {
  static std::vector<HeardSound> heard;
  return heard;
}

inline void record_race_sound(int call, int entry, int frequency) {
  heard_sounds().push_back(HeardSound{call, entry, frequency});
}

// How often the race asked for `entry` by `call` since the last reset.
inline int times_heard(int call, int entry) {
  int n = 0;
  for (const HeardSound &s : heard_sounds())
    if (s.call == call && s.entry == entry) n++;
  return n;
}

inline void release_race_bitmaps() {
  for (Car &car : cars) {
    if (car.bitmap) destroy_bitmap(car.bitmap);
    car.bitmap = nullptr;
  }
  if (countdown_bitmap) destroy_bitmap(countdown_bitmap);
  countdown_bitmap = nullptr;
}

// Every race global back to program start, the map empty, sounds recorded instead of played.
inline void reset_race_world() {
  start_headless_allegro();
  release_race_bitmaps();
  for (View &v : views) release_view(&v);
  reset_race_state();
  restore_default_settings();
  for (int k = 0; k < KEY_MAX; k++) key[k] = 0;
  heard_sounds().clear();
  race_sound = record_race_sound;
}

// A car on the ground as race set-up leaves it, at (x, y).
inline Car *place_car(int i, int x, int y) {
  Car *car = &cars[i];
  sprite_init(car, x, y, CAR_SIZE, CAR_SIZE);
  car->z = 1.0f;
  car->accel = 0.3f;
  car->top_speed = 15;
  return car;
}

// Fills the cells of columns [c0, c1] and rows [r0, r1] with one code.
inline void fill_cells(int c0, int r0, int c1, int r1, int code) {
  for (int c = c0; c <= c1; c++)
    for (int r = r0; r <= r1; r++) set_map_cell(c, r, code);
}

// One checkpoint record as the scan would build it for a marker in (column, row).
inline void put_checkpoint(int k, int column, int row) { fill_checkpoint(&checkpoints[k], column, row); }

// Advances the counters over simulated logic tick n and runs that tick with its end check.
inline void run_one_tick(long n) {
  simulated_race_tick(n);
  race_end_check();
}

class RaceTest : public ::testing::Test {
protected:
  void SetUp() override { reset_race_world(); }
  void TearDown() override {
    race_sound = play_race_sound;
    release_race_bitmaps();
  }
};
