// Car step 9 leaves out the calls that change nothing: the state it leaves is the state the plain
// loop leaves, with every call made, for every kind of car and every way a tick can pass records.
#include "race_fixture.h"

namespace {

// Six checkpoints along a row 40 cells down, three cells (96 pixels) apart: a computer car within
// 64 pixels of two neighbouring points can pass both in one tick.
constexpr int CHECKPOINTS = 6;
constexpr int ROW = 40;
int point_x(int k) { return (10 + 3 * k) * CELL_SIZE; }

struct LoopCase {
  const char *why;
  int device;            // Computer or ArrowKeys
  int x, y;              // the car's position
  int x_vel, y_vel;
  float speed;
  int angle;
  int counter;           // check_point_counter on entry
  int locked;
  int tolerance;
  int countdown;         // countdown_active
  int passed_already;    // checkpoint whose passed flag is already set for the car, or -1
};

const int Y = ROW * CELL_SIZE;

const LoopCase CASES[] = {
    {"moving computer car far from every box: aimed once", Computer, 2000, 3000, 5, -3, 9.0f, 30, 0, 0, 16, 0, -1},
    {"moving, inside the next box", Computer, point_x(1) + 10, Y - 20, 4, 0, 9.0f, 70, 0, 0, 10, 0, -1},
    {"moving, inside two neighbouring boxes: passes both", Computer, point_x(2) + 48, Y + 5, 6, 2, 9.0f, 64, 1, 0, 4, 0,
     -1},
    {"moving, inside a box that is not next", Computer, point_x(3) + 5, Y + 5, 3, 3, 9.0f, 200, 0, 0, 16, 0, -1},
    {"moving, inside the next box, already passed this lap", Computer, point_x(1), Y + 1, 3, 0, 9.0f, 0, 0, 0, 16, 0, 1},
    {"moving, after the last checkpoint: aims at the origin", Computer, 2500, 2500, -4, -4, 9.0f, 100, 5, 0, 16, 0, -1},
    {"moving and locked: passes but does not turn", Computer, point_x(1) + 3, Y, 2, 2, 9.0f, 10, 0, -1, 16, 0, -1},
    {"tolerance 0: the narrow window the second loop overshoots", Computer, 1000, 1100, 1, 1, 9.0f, 0, 0, 0, 0, 0, -1},
    {"tolerance 1, angle far above its target", Computer, 1000, Y, 2, 0, 9.0f, 300, 0, 0, 1, 0, -1},
    {"moving during the countdown: no throttle", Computer, 2000, 3000, 1, 0, 3.0f, 0, 0, 0, 16, -1, -1},
    {"moving with no speed left: not aimed", Computer, point_x(1), Y - 3, 1, 0, 0.0f, 40, 0, 0, 16, 0, -1},
    {"standstill with speed: aimed, turned and aimed again every time", Computer, 2000, 3000, 0, 0, 3.0f, 0, 0, 0, 16, -1,
     -1},
    {"standstill with no speed: the unstick turns add up", Computer, 2000, 3000, 0, 0, 0.0f, 12, 0, 0, 16, 0, -1},
    {"standstill inside the next box", Computer, point_x(1) + 2, Y + 2, 0, 0, 2.0f, 8, 0, 0, 4, 0, -1},
    {"standstill, locked", Computer, 2000, 3000, 0, 0, 3.0f, 100, 0, -1, 16, 0, -1},
    {"human car inside the next box only, 250 pixels off its point", ArrowKeys, point_x(1) - 200, Y + 250, 3, 0, 9.0f,
     64, 0, 0, 16, 0, -1},
    {"human car inside four wide boxes: passes them all in one tick", ArrowKeys, point_x(2), Y, 3, 0, 9.0f, 64, 0, 0, 16,
     0, -1},
    {"human car standing still", ArrowKeys, point_x(1), Y, 0, 0, 0.0f, 64, 0, 0, 16, 0, -1},
};

// What car step 9 can change.
struct LoopResult {
  int angle;
  int ai_target_angle;
  int counter;
  int button1;
  int passed[CHECKPOINTS + 1];
};

LoopResult result_of(int i) {
  LoopResult r = {cars[i].angle, cars[i].ai_target_angle, cars[i].check_point_counter, controls[i].button1, {}};
  for (int k = 0; k <= CHECKPOINTS; k++) r.passed[k] = checkpoints[k].passed[i];
  return r;
}

class CheckpointLoopTest : public RaceTest {
protected:
  void set_up_case(const LoopCase &c, int i) {
    clear_checkpoints();
    checkpoint_count = CHECKPOINTS;
    for (int k = 0; k < CHECKPOINTS; k++) put_checkpoint(k, point_x(k) / CELL_SIZE, ROW);
    racer_count = 3;
    ai_tolerance = c.tolerance;
    countdown_active = c.countdown;
    Car *car = place_car(i, c.x, c.y);
    car->x_vel = c.x_vel;
    car->y_vel = c.y_vel;
    car->speed = c.speed;
    car->angle = c.angle;
    car->check_point_counter = c.counter;
    for (int k = 1; k <= c.counter && k < CHECKPOINTS; k++) checkpoints[k].passed[i] = -1;
    if (c.passed_already >= 0) checkpoints[c.passed_already].passed[i] = -1;
    controls[i] = ControlRecord{};
    controls[i].type = c.device;
    controls[i].locked = c.locked;
  }
};

TEST_F(CheckpointLoopTest, LeavesTheStateThePlainLoopLeaves) {
  const int car = 2; // not car 0: the loop must use the car it is given
  for (const LoopCase &c : CASES) {
    SCOPED_TRACE(c.why);
    set_up_case(c, car);
    for (int k = 0; k < checkpoint_count; k++) {
      if (controls[car].type == Computer)
        drive_computer_car(car, k);
      else
        pass_checkpoints(car, k);
    }
    LoopResult plain = result_of(car);

    set_up_case(c, car);
    checkpoint_loop(car);
    LoopResult got = result_of(car);

    EXPECT_EQ(got.angle, plain.angle);
    EXPECT_EQ(got.ai_target_angle, plain.ai_target_angle);
    EXPECT_EQ(got.counter, plain.counter);
    EXPECT_EQ(got.button1, plain.button1);
    for (int k = 0; k <= CHECKPOINTS; k++) EXPECT_EQ(got.passed[k], plain.passed[k]) << "checkpoint " << k;
  }
}

// The cases above reach what they are named for; otherwise the comparison would prove little.
TEST_F(CheckpointLoopTest, TheCasesPassTurnAndStandAsNamed) {
  const int car = 2;
  const struct {
    int index; // into CASES
    int counter_after;
    int angle_after;
  } expected[] = {
      // Two passes, 1 to 3. Checkpoint 4 lies 144 right and 5 up: heading -1.4 rounds to -1, 255,
      // target 319; from 64 up in steps of 4 into 315 .. 323: 316.
      {2, 3, 316},
      {12, 0, 12 + 4 * CHECKPOINTS}, // six unstick turns of 4, never aimed
      {15, 1, 64},                   // a human car passes checkpoint 1 only, and is not turned
      {16, 4, 64},                   // 96, 0, 96 and 192 pixels off points 1 to 4: all inside 256
  };
  for (const auto &e : expected) {
    const LoopCase &c = CASES[e.index];
    SCOPED_TRACE(c.why);
    set_up_case(c, car);
    checkpoint_loop(car);
    EXPECT_EQ(cars[car].check_point_counter, e.counter_after);
    EXPECT_EQ(cars[car].angle, e.angle_after);
  }
}

} // namespace
