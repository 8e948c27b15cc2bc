// The records screen: every text at its place, colour and format for a given results table, and
// leaving by player 1's button 1 only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/frontend.h"
#include "frontend_support.h"
#include "input/input.h"
#include "race/race.h"
#include "shell/assets.h"
#include "shell/shell.h"
#include "test_support.h"

namespace {

long ticks_seen = 0;
long press_at = 0;
int press_key = 0;
void timer_with_a_late_press() {
  simulate_timer_tick(++ticks_seen);
  if (ticks_seen == press_at) key[press_key] = -1;
}

// One text as the screen must show it.
struct ShownText {
  const char *text;
  int x, y, colour;
};

// A result row: place, wins, best lap as minutes, seconds, hundredths.
void set_result(int slot, int place, int wins, int minutes, int seconds, int hundredths) {
  results[slot].finish_position = place;
  results[slot].wins = wins;
  results[slot].best_lap[LAP_MINUTES] = minutes;
  results[slot].best_lap[LAP_SECONDS] = seconds;
  results[slot].best_lap[LAP_HUNDREDTHS] = hundredths;
}

class RecordsTest : public ::testing::Test {
protected:
  void SetUp() override {
    headless_screen();
    ASSERT_TRUE(load_real_datafiles()) << "the generated datafiles are missing";
    restore_default_settings();
    release_all_keys();
    for (int i = 0; i < MAX_CARS; i++) {
      controls[i] = ControlRecord{};
      results[i] = RaceResult{};
    }
    controls[0].type = controls[0].default_type = ArrowKeys;
    logic_ticks = 0;
    ticks_seen = 0;
    press_at = 0;
    pace_pass_hook = timer_with_a_late_press;
    ensure_frontend_buffer();
  }
  void TearDown() override { release_all_keys(); }

  // The background with exactly these texts in big_font; checks each one shows on its own.
  BITMAP *expected_screen(const std::vector<ShownText> &texts) {
    BITMAP *b = bitmap_with_background(bigpics_bitmap(RECORDS_BACKGROUND));
    for (const ShownText &t : texts) {
      BITMAP *before = bitmap_with_background(b);
      textout_ex(b, big_font(), t.text, t.x, t.y, t.colour, -1);
      EXPECT_GT(pixels_differing(before, b), 0) << "\"" << t.text << "\" is visible";
      destroy_bitmap(before);
    }
    return b;
  }
};

// The six record blocks for wins 2, 0, 1, 4, 0, 0.
const std::vector<ShownText> BLOCKS = {
    {"P1 RECORD", 10, 100, 6},  {"P2 RECORD", 210, 100, 6}, {"P3 RECORD", 410, 100, 6},
    {"P4 RECORD", 10, 210, 6},  {"P5 RECORD", 210, 210, 6}, {"P6 RECORD", 410, 210, 6},
    {" 2", 10, 120, 25},        {" 0", 210, 120, 25},       {" 1", 410, 120, 25},
    {" 4", 10, 240, 25},        {" 0", 210, 240, 25},       {" 0", 410, 240, 25},
};

void set_block_wins() {
  const int wins[MAX_CARS] = {2, 0, 1, 4, 0, 0, 7}; // slot 6 has no block: its 7 is never shown
  for (int i = 0; i < MAX_CARS; i++) results[i].wins = wins[i];
}

TEST_F(RecordsTest, TextsOfAThreeCarRace) {
  set_block_wins();
  set_result(0, 1, 2, 1, 23, 45); // the winner, best lap 1'23.45
  set_result(1, 2, 0, 9, 59, 99); // no lap completed: the starting value
  set_result(2, 0, 1, 0, 5, 7);   // did not finish; single digits are not padded
  racer_count = 3;
  std::vector<ShownText> texts = BLOCKS;
  texts.insert(texts.end(), {
                                {"Car1 Ranking 1", 5, 290, 3},
                                {"Best Lap 1'23''45''", 280, 290, 3},
                                {"Car2 Ranking 2", 5, 322, 3},
                                {"Best Lap 9'59''99''", 280, 322, 3},
                                {"Car3 Ranking 0", 5, 354, 3},
                                {"Best Lap 0'5''7''", 280, 354, 3},
                            });
  BITMAP *expected = expected_screen(texts);
  draw_records();
  EXPECT_EQ(pixels_differing(screen, expected), 0);
  // Each line on its own, to name the one that is wrong.
  const struct {
    int y;
    const char *why;
  } lines[] = {{290, "car 1's line"}, {322, "car 2's line"}, {354, "car 3's line"}, {386, "no car 4"}};
  for (const auto &line : lines) {
    SCOPED_TRACE(line.why);
    EXPECT_EQ(pixels_differing(screen, expected, 0, line.y, 640, 32), 0);
  }
  destroy_bitmap(expected);
}

TEST_F(RecordsTest, OneCarAloneStillShowsEveryBlock) {
  set_block_wins();
  set_result(0, 1, 2, 0, 48, 3);
  set_result(1, 2, 0, 1, 1, 1); // left over from an earlier race: not shown
  racer_count = 1;
  std::vector<ShownText> texts = BLOCKS;
  texts.insert(texts.end(), {{"Car1 Ranking 1", 5, 290, 3}, {"Best Lap 0'48''3''", 280, 290, 3}});
  BITMAP *expected = expected_screen(texts);
  draw_records();
  EXPECT_EQ(pixels_differing(screen, expected), 0);
  destroy_bitmap(expected);
}

TEST_F(RecordsTest, FiveCarsFillFiveLines) {
  racer_count = 5;
  for (int i = 0; i < 5; i++) set_result(i, 5 - i, 0, 2, 10 + i, 50);
  std::vector<ShownText> texts = {
      {"P1 RECORD", 10, 100, 6},  {"P2 RECORD", 210, 100, 6}, {"P3 RECORD", 410, 100, 6},
      {"P4 RECORD", 10, 210, 6},  {"P5 RECORD", 210, 210, 6}, {"P6 RECORD", 410, 210, 6},
      {" 0", 10, 120, 25},        {" 0", 210, 120, 25},       {" 0", 410, 120, 25},
      {" 0", 10, 240, 25},        {" 0", 210, 240, 25},       {" 0", 410, 240, 25},
      {"Car1 Ranking 5", 5, 290, 3}, {"Best Lap 2'10''50''", 280, 290, 3},
      {"Car2 Ranking 4", 5, 322, 3}, {"Best Lap 2'11''50''", 280, 322, 3},
      {"Car3 Ranking 3", 5, 354, 3}, {"Best Lap 2'12''50''", 280, 354, 3},
      {"Car4 Ranking 2", 5, 386, 3}, {"Best Lap 2'13''50''", 280, 386, 3},
      {"Car5 Ranking 1", 5, 418, 3}, {"Best Lap 2'14''50''", 280, 418, 3},
  };
  BITMAP *expected = expected_screen(texts);
  draw_records();
  EXPECT_EQ(pixels_differing(screen, expected), 0);
  destroy_bitmap(expected);
}

TEST_F(RecordsTest, DrawingChangesNoResult) {
  set_block_wins();
  set_result(0, 1, 2, 1, 23, 45);
  racer_count = 1;
  RaceResult before[MAX_CARS];
  for (int i = 0; i < MAX_CARS; i++) before[i] = results[i];
  draw_records();
  for (int i = 0; i < MAX_CARS; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(results[i].finish_position, before[i].finish_position);
    EXPECT_EQ(results[i].wins, before[i].wins);
    for (int f = 0; f < LAP_TIME_FIELDS; f++) EXPECT_EQ(results[i].best_lap[f], before[i].best_lap[f]);
  }
}

TEST_F(RecordsTest, OnlyPlayer1sButtonLeaves) {
  const struct {
    int device;
    int held;     // held from the start
    int pressed;  // pressed at tick 20
    long ticks;   // steps the screen ran
    const char *why;
  } rows[] = {
      {ArrowKeys, KEY_ESC, KEY_ENTER, 20, "Esc does nothing; Enter, the arrow keys' button 1, leaves"},
      {WasdKeys, KEY_ENTER, KEY_F, 20, "with W,A,S,D Enter does nothing and F leaves"},
      {ArrowKeys, KEY_ENTER, KEY_ENTER, 1, "a button still held on opening leaves at the first step"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.why);
    SetUp();
    controls[0].type = row.device;
    controls[0].button1 = -1; // left over from the race: cleared on opening
    key[row.held] = -1;
    press_key = row.pressed;
    press_at = 20;
    run_records();
    EXPECT_EQ(ticks_seen, row.ticks);
    EXPECT_NE(frontend_buffer, nullptr) << "the records screen keeps the buffer for the menu";
  }
}

} // namespace
