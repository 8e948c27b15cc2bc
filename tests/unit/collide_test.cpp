// Car-to-car collisions: overlap and height, the step-back along the bumping car's path, the shove.
#include "race_fixture.h"
#include "shell/assets.h"

namespace {

// Checks how collide_cars treats its two arguments differently: the first car is the one that
// bumps and gets moved back, the second only receives a new velocity. That velocity takes effect
// later, when move_car runs, and drive_car overwrites it unless the car is locked. Calls for
// several pairs build on each other, because each one starts from the position the previous one
// left.
class CollideTest : public RaceTest {};

TEST_F(CollideTest, StepBackAndShoveAlongTheBumpingCarsPath) {
  // Both effects use the speed cut to a whole number, not the velocity, which supplies just the
  // direction. At 14.7 the car steps back 14 and the other gets 14 + 5 = 19, even on the diagonal
  // where the velocity is 10. The shove replaces the old 7 instead of adding to it, and an axis
  // without velocity is left alone.
  struct Case {
    const char *why;
    int jx, jy;          // car j's position; car i stands at (1000, 1000)
    float speed;         // car i's speed
    int x_vel, y_vel;    // car i's velocity
    int expect_ix, expect_iy;
    int expect_jx_vel, expect_jy_vel; // car j starts with velocity (7, 7)
  } cases[] = {
      {"heading right into a touching car", 1032, 1000, 14.7f, 14, 0, 986, 1000, 19, 7},
      {"heading left", 970, 1000, 14.7f, -14, 0, 1014, 1000, -19, 7},
      {"heading down", 1000, 1030, 9.9f, 0, 9, 1000, 991, 7, 14},
      {"heading up at 3.3 (y_vel -3)", 1000, 980, 3.3f, 0, -3, 1000, 1003, 7, -8},
      {"diagonal: steps back by the speed on each axis", 1010, 990, 14.7f, 10, -10, 986, 1014, 19,
       -19},
      {"no velocity: no step-back, no shove", 1010, 1000, 14.7f, 0, 0, 1000, 1000, 7, 7},
      {"apart by one pixel: nothing", 1033, 1000, 14.7f, 14, 0, 1000, 1000, 7, 7},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    Car *car = place_car(0, 1000, 1000);
    car->speed = c.speed;
    car->x_vel = c.x_vel;
    car->y_vel = c.y_vel;
    Car *other = place_car(1, c.jx, c.jy);
    other->speed = 6.0f;
    other->x_vel = 7;
    other->y_vel = 7;
    collide_cars(0, 1);
    EXPECT_EQ(car->x, c.expect_ix);
    EXPECT_EQ(car->y, c.expect_iy);
    EXPECT_EQ(car->x_vel, c.x_vel) << "the bumping car keeps its velocity";
    EXPECT_EQ(car->speed, c.speed) << "and its speed";
    EXPECT_EQ(other->x_vel, c.expect_jx_vel);
    EXPECT_EQ(other->y_vel, c.expect_jy_vel);
    EXPECT_EQ(other->x, c.jx) << "the shoved car does not move yet";
    EXPECT_EQ(other->y, c.jy);
    EXPECT_EQ(other->speed, 6.0f);
  }
}

TEST_F(CollideTest, CarsFarEnoughApartInHeightPassOver) {
  // The difference in height decides, not being airborne: 0.55 apart still collides, 0.6 passes
  // over, whichever car is higher.
  struct Case {
    const char *why;
    float zi, zj;
    int collide;
  } cases[] = {
      {"both on the ground", 1.0f, 1.0f, 1},
      {"other at 1.55", 1.0f, 1.55f, 1},
      {"other at 1.6", 1.0f, 1.6f, 0},
      {"bumping car itself at 1.6", 1.6f, 1.0f, 0},
      {"both in the air, close", 2.0f, 2.5f, 1},
      {"both in the air, 0.65 apart", 2.0f, 2.65f, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    Car *car = place_car(0, 1000, 1000);
    car->z = c.zi;
    car->speed = 14.7f;
    car->x_vel = 14;
    Car *other = place_car(1, 1020, 1000);
    other->z = c.zj;
    other->x_vel = 0;
    collide_cars(0, 1);
    EXPECT_EQ(car->x, c.collide ? 986 : 1000);
    EXPECT_EQ(other->x_vel, c.collide ? 19 : 0);
  }
}

TEST_F(CollideTest, BumpIsHeardWhenTheBumpingCarGoesFasterThanEight) {
  struct Case {
    const char *why;
    float speed;
    int x_vel;
    int heard;
  } cases[] = {
      {"8 exactly: quiet", 8.0f, 7, 0},
      {"8.5: heard", 8.5f, 8, 1},
      {"fast but with no velocity: still heard", 12.0f, 0, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    // The log keeps growing between cases, so without this the third case would count two bumps.
    heard_sounds().clear();
    Car *car = place_car(0, 1000, 1000);
    car->speed = c.speed;
    car->x_vel = c.x_vel;
    place_car(1, 1020, 1000);
    collide_cars(0, 1);
    EXPECT_EQ(times_heard(SOUND_EFFECT, BUMP_SOUND), c.heard);
  }
}

TEST_F(CollideTest, OverlappingTwoCarsStepsBackOnceForEach) {
  Car *car = place_car(0, 1000, 1000);
  car->speed = 14.7f;
  car->x_vel = 14;
  place_car(1, 1020, 1000);
  // After the first step-back the car spans 986 to 1018, which still reaches 1010, so the second
  // call moves it another 14 pixels.
  place_car(2, 1010, 1010); // still overlapped after the first step-back
  collide_cars(0, 1);
  collide_cars(0, 2);
  EXPECT_EQ(car->x, 1000 - 14 - 14);
  EXPECT_EQ(cars[1].x_vel, 19);
  EXPECT_EQ(cars[2].x_vel, 19);
}

TEST_F(CollideTest, ALockedCarKeepsMovingByItsShove) {
  Car *car = place_car(1, 1000, 1000);
  car->speed = 9.0f;
  car->x_vel = 19; // a shove, received while spinning
  car->y_vel = 0;
  controls[1].locked = -1;
  countdown_active = 0;
  // move_car comes first, so even an unlocked car would travel one tick on a shove before
  // drive_car rebuilt its velocity. The lock makes all three ticks count.
  for (int tick = 0; tick < 3; tick++) {
    move_car(1);
    drive_car(1);
  }
  EXPECT_EQ(car->x, 1000 + 3 * 19);
  controls[1].locked = 0;
  drive_car(1);
  EXPECT_EQ(car->x_vel, 0) << "unlocked, the velocity follows the heading again (angle 0)";
}

} // namespace
