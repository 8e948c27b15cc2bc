// Terrain under a car, jumps off ramps and spins.
#include <cstdlib>

#include "input/input.h"
#include "race/race.h"
#include "shell/assets.h"

// Ground each class of cell allows: the speed ceiling and the gain or loss per tick.
static const int ROAD_TOP_SPEED = 15;
static const float ROAD_ACCEL = 0.3f;
static const int SLOW_TOP_SPEED = 8;
static const int VERY_SLOW_TOP_SPEED = 4;
static const float ROUGH_ACCEL = 0.8f;
static const int SWERVE_TOP_SPEED = 8;
static const int BOOST_TOP_SPEED = 30;
static const float BOOST_ACCEL = 1.0f;
static const float CRAWL_SPEED = 2.0f;

// Faster than this a ramp is heard and a spin patch spins the car; a barrier bangs above
// BARRIER_BUMP_SPEED and stops a car above BARRIER_STOP_SPEED.
static const float LOUD_SPEED = 8.0f;
static const float BARRIER_BUMP_SPEED = 10.0f;
static const float BARRIER_STOP_SPEED = 2.0f;

// The probe looks this far back from each corner it tests.
static const int PROBE_INSET = 10;

static const double JUMP_STEP = 0.05;
static const int SPIN_STEP = 8;
static const int SPIN_TURN = 255;

static void set_ground(Car *car, int top_speed, float accel) {
  car->top_speed = top_speed;
  car->accel = accel;
}

// Looks at the top-right pair of points, then the bottom-left pair; -1 when a pair finds ground,
// leaving its inner point's column, row and code in the car.
static int probe_ground(Car *car) {
  if (sprite_cell_at(car, car->x + car->width, car->y) != CELL_EMPTY &&
      sprite_cell_at(car, car->x + car->width - PROBE_INSET, car->y) != CELL_EMPTY)
    return -1;
  if (sprite_cell_at(car, car->x, car->y + car->height) != CELL_EMPTY &&
      sprite_cell_at(car, car->x, car->y + car->height - PROBE_INSET) != CELL_EMPTY)
    return -1;
  return 0;
}

// Puts the car one car length clear of the barrier cell it heads into, and stops it if fast.
static void push_off_barrier(Car *car) {
  int angle = car->angle;
  int cell_x = car->tile_x * CELL_SIZE;
  int cell_y = car->tile_y * CELL_SIZE;
  // The ranges are uneven on purpose: "left" ends at 196, and every other angle not on a bound,
  // including any above 255 or below 0, counts as "up".
  if (angle > 32 && angle < 96)
    car->x = cell_x - car->width - car->width;
  else if (angle > 160 && angle < 196)
    car->x = cell_x + CELL_SIZE + car->width;
  else if (angle > 196 || angle < 32)
    car->y = cell_y + CELL_SIZE + car->width;
  else if (angle > 96 && angle < 160)
    car->y = cell_y - car->height - car->width;
  if (car->speed > BARRIER_BUMP_SPEED) race_effect(BUMP_SOUND, SOUND_FREQUENCY);
  if (car->speed > BARRIER_STOP_SPEED) {
    car->x_vel = 0;
    car->y_vel = 0;
    car->speed = 0.0f;
  }
}

static void take_ramp(int i) {
  Car *car = &cars[i];
  if (car->speed > LOUD_SPEED) race_effect(RAMP_SOUND, SOUND_FREQUENCY);
  set_ground(car, ROAD_TOP_SPEED, ROAD_ACCEL);
  car->jumping = -1;
}

static void enter_spin(Car *car) {
  if (car->speed <= LOUD_SPEED) return;
  car->spinning = -1;
  car->spin_progress = 0;
  race_effect(SPIN_SOUND, SOUND_FREQUENCY);
}

static void swerve(Car *car) {
  // Always clockwise, by 0 to 20 in steps of 4.
  car->angle = car->angle + 4 * (rand() % 6);
  set_ground(car, SWERVE_TOP_SPEED, ROAD_ACCEL);
}

static void boost(Car *car) {
  race_effect(BOOST_SOUND, SOUND_FREQUENCY);
  car->top_speed = BOOST_TOP_SPEED;
  car->speed = (float)BOOST_TOP_SPEED;
  car->accel = BOOST_ACCEL;
}

// The effect of the cell code the probe settled on, as its kind says; codes 0 and above 30 do
// nothing.
static void apply_cell_effect(int i) {
  Car *car = &cars[i];
  switch (cell_kind(car->tle)->effect) {
  case EFFECT_ROAD: set_ground(car, ROAD_TOP_SPEED, ROAD_ACCEL); break;
  case EFFECT_SLOW: set_ground(car, SLOW_TOP_SPEED, ROUGH_ACCEL); break;
  case EFFECT_VERY_SLOW: set_ground(car, VERY_SLOW_TOP_SPEED, ROUGH_ACCEL); break;
  case EFFECT_JUMP: take_ramp(i); break;
  case EFFECT_SPIN: enter_spin(car); break;
  case EFFECT_SWERVE: swerve(car); break;
  case EFFECT_BOOST: boost(car); break;
  case EFFECT_BARRIER: push_off_barrier(car); break;
  case EFFECT_CRAWL: car->speed = CRAWL_SPEED; break;
  default: break;
  }
}

// Probes the ground on every tick; on the ground, the over-speed rule and the cell's effect.
void apply_terrain(int i) {
  Car *car = &cars[i];
  if (!probe_ground(car) || car->z != 1.0f) return;
  // The ceiling and loss of the ground the car was on, before this cell sets new ones.
  if (car->speed >= (float)car->top_speed) car->speed = car->speed - car->accel;
  apply_cell_effect(i);
}

// Rises while jumping until z reaches speed / 10, falls otherwise, and lands at exactly 1.0.
void advance_jump(int i) {
  Car *car = &cars[i];
  ControlRecord *control = &controls[i];
  if (car->jumping == -1) {
    control->locked = -1;
    car->z = (float)((double)car->z + JUMP_STEP);
    if ((double)car->z >= (double)car->speed / 10.0) car->jumping = 0;
  }
  // Also on the ground, every tick: z dips under 1.0 and is put back, clearing the lock.
  if (car->jumping == 0) car->z = (float)((double)car->z - JUMP_STEP);
  if (car->z <= 1.0f) {
    control->locked = 0;
    car->z = 1.0f;
  }
}

// Turns a spinning car clockwise by 8 a tick through one whole turn; ends on the 33rd tick.
void advance_spin(int i) {
  Car *car = &cars[i];
  ControlRecord *control = &controls[i];
  if (car->spinning != -1) return;
  control->locked = -1;
  if (car->spin_progress < SPIN_TURN) {
    car->angle += SPIN_STEP;
    car->spin_progress += SPIN_STEP;
  } else {
    car->spinning = 0;
    control->locked = 0;
    car->spin_progress = 0;
  }
}
