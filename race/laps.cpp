// Checkpoints passed, laps completed and timed, finishing, and the running places.
#include <cstdlib>

#include "race/race.h"
#include "shell/assets.h"

// The lap timer's hundredths run 0..98: a clock that passed 98 starts a new second.
static const int LAST_HUNDREDTH = 98;
static const int LAST_SECOND = 59;

// The record after the last checkpoint of a lap is all zeros: its point is the world origin.
static const Checkpoint NO_CHECKPOINT = {};

int inside_catch_box(const Car *car, const Checkpoint *cp, int shrink) {
  if (cp->x1 + shrink < car->x && car->x < cp->x2 - shrink && cp->y1 + shrink < car->y &&
      car->y < cp->y2 - shrink)
    return -1;
  return 0;
}

const Checkpoint *next_checkpoint(const Car *car) {
  int index = car->check_point_counter + 1;
  // A valid table always has its zero record here; this only guards a corrupt counter.
  if (index < 0 || index >= MAX_CHECKPOINTS) return &NO_CHECKPOINT;
  return &checkpoints[index];
}

void pass_checkpoint_within(int i, int k, int shrink) {
  Car *car = &cars[i];
  Checkpoint *cp = &checkpoints[k];
  if (!inside_catch_box(car, cp, shrink)) return;
  // Only the next checkpoint in order, and only once a lap.
  if (cp->passed[i] != 0 || k - car->check_point_counter != 1) return;
  car->check_point_counter = k;
  cp->passed[i] = -1;
}

void pass_checkpoints(int i, int k) { pass_checkpoint_within(i, k, 0); }

static int inside_start_box(const Car *car) {
  return start_box.x_min < car->x && car->x < start_box.x_max && start_box.y_min < car->y &&
         car->y < start_box.y_max;
}

static int whole_seconds(const int *time) {
  return time[LAP_MINUTES] * 60 + time[LAP_SECONDS];
}

// The lap just completed becomes the best lap when shorter in whole seconds; hundredths don't count.
static void update_best_lap(Car *car) {
  if (whole_seconds(car->lap_time) >= whole_seconds(car->best_lap)) return;
  for (int f = 0; f < LAP_TIME_FIELDS; f++) car->best_lap[f] = car->lap_time[f];
}

void complete_lap(int i) {
  Car *car = &cars[i];
  if (!inside_start_box(car) || car->check_point_counter != checkpoint_count - 1) return;
  car->check_point_counter = 0;
  race_effect(LAP_SOUND, SOUND_FREQUENCY);
  update_best_lap(car);
  for (int f = 0; f < LAP_TIME_FIELDS; f++) car->lap_time[f] = 0;
  for (int k = 0; k < checkpoint_count && k < MAX_CHECKPOINTS; k++) checkpoints[k].passed[i] = 0;
  car->lap++;
}

// Manhattan distance from the car to its next checkpoint's point.
static int distance_to_next(const Car *car) {
  const Checkpoint *next = next_checkpoint(car);
  return std::abs(car->x - next->x) + std::abs(car->y - next->y);
}

// Car j drops a place and car i takes the place just above it.
static void overtake(Car *car, Car *other) {
  if (other->place < racer_count) other->place++;
  if (car->place > 1) car->place = other->place - 1;
}

// Moves car i ahead of car j when it leads j but is not placed ahead of it; car j's own
// comparison does the work the other way round.
void compare_places(int i, int j) {
  Car *car = &cars[i];
  Car *other = &cars[j];
  if (car->place < other->place) return;
  if (car->lap == other->lap && car->check_point_counter > other->check_point_counter) {
    // Unbounded on purpose: the clamp of each car's own update brings it back.
    car->place--;
    other->place++;
  } else if (car->lap == other->lap && car->check_point_counter == other->check_point_counter &&
             distance_to_next(car) < distance_to_next(other)) {
    overtake(car, other);
  } else if (car->lap > other->lap) {
    overtake(car, other);
  }
}

void clamp_place(int i) {
  Car *car = &cars[i];
  if (car->place < 1) car->place = 1;
  if (car->place > racer_count) car->place = racer_count;
}

void finish_check(int i) {
  Car *car = &cars[i];
  if (car->lap != race_laps) return;
  car->finished = -1;
  results[i].finish_position = next_finish_position;
  next_finish_position++;
  // The lap count moves past race_laps, so this car cannot finish again.
  car->lap++;
  if (next_finish_position > racer_count) {
    seconds_counter = 0;
    race_effect(ALL_FINISHED_SOUND, SOUND_FREQUENCY);
  }
}

void advance_lap_timer(int i) {
  Car *car = &cars[i];
  if (race_clocks[i] > LAST_HUNDREDTH) {
    race_clocks[i] = 0;
    car->lap_time[LAP_SECONDS]++;
    if (car->lap_time[LAP_SECONDS] > LAST_SECOND) {
      car->lap_time[LAP_SECONDS] = 0;
      car->lap_time[LAP_MINUTES]++;
    }
  }
  car->lap_time[LAP_HUNDREDTHS] = race_clocks[i];
}
