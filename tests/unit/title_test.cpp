// The title sequence: its timeline step by step, the pictures it shows, and whole runs that end by
// a button or by the 20-second time-out.
#include <gtest/gtest.h>

#include "frontend/frontend.h"
#include "frontend_support.h"
#include "input/input.h"
#include "shell/assets.h"
#include "shell/shell.h"
#include "test_support.h"

namespace {

// The timer as the pacing loop's pass hook sees it, counted from the start of each test so that a
// second passes on every 30th tick; it can press Enter at a chosen tick.
long ticks_seen = 0;
// 0 means no late press: the hook raises ticks_seen before it compares, so the count is at least 1
// by then.
long press_enter_at = 0;
void timer_with_a_late_press() {
  simulate_timer_tick(++ticks_seen);
  if (ticks_seen == press_enter_at) key[KEY_ENTER] = -1;
}

// Title runs change globals, so SetUp puts the ones used here back to known values. Tests with
// several whole runs call it again for each row, so it has to work when repeated within one test.
class TitleTest : public ::testing::Test {
protected:
  void SetUp() override {
    headless_screen();
    restore_default_settings();
    release_all_keys();
    for (int i = 0; i < MAX_CARS; i++) controls[i] = ControlRecord{};
    controls[0].type = controls[0].default_type = WasdKeys;
    controls[1].type = controls[1].default_type = ArrowKeys;
    logic_ticks = 0;
    seconds_counter = 0;
    ticks_seen = 0;
    press_enter_at = 0;
    pace_pass_hook = timer_with_a_late_press;
    game_state = STATE_TITLE;
    ensure_frontend_buffer();
    clear_bitmap(frontend_buffer);
    title_reset();
  }
  void TearDown() override { release_all_keys(); }

  // A failed ASSERT returns only from the function it stands in, so callers wrap this in
  // ASSERT_NO_FATAL_FAILURE to stop as well.
  void need_art() { ASSERT_TRUE(load_real_datafiles()) << "the generated datafiles are missing"; }
};

// ---- timeline -----------------------------------------------------------

struct TimelineRow {
  int step; // logic steps run since the start values
  int stage;
  int drop_y;
  int fall_y;
  const char *why;
};

// Worked out from the rules: a piece moves 8 a step from -100 and its stage ends when it passes 39;
// the falling picture then moves by 29, 28, ... down to -22 and stops on the next step.
const TimelineRow TIMELINE[] = {
    {1, 1, -92, -100, "the first step moves piece 1 by 8"},
    {17, 1, 36, -100, "36 is the last position piece 1 is drawn at"},
    {18, 2, -100, -100, "piece 1 reaches 44 and piece 2 starts at the top"},
    {35, 2, 36, -100, "every stage takes 18 steps"},
    {36, 3, -100, -100, "stage 3 starts after 2 x 18 steps"},
    {72, 5, -100, -100, "stage 5 starts after 4 x 18 steps"},
    {89, 5, 36, -100, "the last position of piece 5"},
    {90, 6, -100, -100, "the falling picture starts where the pieces did"},
    {91, 6, -100, -71, "it first falls 29"},
    {118, 6, -100, 334, "after 29 + ... + 2 = 434 it is at 334"},
    {119, 6, -100, 335, "29 + ... + 1 = 435: the lowest point, 335"},
    {120, 6, -100, 335, "the step with speed 0 keeps it there"},
    {121, 6, -100, 334, "then it rises"},
    {142, 6, -100, 82, "the last move, by -22, leaves it at 82"},
    {143, 7, -100, 82, "the next step ends stage 6: 53 steps in all"},
    {400, 7, -100, 82, "the finished screen stays"},
};

TEST_F(TitleTest, TimelineOfTheStages) {
  int step = 0;
  int lowest = -1000;
  for (const TimelineRow &row : TIMELINE) {
    SCOPED_TRACE(row.why);
    // The step count carries on from row to row, so TIMELINE must stay in rising order of step: a
    // row with a smaller number would run no steps and be checked against a later state.
    while (step < row.step) {
      title_step();
      step++;
      // Sampled after every step and not just at the rows, so an overshoot between two rows would
      // show. y grows downwards, so the largest value is the lowest point.
      if (title_state.fall_y > lowest) lowest = title_state.fall_y;
    }
    EXPECT_EQ(title_state.stage, row.stage);
    EXPECT_EQ(title_state.drop_y, row.drop_y);
    EXPECT_EQ(title_state.fall_y, row.fall_y);
    EXPECT_EQ(title_state.fall_x, 106);
    EXPECT_EQ(title_state.done, 0) << "nothing was pressed and no time passed";
  }
  EXPECT_EQ(lowest, 335);
}

TEST_F(TitleTest, BlinkCounterRunsZeroToFifty) {
  const struct {
    int before;
    int after;
    const char *why;
  } rows[] = {
      {0, 1, "counts up"},
      {25, 26, "26 is the first value the prompt shows at"},
      {49, 50, "50 is still kept"},
      {50, 0, "above 50 it wraps to 0: a cycle of 51 steps"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.why);
    // The counter is set directly, so each row tests one step by itself and does not depend on the
    // row before.
    blink_counter = row.before;
    title_step();
    EXPECT_EQ(blink_counter, row.after);
  }
}

TEST_F(TitleTest, TimeOutAndButtonInOneStep) {
  const struct {
    int seconds;
    int button1;
    int enter;
    int done;
    int demo;
    int seconds_after;
    const char *why;
  } rows[] = {
      {0, 0, 0, 0, 0, 0, "nothing happens"},
      {19, 0, 0, 0, 0, 19, "19 seconds is not yet a time-out"},
      {20, 0, 0, -1, -1, 0, "20 seconds: a demonstration, the counter starts again"},
      {25, 0, 0, -1, -1, 0, "any count above 19 times out"},
      {0, -1, 0, -1, 0, 0, "player 1's button 1 leaves"},
      {0, 0, -1, -1, 0, 0, "Enter leaves"},
      {20, -1, -1, -1, -1, 0, "a time-out in the same step wins: the demonstration runs"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.why);
    title_reset();
    demo_mode = 0;
    seconds_counter = row.seconds;
    // title_step is called here without the loop that reads the devices, so the button goes
    // straight into the control record; holding F down would not reach it.
    controls[0].button1 = row.button1;
    key[KEY_ENTER] = (char)row.enter;
    title_step();
    EXPECT_EQ(title_state.done, row.done);
    EXPECT_EQ(demo_mode, row.demo);
    EXPECT_EQ(seconds_counter.load(), row.seconds_after);
  }
}

// ---- pictures -------------------------------------------------------------

// Runs one step and draws the pass after it, as the pacing loop does.
void step_and_draw() {
  title_step();
  title_draw();
}

// Compares the whole screen with a picture holding one piece on a cleared bitmap, so a leftover of
// the previous piece, or of the same piece at an earlier height, fails the test.
TEST_F(TitleTest, EachPieceDropsAlone) {
  ASSERT_NO_FATAL_FAILURE(need_art());
  const struct {
    int entry;
    int x;
    const char *why;
  } pieces[] = {
      {TITLE_PIECE_1, 10, "piece 1"},  {TITLE_PIECE_2, 85, "piece 2"},
      {TITLE_PIECE_3, 185, "piece 3"}, {TITLE_PIECE_4, 330, "piece 4"},
      {TITLE_PIECE_5, 455, "piece 5"},
  };
  BITMAP *expected = create_bitmap(640, 480);
  int step = 0;
  for (int k = 0; k < 5; k++) {
    SCOPED_TRACE(pieces[k].why);
    const struct {
      int step_in_stage;
      int y;
    } moments[] = {{9, -28}, {17, 36}};
    for (const auto &m : moments) {
      // Stages take 18 steps each, so the total is 18 for each finished piece plus the steps in
      // this one. For piece 3, k is 2 and the first moment is step 45, where y is -100 + 9 * 8 =
      // -28.
      while (step < 18 * k + m.step_in_stage) {
        step_and_draw();
        step++;
      }
      clear_bitmap(expected);
      draw_sprite(expected, bigpics_bitmap(pieces[k].entry), pieces[k].x, m.y);
      // Without this check, two empty pictures would compare as equal and the next line would
      // prove nothing.
      EXPECT_GT(pixels_set(expected), 0) << "the piece is visible at y " << m.y;
      EXPECT_EQ(pixels_differing(screen, expected), 0) << "the piece alone at y " << m.y;
    }
  }
  destroy_bitmap(expected);
}

TEST_F(TitleTest, FallingPictureLeavesItsTrail) {
  ASSERT_NO_FATAL_FAILURE(need_art());
  BITMAP *drop = bigpics_bitmap(TITLE_DROP_PICTURE);
  // Every step has to be drawn, since the trail is made of the pictures left by earlier passes.
  // Step 142 is the last one in stage 6.
  for (int step = 0; step < 142; step++) step_and_draw();
  ASSERT_EQ(title_state.stage, 6);
  // Every position since the last piece cleared the buffer: -100 at step 90, then the fall.
  BITMAP *expected = create_bitmap(640, 480);
  clear_bitmap(expected);
  draw_sprite(expected, drop, 106, -100);
  // Move k is 30 - k, so after k moves the sum is 30k - k(k + 1) / 2. For k = 1 that gives y =
  // -71; for k = 52 it gives -100 + 1560 - 1378 = 82. The order matters: later copies cover
  // earlier ones.
  for (int k = 1; k <= 52; k++) draw_sprite(expected, drop, 106, -100 + 30 * k - k * (k + 1) / 2);
  EXPECT_EQ(pixels_differing(screen, expected), 0);
  BITMAP *alone = create_bitmap(640, 480);
  clear_bitmap(alone);
  draw_sprite(alone, drop, 106, 82);
  EXPECT_GT(pixels_set(expected), pixels_set(alone)) << "the trail shows more than the picture";
  destroy_bitmap(alone);
  destroy_bitmap(expected);
}

TEST_F(TitleTest, FinishedScreenBlinksItsPrompt) {
  ASSERT_NO_FATAL_FAILURE(need_art());
  for (int step = 0; step < 143; step++) step_and_draw();
  ASSERT_EQ(title_state.stage, 7);
  const struct {
    int blink;
    bool prompt;
    const char *why;
  } rows[] = {
      {0, false, "hidden from 0"},
      {25, false, "to 25"},
      {26, true, "shown from 26"},
      {50, true, "to 50"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.why);
    blink_counter = row.blink;
    // Drawn without a step, because title_step would move blink_counter on: 25 would become 26 and
    // show the prompt.
    title_draw();
    EXPECT_EQ(title_state.finished, -1);
    BITMAP *expected = bitmap_with_background(bigpics_bitmap(TITLE_BACKGROUND));
    BITMAP *plain = bitmap_with_background(bigpics_bitmap(TITLE_BACKGROUND));
    if (row.prompt) textout_ex(expected, big_font(), "Press Enter or Button 1", 128, 400, 255, -1);
    // The picture goes on after the prompt and covers it wherever they overlap. The same order is
    // used for the expected screen as for the check below that some of the prompt remains visible.
    draw_sprite(expected, bigpics_bitmap(TITLE_DROP_PICTURE), 106, 82);
    draw_sprite(plain, bigpics_bitmap(TITLE_DROP_PICTURE), 106, 82);
    if (row.prompt) {
      EXPECT_GT(pixels_differing(expected, plain), 0) << "the prompt is visible";
    }
    EXPECT_EQ(pixels_differing(screen, expected), 0);
    destroy_bitmap(plain);
    destroy_bitmap(expected);
  }
}

// ---- whole runs -----------------------------------------------------------

TEST_F(TitleTest, EnterLeavesForTheMenuWhateverPlayer1Uses) {
  ASSERT_NO_FATAL_FAILURE(need_art());
  const struct {
    int device;
    const char *why;
  } rows[] = {
      {ArrowKeys, "Enter is also the arrow keys' button 1"},
      {WasdKeys, "Enter works beside W,A,S,D"},
      {Joystick1, "and beside a joystick"},
      {Computer, "even when record 0 is still a computer car after a demonstration"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.why);
    // The previous row's run left game_state at STATE_PLAY and the devices on their defaults, so
    // the start is set up afresh. This must come before the key press, since SetUp releases all
    // keys.
    SetUp();
    controls[0].type = row.device;
    controls[1].type = Computer;
    key[KEY_ENTER] = -1;
    run_title();
    EXPECT_EQ(game_state, STATE_PLAY);
    EXPECT_EQ(demo_mode, 0);
    EXPECT_EQ(controls[0].type, WasdKeys) << "record 0 back on its default";
    EXPECT_EQ(controls[1].type, ArrowKeys) << "record 1 back on its default";
    EXPECT_EQ(title_state.stage, 1) << "a button ends the drop stages at once";
  }
}

TEST_F(TitleTest, OnlyPlayer1sButtonCounts) {
  ASSERT_NO_FATAL_FAILURE(need_art());
  // Player 2's button 1 (F on W,A,S,D) is held throughout; Enter comes at tick 100.
  controls[0].type = controls[0].default_type = ArrowKeys;
  // Type and default are swapped together for both players, so F now belongs to player 2 and
  // player 1 has the arrow keys.
  controls[1].type = controls[1].default_type = WasdKeys;
  key[KEY_F] = -1;
  press_enter_at = 100;
  run_title();
  EXPECT_EQ(ticks_seen, 100) << "the title ran until Enter, and ended at the step that saw it";
  EXPECT_EQ(game_state, STATE_PLAY);
}

TEST_F(TitleTest, Player1sButtonOnWasdLeaves) {
  ASSERT_NO_FATAL_FAILURE(need_art());
  key[KEY_F] = -1;
  run_title();
  EXPECT_EQ(ticks_seen, 1);
  EXPECT_EQ(game_state, STATE_PLAY);
}

// Three passes in the time of a tick, and player 1's button 1 (F on W,A,S,D) down for the one pass
// before tick 11 only.
int passes_seen = 0;
// Ticks fall on passes 3, 6, 9 and so on, so tick 10 is pass 30 and tick 11 is pass 33. The tap on
// pass 32 lies between them, and pass 33 lets go of F before it counts its tick.
void three_passes_a_tick_with_a_short_tap() {
  passes_seen++;
  key[KEY_F] = passes_seen == 32 ? -1 : 0;
  if (passes_seen % 3 == 0) timer_with_a_late_press();
}
// Gives the idle hook nothing to do, so that time moves on only through the pass hook and the tick
// counts stay exact.
void no_rest() {}

TEST_F(TitleTest, Player1sControlsAreReadOncePerPassBetweenTheStepsAndTheDrawing) {
  ASSERT_NO_FATAL_FAILURE(need_art());
  const struct {
    int mode;
    long ticks;
    int state;
    const char *why;
  } rows[] = {
      {PACE_BY_TIMER, 11, STATE_PLAY, "the pass with no step reads the tap, and the next step ends the title"},
      {PACE_POWER_SAVE, 600, STATE_TITLE, "the power-saving loop reads only after a step: the tap is missed"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.why);
    SetUp();
    passes_seen = 0;
    pacing = row.mode;
    pace_pass_hook = three_passes_a_tick_with_a_short_tap;
    pace_idle_hook = no_rest;
    run_title();
    // SetUp does not touch pacing, so it is put back here, ahead of the checks; otherwise later
    // tests would inherit the power-saving loop.
    pacing = PACE_BY_TIMER;
    // A missed tap leaves nothing to end the title but the time-out, so the second row runs for 20
    // x 30 = 600 ticks and stays in STATE_TITLE.
    EXPECT_EQ(ticks_seen, row.ticks);
    EXPECT_EQ(game_state, row.state);
  }
}

TEST_F(TitleTest, TwentyIdleSecondsStartADemonstration) {
  ASSERT_NO_FATAL_FAILURE(need_art());
  // Differs from the default, WasdKeys, so that the last check can tell a device left alone from
  // one restored.
  controls[0].type = Computer;
  run_title();
  EXPECT_EQ(ticks_seen, 600) << "20 seconds at 30 steps a second";
  EXPECT_EQ(demo_mode, -1);
  EXPECT_EQ(game_state, STATE_TITLE);
  EXPECT_EQ(seconds_counter.load(), 0);
  EXPECT_EQ(title_state.stage, 7);
  EXPECT_EQ(controls[0].type, Computer) << "devices are only restored when a button ends the title";
}

TEST_F(TitleTest, TimeOutWinsOverAButtonInTheSameStep) {
  ASSERT_NO_FATAL_FAILURE(need_art());
  controls[0].type = ArrowKeys; // not its default, WasdKeys
  // Starts at the limit with Enter already down, so the first step meets both causes at once.
  seconds_counter = 20;
  key[KEY_ENTER] = -1;
  run_title();
  EXPECT_EQ(ticks_seen, 1) << "the first step ends the title";
  EXPECT_EQ(demo_mode, -1);
  EXPECT_EQ(game_state, STATE_TITLE);
  EXPECT_EQ(controls[0].type, ArrowKeys) << "a time-out does not restore the devices";
}

TEST_F(TitleTest, BuffersAreMadeOnce) {
  ASSERT_NO_FATAL_FAILURE(need_art());
  key[KEY_ENTER] = -1;
  run_title();
  BITMAP *buffer = frontend_buffer;
  BITMAP *minimap = minimap_bitmap;
  ASSERT_NE(buffer, nullptr);
  ASSERT_NE(minimap, nullptr);
  EXPECT_EQ(buffer->w, 640);
  EXPECT_EQ(buffer->h, 480);
  EXPECT_EQ(minimap->w, 150);
  EXPECT_EQ(minimap->h, 150);
  // Enter ended the first run and left STATE_PLAY, so the state is set back for a second run.
  // Nothing here releases the key. Equal pointers afterwards show that both bitmaps were kept and
  // not created again.
  game_state = STATE_TITLE;
  run_title();
  EXPECT_EQ(frontend_buffer, buffer);
  EXPECT_EQ(minimap_bitmap, minimap);
}

} // namespace
