// Control records and the keyboard and joystick devices that fill them.
#include <allegro.h>

#include "input/input.h"
#include "input/tick_inputs.h"
#include "shell/shell.h"

ControlRecord controls[MAX_CARS];

struct KeyLayout {
  int up, down, left, right, button1, button2;
};

static const KeyLayout ARROW_LAYOUT = {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_ENTER, KEY_RSHIFT};
static const KeyLayout WASD_LAYOUT = {KEY_W, KEY_S, KEY_A, KEY_D, KEY_F, KEY_G};

static void read_keys(ControlRecord *r, const KeyLayout *k) {
  r->up = key[k->up];
  r->down = key[k->down];
  r->left = key[k->left];
  r->right = key[k->right];
  r->button1 = key[k->button1];
  r->button2 = key[k->button2];
}

// Stick 0: axis 1 is up/down, axis 0 left/right; buttons 0 and 1.
static void read_joystick(ControlRecord *r, int n) {
  poll_joystick();
  const JOYSTICK_INFO *j = &joy[n];
  r->up = j->stick[0].axis[1].d1;
  r->down = j->stick[0].axis[1].d2;
  r->left = j->stick[0].axis[0].d1;
  r->right = j->stick[0].axis[0].d2;
  r->button1 = j->button[0].b;
  r->button2 = j->button[1].b;
}

static int fed_keys[MAX_CARS];

void feed_controls(int car, int keys) {
  if (car >= 0 && car < MAX_CARS) fed_keys[car] = keys & CONTROL_KEY_MASK;
}

// The record's car slot, or -1 for a record that is not one of `controls`.
static int car_of(const ControlRecord *record) {
  return record >= controls && record < controls + MAX_CARS ? (int)(record - controls) : -1;
}

void read_controls(ControlRecord *record) {
  int car = car_of(record);
  if (tick_input_mode == TICKS_PLAY && car >= 0) {
    play_controls(record, car);
    return;
  }
  switch (record->type) {
  case ArrowKeys: read_keys(record, &ARROW_LAYOUT); break;
  case WasdKeys: read_keys(record, &WASD_LAYOUT); break;
  case Joystick1: read_joystick(record, 0); break;
  case Joystick2: read_joystick(record, 1); break;
  case Fed:
    if (car >= 0) set_control_keys(record, fed_keys[car]);
    break;
  default: return; // Computer and unknown devices are filled by nobody here
  }
  if (tick_input_mode == TICKS_RECORD && car >= 0) record_controls(record, car);
}

// The six input fields lie in order from `up`.
static int *input_fields(ControlRecord *r, int b) { return &r->up + b; }

int control_keys(const ControlRecord *r) {
  int keys = 0;
  for (int b = 0; b < CONTROL_KEY_BITS; b++)
    if (*input_fields((ControlRecord *)r, b)) keys |= 1 << b;
  return keys;
}

void set_control_keys(ControlRecord *r, int keys) {
  for (int b = 0; b < CONTROL_KEY_BITS; b++) *input_fields(r, b) = (keys >> b) & 1 ? -1 : 0;
}

int calibrate_joystick_device(int n) {
  // Start-up passes num_joysticks, one past the last joystick: that may lie beyond the array.
  if (n < 0 || n >= MAX_JOYSTICKS) return 0;
  while (joy[n].flags & JOYFLAG_CALIBRATE) {
    if (calibrate_joystick(n) != 0) {
      show_start_up_message("Error calibrating joystick 1 \n");
      return 1;
    }
  }
  return 0;
}

void choose_default_devices(int joysticks) {
  int first = joysticks >= 1 ? Joystick1 : WasdKeys;
  int second = joysticks >= 2 ? Joystick2 : ArrowKeys;
  controls[0].type = controls[0].default_type = first;
  controls[1].type = controls[1].default_type = second;
}

int device_for_choice(int choice, int joysticks, int current) {
  switch (choice) {
  case CHOICE_JOYSTICK1: return joysticks >= 1 ? Joystick1 : current;
  // The second joystick falls back on the first, and with none attached the player keeps the
  // keyboard: a car on a joystick that is not there could not be driven, nor the records left.
  case CHOICE_JOYSTICK2:
    if (joysticks >= 2) return Joystick2;
    return joysticks >= 1 ? Joystick1 : current;
  case CHOICE_ARROW_KEYS: return ArrowKeys;
  case CHOICE_WASD_KEYS: return WasdKeys;
  default: return current;
  }
}
