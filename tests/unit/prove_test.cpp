// The check with computer cars on two tracks made here: a loop of road the cars lap, and the same
// loop cut by a wall that holds them; the progress callback and stopping; the caller's world left as
// it was, whatever its keys, timer, sounds and earlier races.
#include "race_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/prove/prove.h"

namespace {

struct Cell {
  int column, row;
};

// All road. Cars start facing up and set off for checkpoint 1 up and to the left, go round
// clockwise, and after the last checkpoint head for the world origin, as the computer driver does,
// on a line that crosses the start box.
const Cell START = {20, 60};
const Cell LOOP_CHECKPOINTS[] = {{20, 56}, {15, 30}, {45, 30}, {45, 75}, {20, 66}};
const int LOOP_CHECKPOINT_COUNT = 5;
// A barrier from the top of the map to the bottom between checkpoints 1 and 2 (at columns 15 and
// 45, both on row 30): there is no way round it.
const int WALL_FIRST_COLUMN = 29, WALL_LAST_COLUMN = 30;
const int WALL_FACE_X = WALL_FIRST_COLUMN * CELL_SIZE;

// The grid and the start box of the start cell (the race's set-up rules): car 0 on the start cell,
// car k 32k - 4 pixels to its left; the box from ten cells left to one right, one up and down.
const int GRID_X = START.column * CELL_SIZE, GRID_Y = START.row * CELL_SIZE;
int grid_x(int car) { return car == 0 ? GRID_X : GRID_X - CAR_SIZE * car + 4; }
const int BOX_X_MIN = GRID_X - 320, BOX_X_MAX = GRID_X + 64;
const int BOX_Y_MIN = GRID_Y - 32, BOX_Y_MAX = GRID_Y + 32;
// Racing starts on the first tick whose race clock 0 passes 550 hundredths: floor(10n / 3) > 550.
const long RACING_FROM = 166;

std::vector<unsigned char> loop_track() {
  std::vector<unsigned char> cells(MAP_BYTES, ROAD_PLAIN);
  cells[START.column * MAP_CELLS + START.row] = CELL_START;
  for (int k = 0; k < LOOP_CHECKPOINT_COUNT; k++) {
    const Cell &c = LOOP_CHECKPOINTS[k];
    cells[c.column * MAP_CELLS + c.row] = (unsigned char)(CELL_MARKER_FIRST + k);
  }
  return cells;
}

std::vector<unsigned char> walled_track() {
  std::vector<unsigned char> cells = loop_track();
  for (int column = WALL_FIRST_COLUMN; column <= WALL_LAST_COLUMN; column++)
    for (int row = 0; row < MAP_CELLS; row++) cells[column * MAP_CELLS + row] = CELL_BARRIER;
  return cells;
}

// The report as text, and every path point, so that two reports can be compared whole.
std::string report_text(const ProveReport &report) {
  char *text = nullptr;
  size_t size = 0;
  FILE *out = open_memstream(&text, &size);
  print_prove_report(out, &report);
  for (const ProvedRace &race : report.races)
    for (const ProvedCar &car : race.cars)
      for (int p = 0; p < car.path_count; p++) fprintf(out, "%d,%d ", car.path[p].x, car.path[p].y);
  fclose(out);
  std::string s(text, size);
  free(text);
  return s;
}

int whole_seconds(int hundredths) { return hundredths / 100; }

class ProveTest : public RaceTest {};

TEST_F(ProveTest, EveryCarLapsTheLoopAtEveryDifficulty) {
  std::vector<unsigned char> cells = loop_track();
  EXPECT_EQ(prove_track(cells.data(), nullptr), 1);
  EXPECT_EQ(prove_report.outcome, PROVE_DONE);
  EXPECT_EQ(prove_report.races_run, PROVE_RACES);
  EXPECT_EQ(prove_report.all_finished, -1);
  EXPECT_EQ(prove_report.stuck_spells, 0);
  for (int r = 0; r < PROVE_RACES; r++) {
    const ProvedRace &race = prove_report.races[r];
    SCOPED_TRACE("race at difficulty " + std::to_string(r));
    EXPECT_EQ(race.difficulty, r);
    EXPECT_EQ(race.all_finished, -1);
    int positions_seen = 0;
    long last_finish = 0;
    int slowest = 0, slowest_car = -1;
    for (int i = 0; i < PROVE_CARS; i++) {
      const ProvedCar &car = race.cars[i];
      SCOPED_TRACE("car " + std::to_string(i));
      EXPECT_EQ(car.finished, -1);
      EXPECT_EQ(car.laps, PROVE_LAPS);
      ASSERT_GE(car.finish_position, 1);
      ASSERT_LE(car.finish_position, PROVE_CARS);
      positions_seen |= 1 << car.finish_position;
      EXPECT_GT(car.finish_tick, RACING_FROM);
      if (car.finish_tick > last_finish) last_finish = car.finish_tick;
      EXPECT_EQ(car.stuck_spells, 0);
      int longest = 0;
      for (int lap = 0; lap < PROVE_LAPS; lap++) {
        EXPECT_GT(car.lap_time[lap], 0);
        if (car.lap_time[lap] > longest) longest = car.lap_time[lap];
      }
      EXPECT_EQ(car.slowest_lap, longest);
      if (longest > slowest) slowest = longest, slowest_car = i;
      // From the grid to the finish, which is made in the start box.
      ASSERT_GE(car.path_count, 2);
      EXPECT_EQ(car.path[0].x, grid_x(i) + CAR_SIZE / 2);
      EXPECT_EQ(car.path[0].y, GRID_Y + CAR_SIZE / 2);
      const PathPoint &end = car.path[car.path_count - 1];
      EXPECT_GT(end.x - CAR_SIZE / 2, BOX_X_MIN);
      EXPECT_LT(end.x - CAR_SIZE / 2, BOX_X_MAX);
      EXPECT_GT(end.y - CAR_SIZE / 2, BOX_Y_MIN);
      EXPECT_LT(end.y - CAR_SIZE / 2, BOX_Y_MAX);
    }
    EXPECT_EQ(positions_seen, 0x1e) << "positions 1 to 4, one each";
    EXPECT_EQ(race.ticks, last_finish) << "the race stops when its last car finishes";
    EXPECT_EQ(race.slowest_lap, slowest);
    EXPECT_EQ(race.slowest_lap_car, slowest_car);
  }
}

TEST_F(ProveTest, AWallMarksEveryCarStuckAgainstIt) {
  std::vector<unsigned char> cells = walled_track();
  EXPECT_EQ(prove_track(cells.data(), nullptr), 0);
  EXPECT_EQ(prove_report.outcome, PROVE_DONE);
  EXPECT_EQ(prove_report.all_finished, 0);
  for (int r = 0; r < PROVE_RACES; r++) {
    const ProvedRace &race = prove_report.races[r];
    SCOPED_TRACE("race at difficulty " + std::to_string(r));
    EXPECT_EQ(race.all_finished, 0);
    EXPECT_EQ(race.ticks, PROVE_MAX_TICKS);
    EXPECT_EQ(race.slowest_lap_car, -1);
    for (int i = 0; i < PROVE_CARS; i++) {
      const ProvedCar &car = race.cars[i];
      SCOPED_TRACE("car " + std::to_string(i));
      EXPECT_EQ(car.finished, 0);
      EXPECT_EQ(car.finish_tick, -1);
      EXPECT_EQ(car.laps, 0);
      ASSERT_GE(car.stuck_count, 1);
      // The last spell: held at the wall after checkpoint 1 until the race gave up.
      const StuckMark &held = car.stuck[car.stuck_count - 1];
      EXPECT_EQ(held.lap, 0);
      EXPECT_EQ(held.checkpoint, 1);
      EXPECT_GE(held.tick, RACING_FROM);
      EXPECT_EQ(held.tick + held.ticks, PROVE_MAX_TICKS);
      EXPECT_LT(abs(held.x - WALL_FACE_X), 3 * CELL_SIZE) << "x " << held.x << ": at the wall";
      for (int m = 0; m < car.stuck_count; m++) EXPECT_GE(car.stuck[m].ticks, STUCK_TICKS);
      EXPECT_EQ(car.path_count, MAX_PATH_POINTS - 1) << "the grid and a point every "
                                                     << PROVE_PATH_TICKS << " ticks";
    }
  }
}

TEST_F(ProveTest, EachRaceIsTheSimulatorsRaceFromAFreshStart) {
  std::vector<unsigned char> walled = walled_track();
  std::vector<unsigned char> loop = loop_track();
  ASSERT_EQ(prove_track(walled.data(), nullptr), 0);
  ASSERT_EQ(prove_track(loop.data(), nullptr), 1);
  for (int r = 0; r < PROVE_RACES; r++) {
    SCOPED_TRACE("race at difficulty " + std::to_string(r));
    // The simulator's race: a fresh program, the seed, set-up, ticks until every car finished.
    reset_race_world();
    memcpy(track_map, loop.data(), MAP_BYTES);
    configure_computer_race(PROVE_CARS, PROVE_LAPS, r);
    srand(PROVE_SEED);
    setup_race();
    long finish_tick[PROVE_CARS] = {-1, -1, -1, -1};
    long n = 0;
    auto note_finishers = [&](long t) {
      for (int i = 0; i < PROVE_CARS; i++)
        if (cars[i].finished && finish_tick[i] < 0) finish_tick[i] = t;
    };
    run_simulated_ticks(&n, PROVE_MAX_TICKS, [](long) { return next_finish_position <= PROVE_CARS; }, note_finishers);
    const ProvedRace &race = prove_report.races[r];
    EXPECT_EQ(race.ticks, n);
    for (int i = 0; i < PROVE_CARS; i++) {
      const ProvedCar &car = race.cars[i];
      SCOPED_TRACE("car " + std::to_string(i));
      EXPECT_EQ(car.finish_tick, finish_tick[i]);
      EXPECT_EQ(car.finish_position, results[i].finish_position);
      // The laps reported are those the race timed: its best lap is the first of the fewest
      // whole seconds among them (no car here laps again after finishing before the last does).
      int best = car.lap_time[0];
      for (int lap = 1; lap < PROVE_LAPS; lap++)
        if (whole_seconds(car.lap_time[lap]) < whole_seconds(best)) best = car.lap_time[lap];
      EXPECT_EQ(cars[i].best_lap[LAP_MINUTES] * 6000 + cars[i].best_lap[LAP_SECONDS] * 100 +
                    cars[i].best_lap[LAP_HUNDREDTHS],
                best);
    }
    end_race();
  }
}

std::vector<std::pair<long, long>> progress_calls;
long stop_at = -1;

int note_progress(long done, long total) {
  progress_calls.push_back({done, total});
  return stop_at >= 0 && done >= stop_at;
}

TEST_F(ProveTest, ProgressRunsFromNothingToTheWholeAndCanStopTheCheck) {
  std::vector<unsigned char> cells = loop_track();
  const long total = PROVE_RACES * PROVE_MAX_TICKS;
  progress_calls.clear();
  stop_at = -1;
  ASSERT_EQ(prove_track(cells.data(), note_progress), 1);
  ASSERT_GE(progress_calls.size(), 2u);
  EXPECT_EQ(progress_calls.front().first, 0);
  EXPECT_EQ(progress_calls.back().first, total);
  for (size_t c = 0; c < progress_calls.size(); c++) {
    EXPECT_EQ(progress_calls[c].second, total);
    if (c > 0) {
      EXPECT_GE(progress_calls[c].first, progress_calls[c - 1].first);
    }
  }
  for (int r = 1; r <= PROVE_RACES; r++) {
    bool seen = false;
    for (const auto &call : progress_calls) seen = seen || call.first == r * PROVE_MAX_TICKS;
    EXPECT_TRUE(seen) << "the end of race " << r;
  }

  // Stopped once the first race is done: that race is reported, the map is as it was.
  memcpy(track_map, cells.data(), MAP_BYTES);
  progress_calls.clear();
  stop_at = PROVE_MAX_TICKS;
  EXPECT_EQ(prove_track(track_map, note_progress), -1);
  stop_at = -1;
  EXPECT_EQ(prove_report.outcome, PROVE_CANCELLED);
  EXPECT_EQ(prove_report.races_run, 1);
  EXPECT_EQ(prove_report.races[0].all_finished, -1);
  EXPECT_EQ(progress_calls.back().first, PROVE_MAX_TICKS);
  EXPECT_EQ(memcmp(track_map, cells.data(), MAP_BYTES), 0);

  // Stopped in the middle of a race: nothing of it is counted as run.
  progress_calls.clear();
  stop_at = PROVE_PROGRESS_TICKS;
  EXPECT_EQ(prove_track(cells.data(), note_progress), -1);
  stop_at = -1;
  EXPECT_EQ(prove_report.races_run, 0);
  EXPECT_EQ(progress_calls.back().first, PROVE_PROGRESS_TICKS);
}

std::vector<int> fades;
void record_fade(int call) { fades.push_back(call); }

// The timer of a program that has the game's tick counters installed, firing while the check runs.
int timer_fires(long, long) {
  for (int k = 0; k < 5; k++) {
    race_clock_handler();
    logic_tick_handler();
    seconds_handler();
  }
  return 0;
}

TEST_F(ProveTest, TheCallersWorldIsLeftAsItWasAndPlaysNoPartInTheResult) {
  std::vector<unsigned char> loop = loop_track();
  ASSERT_EQ(prove_track(loop.data(), nullptr), 1);
  const std::string clean = report_text(prove_report);

  // A program with the walled track loaded and a race behind it, Esc held, sound on.
  std::vector<unsigned char> walled = walled_track();
  memcpy(track_map, walled.data(), MAP_BYTES);
  BITMAP *picture = create_bitmap(CAR_SIZE, CAR_SIZE);
  BITMAP *digits = create_bitmap(COUNTDOWN_BITMAP_W, COUNTDOWN_BITMAP_H);
  for (int i = 0; i < MAX_CARS; i++) {
    cars[i].place = MAX_CARS - i;
    cars[i].x = 100 * i;
    cars[i].x_vel = 7; // motion set-up does not reset: the check's races start from rest
    cars[i].spinning = -1;
    controls[i].type = i == 0 ? ArrowKeys : WasdKeys;
    results[i].wins = i + 1;
  }
  cars[0].bitmap = picture;
  countdown_bitmap = digits;
  views[0].x1 = 123;
  views[1].active = -1;
  put_checkpoint(0, 3, 4);
  checkpoint_count = 1;
  racer_count = 2, race_laps = 9, ai_tolerance = 4, human_players = 1, sound_on = -1;
  race_over = 1, countdown_active = 0, next_finish_position = 3;
  for (int i = 0; i < MAX_CARS; i++) race_clocks[i] = 40 + i;
  seconds_counter = 12, logic_ticks = 2;
  color_map = nullptr;
  key[KEY_ESC] = -1;
  fades.clear();
  race_fade = record_fade;
  heard_sounds().clear();

  Car cars_before[MAX_CARS];
  ControlRecord controls_before[MAX_CARS];
  RaceResult results_before[MAX_CARS];
  View views_before[MAX_VIEWS];
  Checkpoint checkpoints_before[MAX_CHECKPOINTS];
  memcpy(cars_before, cars, sizeof cars);
  memcpy(controls_before, controls, sizeof controls);
  memcpy(results_before, results, sizeof results);
  memcpy(views_before, views, sizeof views);
  memcpy(checkpoints_before, checkpoints, sizeof checkpoints);

  EXPECT_EQ(prove_track(loop.data(), timer_fires), 1);
  EXPECT_EQ(report_text(prove_report), clean) << "the same races as from a clean start";
  EXPECT_TRUE(fades.empty()) << "the palette is left alone";
  EXPECT_TRUE(heard_sounds().empty()) << "nothing is played";

  EXPECT_EQ(memcmp(track_map, walled.data(), MAP_BYTES), 0) << "the loaded track";
  EXPECT_EQ(memcmp(cars, cars_before, sizeof cars), 0);
  EXPECT_EQ(memcmp(controls, controls_before, sizeof controls), 0);
  EXPECT_EQ(memcmp(results, results_before, sizeof results), 0) << "no wins counted";
  EXPECT_EQ(memcmp(views, views_before, sizeof views), 0);
  EXPECT_EQ(memcmp(checkpoints, checkpoints_before, sizeof checkpoints), 0);
  EXPECT_EQ(checkpoint_count, 1);
  EXPECT_EQ(countdown_bitmap, digits) << "neither released nor replaced";
  EXPECT_EQ(racer_count, 2);
  EXPECT_EQ(race_laps, 9);
  EXPECT_EQ(ai_tolerance, 4);
  EXPECT_EQ(human_players, 1);
  EXPECT_EQ(sound_on, -1);
  EXPECT_EQ(race_over, 1);
  EXPECT_EQ(countdown_active, 0);
  EXPECT_EQ(next_finish_position, 3);
  for (int i = 0; i < MAX_CARS; i++) EXPECT_EQ(race_clocks[i].load(), 40 + i);
  EXPECT_EQ(seconds_counter.load(), 12) << "the timer counted nothing while held";
  EXPECT_EQ(logic_ticks.load(), 2);
  EXPECT_EQ(tick_counters_held.load(), 0);
  EXPECT_EQ(color_map, nullptr);
  EXPECT_EQ(race_fade, record_fade);
  EXPECT_EQ(race_sound, record_race_sound);

  race_fade = fade_race_screen;
  key[KEY_ESC] = 0;
  cars[0].bitmap = nullptr;
  countdown_bitmap = nullptr;
  destroy_bitmap(picture);
  destroy_bitmap(digits);
}

} // namespace
