// The race from set-up to teardown: grid and start box, set-up values, tint table, engines, the
// countdown timeline, demonstration rules, end conditions, teardown and the results table.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "race_fixture.h"
#include "shell/assets.h"

namespace {

// The start cell used by most tests: (40, 40), world (1280, 1280).
const int START_COLUMN = 40;
const int START_ROW = 40;
// World positions are cell numbers times the 32-pixel cell, 40 * 32 = 1280, so these two must
// change together with the column and row above.
const int START_X = 1280;
const int START_Y = 1280;

// Runs the rest of a test in a fresh empty folder, so a demonstration finds no track files.
class InEmptyFolder {
public:
  // The steps are chained in order: the old folder is noted before anything moves, and chdir runs
  // only once mkdtemp has rewritten the pattern in place, which is why it is a local array and not
  // a literal. A constructor cannot hold a fatal assertion, so the outcome is kept in ok_ for the
  // test to assert.
  InEmptyFolder() {
    char pattern[] = "/tmp/gridrush-race-XXXXXX";
    ok_ = getcwd(here_, sizeof here_) != nullptr && mkdtemp(pattern) && chdir(pattern) == 0;
  }
  // The working folder belongs to the whole process, so without this later tests would start in
  // the empty folder. When ok_ is false the folder never changed and there is nothing to undo.
  ~InEmptyFolder() {
    if (ok_ && chdir(here_) != 0) ADD_FAILURE() << "cannot return to " << here_;
  }
  bool ok() const { return ok_; }

private:
  char here_[4096];
  bool ok_;
};

// Fixture for whole races: four racers, three laps, the arrow keys on slot 0 and computer drivers
// in the other slots. Tests lay a track, call setup_race, run numbered ticks and usually call
// end_race themselves.
class RaceLifecycleTest : public RaceTest {
protected:
  void SetUp() override {
    // The base reset restores default settings and race state, so the values below must be set
    // after it.
    RaceTest::SetUp();
    racer_count = 4;
    race_laps = 3;
    human_players = 1;
    controls[0].type = ArrowKeys;
    for (int i = 1; i < MAX_CARS; i++) controls[i].type = Computer;
  }
  void TearDown() override {
    // Bitmaps still present mean a race is still set up; a test that already ended its race leaves
    // both null and is not ended twice. This runs before the base teardown so that the engine
    // stops still go to the recorder instead of play_race_sound.
    if (countdown_bitmap || cars[0].bitmap) end_race();
    RaceTest::TearDown();
  }
  // Road around the start, the start cell, and markers 31, 32, 33.
  void lay_track() {
    // The road goes down first, because the start cell and the markers overwrite single cells of
    // it.
    fill_cells(20, 20, 60, 60, 1);
    set_map_cell(START_COLUMN, START_ROW, CELL_START);
    set_map_cell(40, 30, 31);
    set_map_cell(50, 30, 32);
    set_map_cell(50, 50, 33);
  }
  // Both ends are included, and a first above last runs nothing. The numbers are absolute ticks
  // since set-up, so a following call has to carry on at last + 1 for the clocks to advance
  // evenly.
  void run_ticks(long first, long last) {
    for (long n = first; n <= last; n++) run_one_tick(n);
  }
};

// ---- set-up -----------------------------------------------------------------------

TEST_F(RaceLifecycleTest, GridPutsCarZeroOnTheStartCellAndTheRestToItsLeft) {
  lay_track();
  setup_race();
  // Cars stand 32 pixels apart to the left, and all but car 0 are moved 4 to the right: 1280 - 32
  // + 4 = 1252, then 1220 and 1188.
  const int expect_x[] = {START_X, START_X - 28, START_X - 60, START_X - 92};
  for (int i = 0; i < 4; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cars[i].x, expect_x[i]);
    EXPECT_EQ(cars[i].y, START_Y);
    EXPECT_EQ(cars[i].width, 32);
    EXPECT_EQ(cars[i].height, 32);
  }
  // The box reaches ten cells left and two cells right of the start cell, and one cell up and
  // down, so it holds the whole grid, whose last car is at START_X - 92.
  EXPECT_EQ(start_box.x_min, START_X - 320);
  EXPECT_EQ(start_box.x_max, START_X + 64);
  EXPECT_EQ(start_box.y_min, START_Y - 32);
  EXPECT_EQ(start_box.y_max, START_Y + 32);
  EXPECT_EQ(cars[4].width, 0) << "slots beyond racer_count are left alone";
}

// The map is scanned column by column, rows within a column, and a later start cell replaces an
// earlier one. In both cases the losing cell is written to the map second, so the result cannot
// come from the order of the set_map_cell calls.
TEST_F(RaceLifecycleTest, TheStartCellScannedLastCounts) {
  struct Case {
    const char *why;
    int c1, r1, c2, r2; // two start cells
    int expect_x, expect_y;
  } cases[] = {
      {"the later column wins though higher up", 50, 10, 20, 90, 50 * 32, 10 * 32},
      {"same column: the lower row wins", 30, 60, 30, 5, 30 * 32, 60 * 32},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    // Removes the previous case's start cells. It also undoes the fixture's settings, so
    // racer_count has to be set again after it.
    reset_race_world();
    racer_count = 2;
    set_map_cell(c.c1, c.r1, CELL_START);
    set_map_cell(c.c2, c.r2, CELL_START);
    setup_race();
    EXPECT_EQ(cars[0].x, c.expect_x);
    EXPECT_EQ(cars[0].y, c.expect_y);
    EXPECT_EQ(start_box.x_min, c.expect_x - 320);
    end_race();
  }
}

TEST_F(RaceLifecycleTest, SetUpValuesOfEveryRacingCar) {
  lay_track();
  // Leftovers of an earlier race. Fields expected at a fresh value below must have been written by
  // setup_race, while place, jumping, countdown_digit and countdown_scale must come through
  // untouched.
  for (int i = 0; i < 4; i++) {
    cars[i].place = 3 - i;   // carried from the previous race
    cars[i].jumping = -1;    // carried too
    cars[i].lap = 5;
    cars[i].finished = -1;
    cars[i].angle = 100;
    cars[i].check_point_counter = 2;
    cars[i].lap_time[LAP_SECONDS] = 12;
    results[i].finish_position = 2;
  }
  race_clocks[3] = 777;
  seconds_counter = 9;
  countdown_digit = 0;
  countdown_scale = 6.5f;
  next_finish_position = 5;
  setup_race();
  for (int i = 0; i < 4; i++) {
    SCOPED_TRACE(i);
    const Car *car = &cars[i];
    EXPECT_EQ(car->speed, 3.0f);
    EXPECT_EQ(car->z, 1.0f);
    EXPECT_EQ(car->frame_delay, 3);
    EXPECT_EQ(car->frame, LAP_SOUND) << "not a car picture until the first tick";
    EXPECT_EQ(car->accel, 0.3f);
    EXPECT_EQ(car->top_speed, 15);
    EXPECT_EQ(car->angle, 0);
    EXPECT_EQ(car->lap, 0);
    EXPECT_EQ(car->finished, 0);
    EXPECT_EQ(car->check_point_counter, 0);
    EXPECT_EQ(car->lap_time[LAP_SECONDS], 0);
    // The best lap starts at 9'59''99, the value that also reaches the results table when a car
    // completes no lap.
    EXPECT_EQ(car->best_lap[LAP_MINUTES], 9);
    EXPECT_EQ(car->best_lap[LAP_SECONDS], 59);
    EXPECT_EQ(car->best_lap[LAP_HUNDREDTHS], 99);
    EXPECT_EQ(car->place, 3 - i) << "place carries over";
    EXPECT_EQ(car->jumping, -1) << "jumping carries over";
    // Fatal, because the next lines read through the pointer.
    ASSERT_NE(car->bitmap, nullptr);
    EXPECT_EQ(car->bitmap->w, 32);
    EXPECT_EQ(car->bitmap->h, 32);
    EXPECT_EQ(getpixel(car->bitmap, 5, 5), 0);
    EXPECT_EQ(results[i].finish_position, 0);
  }
  EXPECT_EQ(next_finish_position, 1);
  EXPECT_EQ(race_clocks[3].load(), 0);
  EXPECT_EQ(seconds_counter.load(), 0);
  EXPECT_EQ(race_over, 0);
  EXPECT_EQ(countdown_active, -1);
  EXPECT_EQ(countdown_digit, 0) << "kept until the countdown's first window";
  EXPECT_EQ(countdown_scale, 6.5f);
  ASSERT_NE(countdown_bitmap, nullptr);
  EXPECT_EQ(countdown_bitmap->w, 20);
  EXPECT_EQ(countdown_bitmap->h, 10);
}

TEST_F(RaceLifecycleTest, CheckpointsAreScannedAndTheirMarkersBecomeRoad) {
  lay_track();
  setup_race();
  // Markers 31, 32 and 33 fill checkpoints 0, 1 and 2, so index 1 is marker 32 at cell (50, 30),
  // world (1600, 960).
  EXPECT_EQ(checkpoint_count, 3);
  EXPECT_EQ(checkpoints[1].x, 50 * 32);
  EXPECT_EQ(checkpoints[1].y, 30 * 32);
  // Set-up uses the markers up: their cells now hold plain road, while the start cell keeps its
  // code.
  EXPECT_EQ(map_cell(40, 30), 1);
  EXPECT_EQ(map_cell(50, 30), 1);
  EXPECT_EQ(map_cell(50, 50), 1);
  EXPECT_EQ(map_cell(START_COLUMN, START_ROW), CELL_START);
}

TEST_F(RaceLifecycleTest, ViewsAreCentredOnCarsZeroAndOneOnly) {
  lay_track();
  for (View &v : views) {
    v.width = 640;
    v.height = 240;
  }
  racer_count = 1;
  setup_race();
  // A view is centred by taking half its size from the car's position: 1280 - 640 / 2 = 960 across
  // and 1280 - 240 / 2 = 1160 down.
  EXPECT_EQ(views[0].x1, START_X - 320);
  EXPECT_EQ(views[0].y1, START_Y - 120);
  EXPECT_EQ(views[1].x1, 0) << "no car 1 in a one-car race";
  // end_race empties the map, so the track has to be laid again before every further set-up.
  end_race();
  lay_track();
  racer_count = 2;
  setup_race();
  EXPECT_EQ(views[1].x1, START_X - 28 - 320);
}

TEST_F(RaceLifecycleTest, TintTableShiftsEachColourByZeroToFourAndLeaves255) {
  lay_track();
  for (unsigned seed : {1u, 2u, 99u}) {
    SCOPED_TRACE(seed);
    srand(seed);
    setup_race();
    for (int i = 0; i < 255; i++) {
      // Adding 256 before the remainder keeps the shift positive where a colour wraps past 255:
      // entry 253 holding 1 gives (1 - 253 + 256) % 256 = 4.
      int shift = (tint_table[i] - i + 256) % 256;
      EXPECT_LE(shift, 4) << "entry " << i;
    }
    EXPECT_EQ(tint_table[255], 0);
    // The table is row 0 of the race's colour map, and color_map is the Allegro global that
    // translucent and lit drawing reads, so both must refer to the same map.
    EXPECT_EQ(tint_table, &race_colour_map.data[0][0]);
    EXPECT_EQ(color_map, &race_colour_map);
    end_race();
    lay_track();
  }
}

TEST_F(RaceLifecycleTest, EngineSoundsStartWithTheConventionAndStopBoth) {
  struct Case {
    const char *why;
    int sound, players;
    int engine0, engine1;
  } cases[] = {
      {"one player: engine 0 only", -1, 1, 1, 0},
      {"two players: both", -1, 2, 1, 1},
      {"sound off: neither", 0, 2, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    lay_track();
    sound_on = c.sound;
    // The number of engines follows human_players, not the control types: slot 1 is still a
    // computer driver here, yet its engine starts in the second case.
    human_players = c.players;
    // Cleared before set-up, since the engine starts are asked for inside setup_race and each case
    // counts its own.
    heard_sounds().clear();
    setup_race();
    EXPECT_EQ(times_heard(ENGINE_START, ENGINE_SOUND_0), c.engine0);
    EXPECT_EQ(times_heard(ENGINE_START, ENGINE_SOUND_1), c.engine1);
    run_one_tick(1);
    // Pitch is adjusted whether sound is on or not: speed 3.0 gives 3 * 20 + 800.
    EXPECT_EQ(times_heard(ENGINE_PITCH, ENGINE_SOUND_0), 1);
    EXPECT_EQ(times_heard(ENGINE_PITCH, ENGINE_SOUND_1), c.players == 2 ? 1 : 0);
    for (const HeardSound &s : heard_sounds()) {
      if (s.call == ENGINE_PITCH) {
        EXPECT_EQ(s.frequency, 860);
      }
    }
    end_race();
    // Both engines are stopped in every case, even those that were never started.
    EXPECT_EQ(times_heard(ENGINE_STOP, ENGINE_SOUND_0), 1);
    EXPECT_EQ(times_heard(ENGINE_STOP, ENGINE_SOUND_1), 1);
  }
}

TEST_F(RaceLifecycleTest, EnginePitchTruncatesTheSpeed) {
  lay_track();
  setup_race();
  heard_sounds().clear();
  // The fraction is dropped before scaling: 15 * 20 + 800 = 1100, whereas 15.7 * 20 + 800 would be
  // 1114.
  cars[0].speed = 15.7f;
  race_tick();
  ASSERT_FALSE(heard_sounds().empty());
  // The pitch change has to be the first sound of the tick, hence index 0.
  EXPECT_EQ(heard_sounds()[0].call, ENGINE_PITCH);
  EXPECT_EQ(heard_sounds()[0].frequency, 1100);
}

// ---- the countdown ------------------------------------------------------------------

TEST_F(RaceLifecycleTest, CountdownTimeline) {
  lay_track();
  sound_on = -1;
  setup_race();
  struct Window {
    const char *why;
    int sound, frequency;
    long first_tick, last_tick; // ticks whose clock 0, floor(10n / 3), lies in the window
    int digit;
  } windows[] = {
      {"3 at 151..199", COUNT_3_SOUND, 800, 46, 59, 3},
      {"2 at 251..299", COUNT_2_SOUND, 800, 76, 89, 2},
      {"1 at 351..399", COUNT_1_SOUND, 800, 106, 119, 1},
      {"GO at 451..499", GO_SOUND, 1100, 136, 149, 0},
  };
  // The window edges follow from the clock: tick 45 gives 150 and is still outside, tick 46 gives
  // 153, tick 59 gives 196 and tick 60 gives 200, outside again. Every window is therefore 14
  // ticks long.
  long n = 1;
  for (const Window &w : windows) {
    SCOPED_TRACE(w.why);
    // Covers the gap before the window, where its sound must not have been heard yet.
    run_ticks(n, w.first_tick - 1);
    EXPECT_EQ(times_heard(SOUND_EFFECT, w.sound), 0);
    // Any value other than 1.0 would do; it shows that the window's first tick puts the zoom back.
    countdown_scale = 9.0f; // as the renderer would have grown it
    run_one_tick(w.first_tick);
    EXPECT_EQ(countdown_digit, w.digit);
    EXPECT_EQ(countdown_scale, 1.0f);
    run_ticks(w.first_tick + 1, w.last_tick);
    EXPECT_EQ(times_heard(SOUND_EFFECT, w.sound), (int)(w.last_tick - w.first_tick + 1))
        << "started anew on every tick of the window";
    for (const HeardSound &s : heard_sounds()) {
      if (s.entry == w.sound) {
        EXPECT_EQ(s.frequency, w.frequency);
      }
    }
    countdown_scale = 4.0f;
    run_one_tick(w.last_tick + 1);
    EXPECT_EQ(countdown_scale, 4.0f) << "between windows the zoom is left to grow";
    EXPECT_EQ(countdown_digit, w.digit);
    // The tick at last_tick + 1 has already run above, so the next stretch starts one later.
    n = w.last_tick + 2;
  }
  run_ticks(n, 165);
  EXPECT_EQ(countdown_active, -1) << "clock 550 is not above 550";
  // Computer drivers do not touch the throttle while the countdown is active.
  for (int i = 0; i < 4; i++) EXPECT_EQ(controls[i].button1, 0);
  // Tick 166 brings clock 0 to floor(1660 / 3) = 553, the first value above 550, and so ends the
  // countdown.
  run_one_tick(166);
  EXPECT_EQ(countdown_active, 0);
}

// The fade hook is given a plain function with no object of its own, so its calls are gathered in
// this shared list. It outlives a test, which is why the test clears it first.
std::vector<int> &fades_seen() {
  static std::vector<int> seen;
  return seen;
}
void record_fade(int call) { fades_seen().push_back(call); }

TEST_F(RaceLifecycleTest, PaletteFadesInOnEveryTickOfTheFirstWindowAndOutAtTeardown) {
  lay_track();
  fades_seen().clear();
  // Set before setup_race so that no fade of the race escapes the recorder.
  race_fade = record_fade;
  setup_race();
  // Clock 0 is floor(10n / 3) after tick n: 3 .. 46 on ticks 1 .. 14 lie in 1 .. 49, 50 does not.
  run_ticks(1, 14);
  EXPECT_EQ(fades_seen(), std::vector<int>(14, RACE_FADE_IN));
  run_ticks(15, 200);
  EXPECT_EQ(fades_seen().size(), 14u) << "no fade after the first window";
  end_race();
  // Put back only after end_race, whose fade-out must still be recorded, and before the fatal
  // assertion, which could leave the test early. The fixture's teardown restores race_sound but
  // not this hook.
  race_fade = fade_race_screen;
  ASSERT_EQ(fades_seen().size(), 15u);
  EXPECT_EQ(fades_seen().back(), RACE_FADE_OUT);
}

TEST_F(RaceLifecycleTest, NobodyMovesDuringTheCountdownAndLapTimesStartAtOneSecond) {
  lay_track();
  setup_race();
  // Tick 165 is the last of the countdown. The cars have speed 3.0 throughout and are animated,
  // yet their positions must not change.
  run_ticks(1, 165);
  for (int i = 0; i < 4; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cars[i].x, i == 0 ? START_X : START_X - 32 * i + 4);
    EXPECT_EQ(cars[i].y, START_Y);
    EXPECT_EQ(cars[i].lap_time[LAP_SECONDS], 0);
    EXPECT_NE(cars[i].frame, LAP_SOUND) << "animated from the first tick at speed 3.0";
    EXPECT_GE(cars[i].place, 1);
  }
  run_one_tick(166);
  for (int i = 0; i < 4; i++) {
    SCOPED_TRACE(i);
    // On the first racing tick positions are still those of the grid, because the velocity is
    // worked out after the point where it would have moved the car.
    EXPECT_EQ(cars[i].x, i == 0 ? START_X : START_X - 32 * i + 4) << "velocity comes at the end";
    EXPECT_EQ(cars[i].lap_time[LAP_MINUTES], 0);
    EXPECT_EQ(cars[i].lap_time[LAP_SECONDS], 1);
    EXPECT_EQ(cars[i].lap_time[LAP_HUNDREDTHS], 0);
  }
  EXPECT_EQ(controls[1].button1, -1) << "computer cars press the throttle once racing";
}

TEST_F(RaceLifecycleTest, CountdownBitmapIsClearedOnEveryCountdownTick) {
  lay_track();
  setup_race();
  putpixel(countdown_bitmap, 3, 3, 15);
  run_one_tick(1);
  EXPECT_EQ(getpixel(countdown_bitmap, 3, 3), 0);
}

// ---- end conditions -------------------------------------------------------------------

TEST_F(RaceLifecycleTest, EscAndQuitAbandonTheRace) {
  // race_over has three values: 0 while racing, 1 when the race is abandoned, and -1 when it ends
  // by its own rules.
  struct Case {
    const char *why;
    int esc, quit;
    int expected;
  } cases[] = {
      {"nothing held", 0, 0, 0},
      {"Esc held", -1, 0, 1},
      {"a quit request", 0, -1, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    lay_track();
    setup_race();
    key[KEY_ESC] = (char)c.esc;
    quit_requested = c.quit;
    run_one_tick(1);
    EXPECT_EQ(race_over, c.expected);
    end_race();
    key[KEY_ESC] = 0;
    quit_requested = 0;
  }
}

TEST_F(RaceLifecycleTest, EndCheckWaitsForEveryCarAndMoreThanThreeSeconds) {
  struct Case {
    const char *why;
    int next_position, seconds;
    int expected;
  } cases[] = {
      {"all four finished, 4 seconds", 5, 4, -1},
      {"all four finished, 3 seconds", 5, 3, 0},
      {"one still driving", 4, 10, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    // Cleared for each row so that a row expecting 0 does not see the -1 of the row before. No
    // set-up is needed, since the check is called directly on the values given here.
    race_over = 0;
    // This is the position the next finisher would get, so with four racers 5 means all are in and
    // 4 means one is still out.
    next_finish_position = c.next_position;
    seconds_counter = c.seconds;
    race_end_check();
    EXPECT_EQ(race_over, c.expected);
  }
}

// A single marker makes every tick inside the start box a lap: the cars finish in the countdown.
TEST_F(RaceLifecycleTest, OneMarkerTrackFinishesInRaceLapsTicksAndEndsFourSecondsLater) {
  fill_cells(20, 20, 60, 60, 1);
  set_map_cell(START_COLUMN, START_ROW, CELL_START);
  set_map_cell(30, 30, 31);
  racer_count = 2;
  sound_on = -1;
  setup_race();
  // With race_laps at 3, ticks 1 and 2 give each car two laps and tick 3 the finishing one.
  run_ticks(1, 2);
  EXPECT_EQ(cars[0].finished, 0);
  run_one_tick(3);
  EXPECT_EQ(cars[0].finished, -1);
  EXPECT_EQ(cars[1].finished, -1);
  EXPECT_EQ(results[0].finish_position, 1) << "same tick: ordered by slot";
  EXPECT_EQ(results[1].finish_position, 2);
  EXPECT_EQ(times_heard(SOUND_EFFECT, ALL_FINISHED_SOUND), 1);
  // Two cars with three laps each make six lap sounds, the finishing laps included.
  EXPECT_EQ(times_heard(SOUND_EFFECT, LAP_SOUND), 6);
  // seconds_counter was put back to 0 in tick 3; it passes 3 at tick 120.
  run_ticks(4, 119);
  EXPECT_EQ(race_over, 0);
  run_one_tick(120);
  EXPECT_EQ(race_over, -1);
}

TEST_F(RaceLifecycleTest, TrackWithoutStartCellRacesButNeverCompletesALap) {
  fill_cells(0, 0, 20, 20, 1);
  set_map_cell(10, 10, 31); // one marker: a lap would only need the start box
  setup_race();
  for (int i = 0; i < 4; i++) {
    SCOPED_TRACE(i);
    // Without a start cell the cars line up rightwards from the map's corner, at 0, 32, 64 and 96.
    EXPECT_EQ(cars[i].x, 32 * i);
    EXPECT_EQ(cars[i].y, 0);
    EXPECT_EQ(cars[i].width, 32);
  }
  // Runs well past the countdown, which ends at tick 166. No start box was set, so no lap is
  // counted and only Esc can end this race.
  run_ticks(1, 400);
  for (int i = 0; i < 4; i++) EXPECT_EQ(cars[i].lap, 0);
  EXPECT_EQ(race_over, 0);
  key[KEY_ESC] = -1;
  run_one_tick(401);
  EXPECT_EQ(race_over, 1);
  key[KEY_ESC] = 0;
}

// ---- demonstration -----------------------------------------------------------------

TEST_F(RaceLifecycleTest, DemonstrationRules) {
  InEmptyFolder folder;
  ASSERT_TRUE(folder.ok());
  lay_track();
  demo_mode = -1;
  setup_race(); // no track file to load: the map stays as it was
  EXPECT_EQ(racer_count, 4);
  blink_counter = 48;
  run_one_tick(1);
  // The demonstration's own lap count replaces the fixture's 3 during the tick, which is why it is
  // checked only after one has run.
  EXPECT_EQ(race_laps, 10);
  // Slot 0 was on the arrow keys, so this shows the demonstration takes over the human's car too.
  for (int i = 0; i < 4; i++) EXPECT_EQ(controls[i].type, Computer) << i;
  // 48 + 4 increments, passing 50: 49, 50, 0 (from 51), 1.
  EXPECT_EQ(blink_counter, 1);
  EXPECT_EQ(race_over, 0);
  key[KEY_ENTER] = -1;
  run_one_tick(2);
  // Leaving a demonstration with Enter counts as a regular end, -1, unlike the 1 that Esc gives.
  EXPECT_EQ(race_over, -1);
  key[KEY_ENTER] = 0;
}

TEST_F(RaceLifecycleTest, DemonstrationEndsSixtySecondsAfterSetUp) {
  InEmptyFolder folder;
  ASSERT_TRUE(folder.ok());
  lay_track();
  demo_mode = -1;
  setup_race();
  long n = 0;
  // Leaves the number of the last tick in n. The limit of 3000 stops the test from running on if
  // the demonstration never ends.
  simulate_race_until_over(&n, 3000);
  EXPECT_EQ(n, 1800) << "seconds_counter passes 59 at tick 1800";
  EXPECT_EQ(race_over, -1);
}

// A drawn track whose file cannot be loaded gives way to the next one in turn: the demonstration
// never races a blank map or the last race's leftovers. Track 1 is a FIFO here, track 2 a map.
TEST_F(RaceLifecycleTest, DemonstrationPassesOverATrackThatCannotBeLoaded) {
  std::vector<unsigned char> bytes(MAP_FILE_SIZE, 0);
  for (int i = 0; i < MAP_SIGNATURE_SIZE; i++) bytes[i] = (unsigned char)MAP_SIGNATURE[i];
  bytes[MAP_SIGNATURE_SIZE] = MAP_VERSION;
  // Cells follow the header column by column, so the offset is column * MAP_CELLS + row; this is
  // cell (20, 20).
  bytes[MAP_HEADER_SIZE + 20 * MAP_CELLS + 20] = CELL_START;
  std::string path = write_temp_file("track2.map", bytes.data(), bytes.size());
  std::string folder = path.substr(0, path.size() - strlen("track2.map"));
  // mkfifo fails if the name already exists, so a leftover from an earlier run is removed first.
  unlink((folder + "track1.map").c_str());
  ASSERT_EQ(mkfifo((folder + "track1.map").c_str(), 0600), 0);
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  demo_mode = -1;
  // Draws stay below track_count, so 3 leaves tracks 1 and 2, and a draw of 1 has to move on to 2.
  track_count = 3;
  for (unsigned seed = 1; seed <= 10; seed++) {
    SCOPED_TRACE(seed);
    srand(seed);
    setup_race();
    EXPECT_EQ(cars[0].x, 20 * CELL_SIZE) << "track 2, whichever was drawn";
    end_race();
  }
  ASSERT_EQ(chdir(here), 0);
  unlink((folder + "track1.map").c_str());
  unlink(path.c_str());
}

// Track files named as the game names them, in a folder of their own: track t's start cell is
// in column 10 * t, so car 0's position tells which one the demonstration loaded.
TEST_F(RaceLifecycleTest, DemonstrationNeverPicksTheHighestTrack) {
  std::string folder;
  for (int t = 1; t <= 3; t++) {
    std::vector<unsigned char> bytes(MAP_FILE_SIZE, 0);
    for (int i = 0; i < MAP_SIGNATURE_SIZE; i++) bytes[i] = (unsigned char)MAP_SIGNATURE[i];
    bytes[MAP_SIGNATURE_SIZE] = MAP_VERSION;
    bytes[MAP_HEADER_SIZE + (10 * t) * MAP_CELLS + 20] = CELL_START;
    std::string name = "track" + std::to_string(t) + ".map";
    std::string path = write_temp_file(name, bytes.data(), bytes.size());
    // Keeps the trailing slash. Only the last path is used, so the three files must all land in
    // the same folder.
    folder = path.substr(0, path.size() - name.size());
  }
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  demo_mode = -1;
  track_count = 3;
  int seen[4] = {0, 0, 0, 0};
  for (unsigned seed = 1; seed <= 40; seed++) {
    srand(seed);
    setup_race();
    // Track t starts at x = 10 * t * 32 = 320 * t, so the division gives t back; 0 means that no
    // track was loaded.
    int t = cars[0].x / 320;
    if (t >= 0 && t <= 3) seen[t]++;
    end_race();
  }
  ASSERT_EQ(chdir(here), 0);
  EXPECT_EQ(seen[0], 0) << "every demonstration loaded a track";
  EXPECT_GT(seen[1], 0);
  EXPECT_GT(seen[2], 0);
  EXPECT_EQ(seen[3], 0) << "track_count itself is never drawn";
}

// ---- teardown and results -----------------------------------------------------------

TEST_F(RaceLifecycleTest, TeardownEmptiesTheRaceAndFillsTheResults) {
  lay_track();
  racer_count = 3;
  setup_race();
  // Long enough to pass the countdown and leave the clocks running, so the zeros checked later
  // come from end_race.
  run_ticks(1, 200);
  // Positions are set by hand. Only a first place adds a win, so slot 1 stays at 0 and slot 2,
  // without a position, keeps its 4.
  results[0].finish_position = 1;
  results[1].finish_position = 2;
  results[2].wins = 4; // won earlier races, did not finish this one
  // Three different numbers, so that a mix-up of minutes, seconds and hundredths would show.
  cars[0].best_lap[LAP_MINUTES] = 1;
  cars[0].best_lap[LAP_SECONDS] = 2;
  cars[0].best_lap[LAP_HUNDREDTHS] = 3;
  controls[2].button1 = -1;
  heard_sounds().clear();
  end_race();
  EXPECT_EQ(results[0].wins, 1);
  EXPECT_EQ(results[1].wins, 0);
  EXPECT_EQ(results[2].wins, 4);
  EXPECT_EQ(results[0].best_lap[LAP_MINUTES], 1);
  EXPECT_EQ(results[0].best_lap[LAP_SECONDS], 2);
  EXPECT_EQ(results[0].best_lap[LAP_HUNDREDTHS], 3);
  EXPECT_EQ(results[1].best_lap[LAP_MINUTES], 9) << "no lap completed: 9'59''99";
  EXPECT_EQ(results[1].best_lap[LAP_SECONDS], 59);
  EXPECT_EQ(results[1].best_lap[LAP_HUNDREDTHS], 99);
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cars[i].bitmap, nullptr);
    EXPECT_EQ(cars[i].x, 0);
    EXPECT_EQ(cars[i].width, 0);
    EXPECT_EQ(cars[i].speed, 0.0f);
    EXPECT_EQ(race_clocks[i].load(), 0);
  }
  EXPECT_NE(race_clocks[3].load(), 0) << "only the racing cars' clocks";
  EXPECT_EQ(controls[0].button1, 0);
  EXPECT_EQ(controls[2].button1, -1) << "computer records keep their throttle";
  EXPECT_EQ(seconds_counter.load(), 0);
  EXPECT_EQ(countdown_bitmap, nullptr);
  // Fatal inside the loop, so a map left uncleared reports its first cell and not thousands of
  // them.
  for (int i = 0; i < MAP_BYTES; i++) ASSERT_EQ(track_map[i], 0) << "cell " << i;
  for (int k = 0; k < MAX_CHECKPOINTS; k++) {
    ASSERT_EQ(checkpoints[k].x, 0);
    ASSERT_EQ(checkpoints[k].x2, 0);
    for (int c = 0; c < MAX_CARS; c++) ASSERT_EQ(checkpoints[k].passed[c], 0);
  }
}

TEST_F(RaceLifecycleTest, ResultsKeepTheBestLapOfTheRaceJustRun) {
  lay_track();
  setup_race();
  // Makes a best lap of 0'30''99 that the first end_race copies to the results. The second race
  // runs no tick, so its untouched 9'59''99 must replace it.
  cars[1].best_lap[LAP_SECONDS] = 30;
  cars[1].best_lap[LAP_MINUTES] = 0;
  end_race();
  lay_track();
  setup_race();
  end_race();
  EXPECT_EQ(results[1].best_lap[LAP_MINUTES], 9) << "not the 0'30 of the race before";
  EXPECT_EQ(results[1].best_lap[LAP_SECONDS], 59);
}

TEST_F(RaceLifecycleTest, EscDuringTheCountdownLeavesNoFinishesAndWorstLaps) {
  lay_track();
  setup_race();
  // Tick 21 is still well inside the countdown, so no car has driven when Esc is seen.
  run_ticks(1, 20);
  key[KEY_ESC] = -1;
  run_one_tick(21);
  key[KEY_ESC] = 0;
  EXPECT_EQ(race_over, 1);
  end_race();
  for (int i = 0; i < 4; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(results[i].finish_position, 0);
    EXPECT_EQ(results[i].wins, 0);
    EXPECT_EQ(results[i].best_lap[LAP_MINUTES], 9);
  }
}

TEST_F(RaceLifecycleTest, FirstRacePlacesStartAtZeroAndAreRankedByTheFirstTick) {
  lay_track();
  setup_race();
  // Zero means not yet ranked. It shows only after a full reset, since set-up carries places over
  // from the race before.
  for (int i = 0; i < 4; i++) EXPECT_EQ(cars[i].place, 0);
  run_one_tick(1);
  for (int i = 0; i < 4; i++) {
    EXPECT_GE(cars[i].place, 1) << i;
    EXPECT_LE(cars[i].place, 4) << i;
  }
}

// The whole race through the game's own loop, drawing with the real datafiles.
TEST_F(RaceLifecycleTest, RunRaceWithAQuitRequestEndsAfterItsFirstTick) {
  ASSERT_TRUE(load_real_datafiles());
  headless_screen();
  install_simulated_timer();
  // The one-player layout (the headless library knows no screen size).
  setup_view(&views[0], 0, 0, SCREEN_W_PIXELS, SCREEN_H_PIXELS);
  views[0].active = -1;
  setup_view(&views[1], 0, 0, 1, 1);
  lay_track();
  // Requested before the loop starts, so the race is abandoned by the end check of its first tick.
  quit_requested = -1;
  results[0].wins = 2;
  run_race();
  EXPECT_EQ(race_over, 1);
  EXPECT_EQ(results[0].wins, 2) << "no finishes, so no wins";
  EXPECT_EQ(cars[0].bitmap, nullptr);
  EXPECT_EQ(countdown_bitmap, nullptr);
  // run_race tears the race down itself, which leaves the map empty on return.
  EXPECT_EQ(map_cell(START_COLUMN, START_ROW), 0);
}

// Three passes of the loop in the time of a tick; the countdown's zoom as each pass left it; Esc
// once tick ESC_TICK is owed.
constexpr long ESC_TICK = 50; // race clock 0 at 166: the digit 3 is announced at every tick
long loop_ticks = 0;
std::vector<float> scale_after_pass;
// Called once per pass of the loop. It notes the zoom first and makes a new tick due on every
// third pass, so tick n becomes due after pass 3n and is run by pass 3n + 1.
void three_passes_a_tick() {
  scale_after_pass.push_back(countdown_scale);
  if (scale_after_pass.size() % 3) return;
  simulate_timer_tick(++loop_ticks);
  if (loop_ticks == ESC_TICK) key[KEY_ESC] = -1;
}

TEST_F(RaceLifecycleTest, TheCountdownZoomGrowsWithEveryFrameTheLoopDraws) {
  ASSERT_TRUE(load_real_datafiles());
  headless_screen();
  // A tick inside the window sets the zoom to 1.0 and each drawn frame adds 1.1, giving 2.1, 3.2
  // and 4.3 over three drawn passes.
  const struct {
    int mode;
    float after_step, one_pass_on, two_passes_on; // the zoom at the passes of one tick
    const char *why;
  } rows[] = {
      {PACE_BY_TIMER, 2.1f, 3.2f, 4.3f, "a frame every pass: the zoom grows by 1.1 at each, step or none"},
      {PACE_POWER_SAVE, 2.1f, 2.1f, 2.1f, "the power-saving loop draws once a step: the zoom grows once a tick"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.why);
    // Both rows run in one test, so the fixture is set up anew for each, and everything below has
    // to be set after it.
    SetUp();
    pacing = row.mode;
    pace_pass_hook = three_passes_a_tick;
    pace_idle_hook = [] {};
    race_fade = no_race_fade;
    loop_ticks = 0;
    scale_after_pass.clear();
    for (int i = 0; i < MAX_CARS; i++) race_clocks[i] = 0;
    setup_view(&views[0], 0, 0, SCREEN_W_PIXELS, SCREEN_H_PIXELS);
    views[0].active = -1;
    setup_view(&views[1], 0, 0, 1, 1);
    lay_track();
    run_race();
    // Esc, the fade hook and the pacing are put back before the fatal size check, which could
    // otherwise leave them changed for later tests.
    key[KEY_ESC] = 0;
    race_fade = fade_race_screen;
    pacing = PACE_BY_TIMER;
    EXPECT_EQ(race_over, 1);
    // Tick 48 is owed after pass 144 and runs at pass 145, which draws; 146 and 147 run no step.
    ASSERT_GE(scale_after_pass.size(), 148u);
    // The list counts from 0, so index 144 is pass 145.
    EXPECT_FLOAT_EQ(scale_after_pass[144], row.after_step) << "pass 145";
    EXPECT_FLOAT_EQ(scale_after_pass[145], row.one_pass_on) << "pass 146";
    EXPECT_FLOAT_EQ(scale_after_pass[146], row.two_passes_on) << "pass 147";
    EXPECT_FLOAT_EQ(scale_after_pass[147], row.after_step) << "pass 148: tick 49 puts it back to 1.0 first";
  }
}

} // namespace
