// The options menu draws itself on every pass of its loop, with or without a step, and the screen
// always shows what draw_menu would draw for the state of that moment.
#include <gtest/gtest.h>

#include "frontend/frontend.h"
#include "frontend_support.h"
#include "input/input.h"
#include "shell/assets.h"
#include "shell/shell.h"
#include "test_support.h"
#include "track/track.h"

namespace {

// Held keys from a tick on, until the next row.
struct HeldFrom {
  long tick;
  int keys[2]; // 0 for none
  const char *why;
};

const HeldFrom SCRIPT[] = {
    {1, {0, 0}, "nothing held: the opening picture, drawn again and again"},
    {31, {KEY_DOWN, 0}, "down to PLAYER 2 CONTROLS, one row every five steps"},
    {51, {0, 0}, "released"},
    {71, {KEY_RIGHT, 0}, "player 2's device changes"},
    {86, {KEY_DOWN, 0}, "down to TRACK TO LOAD"},
    {91, {0, 0}, "released"},
    {101, {KEY_RIGHT, 0}, "the next tracks: the minimap changes"},
    {116, {0, 0}, "released"},
    {136, {KEY_UP, 0}, "up to SOUND VOLUME"},
    {161, {0, 0}, "released"},
    {171, {KEY_ENTER, 0}, "sound off and on again"},
    {181, {0, 0}, "released"},
    {191, {KEY_UP, 0}, "up to START"},
    {201, {KEY_UP, KEY_ENTER}, "START"},
};

// Passes the machine makes in the time of one tick.
constexpr int PASSES_PER_TICK = 3;

// The pixel the test marks between passes: a pass that draws covers it.
constexpr int MARK_X = 3;
constexpr int MARK_Y = 470;

long tick = 0;
int wrong_pixels = 0;    // screen against a fresh draw_menu, summed over every pass
int kept_passes = 0;     // passes that left the screen alone
int redrawn_passes = 0;  // passes that drew
int passes = 0;
int marked = 0;
unsigned char mark_under = 0;
BITMAP *seen = nullptr;

int bytes_differing(BITMAP *a, BITMAP *b) {
  int wrong = 0;
  for (int y = 0; y < a->h; y++)
    for (int x = 0; x < a->w; x++) wrong += a->line[y][x] != b->line[y][x];
  return wrong;
}

void hold_scripted_keys() {
  const HeldFrom *held = nullptr;
  for (const HeldFrom &row : SCRIPT)
    if (row.tick <= tick) held = &row;
  release_all_keys();
  for (int k : held->keys)
    if (k) key[k] = -1;
}

// Between two passes: what the last pass left on the screen, against draw_menu for the same state.
void look_then_tick() {
  BITMAP *s = screen;
  if (marked) {
    if (s->line[MARK_Y][MARK_X] == (unsigned char)(mark_under ^ 0x55)) {
      kept_passes++;
      s->line[MARK_Y][MARK_X] = mark_under;
    } else {
      redrawn_passes++;
    }
  }
  blit(s, seen, 0, 0, 0, 0, s->w, s->h);
  draw_menu(menu_state.selected_item);
  wrong_pixels += bytes_differing(seen, s);
  mark_under = s->line[MARK_Y][MARK_X];
  s->line[MARK_Y][MARK_X] = (unsigned char)(mark_under ^ 0x55);
  marked = 1;
  if (++passes % PASSES_PER_TICK) return;
  simulate_timer_tick(++tick);
  hold_scripted_keys();
}

void no_song(int) {}
void no_alert(const char *, const char *) {}

TEST(MenuRedraw, EveryPassDrawsTheMenuAsItIsAtThatMoment) {
  ASSERT_TRUE(load_real_datafiles()) << "the generated datafiles are missing";
  BITMAP *scr = headless_screen();
  seen = create_bitmap(scr->w, scr->h);
  restore_default_settings();
  quit_requested = 0;
  release_all_keys();
  for (int i = 0; i < MAX_CARS; i++) controls[i] = ControlRecord{};
  controls[0].type = controls[0].default_type = ArrowKeys;
  menu_song_hook = no_song;
  invalid_map_alert = no_alert;
  pace_pass_hook = look_then_tick;
  logic_ticks = 0;
  ensure_frontend_buffer();
  ensure_minimap_bitmap();
  clear_track_map();

  run_options_menu();

  EXPECT_EQ(wrong_pixels, 0);
  EXPECT_GT(settings[ITEM_TRACK], 1) << "the script changed the track";
  // Three passes a tick over some 200 ticks, two of them with no step: every one of them drew.
  EXPECT_GT(passes, 3 * 200);
  EXPECT_EQ(kept_passes, 0);
  EXPECT_EQ(redrawn_passes, passes - 1) << "every pass after the first one looked at";
  EXPECT_EQ(quit_requested, 0) << "left by START";
  release_all_keys();
  destroy_bitmap(seen);
}

} // namespace
