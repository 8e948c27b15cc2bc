// Terrain under a car: the probe order, each cell code's effect, barrier pushes, jumps and spins.
#include <cstdlib>
#include <set>

#include "race_fixture.h"
#include "shell/assets.h"

namespace {

// Each test paints a patch of map cells, places car 0 at a chosen pixel, sets only the fields that
// matter and calls the per-tick steps by hand, then checks the car's fields, the control lock and
// the sounds heard. The order of the calls carries meaning: apply_terrain comes before drive_car,
// and before advance_jump and advance_spin, because the later steps act on the ceiling, the flags
// and the speed it leaves. Map, cars, controls and the sound record are shared state, so tables
// that count sounds reset the world for each row. Flags hold -1 for set and 0 for clear.
class TerrainTest : public RaceTest {};

// The speed full throttle settles at on road, reached by the car's own float steps.
float settled_road_speed() {
  // Adding 0.3f step by step keeps the same rounding as the car's own sums, which a multiplication
  // might not. It ends near 14.7, since one more step would no longer be below 15.
  float s = 0.0f;
  while (s + 0.3f < 15.0f) s = s + 0.3f;
  return s;
}

// ---- the probe ---------------------------------------------------------------------

// A car at (327, 327) probes (359, 327) in cell (11, 10), then (349, 327) in (10, 10); the
// bottom-left pair is (327, 359) in (10, 11), then (327, 349) in (10, 10).
// A car at (327, 315) probes (11, 9), (10, 9), then (10, 10) twice.
TEST_F(TerrainTest, ProbeOrderDecidesWhichCellCounts) {
  // A map cell to fill before the probe; cells not named stay 0, which the probe takes as empty.
  struct Cell {
    int column, row, code;
  };
  // Both points of a pair must be non-empty, and then the second one's code takes effect. tile_x,
  // tile_y and tle record the last point looked at, even when the probe fails, so they show where
  // it stopped.
  struct Case {
    const char *why;
    int x, y;
    Cell cells[3];
    int top_speed; // 99: no effect applied
    int tile_x, tile_y, tle;
  } cases[] = {
      {"top-right pair on road", 327, 327, {{11, 10, 1}, {10, 10, 1}, {10, 11, 14}}, 15, 10, 10, 1},
      {"top-right corner empty: the point above the bottom-left corner counts",
       327, 327, {{11, 10, 0}, {10, 11, 1}, {10, 10, 10}}, 8, 10, 10, 10},
      {"point left of the top-right corner empty: falls through to the bottom-left pair",
       327, 315, {{11, 9, 1}, {10, 9, 0}, {10, 10, 14}}, 4, 10, 10, 14},
      {"bottom-left corner empty too: fails, last point looked at is that corner",
       327, 327, {{11, 10, 0}, {10, 11, 0}, {10, 10, 10}}, 99, 10, 11, 0},
      {"bottom-left corner on road, point above it empty: fails at that point",
       327, 327, {{11, 10, 0}, {10, 11, 1}, {10, 10, 0}}, 99, 10, 10, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    clear_track_map();
    for (const Cell &cell : c.cells) set_map_cell(cell.column, cell.row, cell.code);
    Car *car = place_car(0, c.x, c.y);
    // No ground sets 99, so finding it again afterwards proves that no effect was applied.
    car->top_speed = 99;
    car->speed = 3.0f;
    apply_terrain(0);
    EXPECT_EQ(car->top_speed, c.top_speed);
    EXPECT_EQ(car->tile_x, c.tile_x);
    EXPECT_EQ(car->tile_y, c.tile_y);
    EXPECT_EQ(car->tle, c.tle);
  }
}

TEST_F(TerrainTest, InTheAirTheProbeRunsButNoEffectApplies) {
  fill_cells(9, 9, 12, 12, 25); // boost
  Car *car = place_car(0, 327, 327);
  // Ground level is 1.0, so a single jump step of 0.05 already counts as being in the air. On the
  // ground this boost would have set both speed and top_speed to 30.
  car->z = 1.05f;
  car->speed = 5.0f;
  apply_terrain(0);
  EXPECT_EQ(car->speed, 5.0f);
  EXPECT_EQ(car->top_speed, 15);
  EXPECT_EQ(car->tile_x, 10);
  EXPECT_EQ(car->tile_y, 10);
  EXPECT_EQ(car->tle, 25);
  EXPECT_EQ(times_heard(SOUND_EFFECT, BOOST_SOUND), 0);
}

TEST_F(TerrainTest, ProbePastTheFarEdgeReadsNothing) {
  // The car's own cell is a barrier (4790 / 32 gives column 149), which would stop a car doing
  // 5.0. The unchanged speed therefore shows that the empty corners ended the probe before that
  // cell counted.
  fill_cells(140, 140, 149, 149, 29); // barriers up to the world's corner
  Car *car = place_car(0, 4790, 4790);
  car->speed = 5.0f;
  apply_terrain(0);
  // (4822, 4790) is column 150: off the map, code 0; so is (4790, 4822).
  EXPECT_EQ(car->tle, 0);
  EXPECT_EQ(car->x, 4790);
  EXPECT_EQ(car->speed, 5.0f);
}

// ---- cell effects ------------------------------------------------------------------

TEST_F(TerrainTest, EachCodeSetsItsGround) {
  // One row per cell code: the speed going in, then the ceiling, acceleration, speed, flags and
  // sound expected after one terrain step. Rows expecting 99 and 0.5 are codes that leave the
  // ground values alone.
  struct Case {
    const char *why;
    int code;
    float speed;
    int top_speed;
    float accel;
    float expect_speed;
    int jumping, spinning;
    int sound; // -1: none
  } cases[] = {
      {"road 1", 1, 5.0f, 15, 0.3f, 5.0f, 0, 0, -1},
      {"road 9", 9, 5.0f, 15, 0.3f, 5.0f, 0, 0, -1},
      {"slow 10", 10, 5.0f, 8, 0.8f, 5.0f, 0, 0, -1},
      {"slow 13", 13, 5.0f, 8, 0.8f, 5.0f, 0, 0, -1},
      {"very slow 14", 14, 3.0f, 4, 0.8f, 3.0f, 0, 0, -1},
      {"very slow 17", 17, 3.0f, 4, 0.8f, 3.0f, 0, 0, -1},
      {"18 is slow ground", 18, 5.0f, 8, 0.8f, 5.0f, 0, 0, -1},
      {"19 is very slow ground", 19, 3.0f, 4, 0.8f, 3.0f, 0, 0, -1},
      {"start line is road", 20, 5.0f, 15, 0.3f, 5.0f, 0, 0, -1},
      {"slow ramp jumps silently", 21, 8.0f, 15, 0.3f, 8.0f, -1, 0, -1},
      {"fast ramp is heard", 22, 9.0f, 15, 0.3f, 9.0f, -1, 0, RAMP_SOUND},
      {"spin patch at 8 does nothing", 23, 8.0f, 99, 0.5f, 8.0f, 0, 0, -1},
      {"spin patch above 8 spins", 23, 8.5f, 99, 0.5f, 8.5f, 0, -1, SPIN_SOUND},
      {"boost 25", 25, 5.0f, 30, 1.0f, 30.0f, 0, 0, BOOST_SOUND},
      {"boost 28", 28, 5.0f, 30, 1.0f, 30.0f, 0, 0, BOOST_SOUND},
      {"crawl patch keeps the ground", 30, 5.0f, 99, 0.5f, 2.0f, 0, 0, -1},
      {"a leftover marker does nothing", 31, 5.0f, 99, 0.5f, 5.0f, 0, 0, -1},
      {"255 does nothing", 255, 5.0f, 99, 0.5f, 5.0f, 0, 0, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    // Sounds from the previous row would otherwise be counted in this one, which expects exactly
    // none or one.
    reset_race_world();
    fill_cells(9, 9, 12, 12, c.code);
    Car *car = place_car(0, 327, 327);
    // 99 and 0.5 are values no ground sets, so they reveal whether the cell changed them. The high
    // ceiling also keeps the over-speed rule from altering the speed first.
    car->top_speed = 99;
    car->accel = 0.5f;
    car->speed = c.speed;
    apply_terrain(0);
    EXPECT_EQ(car->top_speed, c.top_speed);
    EXPECT_EQ(car->accel, c.accel);
    EXPECT_EQ(car->speed, c.expect_speed);
    EXPECT_EQ(car->jumping, c.jumping);
    EXPECT_EQ(car->spinning, c.spinning);
    // The total is checked as well as the kind, so an extra sound of another kind fails the row
    // too.
    EXPECT_EQ((int)heard_sounds().size(), c.sound < 0 ? 0 : 1);
    if (c.sound >= 0) {
      EXPECT_EQ(times_heard(SOUND_EFFECT, c.sound), 1);
    }
  }
}

TEST_F(TerrainTest, SpinPatchRestartsTheSpinOnEveryTickAboveEight) {
  fill_cells(9, 9, 12, 12, 23);
  Car *car = place_car(0, 327, 327);
  car->speed = 9.0f;
  car->spinning = -1;
  // The car is 40 units into its turn. While it stays on the patch above 8, each terrain step sets
  // the progress back to 0, so the turn cannot build up towards its end.
  car->spin_progress = 40;
  apply_terrain(0);
  EXPECT_EQ(car->spin_progress, 0);
  EXPECT_EQ(times_heard(SOUND_EFFECT, SPIN_SOUND), 1);
}

TEST_F(TerrainTest, SwerveTurnsClockwiseByZeroToTwentyInStepsOfFour) {
  fill_cells(9, 9, 12, 12, 24);
  // A fixed seed makes the sequence from rand() the same on each run.
  srand(7);
  std::set<int> turns;
  // With six possible turns, 600 draws give about a hundred of each if they are equally likely, so
  // a value that never appears points to a wrong range or step.
  for (int tick = 0; tick < 600; tick++) {
    // Placing the car afresh each time keeps the turns from adding up, so the difference from 100
    // is one tick's turn.
    Car *car = place_car(0, 327, 327);
    car->angle = 100;
    car->speed = 5.0f;
    apply_terrain(0);
    turns.insert(car->angle - 100);
    EXPECT_EQ(car->top_speed, 8);
    // The ceiling is that of slow ground, but the acceleration stays at the road's 0.3 rather than
    // slow ground's 0.8.
    EXPECT_EQ(car->accel, 0.3f);
  }
  // Comparing whole sets checks both directions: nothing outside the six values turned up, and
  // both ends, 0 and 20, did.
  EXPECT_EQ(turns, (std::set<int>{0, 4, 8, 12, 16, 20}));
}

// ---- speed over the ceiling --------------------------------------------------------

TEST_F(TerrainTest, RoadOntoSlowGroundUnderFullThrottle) {
  // Road up to column 9, slow ground from column 10: the car stands on the slow ground.
  fill_cells(0, 0, 9, 20, 1);
  fill_cells(10, 0, 20, 20, 10);
  // The top-right pair is (432, 320) and (422, 320), both in column 13, so slow ground counts from
  // the first tick.
  Car *car = place_car(0, 400, 320);
  car->speed = settled_road_speed();
  controls[0].button1 = -1;
  // First tick there: top_speed was still 15, then 0.8 off per tick, held at the first below 8.
  const float expected[] = {14.7f, 13.9f, 13.1f, 12.3f, 11.5f, 10.7f, 9.9f,
                            9.1f,  8.3f,  7.5f,  7.5f,  7.5f};
  // The over-speed rule in apply_terrain works with the ceiling and acceleration left by the
  // previous tick, before the cell sets new ones. So 14.7 passes under the old 15, then loses 0.8
  // a tick down to 8.3 and 7.5. Throttle would bring 7.5 back to 8.3, which is not below 8, so it
  // holds.
  for (float expect : expected) {
    apply_terrain(0);
    drive_car(0);
    EXPECT_NEAR(car->speed, expect, 1e-4);
  }
}

TEST_F(TerrainTest, BoostPinsThirtyThenRoadTakesTheBoostAccelFirst) {
  fill_cells(9, 9, 12, 12, 26);
  Car *car = place_car(0, 327, 327);
  car->speed = 10.0f;
  controls[0].button1 = -1;
  for (int tick = 0; tick < 3; tick++) {
    apply_terrain(0);
    drive_car(0);
    EXPECT_EQ(car->speed, 30.0f) << "pinned on the boost";
  }
  EXPECT_EQ(times_heard(SOUND_EFFECT, BOOST_SOUND), 3);
  // The ground is changed under the car instead of driving it off, since move_car is not called
  // here and the position stays put.
  fill_cells(9, 9, 12, 12, 1);
  // A speed equal to the ceiling is already slowed: 30.0 against the boost's 30 loses the boost's
  // 1.0, giving 29.0. Only then do the road's values take over, and each later tick loses 0.3.
  const float expected[] = {29.0f, 28.7f, 28.4f, 28.1f};
  for (float expect : expected) {
    apply_terrain(0);
    drive_car(0);
    EXPECT_NEAR(car->speed, expect, 1e-4);
  }
}

TEST_F(TerrainTest, CrawlPatchMovesTwoPixelsUnderThrottleAndOneCoasting) {
  struct Case {
    const char *why;
    int button1;
    int y_vel;
  } cases[] = {
      {"throttle: 2.3 moves 2", -1, -2},
      {"coasting: 1.7 moves 1", 0, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    fill_cells(9, 9, 12, 12, 30);
    Car *car = place_car(0, 327, 327);
    // The patch cuts whatever speed the car has to 2.0 and keeps the road's acceleration of 0.3.
    // drive_car then adds or takes 0.3, and the whole-pixel velocity drops the fraction.
    car->speed = settled_road_speed();
    controls[0].button1 = c.button1;
    apply_terrain(0);
    drive_car(0);
    EXPECT_EQ(car->x_vel, 0);
    EXPECT_EQ(car->y_vel, c.y_vel);
  }
}

// ---- barriers ----------------------------------------------------------------------

// A car at (645, 325) in a field of barriers probes (677, 325), then (667, 325): cell (20, 10),
// whose left edge is 640 and top edge 320.
TEST_F(TerrainTest, BarrierPushDependsOnTheAngleRanges) {
  // These name the car's heading, not the way it is moved: a car heading RIGHT is put 64 pixels
  // left of the cell's left edge. The order must match expect_x and expect_y below, which are
  // indexed by it.
  enum { NONE, RIGHT, LEFT, UP, DOWN };
  struct Case {
    int angle;
    int push;
  } cases[] = {
      {0, UP},     {31, UP},     {32, NONE},  {33, RIGHT}, {64, RIGHT},  {95, RIGHT},
      {96, NONE},  {97, DOWN},   {128, DOWN}, {159, DOWN}, {160, NONE},  {161, LEFT},
      {192, LEFT}, {195, LEFT},  {196, NONE}, {197, UP},   {224, UP},    {250, UP},
      {255, UP},   {300, UP},    {-4, UP},
  };
  // The turn has 256 units, clockwise from 0 at the top. The limits 32, 96, 160 and 196 themselves
  // push nowhere, and LEFT ends at 195, so 197 already counts as UP. Angles outside the turn, 300
  // and -4, also count as UP.
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "angle " << c.angle);
    fill_cells(18, 8, 23, 13, 29);
    Car *car = place_car(0, 645, 325);
    car->angle = c.angle;
    car->speed = 5.0f;
    car->x_vel = 3;
    car->y_vel = 3;
    apply_terrain(0);
    const int expect_x[] = {645, 640 - 64, 640 + 64, 645, 645};
    const int expect_y[] = {325, 325, 325, 320 + 64, 320 - 64};
    EXPECT_EQ(car->x, expect_x[c.push]);
    EXPECT_EQ(car->y, expect_y[c.push]);
    EXPECT_EQ(car->speed, 0.0f) << "faster than 2: stopped whatever the push";
    EXPECT_EQ(car->x_vel, 0);
    EXPECT_EQ(car->y_vel, 0);
  }
}

TEST_F(TerrainTest, BarrierStopsFastCarsAndBangsAboveTen) {
  struct Case {
    const char *why;
    float speed;
    int stopped;
    int bangs;
  } cases[] = {
      {"2 exactly: pushed, keeps moving", 2.0f, 0, 0},
      {"2.1: stopped, quietly", 2.1f, -1, 0},
      {"10 exactly: stopped, quietly", 10.0f, -1, 0},
      {"10.5: stopped with a bang", 10.5f, -1, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    reset_race_world();
    fill_cells(18, 8, 23, 13, 29);
    Car *car = place_car(0, 645, 325);
    car->angle = 64;
    car->speed = c.speed;
    // A velocity that is not zero lets the row at exactly 2.0 show that the barrier leaves it
    // alone, while the faster rows show it cleared.
    car->x_vel = 2;
    apply_terrain(0);
    EXPECT_EQ(car->x, 576) << "pushed either way";
    EXPECT_EQ(car->speed, c.stopped ? 0.0f : c.speed);
    EXPECT_EQ(car->x_vel, c.stopped ? 0 : 2);
    EXPECT_EQ(times_heard(SOUND_EFFECT, BUMP_SOUND), c.bangs);
  }
}

// On road, a car meets a barrier through the point 10 pixels left of its top-right corner.
TEST_F(TerrainTest, WhereACarOnRoadMeetsABarrier) {
  // The second probe point decides. At x 618 it is 618 + 22 = 640, the first pixel of column 20,
  // so the barrier acts; at 617 it is 639, still road. Vertically the pair lies on the car's top
  // edge, so a car at y 319 is untouched although its lower part overlaps row 10.
  struct Case {
    const char *why;
    int barrier_c0, barrier_r0, barrier_c1, barrier_r1; // the barrier cells
    int angle;
    int x, y;             // where the car stands
    int expect_x, expect_y; // where the terrain step leaves it
  } cases[] = {
      // Barrier column 20 (x 640..671) across the road.
      {"right: right edge 10 inside", 20, 0, 20, 30, 64, 618, 320, 576, 320},
      {"right: right edge 9 inside, not yet", 20, 0, 20, 30, 64, 617, 320, 617, 320},
      {"left: left edge 9 from the cell's left edge", 20, 0, 20, 30, 192, 649, 320, 704, 320},
      {"left: 10 from it, not yet", 20, 0, 20, 30, 192, 650, 320, 650, 320},
      // Barrier row 10 (y 320..351) across the road.
      {"up: top edge just inside", 0, 10, 40, 10, 0, 400, 351, 400, 384},
      {"up at 250 too", 0, 10, 40, 10, 250, 400, 351, 400, 384},
      {"up: top edge just below, not yet", 0, 10, 40, 10, 0, 400, 352, 400, 352},
      {"down: only with the top edge in the cell", 0, 10, 40, 10, 128, 400, 320, 400, 256},
      {"down: bottom edge deep inside, not yet", 0, 10, 40, 10, 128, 400, 319, 400, 319},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    clear_track_map();
    // Road under the whole area keeps the top-right pair non-empty, so the bottom-left pair is
    // never consulted in these rows.
    fill_cells(0, 0, 40, 30, 1);
    fill_cells(c.barrier_c0, c.barrier_r0, c.barrier_c1, c.barrier_r1, 29);
    Car *car = place_car(0, c.x, c.y);
    car->angle = c.angle;
    car->speed = settled_road_speed();
    apply_terrain(0);
    EXPECT_EQ(car->x, c.expect_x);
    EXPECT_EQ(car->y, c.expect_y);
  }
}

TEST_F(TerrainTest, BarrierNearTheTopLeftCanPushOffTheWorld) {
  fill_cells(0, 0, 3, 3, 29);
  Car *car = place_car(0, 5, 5);
  car->angle = 64;
  car->speed = 5.0f;
  apply_terrain(0);
  // (27, 5) is in cell (0, 0): its left edge 0, minus 64.
  EXPECT_EQ(car->x, -64);
  // With no velocity left, a change of x can come only from move_car holding the car inside the
  // world.
  car->x_vel = car->y_vel = 0;
  move_car(0);
  EXPECT_EQ(car->x, 0) << "the next move brings it back";
  // The pushed-off position is passed by hand, because move_car has just set x back to 0.
  sprite_cell_at(car, -64, 5);
  EXPECT_EQ(car->tle, 0) << "reads 0, not outside the map";
}

// ---- jumps -------------------------------------------------------------------------

// Runs a jump from the ramp tick; the tick (counting the ramp tick as 1) on which the car lands,
// with the highest z seen at the end of a tick.
struct JumpRun {
  // Stays 0 if the car has not landed within 200 ticks, well beyond the longest jump in the table,
  // 77.
  int landing_tick;
  float highest;
};

// The terrain step runs on the first tick only, to take off; after that advance_jump alone moves
// z. The cleared lock is the sign of landing. Speed stays constant meanwhile because drive_car is
// not called.
JumpRun run_jump(Car *car) {
  JumpRun run = {0, 1.0f};
  for (int tick = 1; tick <= 200; tick++) {
    if (tick == 1) apply_terrain(0);
    advance_jump(0);
    if (car->z > run.highest) run.highest = car->z;
    if (controls[0].locked == 0) {
      run.landing_tick = tick;
      break;
    }
    EXPECT_EQ(car->z > 1.0f, true) << "in the air until landing, tick " << tick;
  }
  EXPECT_EQ(car->z, 1.0f);
  return run;
}

TEST_F(TerrainTest, JumpHeightAndDurationFollowTheTakeOffSpeed) {
  struct Case {
    const char *why;
    float speed; // 0: the settled full-throttle road speed
    int from_boost; // the ground before the ramp was a boost: top_speed 30, accel 1.0
    int landing_tick;
    float highest;
  } cases[] = {
      {"15.0 (slowing from a boost): 21 ticks, about 1.5", 15.0f, 1, 21, 1.5f},
      {"settled 14.7: 19 ticks, about 1.45", 0.0f, 0, 19, 1.45f},
      {"straight off a boost the over-speed rule leaves 29.0: 77 ticks, about 2.9", 30.0f, 1, 77,
       2.9f},
      {"10.4 lands within the ramp tick", 10.4f, 0, 1, 1.0f},
      {"10.5 is not below 10.5: z 1.05 as a float falls short of 10.5 / 10.0", 10.5f, 0, 3, 1.05f},
      {"10.6 stays up two ticks", 10.6f, 0, 3, 1.05f},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    reset_race_world();
    fill_cells(9, 9, 12, 12, 21);
    Car *car = place_car(0, 327, 327);
    car->speed = c.speed > 0.0f ? c.speed : settled_road_speed();
    // Under the road's ceiling of 15 a car at 15.0 would lose 0.3 before take-off. The boost's
    // ceiling leaves 15.0 alone, but takes 1.0 from 30.0.
    if (c.from_boost) {
      car->top_speed = 30;
      car->accel = 1.0f;
    }
    JumpRun run = run_jump(car);
    EXPECT_EQ(run.landing_tick, c.landing_tick);
    EXPECT_NEAR(run.highest, c.highest, 1e-5);
    EXPECT_EQ(car->jumping, 0);
  }
}

TEST_F(TerrainTest, GroundTickClearsTheLockAndKeepsZAtOne) {
  Car *car = place_car(0, 100, 100);
  // With neither a jump nor height, advance_jump drops any lock it finds. A spin therefore has to
  // lock again afterwards, in advance_spin.
  controls[0].locked = -1;
  advance_jump(0);
  EXPECT_EQ(controls[0].locked, 0);
  EXPECT_EQ(car->z, 1.0f);
}

TEST_F(TerrainTest, JumpLocksTheCarWhileRisingAndFalling) {
  Car *car = place_car(0, 100, 100);
  car->speed = 15.0f;
  car->jumping = -1;
  advance_jump(0);
  EXPECT_EQ(controls[0].locked, -1);
  EXPECT_FLOAT_EQ(car->z, 1.05f);
  car->jumping = 0; // falling
  car->z = 1.3f;
  advance_jump(0);
  EXPECT_EQ(controls[0].locked, -1) << "still in the air";
  EXPECT_FLOAT_EQ(car->z, 1.25f);
}

// ---- spins -------------------------------------------------------------------------

TEST_F(TerrainTest, SpinTurnsOneWholeTurnAndEndsOnTheThirtyThirdTick) {
  Car *car = place_car(0, 100, 100);
  car->angle = 4;
  car->spinning = -1;
  car->spin_progress = 0;
  // A turn is 32 steps of 8, 256 units. wrap_angle is left out of the loop, so the angle runs on
  // past 255.
  for (int tick = 1; tick <= 32; tick++) {
    advance_spin(0);
    EXPECT_EQ(controls[0].locked, -1);
    EXPECT_EQ(car->angle, 4 + 8 * tick);
  }
  EXPECT_EQ(car->angle, 260) << "passed 252 on the 31st tick";
  wrap_angle(0);
  EXPECT_EQ(car->angle, 0) << "the next wrap gives 0, not 4";
  // The 33rd call turns nothing: it finds the progress at 256, clears the spin and releases the
  // lock.
  advance_spin(0);
  EXPECT_EQ(car->spinning, 0);
  EXPECT_EQ(car->spin_progress, 0);
  EXPECT_EQ(controls[0].locked, 0);
  EXPECT_EQ(car->angle, 0);
}

TEST_F(TerrainTest, EndOfASpinUnlocksEvenInTheAir) {
  Car *car = place_car(0, 100, 100);
  car->z = 1.3f;
  car->jumping = 0;
  car->spinning = -1;
  // 256 is a finished turn, so the next advance_spin ends the spin. It runs after advance_jump,
  // which has just locked the falling car, so its unlock is what stands at the end of the tick.
  car->spin_progress = 256;
  controls[0].locked = -1;
  advance_jump(0);
  EXPECT_EQ(controls[0].locked, -1);
  advance_spin(0);
  EXPECT_EQ(controls[0].locked, 0);
  EXPECT_FLOAT_EQ(car->z, 1.25f);
}

TEST_F(TerrainTest, ASpinStartedOnThePatchTurnsInTheSameTick) {
  fill_cells(9, 9, 12, 12, 23);
  Car *car = place_car(0, 327, 327);
  car->speed = 9.0f;
  car->angle = 10;
  apply_terrain(0);
  // On the ground this clears the lock, so advance_spin must follow it for the spin's lock to last
  // until drive_car.
  advance_jump(0);
  advance_spin(0);
  EXPECT_EQ(car->angle, 18);
  EXPECT_EQ(car->spin_progress, 8);
  EXPECT_EQ(controls[0].locked, -1) << "already locked for this tick's drive_car";
}

} // namespace
