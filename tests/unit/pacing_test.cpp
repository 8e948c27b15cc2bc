// The pacing loop and the simulated timer the tests and the simulator use.
#include <gtest/gtest.h>

#include <string>

#include "shell/shell.h"
#include "test_support.h"

namespace {

std::string trace;
int steps_until_done = 0;
int idle_calls = 0;

void step() { trace += "s"; steps_until_done--; }
void draw() { trace += "d"; }
int done() { return steps_until_done <= 0; }
void idle() {
  trace += "i";
  idle_calls++;
  logic_ticks += 1;
}

class PacingTest : public ::testing::Test {
protected:
  void SetUp() override {
    trace.clear();
    idle_calls = 0;
    logic_ticks = 0;
    pace_idle_hook = idle;
  }
};

TEST_F(PacingTest, FirstFrameAtOnceThenOneFramePerStep) {
  steps_until_done = 3;
  run_paced_loop(step, draw, done);
  // Nothing owed at entry: draw at once, then each idle pass brings one tick.
  EXPECT_EQ(trace, "disdisdisd");
}

TEST_F(PacingTest, OwedStepsRunBackToBackBeforeOneFrame) {
  logic_ticks = 3; // as after a slow frame or a blocking fade
  steps_until_done = 4;
  run_paced_loop(step, draw, done);
  EXPECT_EQ(trace, "sssdisd");
  EXPECT_EQ(logic_ticks.load(), 0);
}

TEST_F(PacingTest, EndIsTestedAfterDrawing) {
  logic_ticks = 5;
  steps_until_done = 2; // done after the second step, but the owed steps all run first
  run_paced_loop(step, draw, done);
  EXPECT_EQ(trace, "sssssd");
  EXPECT_EQ(logic_ticks.load(), 0) << "never below zero";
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
