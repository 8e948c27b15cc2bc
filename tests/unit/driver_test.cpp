// The computer driver: heading_to in 16.16 fixed point, the turning loops, unstick turns, throttle.
#include "race_fixture.h"

namespace {

class DriverTest : public RaceTest {};

// Headings come in 256 units to a full turn, with 64 pointing down because screen y grows
// downward. The arctangent of the slope alone covers only -64 to 64, so points to the left also
// take -128, and negative results gain 256. For (0, 200) the slope is 100 / -100 = -1, its
// arctangent -32, and -32 - 128 + 256 = 96.
TEST_F(DriverTest, HeadingToMeasuresFromRightTowardDown) {
  struct Case {
    const char *why;
    int x2, y2; // from (100, 100)
    int expected;
  } cases[] = {
      {"right", 200, 100, 0},
      {"down", 100, 200, 64},
      {"left", 0, 100, 128},
      {"up", 100, 0, 192},
      {"the same point counts as up", 100, 100, 192},
      {"down-right", 200, 200, 32},
      {"down-left: -32 - 128 + 256", 0, 200, 96},
      {"up-left: 32 - 128 + 256", 0, 0, 160},
      {"up-right: -32 + 256", 200, 0, 224},
      {"slope 0.05: atan 2.04 rounds to 2", 300, 110, 2},
      {"slope 10: atan 59.94 rounds up to 60", 110, 200, 60},
      {"slope -10 to the left: -60 - 128 + 256", 90, 200, 68},
      {"steepest slope the world allows", 101, 4800, 64},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(heading_to(100, 100, c.x2, c.y2), c.expected);
  }
}

// Car 0 at (1000, 1000) aiming at checkpoint 1 (its next while check_point_counter is 0).
// Checkpoint 0 lies far away, so no box is ever entered.
class DriverAimTest : public DriverTest {
protected:
  // The base set-up must run first, since the lines after it override parts of the race it
  // prepares. The non-zero speed lets the driver aim, and the non-zero velocity keeps the extra
  // 4-unit turn out of tests that check exact angles.
  void SetUp() override {
    DriverTest::SetUp();
    checkpoint_count = 2;
    put_checkpoint(0, 140, 140);
    controls[0].type = Computer;
    Car *car = place_car(0, 1000, 1000);
    car->speed = 5.0f;
    car->x_vel = 3; // moving: no unstick turn
  }
  // Writes the point directly in pixels, so tests can aim at places that are not on the 32-pixel
  // cell grid. The box is collapsed to the origin, so a car near (1000, 1000) never passes this
  // checkpoint and its target stays put.
  void aim_at(int px, int py) {
    checkpoints[1].x = px;
    checkpoints[1].y = py;
    checkpoints[1].x1 = checkpoints[1].y1 = checkpoints[1].x2 = checkpoints[1].y2 = 0;
  }
};

// The target is the heading plus 64. For (2000, 466) the slope is -534 / 1000, its arctangent
// about -20, so the heading is 236 and the target 300. One call then moves the angle in steps of 4
// until it is inside target plus or minus tolerance: 10 needs 58 steps to reach 242, the first
// value not below 240.
TEST_F(DriverAimTest, TurningLoopsPutTheAngleIntoTheWindowAtOnce) {
  struct Case {
    const char *why;
    int px, py;    // the checkpoint's point
    int tolerance;
    int angle;
    // The target is not reduced to 0..255, so 256 and 300 are expected as they stand. The raising
    // loop runs before the lowering one, which is why tolerance 0 ends at 64, just under the
    // target of 66.
    int target, expect_angle;
  } cases[] = {
      {"target 256, angle 10: raised to 242", 1000, 0, 16, 10, 256, 242},
      {"target 256, angle 250: inside, stays", 1000, 0, 16, 250, 256, 250},
      {"target 256, angle 272: on the upper bound, stays", 1000, 0, 16, 272, 256, 272},
      {"target 256, angle 280: lowered to 272", 1000, 0, 16, 280, 256, 272},
      {"target 300 (236 + 64), angle 40: all the way round to 284", 2000, 466, 16, 40, 300, 284},
      {"tolerance 0, target 66: up to 68, back to 64", 3000, 1100, 0, 0, 66, 64},
      {"tolerance 4 from below", 1000, 2000, 4, 100, 128, 124},
      {"tolerance 10 from above", 1000, 2000, 10, 200, 128, 136},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    aim_at(c.px, c.py);
    ai_tolerance = c.tolerance;
    cars[0].angle = c.angle;
    drive_computer_car(0, 0);
    EXPECT_EQ(cars[0].ai_target_angle, c.target);
    EXPECT_EQ(cars[0].angle, c.expect_angle);
  }
}

TEST_F(DriverAimTest, TargetAboveTheWrapComesBackEveryTick) {
  aim_at(2000, 466); // target 300
  ai_tolerance = 16;
  cars[0].angle = 40;
  drive_computer_car(0, 0);
  EXPECT_EQ(cars[0].angle, 284);
  // Wrapping sets 284 to 0, not to 28. The next call therefore climbs from 0 again, 71 steps of 4,
  // and lands on the same 284.
  wrap_angle(0);
  EXPECT_EQ(cars[0].angle, 0);
  drive_computer_car(0, 0);
  EXPECT_EQ(cars[0].angle, 284);
}

TEST_F(DriverAimTest, StandingCarsAreNotAimedAndLockedCarsNotTurnedButBothUnstick) {
  struct Case {
    const char *why;
    float speed;
    int locked;
    int x_vel;
    // The window is 240 to 272, so an angle still near 100 proves the turning loops did not run.
    // The 4 in 104 comes from the unstick turn, which needs zero velocity but ignores both speed
    // and the lock.
    int expect_angle; // from 100, target 256
  } cases[] = {
      {"speed 0 and no velocity: only the unstick turn", 0.0f, 0, 0, 104},
      {"locked, moving: untouched", 5.0f, -1, 3, 100},
      {"locked with no velocity: unstick turn only", 5.0f, -1, 0, 104},
      {"speed 0 but still moving (a shove): untouched", 0.0f, 0, 3, 100},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    aim_at(1000, 0);
    ai_tolerance = 16;
    cars[0].angle = 100;
    cars[0].speed = c.speed;
    cars[0].x_vel = c.x_vel;
    cars[0].y_vel = 0;
    controls[0].locked = c.locked;
    drive_computer_car(0, 0);
    EXPECT_EQ(cars[0].angle, c.expect_angle);
  }
}

TEST_F(DriverAimTest, UnstickTurnsAddUpOverTheCheckpointLoop) {
  struct Case {
    const char *why;
    float speed;
    int expect_angle;
  } cases[] = {
      // Twelve checkpoints, none within reach: twelve calls in one tick.
      {"standing: 4 x 12", 0.0f, 100 + 48},
      // Window 240..272: each call pulls back to at most 272 and then turns 4 on.
      {"rolling with no velocity: 4 above the window", 5.0f, 276},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    checkpoint_count = 12;
    // The added checkpoints need far-away boxes too: passing one would advance the counter and
    // change the target halfway through the loop.
    for (int k = 2; k < 12; k++) put_checkpoint(k, 140, 140);
    aim_at(1000, 0);
    ai_tolerance = 16;
    cars[0].angle = 100;
    cars[0].speed = c.speed;
    cars[0].x_vel = cars[0].y_vel = 0;
    for (int k = 0; k < checkpoint_count; k++) drive_computer_car(0, k);
    EXPECT_EQ(cars[0].angle, c.expect_angle);
  }
}

TEST_F(DriverAimTest, ThrottleIsPressedOnlyOnceRacing) {
  aim_at(1000, 0);
  controls[0].button1 = 0;
  // Flags here are -1 for true and 0 for false. During the countdown the button keeps the 0 set
  // above, so the test sees that the driver leaves it alone.
  countdown_active = -1;
  drive_computer_car(0, 0);
  EXPECT_EQ(controls[0].button1, 0);
  countdown_active = 0;
  drive_computer_car(0, 0);
  EXPECT_EQ(controls[0].button1, -1);
  controls[0].left = -1;
  drive_computer_car(0, 0);
  EXPECT_EQ(controls[0].left, -1) << "the driver never writes the directions";
}

TEST_F(DriverAimTest, ComputerCarsPassOnlyWithin64PixelsAndAimAtTheNextAtOnce) {
  struct Case {
    const char *why;
    int dx, dy; // car position relative to checkpoint 1's point
    int passed;
    int target; // checkpoint 1 to the left: 128 + 64; checkpoint 2 nearly straight up
  } cases[] = {
      {"100 to the side: inside a human's box, not a computer's", 100, 0, 0, 192},
      {"63 to the side and 63 above: slope 897 / 63, atan 61, from the right", 63, -63, -1,
       61 - 128 + 256 + 64},
      {"64 to the side: on the shrunk edge, strict", 64, 0, 0, 192},
      {"-63 in both: atan -61, from the left", -63, -63, -1, -61 + 256 + 64},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    // Three checkpoints are needed so that a target remains after checkpoint 1 is passed; with
    // two, the car would aim at the world origin.
    checkpoint_count = 3;
    put_checkpoint(1, 40, 40);  // point (1280, 1280)
    put_checkpoint(2, 40, 10);  // point (1280, 320): straight up from checkpoint 1
    // A passing case leaves the flag and the counter set, so both are reset before the next
    // position is tried.
    checkpoints[1].passed[0] = 0;
    cars[0].check_point_counter = 0;
    cars[0].x = 1280 + c.dx;
    cars[0].y = 1280 + c.dy;
    // One call per checkpoint, as in a full tick. The call for checkpoint 1 records the pass and
    // moves the counter, and the target read afterwards already belongs to checkpoint 2. From
    // (1343, 1217) that is 189 + 64 = 253.
    for (int k = 0; k < checkpoint_count; k++) drive_computer_car(0, k);
    EXPECT_EQ(checkpoints[1].passed[0], c.passed);
    EXPECT_EQ(cars[0].check_point_counter, c.passed ? 1 : 0);
    EXPECT_EQ(cars[0].ai_target_angle, c.target) << "a passed checkpoint is aimed past at once";
  }
}

TEST_F(DriverAimTest, AfterTheLastCheckpointTheTargetIsTheWorldOrigin) {
  checkpoint_count = 2;
  put_checkpoint(1, 40, 40);
  // With two checkpoints the next index would be 2, past the end of the list, so neither
  // checkpoint's point is used as the target.
  cars[0].check_point_counter = 1; // the last checkpoint of the lap
  drive_computer_car(0, 0);
  // heading_to (1000, 1000) -> (0, 0) is up-left, 160.
  EXPECT_EQ(cars[0].ai_target_angle, 160 + 64);
}

} // namespace
