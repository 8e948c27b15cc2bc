// Car-to-car collisions, seen from the side of the car whose update runs.
#include <cmath>

#include "race/race.h"
#include "shell/assets.h"

// Cars this far apart in height pass over each other.
static const double PASS_OVER_HEIGHT = 0.6;
// A collision is heard when the bumping car goes faster than this.
static const float LOUD_BUMP_SPEED = 8.0f;
// The car met is shoved this much faster than the bumping car's speed.
static const int SHOVE_EXTRA = 5;

// When the boxes meet at about the same height, car i steps back along its path by its speed and
// car j is shoved along that path; nothing else changes.
void collide_cars(int i, int j) {
  Car *car = &cars[i];
  Car *other = &cars[j];
  if (!sprites_overlap(car, other)) return;
  if (std::fabs((double)(car->z - other->z)) >= PASS_OVER_HEIGHT) return;
  if (car->speed > LOUD_BUMP_SPEED) race_effect(BUMP_SOUND, SOUND_FREQUENCY);
  int step = (int)car->speed;
  if (car->x_vel > 0) {
    car->x -= step;
    other->x_vel = step + SHOVE_EXTRA;
  }
  if (car->x_vel < 0) {
    car->x += step;
    other->x_vel = -step - SHOVE_EXTRA;
  }
  if (car->y_vel > 0) {
    car->y -= step;
    other->y_vel = step + SHOVE_EXTRA;
  }
  if (car->y_vel < 0) {
    car->y += step;
    other->y_vel = -step - SHOVE_EXTRA;
  }
}
