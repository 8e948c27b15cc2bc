// The options menu: navigation and its repeat lock, each row's edits and limits, the button
// actions, the value texts, the minimap, the drawn frame, track loading and whole visits.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <unistd.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "frontend/frontend.h"
#include "frontend_support.h"
#include "input/input.h"
#include "shell/assets.h"
#include "shell/shell.h"
#include "test_support.h"
#include "track/track.h"

namespace {

// Drives the options menu one step or frame at a time on a headless screen and compares the
// globals it leaves behind with hand-written expectations. The fixture resets the settings,
// controls and hooks before a test and then opens the menu. A test sets the key array, then calls
// menu_step for the logic, draw_menu for a frame and the track read that goes with it, or
// run_options_menu for a whole visit. The hook functions take the place of the alert boxes and the
// song player and record their calls in the variables declared here. Those variables outlive a
// test, so a count means something only from its last reset.
int alerts_raised = 0;
void count_alert(const char *, const char *) { alerts_raised++; }

// The box START raises on a track that was not loaded: its lines, and how many were raised.
int refusals = 0;
std::string refusal_text;
void count_refusal(const char *line1, const char *line2) {
  refusals++;
  // Each call replaces the previous text, so the latest refusal is the one kept. Joining both
  // lines with a space lets a test compare the whole message with a single string.
  refusal_text = std::string(line1) + " " + line2;
}

std::vector<int> songs_asked; // every call of the song hook, in order
void record_song(int index) { songs_asked.push_back(index); }

// Advanced once for each call of the pacing hook, which makes it the step number at which a whole
// visit ended.
long ticks_seen = 0;
long press_enter_at = 0; // 0: never
void count_ticks() {
  // Time moves only when the menu's own loop paces itself through this hook, so run_options_menu
  // gives the same step counts on a slow and on a fast machine.
  simulate_timer_tick(++ticks_seen);
  // The counter is raised before this test, so the first tick is 1 and a press_enter_at of 0 never
  // matches. Enter stays down from then on, since nothing here releases it.
  if (ticks_seen == press_enter_at) key[KEY_ENTER] = -1;
}

// Exactly these keys are down.
void hold(std::initializer_list<int> keys) {
  // Keys from an earlier call would otherwise stay down. With an empty list this line is the whole
  // effect, which is how the scripts express a pause.
  release_all_keys();
  for (int k : keys) key[k] = -1;
}

// Runs the logic alone: no frame is drawn in between, so the track read that belongs to a frame
// does not happen here. pass() adds the frame.
void steps(int n) {
  for (int i = 0; i < n; i++) menu_step();
}

// Highlights `row` with the lock released, as after a pause, the menu still open.
void unlock_on(int row) {
  // An earlier row of a table may have closed the menu with START or EXIT, and its -1 would be
  // taken for the result of the next row.
  menu_state.done = 0;
  menu_state.selected_item = row;
  menu_state.repeat_lock = 0;
  // Starts the count whole, so that after a first action at step 1 the next one comes at step 6,
  // as the held sound button shows.
  menu_state.repeat_delay = MENU_REPEAT_DELAY;
}

// The menu works on globals, so SetUp rebuilds the state the tests depend on whatever the previous
// test left. TearDown releases the keys and returns from the folder entered by
// work_where_no_track_is; a test that changes folder by itself has to go back by itself.
class MenuTest : public ::testing::Test {
protected:
  void SetUp() override {
    headless_screen();
    restore_default_settings();
    release_all_keys();
    for (int i = 0; i < MAX_CARS; i++) controls[i] = ControlRecord{};
    // The tests press the arrow keys and Enter, so record 0 gets the device that reads them. The
    // navigation hint in the frame follows this record's type too.
    controls[0].type = controls[0].default_type = ArrowKeys; // Enter is button 1
    controls[1].type = controls[1].default_type = WasdKeys;
    invalid_map_alert = count_alert;
    unraced_track_alert = count_refusal;
    refusals = 0;
    refusal_text.clear();
    menu_song_hook = record_song;
    songs_asked.clear();
    logic_ticks = 0;
    seconds_counter = 0;
    ticks_seen = 0;
    press_enter_at = 0;
    pace_pass_hook = count_ticks;
    game_state = STATE_PLAY;
    // A whole visit releases this buffer, so it is made again for each test; the tests that call
    // draw_menu directly have no run_options_menu around them to do it.
    ensure_frontend_buffer();
    ensure_minimap_bitmap();
    clear_track_map();
    menu_open();
    // Zeroed after the menu is open, so that a test counts the boxes raised by its own steps and
    // frames and none from the opening.
    alerts_raised = 0;
  }
  void TearDown() override {
    release_all_keys();
    // Stays empty unless work_where_no_track_is got as far as storing the folder, so the other
    // tests skip the return.
    if (!kept_dir.empty()) {
      EXPECT_EQ(chdir(kept_dir.c_str()), 0);
    }
  }

  // A failed ASSERT returns from this helper alone, not from the test that called it. Callers
  // therefore wrap the call in ASSERT_NO_FATAL_FAILURE to stop there as well.
  void need_art() { ASSERT_TRUE(load_real_datafiles()) << "the generated datafiles are missing"; }

  // Every frame reads the selected track's file: a folder with none leaves the map as the test made it.
  void work_where_no_track_is() {
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    // Stored before the folder is changed, so TearDown finds its way back even when a later line
    // of the test fails.
    kept_dir = here;
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the six
    // X characters.
    char pattern[] = "/tmp/gridrush-menu-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    ASSERT_EQ(chdir(pattern), 0);
  }
  std::string kept_dir;
};

// ---- navigation -------------------------------------------------------------

TEST_F(MenuTest, OpensOnSoundVolumeWithTheLockOn) {
  EXPECT_EQ(menu_state.selected_item, ITEM_SOUND_VOLUME);
  // The flags the menu keeps are -1 for on and 0 for off, here as in done, quit_requested and
  // sound_on; the key array is filled with -1 in the same way.
  EXPECT_EQ(menu_state.repeat_lock, -1);
  EXPECT_EQ(menu_state.repeat_delay, 5);
  EXPECT_EQ(menu_state.done, 0);
}

TEST_F(MenuTest, HoldingDownReachesExitOneRowEveryFiveSteps) {
  hold({KEY_DOWN});
  for (int step = 1; step <= 70; step++) {
    SCOPED_TRACE("step " + std::to_string(step));
    menu_step();
    // Integer division counts the finished five-step periods: step 9 gives 1 and so row 2, step 50
    // gives 10 and so row 11. Step 70 would give 14 and is held at 10.
    int moves = step / 5 < 10 ? step / 5 : 10; // ten moves from row 1, then EXIT stops it
    EXPECT_EQ(menu_state.selected_item, 1 + moves);
  }
}

TEST_F(MenuTest, HoldingUpStopsAtStart) {
  hold({KEY_UP});
  steps(4);
  EXPECT_EQ(menu_state.selected_item, 1) << "the first action comes at the fifth step";
  steps(1);
  EXPECT_EQ(menu_state.selected_item, 0);
  // Thirty steps outlast the lock several times over, so a wrap would have had time to show.
  steps(30);
  EXPECT_EQ(menu_state.selected_item, 0) << "no wrap to EXIT";
}

TEST_F(MenuTest, TheLockCountsDownWhetherOrNotAKeyIsHeld) {
  const struct {
    std::initializer_list<int> keys;
    int steps;
    int row_after;
    const char *why;
  } script[] = {
      {{KEY_DOWN}, 5, 2, "the opening lock holds the first move off to step 5"},
      {{}, 4, 2, "released: the lock still runs out four steps later"},
      {{KEY_DOWN}, 1, 3, "five steps after the last move a new press acts at once"},
      {{}, 20, 3, "a long pause"},
      {{KEY_DOWN}, 1, 4, "acts at once after a pause"},
      {{KEY_UP}, 4, 4, "the other direction is held off by the same lock"},
      {{KEY_UP}, 1, 3, "until the fifth step after the move"},
  };
  // The rows are one continuous run; neither the highlight nor the lock is reset between them. The
  // move at step 5 sets the lock, the four empty steps use it up, and the single step of the third
  // row is the fifth since that move, so it acts. Inserting or reordering a row changes what the
  // later ones expect.
  for (const auto &row : script) {
    SCOPED_TRACE(row.why);
    hold(row.keys);
    steps(row.steps);
    EXPECT_EQ(menu_state.selected_item, row.row_after);
  }
}

// ---- value edits ------------------------------------------------------------

struct EditCase {
  // An ITEM_ constant, used both as the row to highlight and as the index into settings.
  int row;
  // Matters to the racers rows, whose lower limit depends on it: from 2 racers, left gives 1 with
  // the entry at 0 and stays at 2 with the entry at 1.
  int players; // settings entry 3 during the edit
  int before;
  int key;     // KEY_LEFT or KEY_RIGHT
  int after;   // once clamp_settings has run
  const char *why;
};

// Three kinds of edit are covered. Volumes, controls, track, music, laps and racers move by one
// and stop at their limits, where music stops at -1 and not at 0. Players toggles with either key.
// Difficulty goes forward with either key: both give 1 from 0, and both give 0 from 2.
const EditCase EDITS[] = {
    {ITEM_SOUND_VOLUME, 0, 230, KEY_RIGHT, 231, "volumes move by one"},
    {ITEM_SOUND_VOLUME, 0, 255, KEY_RIGHT, 255, "and stop at 255"},
    {ITEM_SOUND_VOLUME, 0, 0, KEY_LEFT, 0, "and at 0"},
    {ITEM_MUSIC_VOLUME, 0, 10, KEY_LEFT, 9, "music volume moves by one"},
    {ITEM_MUSIC_VOLUME, 0, 255, KEY_RIGHT, 255, "up to 255"},
    {ITEM_PLAYERS, 0, 0, KEY_RIGHT, 1, "right toggles one to two players"},
    {ITEM_PLAYERS, 0, 1, KEY_RIGHT, 0, "and back"},
    {ITEM_PLAYERS, 0, 0, KEY_LEFT, 1, "left toggles the same way"},
    {ITEM_P1_CONTROLS, 0, 0, KEY_LEFT, 0, "no device before Joystick1"},
    {ITEM_P1_CONTROLS, 0, 0, KEY_RIGHT, 1, "Joystick1 to Joystick2"},
    {ITEM_P1_CONTROLS, 0, 3, KEY_RIGHT, 3, "no device after W,A,S,D"},
    {ITEM_P2_CONTROLS, 0, 3, KEY_LEFT, 2, "W,A,S,D to the arrow keys"},
    {ITEM_P2_CONTROLS, 0, 2, KEY_RIGHT, 3, "the arrow keys to W,A,S,D"},
    {ITEM_TRACK, 0, 5, KEY_RIGHT, 6, "tracks move by one"},
    {ITEM_TRACK, 0, 1, KEY_LEFT, 1, "track 1 is the first"},
    {ITEM_TRACK, 0, 12, KEY_RIGHT, 12, "track 12 the last"},
    {ITEM_MUSIC, 0, 0, KEY_LEFT, -1, "below the first song the music is off"},
    {ITEM_MUSIC, 0, -1, KEY_LEFT, -1, "and stays off"},
    {ITEM_MUSIC, 0, -1, KEY_RIGHT, 0, "right from off gives song 0"},
    {ITEM_MUSIC, 0, 5, KEY_RIGHT, 5, "song 5 is the last"},
    {ITEM_LAPS, 0, 3, KEY_LEFT, 2, "laps move by one"},
    {ITEM_LAPS, 0, 3, KEY_RIGHT, 4, "both ways"},
    {ITEM_LAPS, 0, MIN_LAPS, KEY_LEFT, MIN_LAPS, "a race needs a lap"},
    {ITEM_LAPS, 0, MAX_LAPS, KEY_RIGHT, MAX_LAPS, "the display's limit"},
    {ITEM_DIFFICULTY, 0, 0, KEY_RIGHT, 1, "easy to medium"},
    {ITEM_DIFFICULTY, 0, 1, KEY_RIGHT, 2, "medium to hard"},
    {ITEM_DIFFICULTY, 0, 2, KEY_RIGHT, 0, "hard wraps to easy"},
    {ITEM_DIFFICULTY, 0, 0, KEY_LEFT, 1, "left cycles forward too"},
    {ITEM_DIFFICULTY, 0, 2, KEY_LEFT, 0, "left from hard gives easy"},
    {ITEM_RACERS, 0, 2, KEY_LEFT, 1, "one player may race alone"},
    {ITEM_RACERS, 0, 1, KEY_LEFT, 1, "but not with nobody"},
    {ITEM_RACERS, 0, 5, KEY_RIGHT, 5, "five cars at most"},
    {ITEM_RACERS, 1, 2, KEY_LEFT, 2, "two players need two cars"},
};

TEST_F(MenuTest, EachRowsEditsAndLimits) {
  for (const EditCase &c : EDITS) {
    SCOPED_TRACE(c.why);
    restore_default_settings();
    settings[ITEM_PLAYERS] = c.players;
    // Written after the players entry, so on the ITEM_PLAYERS rows, where both lines write the
    // same entry, this value is the one that counts.
    settings[c.row] = c.before;
    unlock_on(c.row);
    hold({c.key});
    menu_step();
    EXPECT_EQ(settings[c.row], c.after);
    // This holds even where the limit takes the edit back, as with right at volume 255: the value
    // is unchanged and the lock is still set.
    EXPECT_EQ(menu_state.repeat_lock, -1) << "an edit locks";
    EXPECT_EQ(menu_state.selected_item, c.row);
    // In the first case the settings entry goes to 231 while this one stays at 230, so the two
    // must not be mixed up when reading the volume in use.
    EXPECT_EQ(sound_volume, 230) << "volumes are applied only when the menu closes";
    EXPECT_EQ(music_volume, 255);
  }
}

TEST_F(MenuTest, DerivedValuesFollowAfterEveryStep) {
  const struct {
    int difficulty;
    int racers;
    int tolerance;
    const char *why;
  } rows[] = {
      {0, 3, 16, "easy"},
      {1, 4, 10, "medium"},
      {2, 5, 4, "hard"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.why);
    settings[ITEM_DIFFICULTY] = row.difficulty;
    settings[ITEM_RACERS] = row.racers;
    // With no key down there is no edit, so the derived values can come only from the step itself.
    // A difficulty of 1 written straight into settings gives a tolerance of 10 after one step.
    hold({});
    menu_step();
    EXPECT_EQ(ai_tolerance, row.tolerance);
    EXPECT_EQ(racer_count, row.racers);
  }
}

// One step carries out one action, and these rows pin which one. A move that can happen comes
// before an edit, and an edit before the button. A move that cannot happen does not use up the
// step: up with Enter on START falls through to the button, while up with down on START goes to
// row 1. Left with right takes 3 laps to 2, not back to 3.
TEST_F(MenuTest, FirstApplicableInputWins) {
  const struct {
    int row;
    std::initializer_list<int> keys;
    int row_after;
    int laps_after;
    int volume_after;
    int done;
    const char *why;
  } rows[] = {
      {ITEM_LAPS, {KEY_LEFT, KEY_RIGHT}, ITEM_LAPS, 2, 230, 0, "left and right together: left only"},
      {ITEM_SOUND_VOLUME, {KEY_UP, KEY_RIGHT}, ITEM_START, 3, 230, 0, "a possible move beats an edit"},
      {ITEM_SOUND_VOLUME, {KEY_DOWN, KEY_LEFT}, ITEM_MUSIC_VOLUME, 3, 230, 0, "down beats left too"},
      {ITEM_LAPS, {KEY_LEFT, KEY_ENTER}, ITEM_LAPS, 2, 230, 0, "an edit beats the button"},
      {ITEM_START, {KEY_UP, KEY_ENTER}, ITEM_START, 3, 230, -1, "up cannot move from START: the button acts"},
      {ITEM_START, {KEY_UP, KEY_DOWN}, ITEM_SOUND_VOLUME, 3, 230, 0, "up cannot move, so down does"},
      {ITEM_EXIT, {KEY_DOWN, KEY_ENTER}, ITEM_EXIT, 3, 230, -1, "down cannot move from EXIT: the button acts"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.why);
    restore_default_settings();
    unlock_on(row.row);
    hold(row.keys);
    menu_step();
    EXPECT_EQ(menu_state.selected_item, row.row_after);
    EXPECT_EQ(settings[ITEM_LAPS], row.laps_after);
    EXPECT_EQ(settings[ITEM_SOUND_VOLUME], row.volume_after);
    EXPECT_EQ(menu_state.done, row.done);
  }
}

TEST_F(MenuTest, HeldKeysDoNothingWhileLocked) {
  const struct {
    std::initializer_list<int> keys;
    const char *why;
  } rows[] = {
      {{KEY_LEFT}, "no edit"},
      {{KEY_RIGHT}, "no edit"},
      {{KEY_UP}, "no move"},
      {{KEY_DOWN}, "no move"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.why);
    restore_default_settings();
    menu_open(); // the lock is on for four steps
    hold(row.keys);
    // Four is the largest count that must do nothing; the fifth step after opening is the one that
    // acts.
    steps(4);
    EXPECT_EQ(menu_state.selected_item, ITEM_SOUND_VOLUME);
    EXPECT_EQ(settings[ITEM_SOUND_VOLUME], 230);
  }
}

// ---- button 1 ---------------------------------------------------------------

TEST_F(MenuTest, ButtonActionsByRow) {
  // START, EXIT and the song button act with the lock on, while the sound toggle waits for it. The
  // START row also needs the default track 1 to load, since the same press is refused when it does
  // not.
  const struct {
    int row;
    int lock;
    int music;
    int done;
    int quit;
    int state;
    int sound_on_after;
    std::vector<int> songs;
    const char *why;
  } rows[] = {
      {ITEM_START, -1, 0, -1, 0, STATE_PLAY, -1, {}, "START closes the menu, even while locked"},
      {ITEM_EXIT, -1, 0, -1, -1, STATE_SHUTDOWN, -1, {}, "EXIT asks to quit and shuts down"},
      {ITEM_SOUND_VOLUME, 0, 0, 0, 0, STATE_PLAY, 0, {}, "turns the sound effects off"},
      {ITEM_SOUND_VOLUME, -1, 0, 0, 0, STATE_PLAY, -1, {}, "but not while locked"},
      {ITEM_MUSIC, -1, 3, 0, 0, STATE_PLAY, -1, {3}, "plays the chosen song, lock or not"},
      {ITEM_MUSIC, 0, -1, 0, 0, STATE_PLAY, -1, {-1}, "music off stops the music"},
      {ITEM_MUSIC_VOLUME, 0, 0, 0, 0, STATE_PLAY, -1, {}, "other rows: nothing"},
      {ITEM_TRACK, 0, 0, 0, 0, STATE_PLAY, -1, {}, "nothing"},
      {ITEM_RACERS, 0, 0, 0, 0, STATE_PLAY, -1, {}, "nothing"},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.why);
    restore_default_settings();
    // The EXIT row leaves STATE_SHUTDOWN behind, and the rows after it expect STATE_PLAY.
    game_state = STATE_PLAY;
    songs_asked.clear();
    settings[ITEM_MUSIC] = row.music;
    unlock_on(row.row);
    // Has to follow unlock_on, which clears the lock. The delay is at its full count, so the
    // single step below cannot run out a lock of -1.
    menu_state.repeat_lock = row.lock;
    hold({KEY_ENTER});
    menu_step();
    EXPECT_EQ(menu_state.done, row.done);
    EXPECT_EQ(quit_requested, row.quit);
    EXPECT_EQ(game_state, row.state);
    EXPECT_EQ(sound_on, row.sound_on_after);
    EXPECT_EQ(songs_asked, row.songs);
  }
}

TEST_F(MenuTest, HeldButtonTogglesSoundEveryFiveSteps) {
  unlock_on(ITEM_SOUND_VOLUME);
  hold({KEY_ENTER});
  std::string seen;
  char value[MENU_VALUE_TEXT_SIZE];
  for (int step = 1; step <= 17; step++) {
    menu_step();
    // The text serves as the view of sound_on: OFF while the effects are off, the volume while
    // they are on. The sound starts on, so the toggle at step 1 gives the first five entries as
    // OFF.
    menu_value_text(ITEM_SOUND_VOLUME, value);
    seen += value;
    seen += ' ';
  }
  // Toggles at steps 1, 6, 11 and 16.
  EXPECT_EQ(seen, "OFF OFF OFF OFF OFF 230 230 230 230 230 OFF OFF OFF OFF OFF 230 230 ");
}

TEST_F(MenuTest, HeldButtonRestartsTheSongAtEveryStep) {
  settings[ITEM_MUSIC] = 2;
  unlock_on(ITEM_MUSIC);
  hold({KEY_ENTER});
  steps(3);
  // Three steps give three calls because this action does not wait for the lock, unlike the sound
  // toggle.
  EXPECT_EQ(songs_asked, (std::vector<int>{2, 2, 2}));
}

// ---- texts ------------------------------------------------------------------

TEST_F(MenuTest, ValueTexts) {
  const struct {
    int row;
    int value;
    int sound;
    const char *text;
    const char *why;
  } rows[] = {
      {ITEM_START, 0, -1, "", "START has no value"},
      {ITEM_SOUND_VOLUME, 230, -1, "230", "the volume while the sound is on"},
      {ITEM_SOUND_VOLUME, 230, 0, "OFF", "OFF while it is off"},
      {ITEM_MUSIC_VOLUME, 0, 0, "0", "music volume, whatever the sound"},
      {ITEM_PLAYERS, 0, -1, "1 PLAYER", "one player"},
      {ITEM_PLAYERS, 1, -1, "2 PLAYERS", "two players"},
      {ITEM_P1_CONTROLS, 0, -1, "Joystick1", "choice 0"},
      {ITEM_P1_CONTROLS, 1, -1, "Joystick2", "choice 1"},
      {ITEM_P2_CONTROLS, 2, -1, "Arrow keys, Enterto Go", "choice 2, as it has always been written"},
      {ITEM_P2_CONTROLS, 3, -1, "W,A,S,D, F to Go", "choice 3"},
      {ITEM_TRACK, 12, -1, "12", "the track number"},
      {ITEM_TRACK, 0, -1, "", "no track number below 1"},
      {ITEM_MUSIC, 0, -1, "1", "songs are shown from 1"},
      {ITEM_MUSIC, 5, -1, "6", "to 6"},
      {ITEM_MUSIC, -1, -1, "OFF", "no song"},
      {ITEM_LAPS, 3, -1, "3", "laps"},
      {ITEM_DIFFICULTY, 0, -1, "EASY", "difficulty 0"},
      {ITEM_DIFFICULTY, 1, -1, "MEDIUM", "difficulty 1"},
      {ITEM_DIFFICULTY, 2, -1, "HARD", "difficulty 2"},
      {ITEM_RACERS, 5, -1, "5", "racers"},
      {ITEM_EXIT, 0, -1, "", "EXIT has no value"},
  };
  char text[MENU_VALUE_TEXT_SIZE];
  for (const auto &row : rows) {
    SCOPED_TRACE(row.why);
    // No menu_step runs in this test, so nothing clamps the values. That is how a track number of
    // 0 reaches the text and can be seen to give an empty one.
    settings[row.row] = row.value;
    sound_on = row.sound;
    // The buffer is reused from row to row, so a row without a value must still get its terminator
    // written; otherwise EXIT would show the 5 of the racers row before it.
    menu_value_text(row.row, text);
    EXPECT_STREQ(text, row.text);
  }
}

TEST_F(MenuTest, NavigationHintByDevice) {
  const struct {
    int device;
    const char *hint; // null: none
  } rows[] = {
      {ArrowKeys, "Use Arrow keys and Enter To navigate thru the menu"},
      {Joystick1, "Use joystick1 and button 1 To navigate thru the menu"},
      {WasdKeys, "Use W,A,S,D and F To navigate thru the menu"},
      {Joystick2, "Use joystick2 and button 1 To navigate thru the menu"},
      {3, nullptr},
      {Computer, nullptr},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.device);
    // A type without a hint gives a null pointer and not an empty string, so whoever draws the
    // hint has to test for it first.
    const char *hint = navigation_hint(row.device);
    if (row.hint)
      EXPECT_STREQ(hint, row.hint);
    else
      EXPECT_EQ(hint, nullptr);
  }
}

// ---- minimap ----------------------------------------------------------------

TEST_F(MenuTest, MinimapColoursOfEachCode) {
  const struct {
    // Neighbouring codes show where one colour ends and the next begins, such as 13 and 14, or 23
    // and 24. Code 1 is painted in colour 0 and code 0 is not painted at all, which looks the same
    // here; the next test tells them apart by what they cover.
    int code;
    int colour; // 0 for codes not drawn: the cleared minimap shows
  } rows[] = {
      {0, 0},   {1, 0},   {9, 0},   {10, 5},  {13, 5},  {14, 8},   {17, 8},  {18, 2},
      {19, 9},  {20, 7},  {21, 15}, {22, 15}, {23, 32}, {24, 54},  {25, 54}, {28, 54},
      {29, 255}, {30, 255}, {31, 0}, {100, 0}, {255, 0},
  };
  clear_track_map();
  int k = 0;
  // Cells stand four columns apart, at 1, 5, 9 and on to 81. A square takes up two columns, so two
  // clear ones remain before the next, and starting at 1 leaves a column to the left of the first
  // to check.
  for (const auto &row : rows) set_map_cell(1 + 4 * k++, 10, row.code);
  clear_bitmap(minimap_bitmap);
  putpixel(minimap_bitmap, 0, 0, 99); // the minimap starts clean
  draw_minimap();
  EXPECT_EQ(getpixel(minimap_bitmap, 0, 0), 0);
  k = 0;
  for (const auto &row : rows) {
    SCOPED_TRACE("code " + std::to_string(row.code));
    int c = 1 + 4 * k++;
    // A cell's square runs from its own pixel to the next column and row, corners included.
    EXPECT_EQ(getpixel(minimap_bitmap, c, 10), row.colour);
    EXPECT_EQ(getpixel(minimap_bitmap, c + 1, 10), row.colour);
    EXPECT_EQ(getpixel(minimap_bitmap, c, 11), row.colour);
    EXPECT_EQ(getpixel(minimap_bitmap, c + 1, 11), row.colour);
    EXPECT_EQ(getpixel(minimap_bitmap, c + 2, 10), 0) << "two columns on is untouched";
    EXPECT_EQ(getpixel(minimap_bitmap, c, 12), 0) << "two rows down is untouched";
    EXPECT_EQ(getpixel(minimap_bitmap, c - 1, 10), 0) << "the column before is untouched";
  }
}

TEST_F(MenuTest, MinimapLaterCellsCoverSharedEdges) {
  // Squares are two pixels wide and high, so neighbours overlap. Cell (120, 20) reaches (121, 20),
  // which cell (121, 20) then repaints in 54, while (120, 21) keeps the 255 because nothing is
  // drawn there.
  const struct {
    int column, row, code;
  } cells[] = {
      {100, 20, 29}, {100, 21, 23}, // spin below a barrier
      {110, 20, 29}, {110, 21, 1},  // road below a barrier, painted in colour 0
      {120, 20, 29}, {121, 20, 24}, // swerve right of a barrier
      {130, 20, 24},                // nothing below: its square shows in the empty cell
      {149, 149, 29},               // the last cell's square is cut at the edge
  };
  const struct {
    int x, y, colour;
    const char *why;
  } pixels[] = {
      {100, 20, 255, "the barrier keeps its own pixel"},
      {100, 21, 32, "the spin cell, drawn later, covers the barrier's lower edge"},
      {101, 21, 32, "and its corner"},
      {110, 21, 0, "road covers the barrier's lower edge in colour 0"},
      {111, 20, 255, "but not the barrier's right edge"},
      {121, 20, 54, "the next column covers the right edge"},
      {120, 21, 255, "the barrier's lower edge is not under the next column"},
      {130, 21, 54, "an empty cell is never drawn, so the edge above stays"},
      {130, 22, 0, "further down is untouched"},
      {149, 149, 255, "the last cell"},
  };
  clear_track_map();
  for (const auto &c : cells) set_map_cell(c.column, c.row, c.code);
  // The bitmap is not cleared here because draw_minimap does that itself, as the stray pixel in
  // the previous test shows.
  draw_minimap();
  for (const auto &p : pixels) {
    SCOPED_TRACE(p.why);
    EXPECT_EQ(getpixel(minimap_bitmap, p.x, p.y), p.colour);
  }
}

// ---- the drawn frame --------------------------------------------------------

const char *const LABELS[12] = {
    "START",
    "SOUND VOLUME",
    "MUSIC VOLUME",
    "NUMBER OF PLAYERS",
    "PLAYER 1 CONTROLS",
    "PLAYER 2 CONTROLS",
    "TRACK TO LOAD",
    "MUSIC TO PLAY",
    "AMOUNT OF LAPS",
    "DIFFICULTY",
    "NUMBER OF RACERS",
    "EXIT",
};
// Indexed by row, in the same order as LABELS. One entry at a time is on screen, that of the
// highlighted row.
const char *const HELP[12] = {
    "Start the game",
    "Adjust the volume of the sound fx, button 1 turns off",
    "Adjust the volume of the music",
    "One or a Two player game",
    "Which control type will player 1 use",
    "Which control type will player 2 use",
    "Pick the map you want to play on",
    "Pick the music you want, button 1 starts it",
    "Pick the amount of laps",
    "How smart is the computer",
    "How many people to race with (duh)",
    "quit the program",
};
// The values of the default settings, sound on.
const char *const DEFAULT_VALUES[12] = {
    nullptr, "230", "255", "1 PLAYER", "Joystick1", "Joystick1", "1", "1", "3", "EASY", "2", nullptr,
};

// The menu frame as the rules describe it, over the given minimap.
BITMAP *expected_menu(int selected, const char *hint, BITMAP *minimap) {
  // Needs the real datafiles, so a test calls need_art before this. The bitmap returned belongs to
  // the caller, who destroys it.
  BITMAP *b = bitmap_with_background(bigpics_bitmap(MENU_BACKGROUND));
  for (int row = 0; row < 12; row++) {
    // Row 0 is at 100, row 4 at 200 and row 11 at 375.
    int y = 100 + 25 * row;
    textout_ex(b, menu_font(), LABELS[row], 160, y, row == selected ? 255 : 15, -1);
    // START and EXIT have a null entry and draw nothing in this column. The final -1 leaves the
    // background showing behind the letters.
    if (DEFAULT_VALUES[row]) textout_ex(b, menu_font(), DEFAULT_VALUES[row], 410, y, 255, -1);
  }
  textout_ex(b, menu_font(), HELP[selected], 160, 40, 255, -1);
  // The hint is drawn in the library's built-in font, unlike the other texts, which use
  // menu_font().
  if (hint) textout_ex(b, font, hint, 160, 65, 255, -1);
  // The 150 by 150 map covers 490 to 640 across and 325 to 475 down. It is copied whole, colour 0
  // included, so it hides the background under it.
  blit(minimap, b, 0, 0, 490, 325, 150, 150);
  return b;
}

TEST_F(MenuTest, FrameForEachHighlightedRow) {
  ASSERT_NO_FATAL_FAILURE(need_art());
  ASSERT_NO_FATAL_FAILURE(work_where_no_track_is());
  clear_track_map();
  set_map_cell(0, 0, 29);
  set_map_cell(149, 149, 20);
  BITMAP *minimap = create_bitmap(150, 150);
  // A new bitmap's contents are undefined until it is cleared. The two marks that follow are
  // worked out by hand: code 29 in the first cell is a two by two square of 255, and code 20 in
  // the last cell is a single pixel of 7.
  clear_bitmap(minimap);
  rectfill(minimap, 0, 0, 1, 1, 255);
  putpixel(minimap, 149, 149, 7);
  for (int selected = 0; selected < 12; selected++) {
    SCOPED_TRACE(LABELS[selected]);
    draw_menu(selected);
    BITMAP *expected = expected_menu(selected, "Use Arrow keys and Enter To navigate thru the menu", minimap);
    EXPECT_EQ(pixels_differing(screen, expected), 0);
    destroy_bitmap(expected);
  }
  // The highlight is visible on the labels themselves, rows 4 and 5 at y 200 and 225.
  BITMAP *fourth = expected_menu(4, nullptr, minimap);
  BITMAP *fifth = expected_menu(5, nullptr, minimap);
  // The area ends at x 400, short of the values at 410, and the help line at y 40 lies above it. A
  // difference found here can only come from the label colours.
  EXPECT_GT(pixels_differing(fourth, fifth, 0, 200, 400, 50), 0);
  destroy_bitmap(fifth);
  destroy_bitmap(fourth);
  destroy_bitmap(minimap);
}

TEST_F(MenuTest, NoHintForAComputerRecord) {
  ASSERT_NO_FATAL_FAILURE(need_art());
  ASSERT_NO_FATAL_FAILURE(work_where_no_track_is());
  controls[0].type = Computer;
  BITMAP *minimap = create_bitmap(150, 150);
  // SetUp emptied the track map and no file is found in this folder, so the expected minimap is
  // colour 0 throughout.
  clear_bitmap(minimap);
  draw_menu(1);
  BITMAP *expected = expected_menu(1, nullptr, minimap);
  EXPECT_EQ(pixels_differing(screen, expected), 0);
  destroy_bitmap(expected);
  destroy_bitmap(minimap);
}

// ---- loading the selected track ---------------------------------------------

// A map file holding the first cells of column 0 only; later cells keep what the map held.
std::vector<unsigned char> map_file(int version, std::initializer_list<unsigned char> cells) {
  std::vector<unsigned char> bytes = {'r', 'a', 'c', 'e', 'r', 0};
  // The version goes in as four bytes, lowest first: 2 becomes 2, 0, 0, 0. After the six bytes of
  // the name this puts the first cell at offset 10, and the cells then run down column 0, so the
  // fifth one is row 4.
  for (int b = 0; b < 4; b++) bytes.push_back((unsigned char)((unsigned)version >> (8 * b)));
  bytes.insert(bytes.end(), cells);
  bytes.resize(MAP_FILE_SIZE); // the rest of a whole map's cells are empty
  return bytes;
}

// Expects a path with a slash in it; without one, the whole string comes back.
std::string folder_of(const std::string &path) { return path.substr(0, path.rfind('/')); }

// One pass of the menu's loop: its steps, then its frame.
void pass(int step_count) {
  // A count of 0 gives a frame with no step, which reads the track file again while the choice
  // stays as it was.
  steps(step_count);
  draw_menu(menu_state.selected_item);
}

TEST_F(MenuTest, TheSelectedTrackIsReadOnEveryFrameWithOneBoxPerChoice) {
  ASSERT_NO_FATAL_FAILURE(need_art());
  const auto track1 = map_file(1, {0, 0, 0, 0, 29}); // a barrier at column 0, row 4
  const auto track4 = map_file(1, {0, 23, 0, 0, 0}); // a spin patch at row 1
  const auto invalid = map_file(2, {0, 0, 0, 0, 0});
  std::string folder = folder_of(write_temp_file("track1.map", track1.data(), track1.size()));
  // The returned paths are dropped because these files have to share the folder of track1.map, the
  // one the test changes into. No track3.map is written, so that choosing it finds no file.
  write_temp_file("track2.map", invalid.data(), invalid.size());
  write_temp_file("track4.map", track4.data(), track4.size());
  write_temp_file("track12.map", invalid.data(), invalid.size());
  char old_dir[4096];
  ASSERT_NE(getcwd(old_dir, sizeof old_dir), nullptr);
  ASSERT_EQ(chdir(folder.c_str()), 0);

  clear_track_map();
  alerts_raised = 0;
  menu_open();
  {
    SCOPED_TRACE("opening reads nothing; the first frame reads track 1");
    EXPECT_EQ(map_cell(0, 4), 0);
    draw_menu(ITEM_SOUND_VOLUME);
    EXPECT_EQ(map_cell(0, 4), 29);
    EXPECT_EQ(alerts_raised, 0);
  }
  const struct {
    int key; // 0: nothing held
    int steps;
    int track;
    int row1, row4; // codes of column 0, rows 1 and 4
    int alerts;
    const char *why;
  } script[] = {
      {KEY_RIGHT, 1, 2, 0, 29, 1, "an invalid track 2 raises its box and leaves the map"},
      {0, 30, 2, 0, 29, 1, "no second box while it stays chosen, though every frame reads it"},
      {KEY_RIGHT, 5, 3, 0, 29, 1, "a missing track 3 leaves the map, silently"},
      {KEY_RIGHT, 5, 4, 23, 0, 1, "track 4 is read"},
      {KEY_LEFT, 5, 3, 23, 0, 1, "back to the missing track: the map is track 4's"},
      {KEY_LEFT, 5, 2, 23, 0, 2, "track 2 chosen again raises its box again"},
      {KEY_LEFT, 5, 1, 0, 29, 2, "track 1 is read again"},
  };
  // Unlocked once for the whole script, whose rows continue from one another. The idle row uses up
  // the lock, so the next press acts on its first step; the other four steps run the lock down,
  // and each later row of five again moves once, on its first step.
  unlock_on(ITEM_TRACK);
  for (const auto &row : script) {
    SCOPED_TRACE(row.why);
    release_all_keys();
    if (row.key) key[row.key] = -1;
    // Each step a pass of its own, then as many frames again with no step.
    for (int i = 0; i < row.steps; i++) pass(1);
    for (int i = 0; i < row.steps; i++) pass(0);
    EXPECT_EQ(settings[ITEM_TRACK], row.track);
    EXPECT_EQ(map_cell(0, 1), row.row1);
    EXPECT_EQ(map_cell(0, 4), row.row4);
    // A total since the reset above and not a count per row: track 2 is chosen twice, hence 2 at
    // the end.
    EXPECT_EQ(alerts_raised, row.alerts);
  }
  {
    SCOPED_TRACE("the file changes while it is chosen: the next frame shows it");
    // Seven cells, so the barrier moves from row 4 to row 6 and the old and new contents can be
    // told apart.
    const auto changed = map_file(1, {0, 0, 0, 0, 0, 0, 29});
    write_temp_file("track1.map", changed.data(), changed.size());
    pass(0);
    EXPECT_EQ(map_cell(0, 4), 0);
    EXPECT_EQ(map_cell(0, 6), 29);
  }
  {
    SCOPED_TRACE("the file goes: the map stays as the last frame read it");
    ASSERT_EQ(unlink("track1.map"), 0);
    pass(0);
    EXPECT_EQ(map_cell(0, 6), 29);
  }
  {
    SCOPED_TRACE("a file appears under the chosen number: the next frame reads it");
    unlock_on(ITEM_TRACK);
    release_all_keys();
    key[KEY_RIGHT] = -1;
    // Two groups of five steps move twice, from track 1 to 2 to 3. Passing track 2 raises its box
    // again, so the sections below compare with the count as they find it.
    for (int i = 0; i < 5; i++) pass(1);
    for (int i = 0; i < 5; i++) pass(1);
    release_all_keys();
    ASSERT_EQ(settings[ITEM_TRACK], 3);
    EXPECT_EQ(map_cell(0, 6), 29) << "track 3 missing: the map last read still shows";
    write_temp_file("track3.map", track1.data(), track1.size());
    pass(0);
    EXPECT_EQ(map_cell(0, 6), 0);
    EXPECT_EQ(map_cell(0, 4), 29);
  }
  {
    SCOPED_TRACE("a chosen track that turns invalid raises its box once");
    int before = alerts_raised;
    // Track 3 loaded a moment ago without a box, so the first of the ten frames is the one that
    // raises it and the other nine must stay silent.
    write_temp_file("track3.map", invalid.data(), invalid.size());
    for (int i = 0; i < 10; i++) pass(0);
    EXPECT_EQ(alerts_raised, before + 1);
    unlink("track3.map");
  }
  {
    SCOPED_TRACE("held right at track 12 raises its box once, though the value is pushed every 5 steps");
    int before = alerts_raised;
    // From 11 the first edit chooses track 12. The later ones push past the limit and are clamped
    // back to 12, which must not count as choosing it anew.
    settings[ITEM_TRACK] = 11;
    hold({KEY_RIGHT});
    for (int i = 0; i < 40; i++) pass(1);
    EXPECT_EQ(settings[ITEM_TRACK], 12);
    EXPECT_EQ(alerts_raised, before + 1);
  }
  {
    SCOPED_TRACE("opening the menu again raises it again at the first frame");
    int before = alerts_raised;
    // Opening forgets that the box was already shown but reads no file, so the count stands still
    // until the first frame is drawn.
    menu_open();
    EXPECT_EQ(alerts_raised, before);
    draw_menu(ITEM_SOUND_VOLUME);
    EXPECT_EQ(alerts_raised, before + 1);
  }
  release_all_keys();
  // kept_dir is empty in this test, so TearDown would not go back to the old folder.
  ASSERT_EQ(chdir(old_dir), 0);
}

TEST_F(MenuTest, AnInvalidTrackAlertsOnceWhileTheMenuRunsAndDraws) {
  ASSERT_NO_FATAL_FAILURE(need_art());
  const auto invalid = map_file(2, {0, 0, 0, 0, 0});
  std::string folder = folder_of(write_temp_file("track1.map", invalid.data(), invalid.size()));
  char old_dir[4096];
  ASSERT_NE(getcwd(old_dir, sizeof old_dir), nullptr);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  // Up to START at step 5, then 55 passes with a step on an invalid track 1 before Enter, and
  // the frames before, between and after them. Enter is refused; the refusal's box asks the menu
  // to close, as an end signal would.
  hold({KEY_UP});
  // Up is still held at this tick, but it cannot move from START, so the button gets the step.
  press_enter_at = 60;
  // A static can be used in the lambda below without a capture. It is set to 0 by an assignment of
  // its own because a static's initialiser runs once per process, not once per run of the test.
  static long refused_at;
  refused_at = 0;
  unraced_track_alert = [](const char *line1, const char *line2) {
    count_refusal(line1, line2);
    refused_at = ticks_seen;
    request_close();
  };
  run_options_menu();
  // Left set, the request would still stand when a later test opens the menu.
  close_requested.store(0);
  EXPECT_EQ(refused_at, 60) << "Enter, pressed at tick 60, is refused at once";
  EXPECT_EQ(alerts_raised, 1) << "once at the first frame, not once a frame";
  EXPECT_EQ(refusals, 1) << "START on the invalid track";
  ASSERT_EQ(chdir(old_dir), 0);
}

// A race never starts on a map that was not loaded: START on such a track says why and the menu
// stays; on a track that loaded it leaves. Each case is track 1 of a folder of its own.
TEST_F(MenuTest, StartRacesOnlyATrackThatWasLoaded) {
  const auto good = map_file(1, {0, 0, 0, 0, 29});
  const auto invalid = map_file(2, {0, 0, 0, 0, 0});
  const struct {
    const char *name;
    // Puts the case's track1.map in place and returns 0 on success, as fclose, mkfifo, symlink and
    // mkdir do. The signature is the same for all cases, so some leave their arguments unused.
    int (*make)(const std::string &path, const std::vector<unsigned char> &good, const std::vector<unsigned char> &invalid);
    // The expected done value. It also gives the number of refusals: -1 means none, 0 means one.
    int leaves;
    const char *says;
  } cases[] = {
      {"a map", [](const std::string &p, const std::vector<unsigned char> &g, const std::vector<unsigned char> &) {
         FILE *f = fopen(p.c_str(), "wb");
         fwrite(g.data(), 1, g.size(), f);
         return fclose(f);
       }, -1, ""},
      {"no file", [](const std::string &, const std::vector<unsigned char> &, const std::vector<unsigned char> &) { return 0; },
       0, "Track 1 cannot be raced. track1.map: missing"},
      {"a FIFO", [](const std::string &p, const std::vector<unsigned char> &, const std::vector<unsigned char> &) {
         // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a
         // loader that simply opened the path would hang this test.
         return mkfifo(p.c_str(), 0600);
       }, 0, "Track 1 cannot be raced. track1.map: cannot open: not a regular file"},
      {"a link to /dev/zero", [](const std::string &p, const std::vector<unsigned char> &, const std::vector<unsigned char> &) {
         // The link leads to a device whose data never ends, so the refusal has to depend on what
         // the link points to and not on reaching the end of the file.
         return symlink("/dev/zero", p.c_str());
       }, 0, "Track 1 cannot be raced. track1.map: cannot open: not a regular file"},
      {"a folder", [](const std::string &p, const std::vector<unsigned char> &, const std::vector<unsigned char> &) {
         return mkdir(p.c_str(), 0700);
       }, 0, "Track 1 cannot be raced. track1.map: cannot open: not a regular file"},
      {"version 2", [](const std::string &p, const std::vector<unsigned char> &, const std::vector<unsigned char> &i) {
         FILE *f = fopen(p.c_str(), "wb");
         fwrite(i.data(), 1, i.size(), f);
         return fclose(f);
       }, 0, "Track 1 cannot be raced. track1.map: not a track map: version 2, not 1"},
  };
  char old_dir[4096];
  ASSERT_NE(getcwd(old_dir, sizeof old_dir), nullptr);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    char pattern[] = "/tmp/gridrush-start-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    ASSERT_EQ(c.make(std::string(pattern) + "/track1.map", good, invalid), 0);
    ASSERT_EQ(chdir(pattern), 0);
    clear_track_map();
    refusals = 0;
    settings[ITEM_TRACK] = 1;
    menu_open();
    // Must come after menu_open, which puts the highlight on the sound volume and sets the lock.
    unlock_on(ITEM_START);
    hold({KEY_ENTER});
    // No frame has been drawn since the menu was opened, so the press itself has to find out
    // whether the track loads.
    steps(1);
    release_all_keys();
    EXPECT_EQ(menu_state.done, c.leaves);
    EXPECT_EQ(refusals, c.leaves ? 0 : 1);
    EXPECT_EQ(refusal_text, c.says);
    // A case without a refusal does not overwrite the text, so an old message would otherwise be
    // compared with its empty one.
    refusal_text.clear();
    ASSERT_EQ(chdir(old_dir), 0);
  }
}

// ---- whole visits -----------------------------------------------------------

TEST_F(MenuTest, StartClosesTheMenuAndAppliesTheSettings) {
  ASSERT_NO_FATAL_FAILURE(need_art());
  settings[ITEM_SOUND_VOLUME] = 100;
  // Both keys are down from the start. At step 5 the move beats the button, so the sound is not
  // toggled on the way, and at step 6 START acts although the move has just set the lock.
  hold({KEY_UP, KEY_ENTER});
  run_options_menu();
  EXPECT_EQ(ticks_seen, 6) << "up to START at step 5, START at step 6";
  EXPECT_EQ(game_state, STATE_PLAY);
  EXPECT_EQ(quit_requested, 0);
  EXPECT_EQ(frontend_buffer, nullptr) << "the menu releases the buffer";
  EXPECT_NE(minimap_bitmap, nullptr) << "and keeps the minimap";
  EXPECT_EQ(human_players, 1);
  EXPECT_EQ(race_laps, 3);
  EXPECT_EQ(racer_count, 2);
  EXPECT_EQ(controls[1].type, Computer) << "car 1 is a computer car with one player";
  // The 100 was written to settings before the visit, and closing the menu is what brings it into
  // use.
  EXPECT_EQ(sound_volume, 100);
}

TEST_F(MenuTest, ExitShutsDown) {
  ASSERT_NO_FATAL_FAILURE(need_art());
  hold({KEY_DOWN, KEY_ENTER});
  run_options_menu();
  // Ten moves at five steps each make 50, and EXIT does not wait for the lock, so it acts on the
  // very next step.
  EXPECT_EQ(ticks_seen, 51) << "ten moves to EXIT, then EXIT";
  EXPECT_EQ(quit_requested, -1);
  EXPECT_EQ(game_state, STATE_SHUTDOWN);
  EXPECT_EQ(frontend_buffer, nullptr);
}

} // namespace
