// The computer driver: aims a car at its next checkpoint and keeps it moving.
#include "input/input.h"
#include "race/race.h"

// Adding this to a heading_to direction gives a car angle (0 up instead of 0 right).
static const int CAR_ANGLE_FROM_DIRECTION = 64;
static const int TURN_STEP = 4;

// itofix without its left shift of a negative value (undefined in C++); the same 16.16 number
// for every difference the world allows.
static fixed int_to_fixed(int v) { return (fixed)(v * 65536); }

// The last question heading_to answered, and its answer: the driver asks the same one for every
// checkpoint record of a tick until the car passes one, and the arc tangent is most of a tick.
struct HeadingQuestion {
  int asked; // -1 once there is an answer
  int x1, y1, x2, y2;
  int answer;
};

static HeadingQuestion last_heading;

static int compute_heading(int x1, int y1, int x2, int y2) {
  int a;
  if (x2 == x1) {
    // Straight down, else straight up (also for the same point); no division by zero.
    a = (y1 < y2) ? 64 : -64;
  } else {
    fixed slope = fixdiv(int_to_fixed(y2 - y1), int_to_fixed(x2 - x1));
    a = fixtoi(fixatan(slope));
    if (x2 < x1) a -= 128;
  }
  while (a < 0) a += 256;
  return a % 256;
}

int heading_to(int x1, int y1, int x2, int y2) {
  HeadingQuestion &q = last_heading;
  if (q.asked && q.x1 == x1 && q.y1 == y1 && q.x2 == x2 && q.y2 == y2) return q.answer;
  q = HeadingQuestion{-1, x1, y1, x2, y2, compute_heading(x1, y1, x2, y2)};
  return q.answer;
}

// Puts the angle into the window target +- ai_tolerance at once, in steps of 4; the target is not
// reduced modulo 256, so the comparisons are between plain integers.
static void aim_at_next_checkpoint(int i) {
  Car *car = &cars[i];
  const ControlRecord *control = &controls[i];
  const Checkpoint *next = next_checkpoint(car);
  int target = heading_to(car->x, car->y, next->x, next->y) + CAR_ANGLE_FROM_DIRECTION;
  car->ai_target_angle = target;
  while (car->angle < target - ai_tolerance && control->locked == 0) car->angle += TURN_STEP;
  while (car->angle > target + ai_tolerance && control->locked == 0) car->angle -= TURN_STEP;
}

void drive_computer_car(int i, int k) {
  Car *car = &cars[i];
  ControlRecord *control = &controls[i];
  // The computer car's own passing test, with the catch box shrunk on every side.
  pass_checkpoint_within(i, k, COMPUTER_BOX_SHRINK);
  if (car->speed > 0.0f) aim_at_next_checkpoint(i);
  // A car with no velocity turns, locked or not, until it finds a way to move.
  if (car->x_vel == 0 && car->y_vel == 0) car->angle += TURN_STEP;
  if (countdown_active == 0) control->button1 = -1;
}
