// The pacing loop and the simulated timer the tests and the simulator use.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "shell/shell.h"
#include "test_support.h"

namespace {

std::string trace;
int steps_until_done = 0;
int passes_per_tick = 1; // the pass hook brings one tick every this many passes
int passes = 0;

void step() { trace += "s"; steps_until_done--; }
void draw() { trace += "d"; }
int done() { return steps_until_done <= 0; }
void rest() { trace += "r"; }
// The time a pass takes: a tick comes at the end of every passes_per_tick-th pass.
void pass() {
  trace += "|";
  if (++passes % passes_per_tick == 0) logic_ticks += 1;
}

class PacingTest : public ::testing::Test {
protected:
  void SetUp() override {
    trace.clear();
    passes = 0;
    passes_per_tick = 1;
    logic_ticks = 0;
    pacing = PACE_BY_TIMER;
    pace_idle_hook = rest;
    pace_pass_hook = pass;
  }
  void TearDown() override { pacing = PACE_BY_TIMER; }
};

// Each case: the loop's mode, what is owed on entry, how fast ticks come, and the passes it makes.
// In a trace, s is a step, d a frame, r a rest and | the end of a pass that goes on.
struct LoopCase {
  int mode;
  int owed;           // logic_ticks on entry
  int passes_per_tick;
  int steps;          // done once this many steps have run
  const char *trace;
  const char *why;
};

const LoopCase LOOP_CASES[] = {
    {PACE_BY_TIMER, 0, 1, 3, "d|sd|sd|sd", "nothing owed at entry: a frame at once, then a step and a frame a pass"},
    {PACE_BY_TIMER, 0, 3, 2, "d|d|d|sd|d|d|sd",
     "a pass with no step owed draws the same state again, and never rests"},
    {PACE_BY_TIMER, 3, 2, 4, "sssd|d|sd", "owed steps run back to back before one frame"},
    {PACE_BY_TIMER, 5, 1, 2, "sssssd", "the end is tested after drawing, once every owed step has run"},
    {PACE_POWER_SAVE, 0, 1, 3, "d|sd|sd|sd", "power saving, a tick every pass: the same as the game's loop"},
    {PACE_POWER_SAVE, 0, 3, 2, "d|r|r|sd|r|r|sd", "power saving: no frame of a state already drawn, a rest instead"},
    {PACE_POWER_SAVE, 3, 2, 4, "sssd|r|sd", "power saving still runs owed steps back to back"},
};

TEST_F(PacingTest, PassesOfEachLoop) {
  for (const LoopCase &c : LOOP_CASES) {
    SCOPED_TRACE(c.why);
    trace.clear();
    passes = 0;
    pacing = c.mode;
    logic_ticks = c.owed;
    passes_per_tick = c.passes_per_tick;
    steps_until_done = c.steps;
    run_paced_loop(step, draw, done);
    EXPECT_EQ(trace, c.trace);
    EXPECT_EQ(logic_ticks.load(), 0) << "never below zero";
  }
}

TEST_F(PacingTest, TheGamesLoopDrawsMoreFramesThanStepsWhenTheMachineIsFast) {
  // Ten passes a tick, as on a machine that draws 300 frames a second: every pass is a frame.
  passes_per_tick = 10;
  steps_until_done = 30;
  run_paced_loop(step, draw, done);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), 's'), 30);
  EXPECT_EQ(std::count(trace.begin(), trace.end(), 'd'), 301) << "the first frame, then ten a step";
  EXPECT_EQ(std::count(trace.begin(), trace.end(), 'r'), 0);
}

TEST(SimulatedTimer, ThirtyTicksMakeOneSecond) {
  logic_ticks = 0;
  seconds_counter = 0;
  for (int i = 0; i < MAX_CARS; i++) race_clocks[i] = 0;
  int per_tick[4];
  for (long n = 1; n <= 30; n++) {
    int before = race_clocks[0];
    simulate_timer_tick(n);
    if (n <= 4) per_tick[n - 1] = race_clocks[0] - before;
    if (n < 30) {
      EXPECT_EQ(seconds_counter.load(), 0) << n;
    }
  }
  EXPECT_EQ(per_tick[0], 3);
  EXPECT_EQ(per_tick[1], 3);
  EXPECT_EQ(per_tick[2], 4);
  EXPECT_EQ(per_tick[3], 3);
  EXPECT_EQ(race_clocks[0].load(), 100);
  EXPECT_EQ(race_clocks[6].load(), 100);
  EXPECT_EQ(seconds_counter.load(), 1);
  EXPECT_EQ(logic_ticks.load(), 30);
}

TEST(TimerCallbacks, CountOneEachAndNothingWhileHeld) {
  logic_ticks = 5;
  seconds_counter = 6;
  for (int i = 0; i < MAX_CARS; i++) race_clocks[i] = 7;
  race_clock_handler();
  logic_tick_handler();
  seconds_handler();
  EXPECT_EQ(logic_ticks.load(), 6);
  EXPECT_EQ(seconds_counter.load(), 7);
  for (int i = 0; i < MAX_CARS; i++) EXPECT_EQ(race_clocks[i].load(), 8) << "clock " << i;
  tick_counters_held++;
  race_clock_handler();
  logic_tick_handler();
  seconds_handler();
  tick_counters_held--;
  EXPECT_EQ(logic_ticks.load(), 6);
  EXPECT_EQ(seconds_counter.load(), 7);
  for (int i = 0; i < MAX_CARS; i++) EXPECT_EQ(race_clocks[i].load(), 8) << "clock " << i;
}

} // namespace
