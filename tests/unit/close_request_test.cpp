// Ending the game from outside: the termination signals and the close button set one flag, and the
// pacing loop and the state loop turn it into what EXIT does.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "shell/shell.h"
#include "test_support.h"

namespace {

std::string trace;
int close_at_step = 0;
int steps = 0;

void step() {
  trace += "s";
  if (++steps == close_at_step) request_close();
}
void draw() { trace += "d"; }
int never_done() { return 0; }

class CloseRequestTest : public ::testing::Test {
protected:
  void SetUp() override {
    start_headless_allegro();
    close_requested = 0;
    quit_requested = 0;
    game_state = STATE_PLAY;
    trace.clear();
    steps = 0;
    logic_ticks = 0;
    install_simulated_timer();
  }
  void TearDown() override {
    close_requested = 0;
    quit_requested = 0;
    game_state = STATE_TITLE;
  }
};

TEST_F(CloseRequestTest, EachEndSignalOnlyRequestsTheClose) {
  install_end_signal_handlers();
  const struct {
    int signal;
    const char *name;
  } cases[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    close_requested = 0;
    quit_requested = 0;
    game_state = STATE_PLAY;
    // The process would end here if the signal kept its default action or the library's handler.
    ASSERT_EQ(raise(c.signal), 0);
    EXPECT_EQ(close_requested.load(), 1);
    // The handler leaves the game's state to the loops.
    EXPECT_EQ(quit_requested, 0);
    EXPECT_EQ(game_state, STATE_PLAY);
  }
}

TEST_F(CloseRequestTest, HonouredAsExitIsOnlyOnceRequested) {
  EXPECT_EQ(honour_close_request(), 0);
  EXPECT_EQ(quit_requested, 0);
  EXPECT_EQ(game_state, STATE_PLAY);
  request_close();
  EXPECT_EQ(honour_close_request(), 1);
  EXPECT_EQ(quit_requested, -1);
  EXPECT_EQ(game_state, STATE_SHUTDOWN);
}

TEST_F(CloseRequestTest, PacingLoopLeavesOnThePassAfterTheRequest) {
  // Ticks owed back to back: the loop runs the whole batch and draws its frame, then leaves.
  logic_ticks = 3;
  close_at_step = 2;
  run_paced_loop(step, draw, never_done);
  EXPECT_EQ(trace, "sssd");
  EXPECT_EQ(quit_requested, -1);
  EXPECT_EQ(game_state, STATE_SHUTDOWN);
}

TEST_F(CloseRequestTest, PacingLoopOfAScreenOpenedAfterTheRequestEndsAtOnce) {
  request_close();
  close_at_step = 0;
  logic_ticks = 1;
  run_paced_loop(step, draw, never_done);
  EXPECT_EQ(trace, "");
  EXPECT_EQ(game_state, STATE_SHUTDOWN);
}

TEST_F(CloseRequestTest, ScreenThatIsNeverDoneEndsByTheRequest) {
  // A screen waiting for a key that never comes steps and draws until the request.
  close_at_step = 5;
  run_paced_loop(step, draw, never_done);
  EXPECT_EQ(trace, "dsdsdsdsdsd");
}

} // namespace
