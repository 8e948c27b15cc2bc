// Control records: what each device puts into its record, and what no device touches.
#include <gtest/gtest.h>

#include <cstring>

#include "input/input.h"
#include "test_support.h"

namespace {

// Checks how read_controls turns Allegro's global key and joy arrays into a ControlRecord, and how
// a menu choice becomes a device. The fixture clears both arrays before each test; a test then
// sets entries by hand, puts a device in the record's type, calls read_controls and looks at the
// fields. No real keyboard or joystick is needed, since the arrays are written directly. The
// device choice test takes the joystick count as an argument and so runs without the fixture.
class ControlsTest : public ::testing::Test {
protected:
  void SetUp() override {
    start_headless_allegro();
    for (int i = 0; i < KEY_MAX; i++) key[i] = 0;
    // Zeroing the whole entry also clears its flags, which the calibration test relies on for
    // joystick 0.
    for (int i = 0; i < MAX_JOYSTICKS; i++) joy[i] = JOYSTICK_INFO{};
  }
};

struct KeyCase {
  int device;
  int scancode;
  // A pointer to member, so one loop can check a different field for each key.
  int ControlRecord::*field;
  const char *why;
};

TEST_F(ControlsTest, KeyboardLayoutsFillTheirFields) {
  const KeyCase cases[] = {
      {ArrowKeys, KEY_UP, &ControlRecord::up, "arrows up"},
      {ArrowKeys, KEY_DOWN, &ControlRecord::down, "arrows down"},
      {ArrowKeys, KEY_LEFT, &ControlRecord::left, "arrows left"},
      {ArrowKeys, KEY_RIGHT, &ControlRecord::right, "arrows right"},
      {ArrowKeys, KEY_ENTER, &ControlRecord::button1, "Enter is button 1"},
      {ArrowKeys, KEY_RSHIFT, &ControlRecord::button2, "right Shift is button 2"},
      {WasdKeys, KEY_W, &ControlRecord::up, "W up"},
      {WasdKeys, KEY_S, &ControlRecord::down, "S down"},
      {WasdKeys, KEY_A, &ControlRecord::left, "A left"},
      {WasdKeys, KEY_D, &ControlRecord::right, "D right"},
      {WasdKeys, KEY_F, &ControlRecord::button1, "F is button 1"},
      {WasdKeys, KEY_G, &ControlRecord::button2, "G is button 2"},
  };
  int ControlRecord::*const fields[] = {&ControlRecord::up,      &ControlRecord::down,
                                        &ControlRecord::left,    &ControlRecord::right,
                                        &ControlRecord::button1, &ControlRecord::button2};
  for (const KeyCase &c : cases) {
    SCOPED_TRACE(c.why);
    ControlRecord r{};
    r.type = c.device;
    key[c.scancode] = -1; // the library's held state reads -1
    read_controls(&r);
    // Exactly one field may be set: with KEY_W held, up must be nonzero and the other five zero.
    for (auto f : fields) EXPECT_EQ(r.*f != 0, f == c.field);
    // Released before the next case, or a held KEY_UP would still set up while KEY_DOWN is tested.
    // The second read also shows that a field is written back to zero, not just left alone.
    key[c.scancode] = 0;
    read_controls(&r);
    EXPECT_EQ(r.*c.field, 0) << "released key reads zero";
  }
}

TEST_F(ControlsTest, OtherLayoutsKeysAreIgnored) {
  ControlRecord r{};
  r.type = ArrowKeys;
  key[KEY_W] = key[KEY_F] = -1;
  read_controls(&r);
  EXPECT_EQ(r.up, 0);
  EXPECT_EQ(r.button1, 0);
}

TEST_F(ControlsTest, JoysticksReadTheirOwnEntry) {
  joy[0].stick[0].axis[1].d1 = 1; // joystick 1 up
  joy[0].button[0].b = 1;
  joy[1].stick[0].axis[0].d2 = 1; // joystick 2 right
  joy[1].button[1].b = 1;
  ControlRecord first{};
  first.type = Joystick1;
  read_controls(&first);
  EXPECT_NE(first.up, 0);
  EXPECT_NE(first.button1, 0);
  EXPECT_EQ(first.right, 0);
  EXPECT_EQ(first.button2, 0);
  ControlRecord second{};
  second.type = Joystick2;
  read_controls(&second);
  EXPECT_EQ(second.up, 0);
  EXPECT_NE(second.right, 0);
  EXPECT_NE(second.button2, 0);
  EXPECT_EQ(second.button1, 0);
}

TEST_F(ControlsTest, ComputerAndUnknownDevicesAreNeverChanged) {
  // With every key held, a device wrongly read as a keyboard would change the record.
  for (int i = 0; i < KEY_MAX; i++) key[i] = -1;
  const int types[] = {Computer, 3, 6, -1, 99};
  for (int type : types) {
    SCOPED_TRACE(type);
    // Zero and nonzero values are mixed so that both setting and clearing a field would show.
    ControlRecord r{1, 0, 1, 0, -1, 0, type, ArrowKeys, -1};
    ControlRecord before = r;
    read_controls(&r);
    EXPECT_EQ(0, memcmp(&r, &before, sizeof r));
  }
}

TEST_F(ControlsTest, CalibrationOutsideTheJoystickArrayDoesNothing) {
  // MAX_JOYSTICKS is one past the last valid index, and -1 is one before the first.
  EXPECT_EQ(calibrate_joystick_device(MAX_JOYSTICKS), 0);
  EXPECT_EQ(calibrate_joystick_device(-1), 0);
  EXPECT_EQ(calibrate_joystick_device(0), 0) << "no calibration flag set";
}

// The current device matters only when no joystick is found: the second joystick's choice gives
// Joystick1 with one present, but keeps WasdKeys with none.
TEST(DeviceChoice, MenuChoicesByJoystickCount) {
  struct {
    int choice, joysticks, current, expected;
    const char *why;
  } cases[] = {
      {CHOICE_JOYSTICK1, 1, WasdKeys, Joystick1, "joystick 1 present"},
      {CHOICE_JOYSTICK1, 0, WasdKeys, WasdKeys, "no joystick changes nothing"},
      {CHOICE_JOYSTICK2, 2, ArrowKeys, Joystick2, "second joystick present"},
      {CHOICE_JOYSTICK2, 1, ArrowKeys, Joystick1, "only one joystick"},
      {CHOICE_JOYSTICK2, 0, ArrowKeys, ArrowKeys, "no joystick keeps the arrow keys"},
      {CHOICE_JOYSTICK2, 0, WasdKeys, WasdKeys, "no joystick keeps W,A,S,D"},
      {CHOICE_ARROW_KEYS, 2, Joystick1, ArrowKeys, "arrows whatever is found"},
      {CHOICE_WASD_KEYS, 0, Joystick1, WasdKeys, "W,A,S,D whatever is found"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(device_for_choice(c.choice, c.joysticks, c.current), c.expected);
  }
}

} // namespace
