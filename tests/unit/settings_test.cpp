// Settings: defaults, limits, the derived run-wide values and what closing the menu applies.
#include <gtest/gtest.h>

#include "input/input.h"
#include "shell/shell.h"
#include "test_support.h"

namespace {

// Checks how menu entries in the settings array become the run-wide values and control types a
// race uses. The fixture puts defaults back and blanks the control records before each test,
// because both are globals that outlive a test. Data goes through two steps in a fixed order:
// clamp_settings limits entries in place and derives racer_count and ai_tolerance, then
// apply_settings turns the entries into volumes, laps and devices. Device choices also need
// choose_default_devices to have run, since it records the default types that a player can fall
// back on.
class SettingsTest : public ::testing::Test {
protected:
  void SetUp() override {
    start_headless_allegro();
    restore_default_settings();
    for (ControlRecord &r : controls) r = ControlRecord{};
  }
};

// The run-wide values are checked apart from the array because they are not yet derived from it:
// racer_count and race_laps are still 0 here, and get usable values only after clamping and
// applying.
TEST_F(SettingsTest, DefaultsBeforeTheMenuHasRun) {
  const int expected[MENU_ITEM_COUNT] = {0, 230, 255, 0, 0, 0, 1, 0, 3, 0, 2, 0};
  for (int i = 0; i < MENU_ITEM_COUNT; i++) EXPECT_EQ(settings[i], expected[i]) << "item " << i;
  EXPECT_EQ(sound_on, -1);
  EXPECT_EQ(sound_volume, 230);
  EXPECT_EQ(music_volume, 255);
  EXPECT_EQ(human_players, 2);
  EXPECT_EQ(racer_count, 0);
  EXPECT_EQ(race_laps, 0);
  EXPECT_EQ(ai_tolerance, 0);
  EXPECT_EQ(track_count, 12);
  EXPECT_EQ(fade_speed, 9);
}

struct ClampCase {
  const char *why;
  int item;
  int value;
  // Raw entry for the number of players, 0 for one and 1 for two. It matters to the racer cases,
  // where the lower limit is this entry plus one: with 1 here, a racers entry of 0 or 1 becomes 2.
  int players;
  int expected;
};

TEST_F(SettingsTest, ClampKeepsEveryEditableItemInRange) {
  const ClampCase cases[] = {
      {"sound volume above 255", ITEM_SOUND_VOLUME, 256, 0, 255},
      {"sound volume below 0", ITEM_SOUND_VOLUME, -1, 0, 0},
      {"music volume above 255", ITEM_MUSIC_VOLUME, 300, 0, 255},
      {"music volume below 0", ITEM_MUSIC_VOLUME, -5, 0, 0},
      {"track above the count", ITEM_TRACK, 13, 0, 12},
      {"track below 1", ITEM_TRACK, 0, 0, 1},
      {"song above the last", ITEM_MUSIC, 6, 0, 5},
      {"song below 0 means off", ITEM_MUSIC, -2, 0, -1},
      {"song off stays off", ITEM_MUSIC, -1, 0, -1},
      {"laps below one would finish every car at once", ITEM_LAPS, 0, 0, 1},
      {"laps beyond two digits", ITEM_LAPS, 100, 0, 99},
      {"racers below 1", ITEM_RACERS, 0, 0, 1},
      {"racers above 5", ITEM_RACERS, 6, 0, 5},
      {"one player may race alone", ITEM_RACERS, 1, 0, 1},
      {"two players need two cars", ITEM_RACERS, 1, 1, 2},
      {"two players, from zero", ITEM_RACERS, 0, 1, 2},
  };
  for (const ClampCase &c : cases) {
    SCOPED_TRACE(c.why);
    // Defaults return for each case, so an out-of-range entry from the previous case cannot
    // influence this one.
    restore_default_settings();
    settings[ITEM_PLAYERS] = c.players;
    settings[c.item] = c.value;
    clamp_settings();
    EXPECT_EQ(settings[c.item], c.expected);
  }
}

// Both values must follow from clamping alone, with no apply step. The racers entry runs through
// 2, 3 and 4, which is within limits for one or two players, so it reaches racer_count unchanged.
TEST_F(SettingsTest, ClampDerivesToleranceAndRacerCount) {
  const int tolerance[3] = {16, 10, 4};
  for (int d = 0; d < 3; d++) {
    settings[ITEM_DIFFICULTY] = d;
    settings[ITEM_RACERS] = d + 2;
    clamp_settings();
    EXPECT_EQ(ai_tolerance, tolerance[d]) << "difficulty " << d;
    EXPECT_EQ(racer_count, d + 2);
  }
}

struct DefaultDeviceCase {
  int joysticks;
  int player1;
  int player2;
};

// Joysticks go to player 1 first and the keyboard fills what remains; more than two change
// nothing. Both type and default_type are set, so the default survives a later change of type.
TEST_F(SettingsTest, StartUpDevicesFollowTheJoystickCount) {
  const DefaultDeviceCase cases[] = {
      {0, WasdKeys, ArrowKeys},
      {1, Joystick1, ArrowKeys},
      {2, Joystick1, Joystick2},
      {4, Joystick1, Joystick2},
  };
  for (const DefaultDeviceCase &c : cases) {
    SCOPED_TRACE(c.joysticks);
    choose_default_devices(c.joysticks);
    EXPECT_EQ(controls[0].type, c.player1);
    EXPECT_EQ(controls[0].default_type, c.player1);
    EXPECT_EQ(controls[1].type, c.player2);
    EXPECT_EQ(controls[1].default_type, c.player2);
  }
}

struct ApplyCase {
  const char *why;
  int joysticks;
  int players;  // settings entry: 0 one, 1 two
  int racers;
  int p1_choice;
  int p2_choice;
  // Computer cars fill the records from the human player count up to the racer count: two players
  // and five racers give records 2, 3 and 4, leaving 5 and 6 alone.
  int expected[MAX_CARS]; // control types after apply; 9 = left as it was (3 here)
};

TEST_F(SettingsTest, ApplyTurnsChoicesIntoDevices) {
  const int untouched = 3;
  const ApplyCase cases[] = {
      {"untouched defaults, no joystick: keyboard defaults stay", 0, 0, 2, 0, 0,
       {WasdKeys, Computer, untouched, untouched, untouched, untouched, untouched}},
      {"two players, no joystick: player 2 back on the arrow keys", 0, 1, 4, 0, 0,
       {WasdKeys, ArrowKeys, Computer, Computer, untouched, untouched, untouched}},
      {"joystick 2 chosen with one joystick gives joystick 1", 1, 0, 3, 1, 0,
       {Joystick1, Computer, Computer, untouched, untouched, untouched, untouched}},
      {"two joysticks, two players swapped", 2, 1, 2, 1, 0,
       {Joystick2, Joystick1, untouched, untouched, untouched, untouched, untouched}},
      {"keyboard choices", 0, 1, 5, 2, 3, {ArrowKeys, WasdKeys, Computer, Computer, Computer, untouched, untouched}},
      {"player 2's choice is ignored with one player", 0, 0, 2, 3, 2,
       {WasdKeys, Computer, untouched, untouched, untouched, untouched, untouched}},
      {"one racer: no computer car", 0, 0, 1, 3, 0,
       {WasdKeys, untouched, untouched, untouched, untouched, untouched, untouched}},
  };
  for (const ApplyCase &c : cases) {
    SCOPED_TRACE(c.why);
    restore_default_settings();
    for (ControlRecord &r : controls) r.type = untouched;
    choose_default_devices(c.joysticks);
    // This also lets the one-racer case show that record 1 is left alone, since
    // choose_default_devices has just written a type there.
    controls[1].type = untouched; // apply must restore the default for a second player itself
    num_joysticks = c.joysticks;
    settings[ITEM_PLAYERS] = c.players;
    settings[ITEM_RACERS] = c.racers;
    settings[ITEM_P1_CONTROLS] = c.p1_choice;
    settings[ITEM_P2_CONTROLS] = c.p2_choice;
    clamp_settings();
    apply_settings();
    for (int i = 0; i < MAX_CARS; i++) EXPECT_EQ(controls[i].type, c.expected[i]) << "record " << i;
    EXPECT_EQ(human_players, c.players + 1);
  }
  // The fixture does not reset this Allegro global, so the last case's count would otherwise carry
  // over into later tests.
  num_joysticks = 0;
}

// The three values are within limits and differ from the defaults of 230, 255 and 0, so a copy
// that did not happen would show.
TEST_F(SettingsTest, ApplyCopiesVolumesAndLaps) {
  settings[ITEM_SOUND_VOLUME] = 17;
  settings[ITEM_MUSIC_VOLUME] = 99;
  settings[ITEM_LAPS] = 7;
  clamp_settings();
  apply_settings();
  EXPECT_EQ(sound_volume, 17);
  EXPECT_EQ(music_volume, 99);
  EXPECT_EQ(race_laps, 7);
}

} // namespace
