// Car record helpers and the motion of one car: move, wrap, steer, throttle, coast, velocity,
// animation.
#include "race_fixture.h"

namespace {

// Drives one car through the helpers and the per-tick steps and reads the result back from its
// record. drive_car turns the inputs into angle, speed and whole-pixel velocity, wrap_angle brings
// the angle back into 0..255, move_car adds the velocity to the position, and animate_car picks
// the picture. The steps hand state to each other through the car's slot and the shared controls,
// so a test sets up whatever an earlier step would have left there.
class CarMotionTest : public RaceTest {};

// ---- SpriteBody helpers ---------------------------------------------------

TEST_F(CarMotionTest, SpriteInitSetsOnlyItsFields) {
  // Nonzero values go in first, because a field that starts at zero could not show whether
  // sprite_init left it alone or cleared it.
  Car *car = &cars[2];
  car->angle = 77;
  car->accel = 0.8f;
  car->top_speed = 4;
  car->x_vel = 9;
  car->frame = 5;
  car->frame_index = 2;
  car->lap = 3;
  sprite_init(car, 100, 200, 32, 32);
  EXPECT_EQ(car->x, 100);
  EXPECT_EQ(car->y, 200);
  EXPECT_EQ(car->width, 32);
  EXPECT_EQ(car->height, 32);
  EXPECT_EQ(car->speed, 3.0f);
  EXPECT_EQ(car->frame_delay, 7);
  EXPECT_EQ(car->z, 0.0f);
  // Untouched:
  EXPECT_EQ(car->angle, 77);
  EXPECT_EQ(car->accel, 0.8f);
  EXPECT_EQ(car->top_speed, 4);
  EXPECT_EQ(car->x_vel, 9);
  EXPECT_EQ(car->frame, 5);
  EXPECT_EQ(car->frame_index, 2);
  EXPECT_EQ(car->lap, 3);
}

TEST_F(CarMotionTest, SpriteResetZeroesBodyButKeepsHeadingGroundAndCarFields) {
  Car *car = &cars[1];
  // This call supplies nonzero size, speed and frame_delay, and the lines below fill the rest, so
  // each zero checked later must come from sprite_reset.
  sprite_init(car, 10, 20, 32, 32);
  car->z = 1.5f;
  car->x_vel = 3;
  car->y_vel = -4;
  car->frame = 6;
  car->frame_due = -1;
  car->frame_counter = 2;
  car->frame_index = 3;
  car->tile_x = 4;
  car->tile_y = 5;
  car->tle = 29;
  car->angle = 100;
  car->heading_radians = 1.25;
  car->accel = 0.8f;
  car->top_speed = 8;
  car->lap = 2;
  car->place = 3;
  car->best_lap[LAP_SECONDS] = 40;
  sprite_reset(car);
  const int zeroed[] = {car->x,      car->y,         car->width,         car->height,
                        car->x_vel,  car->y_vel,     car->frame,         car->frame_due,
                        car->frame_counter, car->frame_delay, car->frame_index, car->tile_x,
                        car->tile_y, car->tle};
  for (int v : zeroed) EXPECT_EQ(v, 0);
  EXPECT_EQ(car->z, 0.0f);
  EXPECT_EQ(car->speed, 0.0f);
  EXPECT_EQ(car->angle, 100);
  EXPECT_EQ(car->heading_radians, 1.25);
  EXPECT_EQ(car->accel, 0.8f);
  EXPECT_EQ(car->top_speed, 8);
  EXPECT_EQ(car->lap, 2);
  EXPECT_EQ(car->place, 3);
  EXPECT_EQ(car->best_lap[LAP_SECONDS], 40);
}

TEST_F(CarMotionTest, OverlapCountsTouchingBoxes) {
  // Edges are inclusive: a reaches 100 + 32 = 132, so b at 132 overlaps and b at 133 does not. A
  // hit is reported as -1, not 1.
  struct Case {
    const char *why;
    int bx, by; // b's position; a stands at (100, 100); both 32 x 32
    int expected;
  } cases[] = {
      {"same place", 100, 100, -1},
      {"b's left edge on a's right edge", 132, 100, -1},
      {"one pixel gap to the right", 133, 100, 0},
      {"b's right edge on a's left edge", 68, 100, -1},
      {"one pixel gap to the left", 67, 100, 0},
      {"b's top on a's bottom", 100, 132, -1},
      {"one pixel gap below", 100, 133, 0},
      {"one pixel gap above", 100, 67, 0},
      {"corners touch", 132, 132, -1},
      {"diagonal, apart", 133, 133, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    place_car(0, 100, 100);
    place_car(1, c.bx, c.by);
    EXPECT_EQ(sprites_overlap(&cars[0], &cars[1]), c.expected);
    EXPECT_EQ(sprites_overlap(&cars[1], &cars[0]), c.expected);
  }
}

TEST_F(CarMotionTest, CellLookupTruncatesTowardZeroAndReadsZeroOutsideTheMap) {
  set_map_cell(0, 1, 7);
  set_map_cell(149, 149, 12);
  // Integer division cuts toward zero, so -31 / 32 is still column 0 and -32 is the first probe to
  // give -1. On the far side 4799 / 32 is 149, the last column, and 4800 / 32 is 150, which reads
  // as code 0.
  struct Case {
    const char *why;
    int px, py;
    int tile_x, tile_y, code;
  } cases[] = {
      {"-5 truncates to column 0", -5, 40, 0, 1, 7},
      {"-31 still column 0", -31, 32, 0, 1, 7},
      {"-32 is column -1, off the map", -32, 40, -1, 1, 0},
      {"last cell of the map", 4799, 4799, 149, 149, 12},
      {"one cell past the right edge", 4800, 4799, 150, 149, 0},
      {"a probe 32 past the bottom edge", 4790, 4832, 149, 151, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    // The car stays at the origin while the probe moves, so the lookup must use the point it is
    // given. It also leaves its indices in the car, even those off the map.
    Car *car = place_car(0, 0, 0);
    EXPECT_EQ(sprite_cell_at(car, c.px, c.py), c.code);
    EXPECT_EQ(car->tile_x, c.tile_x);
    EXPECT_EQ(car->tile_y, c.tile_y);
    EXPECT_EQ(car->tle, c.code);
  }
}

// ---- move_car ---------------------------------------------------------------

TEST_F(CarMotionTest, MoveClampsThePositionAndCorrectsTheBoxAtTheFarEdges) {
  // The limit is 4800, but a car past it is put at 4768, one 32-pixel box short. 4790 + 14 = 4804
  // is corrected, while 4786 + 14 = 4800 is not past the limit and stays.
  struct Case {
    const char *why;
    int x, y, x_vel, y_vel;
    int expect_x, expect_y;
  } cases[] = {
      {"inside the world", 100, 200, 5, -7, 105, 193},
      {"past 4800 goes back to 4768", 4790, 100, 14, 0, 4768, 100},
      {"ending on 4800 stays there", 4786, 100, 14, 0, 4800, 100},
      {"past the left edge goes to 0", 3, 100, -14, 0, 0, 100},
      {"past the bottom goes back to 4768", 100, 4799, 0, 2, 100, 4768},
      {"past the top goes to 0", 100, 10, 0, -11, 100, 0},
      {"both axes at once", 4799, 1, 2, -2, 4768, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    Car *car = place_car(0, c.x, c.y);
    car->x_vel = c.x_vel;
    car->y_vel = c.y_vel;
    move_car(0);
    EXPECT_EQ(car->x, c.expect_x);
    EXPECT_EQ(car->y, c.expect_y);
  }
}

// ---- wrap_angle ---------------------------------------------------------------

TEST_F(CarMotionTest, WrapSetsTheBoundNotTheAngleModulo256) {
  // An angle past one end snaps to the other end and the excess is lost: 258 becomes 0 where a
  // modulo would give 2, and -4 becomes 255 instead of 252.
  struct Case {
    const char *why;
    int angle, expected;
  } cases[] = {
      {"256 from a right turn at 252", 256, 0},
      {"258 from a right turn at 254", 258, 0},
      {"far above", 300, 0},
      {"-4 from a left turn at 0 is 255, not 252", -4, 255},
      {"far below", -60, 255},
      {"255 stays", 255, 255},
      {"0 stays", 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    cars[0].angle = c.angle;
    wrap_angle(0);
    EXPECT_EQ(cars[0].angle, c.expected);
  }
}

TEST_F(CarMotionTest, LeftTurnsFromZeroGo255Then251Then247) {
  place_car(0, 1000, 1000);
  controls[0].left = -1;
  countdown_active = 0;
  // 0 - 4 = -4 snaps to 255, and later turns count down from there. Angles are therefore not
  // always multiples of 4.
  const int expected[] = {255, 251, 247};
  for (int expect : expected) {
    drive_car(0);
    wrap_angle(0);
    EXPECT_EQ(cars[0].angle, expect);
  }
}

// ---- drive_car and update_velocity -------------------------------------------------

// Runs the throttle until the speed stops changing; the number of ticks it rose.
static int throttle_until_held(Car *car) {
  int rises = 0;
  // The limit keeps a speed that never settles from hanging the run; the count of 200 would then
  // fail the caller's check.
  for (int tick = 0; tick < 200; tick++) {
    float before = car->speed;
    drive_car(0);
    // Exact comparison works because a held speed is not changed at all. The tick that discovers
    // this is not counted.
    if (car->speed == before) break;
    rises++;
  }
  return rises;
}

TEST_F(CarMotionTest, ThrottleSettlesJustUnderTopSpeed) {
  // A step is taken only if the result stays below 15. 49 steps of 0.3 give 14.7 and the next
  // would reach 15.0, so it is refused; from 3.0, 39 steps end at about the same speed.
  struct Case {
    const char *why;
    float start;
    int rises;
  } cases[] = {
      {"from a standstill, 49 steps of 0.3 under 15", 0.0f, 49},
      {"from the starting 3.0, 39 steps", 3.0f, 39},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    Car *car = place_car(0, 1000, 1000);
    car->speed = c.start;
    controls[0].button1 = -1;
    EXPECT_EQ(throttle_until_held(car), c.rises);
    EXPECT_LT(car->speed, 15.0f);
    EXPECT_GT(car->speed, 14.6f);
    EXPECT_GE(car->speed + car->accel, 15.0f) << "one more step would reach top_speed";
  }
}

TEST_F(CarMotionTest, ThrottleHoldsASpeedAboveTopSpeed) {
  Car *car = place_car(0, 1000, 1000);
  car->speed = 29.0f; // just off a boost, now on road
  controls[0].button1 = -1;
  // 29.3 is not below top_speed, so the step is refused, yet the throttle does not pull the speed
  // down to the limit either.
  drive_car(0);
  EXPECT_EQ(car->speed, 29.0f);
}

TEST_F(CarMotionTest, CoastingFromTheSettledSpeedReachesExactlyZeroIn50Ticks) {
  Car *car = place_car(0, 1000, 1000);
  car->speed = 0.0f;
  controls[0].button1 = -1;
  throttle_until_held(car);
  controls[0].button1 = 0;
  int ticks = 0;
  while (car->speed > 0.0f && ticks < 100) {
    drive_car(0);
    ticks++;
  }
  // On paper 14.7 / 0.3 is 49 ticks, but float rounding leaves a sliver of speed after the 49th.
  // The 50th must stop at exactly zero instead of going negative.
  EXPECT_EQ(ticks, 50);
  EXPECT_EQ(car->speed, 0.0f);
  drive_car(0);
  EXPECT_EQ(car->speed, 0.0f);
  EXPECT_EQ(car->x_vel, 0);
  EXPECT_EQ(car->y_vel, 0);
}

TEST_F(CarMotionTest, VelocityFallsJustShortOnTheAxesAndLosesFractions) {
  // The settled full-throttle speed, reached by the same float steps the car takes.
  float settled = 0.0f;
  while (settled + 0.3f < 15.0f) settled = settled + 0.3f;
  // Each component is cut toward zero. On an axis the sine or cosine comes out a hair under 1, so
  // 3.0 yields 2. At angle 4, which is 5.625 degrees off vertical, 14.7 splits into about 1.44 and
  // 14.63, giving 1 and -14.
  struct Case {
    const char *why;
    float speed;
    int angle;
    int x_vel, y_vel;
  } cases[] = {
      {"3.0 heading up moves 2", 3.0f, 0, 0, -2},
      {"30.0 heading right moves 29", 30.0f, 64, 29, 0},
      {"14.7 right", settled, 64, 14, 0},
      {"14.7 up", settled, 0, 0, -14},
      {"14.7 down", settled, 128, 0, 14},
      {"14.7 left", settled, 192, -14, 0},
      {"14.7 at angle 4", settled, 4, 1, -14},
      {"14.7 on the diagonal", settled, 32, 10, -10},
      {"0.9 up stays still", 0.9f, 0, 0, 0},
      {"0.9 right stays still", 0.9f, 64, 0, 0},
      {"0.9 diagonal stays still", 0.9f, 160, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    Car *car = place_car(0, 1000, 1000);
    car->speed = c.speed;
    car->angle = c.angle;
    update_velocity(0);
    EXPECT_EQ(car->x_vel, c.x_vel);
    EXPECT_EQ(car->y_vel, c.y_vel);
  }
}

TEST_F(CarMotionTest, HeadingIsBuiltFromDegreesWithTheSlightlySmallFactor) {
  Car *car = place_car(0, 1000, 1000);
  car->angle = 64;
  // Car angles run clockwise from up, while sine and cosine count counterclockwise from the right.
  // Subtracting from 450, a quarter turn plus a full one, converts between them and stays positive
  // for 0..255. A more exact factor would change the whole-pixel velocities tested above.
  update_velocity(0);
  // (450 - 64 * 1.40625) degrees, times 0.017453277.
  EXPECT_DOUBLE_EQ(car->heading_radians, 360.0 * 0.017453277);
}

TEST_F(CarMotionTest, SteeringAndLocking) {
  // Speed changes before velocity is rebuilt: with no turn, 5.3 truncates to 5, where the old 5.0
  // would fall just short and give 4. A locked car skips the rebuild too, which is why its shove
  // survives.
  struct Case {
    const char *why;
    int left, right, button1, locked;
    int expect_angle;
    float expect_speed;
    int expect_x_vel, expect_y_vel;
  } cases[] = {
      // Car starts at angle 64, speed 5.0, accel 0.3, velocity (7, 7) left over from a shove.
      {"right turns by 4 and throttles", 0, -1, -1, 0, 68, 5.3f, 5, 0},
      {"left turns by 4 and coasts", -1, 0, 0, 0, 60, 4.7f, 4, 0},
      {"both held: no turn", -1, -1, -1, 0, 64, 5.3f, 5, 0},
      {"locked: nothing changes, the shove stays", -1, 0, -1, -1, 64, 5.0f, 7, 7},
      {"locked and coasting: nothing changes", 0, -1, 0, -1, 64, 5.0f, 7, 7},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    Car *car = place_car(0, 1000, 1000);
    car->angle = 64;
    car->speed = 5.0f;
    car->x_vel = 7;
    car->y_vel = 7;
    controls[0] = ControlRecord{};
    controls[0].left = c.left;
    controls[0].right = c.right;
    controls[0].button1 = c.button1;
    controls[0].locked = c.locked;
    drive_car(0);
    EXPECT_EQ(car->angle, c.expect_angle);
    EXPECT_EQ(car->speed, c.expect_speed);
    EXPECT_EQ(car->x_vel, c.expect_x_vel);
    // Angles 60 and 68 leave a tiny y component that truncates to 0.
    EXPECT_EQ(car->y_vel, c.expect_y_vel);
  }
}

// ---- animation -------------------------------------------------------------------

TEST_F(CarMotionTest, AnimationFollowsSpeedAndSlotParity) {
  // Even slots cycle down through pictures 7 to 4 and odd slots through 3 to 0. Below 8.0 the rate
  // does not depend on the speed. The starting picture 16 lies outside both ranges, so a car that
  // was not animated is easy to tell.
  struct Case {
    const char *why;
    int slot;
    float speed;
    int frames[9]; // pictures after each of nine steps from set-up (frame 16, delay 3)
  } cases[] = {
      {"standing car keeps its picture", 0, 0.0f, {16, 16, 16, 16, 16, 16, 16, 16, 16}},
      {"even slot below 8: every fourth step", 0, 3.0f, {6, 6, 6, 5, 5, 5, 5, 4, 4}},
      {"odd slot below 8", 1, 7.9f, {2, 2, 2, 1, 1, 1, 1, 0, 0}},
      {"even slot at 8.0: every step", 2, 8.0f, {5, 4, 7, 6, 5, 4, 7, 6, 5}},
      {"odd slot fast", 3, 14.7f, {1, 0, 3, 2, 1, 0, 3, 2, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    Car *car = place_car(c.slot, 1000, 1000);
    car->frame = 16;
    car->frame_delay = 3;
    // These counters carry over between calls, so each case must restart them to get the same
    // phase.
    car->frame_due = car->frame_counter = car->frame_index = 0;
    car->speed = c.speed;
    for (int step = 0; step < 9; step++) {
      animate_car(c.slot);
      EXPECT_EQ(car->frame, c.frames[step]) << "step " << step + 1;
    }
  }
}

} // namespace
