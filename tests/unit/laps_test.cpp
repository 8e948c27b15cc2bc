// Checkpoints passed in order, lap completion in the start box, best laps, the lap timer,
// finishing and the running places.
#include "race_fixture.h"
#include "shell/assets.h"

namespace {

// Calls the lap, timer, finish and place functions directly, without a running race, and reads the
// outcome from the globals they write: cars, checkpoints, results, the clocks and the sounds
// heard. SetUp must run the base fixture first, because the racer and lap counts are set on top of
// it; single tests then override them. Positions are in world units, 32 to a map cell, so
// put_checkpoint(1, 40, 40) gives the point (1280, 1280). Flags such as passed and finished hold 0
// or -1, never 1.
class LapsTest : public RaceTest {
protected:
  void SetUp() override {
    RaceTest::SetUp();
    racer_count = 4;
    race_laps = 3;
  }
};

// ---- passing checkpoints -------------------------------------------------------------

TEST_F(LapsTest, CatchBoxIsStrict) {
  // The box reaches 256 units either side of the point and its edges are outside it: 1280 - 256 =
  // 1024 fails where 1025 passes.
  struct Case {
    const char *why;
    int x, y; // checkpoint 1's point is (1280, 1280): box 1024..1536 both ways
    int passed;
  } cases[] = {
      {"on the point", 1280, 1280, -1},
      {"one inside the left edge", 1025, 1280, -1},
      {"on the left edge", 1024, 1280, 0},
      {"on the right edge", 1536, 1280, 0},
      {"one inside the bottom edge", 1280, 1535, -1},
      {"on the top edge", 1280, 1024, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    checkpoint_count = 3;
    put_checkpoint(1, 40, 40);
    // A row that passes leaves the flag at -1 and the counter at 1, and either would stop the next
    // row from passing, so both are put back here.
    checkpoints[1].passed[0] = 0;
    place_car(0, c.x, c.y)->check_point_counter = 0;
    pass_checkpoints(0, 1);
    EXPECT_EQ(checkpoints[1].passed[0], c.passed);
    // The flag is -1 when passed while the counter goes up by one, so the expected flag is turned
    // into 0 or 1.
    EXPECT_EQ(cars[0].check_point_counter, c.passed ? 1 : 0);
  }
}

TEST_F(LapsTest, OnlyTheNextCheckpointInOrderCanBePassed) {
  // The count includes record 0, which no car has to pass at the start of a lap: with the counter
  // at 0 the next one due is record 1.
  checkpoint_count = 5;
  put_checkpoint(1, 10, 10);
  put_checkpoint(2, 30, 10);
  put_checkpoint(3, 50, 10);
  put_checkpoint(4, 70, 10);
  Car *car = place_car(0, 320, 320);
  // One sweep over the records stands for one tick. The car is on checkpoint 1, and checkpoint 2
  // at x 960 is 640 units away, well past the 256 the box reaches, so a single pass is counted.
  for (int k = 0; k < checkpoint_count; k++) pass_checkpoints(0, k);
  EXPECT_EQ(car->check_point_counter, 1);
  // Through checkpoint 3's box without having passed 2.
  car->x = 1600;
  for (int k = 0; k < checkpoint_count; k++) pass_checkpoints(0, k);
  EXPECT_EQ(car->check_point_counter, 1);
  // The flag is checked as well as the counter, since a flag set out of order would block
  // checkpoint 3 when its turn comes.
  EXPECT_EQ(checkpoints[3].passed[0], 0);
  car->x = 960;
  for (int k = 0; k < checkpoint_count; k++) pass_checkpoints(0, k);
  EXPECT_EQ(car->check_point_counter, 2);
  car->x = 1600;
  for (int k = 0; k < checkpoint_count; k++) pass_checkpoints(0, k);
  EXPECT_EQ(car->check_point_counter, 3) << "passed on the next visit";
}

TEST_F(LapsTest, OverlappingBoxesArePassedInOneTick) {
  checkpoint_count = 4;
  put_checkpoint(1, 10, 10); // point (320, 320)
  put_checkpoint(2, 14, 10); // point (448, 320)
  put_checkpoint(3, 18, 10); // point (576, 320)
  place_car(0, 400, 330);    // inside all three boxes
  // The ascending order matters. The car is 80, 48 and 176 units from the three points in x, and
  // each pass raises the counter before the next record is looked at; a descending sweep would
  // pass only checkpoint 1.
  for (int k = 0; k < checkpoint_count; k++) pass_checkpoints(0, k);
  EXPECT_EQ(cars[0].check_point_counter, 3);
}

TEST_F(LapsTest, APassedCheckpointIsNotPassedAgainInTheSameLap) {
  checkpoint_count = 3;
  put_checkpoint(1, 10, 10);
  // The car stands on the point and checkpoint 1 is the next in order, so the set flag is the one
  // thing that can hold the pass back.
  checkpoints[1].passed[0] = -1;
  place_car(0, 320, 320);
  pass_checkpoints(0, 1);
  EXPECT_EQ(cars[0].check_point_counter, 0);
}

// ---- completing a lap -----------------------------------------------------------------

// The start box of a start cell at (40, 40): x 960..1344, y 1248..1312, all exclusive.
class LapCompletionTest : public LapsTest {
protected:
  void SetUp() override {
    LapsTest::SetUp();
    // The x limits come first, then the y limits. The box reaches ten cells to the left of the
    // start point, two to the right and one up and down.
    start_box = StartBox{1280 - 320, 1280 + 64, 1280 - 32, 1280 + 32};
    checkpoint_count = 4;
    for (int k = 0; k < 4; k++) {
      put_checkpoint(k, 10 * k, 10);
      // The flags are set for all cars, not just the one under test, so that a lap which clears
      // too much can be noticed.
      for (int car = 0; car < MAX_CARS; car++) checkpoints[k].passed[car] = -1;
    }
  }
};

// A lap needs the counter to equal checkpoint_count - 1, which is 3 here. The rows with 2 and 0
// stand in the middle of the box, so only the counter can refuse them.
TEST_F(LapCompletionTest, NeedsTheStrictStartBoxAndTheLastCheckpoint) {
  struct Case {
    const char *why;
    int x, y, counter;
    int completes;
  } cases[] = {
      {"on the start cell after the last checkpoint", 1280, 1280, 3, 1},
      {"one inside the box's left edge", 961, 1280, 3, 1},
      {"on the box's left edge", 960, 1280, 3, 0},
      {"on the box's right edge", 1344, 1280, 3, 0},
      {"on the box's top edge", 1280, 1248, 3, 0},
      {"one inside the bottom edge", 1280, 1311, 3, 1},
      {"in the box, one checkpoint short", 1280, 1280, 2, 0},
      {"in the box at the start of a lap", 1280, 1280, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    Car *car = place_car(1, c.x, c.y);
    // Lap 1 and 30 seconds are chosen because neither is 0: a reset and an untouched value then
    // look different in the checks below.
    car->check_point_counter = c.counter;
    car->lap = 1;
    car->lap_time[LAP_SECONDS] = 30;
    // Heard sounds pile up from row to row. Emptying the list lets the count be compared with
    // completes directly, 1 or 0.
    heard_sounds().clear();
    complete_lap(1);
    EXPECT_EQ(car->lap, c.completes ? 2 : 1);
    EXPECT_EQ(car->check_point_counter, c.completes ? 0 : c.counter);
    EXPECT_EQ(car->lap_time[LAP_SECONDS], c.completes ? 0 : 30);
    EXPECT_EQ(times_heard(SOUND_EFFECT, LAP_SOUND), c.completes);
  }
}

TEST_F(LapCompletionTest, ClearsOnlyThisCarsPassedFlags) {
  Car *car = place_car(2, 1280, 1280);
  car->check_point_counter = 3;
  complete_lap(2);
  for (int k = 0; k < 4; k++) {
    SCOPED_TRACE(k);
    EXPECT_EQ(checkpoints[k].passed[2], 0);
    // Car 1 is the witness: its flags were set in SetUp and have to survive car 2's lap.
    EXPECT_EQ(checkpoints[k].passed[1], -1);
  }
}

TEST_F(LapCompletionTest, BestLapCountsWholeSecondsOnly) {
  struct Case {
    const char *why;
    int minutes, seconds, hundredths; // the lap just completed
    int best_m, best_s, best_h;       // best lap afterwards
  } cases[] = {
      {"first lap beats 9'59''99", 1, 5, 40, 1, 5, 40},
      {"0'59''80 beats 1'05''40", 0, 59, 80, 0, 59, 80},
      {"0'59''20: same whole seconds, the older stays", 0, 59, 20, 0, 59, 80},
      {"1'00''00 is slower", 1, 0, 0, 0, 59, 80},
      {"0'58''99 beats it, hundredths copied too", 0, 58, 99, 0, 58, 99},
  };
  // The car is placed once, outside the loop, because the best lap has to carry over from row to
  // row. The third row leans on this: 59 seconds against a stored 59 is no improvement, so 80
  // hundredths stay although 20 is faster.
  Car *car = place_car(0, 1280, 1280);
  car->best_lap[LAP_HUNDREDTHS] = 99;
  car->best_lap[LAP_SECONDS] = 59;
  car->best_lap[LAP_MINUTES] = 9;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    // Completing a lap puts the counter back to 0, so it is raised to 3 again for the next row.
    // The car has not left the box.
    car->check_point_counter = 3;
    car->lap_time[LAP_MINUTES] = c.minutes;
    car->lap_time[LAP_SECONDS] = c.seconds;
    car->lap_time[LAP_HUNDREDTHS] = c.hundredths;
    complete_lap(0);
    EXPECT_EQ(car->best_lap[LAP_MINUTES], c.best_m);
    EXPECT_EQ(car->best_lap[LAP_SECONDS], c.best_s);
    EXPECT_EQ(car->best_lap[LAP_HUNDREDTHS], c.best_h);
    EXPECT_EQ(car->lap_time[LAP_MINUTES], 0);
    EXPECT_EQ(car->lap_time[LAP_HUNDREDTHS], 0);
  }
}

TEST_F(LapsTest, WithNoCheckpointsNoLapIsEverCompleted) {
  // The last checkpoint's index would be -1, which the counter at 0 does not match, so standing in
  // the box is not enough.
  checkpoint_count = 0;
  start_box = StartBox{0, 2000, 0, 2000};
  place_car(0, 1000, 1000);
  complete_lap(0);
  EXPECT_EQ(cars[0].lap, 0);
}

TEST_F(LapsTest, WithOneCheckpointEveryTickInTheBoxIsALap) {
  // The last checkpoint is now record 0. The counter is 0 and is reset to 0, so the condition
  // still holds on the next call and three calls give three laps.
  checkpoint_count = 1;
  start_box = StartBox{0, 2000, 0, 2000};
  place_car(0, 1000, 1000);
  for (int tick = 0; tick < 3; tick++) complete_lap(0);
  EXPECT_EQ(cars[0].lap, 3);
}

// ---- the lap timer ---------------------------------------------------------------------

TEST_F(LapsTest, LapTimerCarriesHundredthsIntoSecondsAndMinutes) {
  // The carry drops whatever the clock holds beyond 98 instead of dividing it: 553 becomes 0 and
  // adds one second, not five. With 59 seconds and 2 minutes a carry gives 0 seconds and 3
  // minutes.
  struct Case {
    const char *why;
    int clock;
    int seconds, minutes; // before
    int expect_clock, expect_h, expect_s, expect_m;
  } cases[] = {
      {"98 is still a hundredth", 98, 10, 0, 98, 98, 10, 0},
      {"99 starts a new second", 99, 10, 0, 0, 0, 11, 0},
      {"first racing tick: the clock is far above 98", 553, 0, 0, 0, 0, 1, 0},
      {"59 seconds carry into a minute", 100, 59, 2, 0, 0, 0, 3},
      {"a plain hundredth", 42, 5, 1, 42, 42, 5, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    Car *car = place_car(3, 100, 100);
    // The clock is an input: advance_lap_timer copies it into the hundredths and zeroes it on a
    // carry, but does not count it up itself, so 42 stays 42.
    race_clocks[3] = c.clock;
    car->lap_time[LAP_SECONDS] = c.seconds;
    car->lap_time[LAP_MINUTES] = c.minutes;
    advance_lap_timer(3);
    EXPECT_EQ(race_clocks[3].load(), c.expect_clock);
    EXPECT_EQ(car->lap_time[LAP_HUNDREDTHS], c.expect_h);
    EXPECT_EQ(car->lap_time[LAP_SECONDS], c.expect_s);
    EXPECT_EQ(car->lap_time[LAP_MINUTES], c.expect_m);
  }
}

// ---- finishing ------------------------------------------------------------------------

TEST_F(LapsTest, FinishingHandsOutPositionsAndTheLastStartsTheClosingPause) {
  racer_count = 3;
  race_laps = 2;
  // Any value but 0 would do; it shows whether the counter was left alone or restarted.
  seconds_counter = 17;
  for (int i = 0; i < 3; i++) place_car(i, 100, 100);
  cars[1].lap = 2;
  finish_check(0);
  finish_check(1);
  EXPECT_EQ(cars[0].finished, 0);
  EXPECT_EQ(cars[1].finished, -1);
  EXPECT_EQ(cars[1].lap, 3) << "moved past race_laps, so it cannot finish again";
  EXPECT_EQ(results[1].finish_position, 1);
  EXPECT_EQ(seconds_counter.load(), 17) << "an earlier finisher leaves the clock alone";
  EXPECT_EQ(times_heard(SOUND_EFFECT, ALL_FINISHED_SOUND), 0);
  // Car 1 is now on lap 3 while race_laps is 2, so this second call must not use up another
  // position.
  finish_check(1);
  EXPECT_EQ(next_finish_position, 2);

  cars[2].lap = 2;
  cars[0].lap = 2;
  // Positions follow the order of the calls, not the car numbers: car 0 is checked first and takes
  // 2, car 2 takes 3. As 3 equals racer_count, that call also restarts seconds_counter and plays
  // the closing sound.
  finish_check(0);
  finish_check(2);
  EXPECT_EQ(results[0].finish_position, 2);
  EXPECT_EQ(results[2].finish_position, 3);
  EXPECT_EQ(next_finish_position, 4);
  EXPECT_EQ(seconds_counter.load(), 0);
  EXPECT_EQ(times_heard(SOUND_EFFECT, ALL_FINISHED_SOUND), 1);
}

// ---- places ---------------------------------------------------------------------------

TEST_F(LapsTest, PlaceComparisons) {
  // Cars i = 0 and j = 1; next checkpoint of both is record 1 at (1280, 1280), or the origin
  // after the last one. racer_count 4.
  struct Case {
    const char *why;
    int lap_i, cp_i, x_i; // car i at (x_i, 1280)
    int lap_j, cp_j, x_j;
    int place_i, place_j;
    // A win on distance puts i directly ahead of j rather than exchanging their numbers. In the
    // last stretch row i goes from 4th to 1st and j from 1st to 2nd; an exchange would have left j
    // 4th.
    int expect_i, expect_j; // after compare_places(i, j) and i's clamp
  } cases[] = {
      {"nearer, placed behind: swap", 0, 0, 1200, 0, 0, 1000, 3, 2, 2, 3},
      {"nearer, both 4th: j stays 4th, i becomes 3rd", 0, 0, 1200, 0, 0, 1000, 4, 4, 3, 4},
      {"nearer, both 1st: j drops, i stays 1st", 0, 0, 1200, 0, 0, 1000, 1, 1, 1, 2},
      {"a checkpoint ahead, both 1st: 0 and 2, clamped to 1", 0, 1, 1200, 0, 0, 1000, 1, 1, 1, 2},
      {"a checkpoint ahead, 3rd behind 2nd: unbounded swap", 0, 1, 0, 0, 0, 1000, 3, 2, 2, 3},
      {"a lap ahead, 2nd behind 1st", 1, 0, 0, 0, 2, 1000, 2, 1, 1, 2},
      {"already placed ahead: nothing", 0, 0, 1200, 0, 0, 1000, 1, 2, 1, 2},
      {"level everywhere, equal distance: nothing", 0, 0, 1200, 0, 0, 1360, 3, 2, 3, 2},
      {"behind on checkpoints: nothing", 0, 0, 1279, 0, 1, 0, 3, 2, 3, 2},
      {"behind on laps though nearer: nothing", 0, 0, 1279, 1, 0, 0, 3, 2, 3, 2},
      {"last stretch: nearer the origin wins", 0, 2, 500, 0, 2, 900, 4, 1, 1, 2},
      {"place 0 from the first race: clamped up", 0, 0, 0, 0, 0, 1279, 0, 0, 1, 0},
      {"place above racer_count: clamped down", 0, 0, 0, 0, 0, 1279, 6, 1, 4, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    checkpoint_count = 3;
    put_checkpoint(1, 40, 40);
    put_checkpoint(2, 60, 60);
    // After checkpoint 2 the target is the origin, so such a car is put on y 0 and otherwise on y
    // 1280. The distance to the target then runs along x alone: 1200 is 80 from 1280, and 1000 is
    // 280.
    Car *ci = place_car(0, c.x_i, c.cp_i == 2 ? 0 : 1280);
    Car *cj = place_car(1, c.x_j, c.cp_j == 2 ? 0 : 1280);
    ci->lap = c.lap_i;
    ci->check_point_counter = c.cp_i;
    ci->place = c.place_i;
    cj->lap = c.lap_j;
    cj->check_point_counter = c.cp_j;
    cj->place = c.place_j;
    // The comparison only ever moves i ahead of j. Where i is behind or level, both places stay as
    // they were.
    compare_places(0, 1);
    // The clamp touches i alone, to 1..racer_count: 0 becomes 1 and 6 becomes 4, while car j in
    // the first race row keeps its 0.
    clamp_place(0);
    EXPECT_EQ(ci->place, c.expect_i);
    EXPECT_EQ(cj->place, c.expect_j);
  }
}

TEST_F(LapsTest, NextCheckpointAfterTheLastIsTheZeroRecord) {
  checkpoint_count = 3;
  put_checkpoint(1, 40, 40);
  put_checkpoint(2, 60, 60);
  Car *car = place_car(0, 100, 100);
  car->check_point_counter = 2;
  const Checkpoint *next = next_checkpoint(car);
  // Record 3 lies one past the last checkpoint in use and is still zeroed, which is why the last
  // stretch is measured to the origin.
  EXPECT_EQ(next, &checkpoints[3]);
  EXPECT_EQ(next->x, 0);
  EXPECT_EQ(next->y, 0);
  car->check_point_counter = MAX_CHECKPOINTS - 1; // only a corrupt counter gets here
  next = next_checkpoint(car);
  EXPECT_EQ(next->x, 0);
  EXPECT_EQ(next->y, 0);
}

} // namespace
