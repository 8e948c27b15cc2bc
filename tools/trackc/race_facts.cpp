// What the race does with a track, found by running the race's own code headless: where its set-up
// puts the grid and the start box, which checkpoints its scan finds, how fast road and boosts let a
// car go, how long a jump lasts. The checks then follow the race instead of a copy of its numbers.
// Each measurement races with the state set aside and gives it back, as the check does: a program
// that checks a track, the editor among them, finds its own race state as it left it.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <allegro.h>

#include "input/input.h"
#include "race/race.h"
#include "race/race_state.h"
#include "tools/trackc/trackc.h"

RaceFacts race_facts;

// Where the program's own race state waits while a measurement races.
static RaceState program_state;

// A car at `speed` on a scratch track of one code, as the terrain step leaves it after one tick.
static Car *car_on_ground(int code, float speed) {
  memset(track_map, code, sizeof track_map);
  Car *car = &cars[0];
  sprite_init(car, WORLD_SIZE / 2, WORLD_SIZE / 2, CAR_SIZE, CAR_SIZE);
  car->z = 1.0f;
  car->speed = speed;
  car->angle = 64;
  // No ceiling left from an earlier measurement may slow the car before the ground acts.
  car->top_speed = INT_MAX;
  car->accel = 0.0f;
  apply_terrain(0);
  return car;
}

// Ticks a jump from a ramp taken at `speed` keeps the car in the air, the ramp's tick included.
static int count_airborne_ticks(int speed) {
  Car *car = car_on_ground(CELL_RAMP_FIRST, (float)speed);
  controls[0] = ControlRecord{};
  int ticks = 0;
  do {
    advance_jump(0);
    ticks++;
  } while ((car->jumping || car->z > 1.0f) && ticks < 1000);
  return ticks;
}

// Pixels a car covers on road, under full throttle, from a boost's speed until it is back under
// the road's top speed.
static int count_boost_reach() {
  Car *car = car_on_ground(CELL_BOOST_FIRST, 0.0f);
  controls[0] = ControlRecord{};
  controls[0].button1 = -1;
  memset(track_map, ROAD_PLAIN, sizeof track_map);
  int distance = 0;
  for (int ticks = 0; car->speed >= race_facts.road_top_speed && ticks < 1000; ticks++) {
    apply_terrain(0);
    drive_car(0);
    distance += car->x_vel > 0 ? car->x_vel : -car->x_vel;
  }
  return distance;
}

int measure_race_physics() {
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return 0;
  set_color_depth(8);
  sound_on = 0;
  measure_race_numbers();
  return 1;
}

void measure_race_numbers() {
  set_race_state_aside(&program_state);
  race_facts.road_top_speed = car_on_ground(ROAD_PLAIN, 0.0f)->top_speed;
  race_facts.boost_speed = (int)car_on_ground(CELL_BOOST_FIRST, 0.0f)->speed;
  race_facts.jump_ticks_road = count_airborne_ticks(race_facts.road_top_speed);
  race_facts.jump_ticks_boost = count_airborne_ticks(race_facts.boost_speed);
  race_facts.boost_reach = count_boost_reach();
  take_race_state_back(&program_state);
}

// The race's set-up on the draft: its grid and start box, and the checkpoints its scan finds.
void measure_race_setup() {
  set_race_state_aside(&program_state);
  memcpy(track_map, draft.cells, sizeof track_map);
  demo_mode = 0;
  racer_count = GRID_PLACES;
  setup_race();
  for (int k = 0; k < GRID_PLACES; k++) {
    race_facts.grid_x[k] = cars[k].x;
    race_facts.grid_y[k] = cars[k].y;
  }
  race_facts.box = start_box;
  race_facts.checkpoints_found = checkpoint_count;
  end_race();
  take_race_state_back(&program_state);
}
