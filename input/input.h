// Input: the per-car control records and the devices that fill them.
#pragma once

#include <vector>

#include "shell/values.h"

enum ControlDevice {
  ArrowKeys = 0,
  Joystick1 = 1,
  WasdKeys = 2,
  Joystick2 = 4,
  Computer = 5,
  // Fed before every tick from outside the game's own devices: the online race feeds the
  // controls both machines exchanged, the simulator its scripts, the tools their steering.
  Fed = 6
};

// Bits of a control record's six input fields, in this order: up, down, left, right, buttons.
// The online race sends them, the simulator's scripts and the demos write them by their letters,
// lowest bit first.
constexpr int CONTROL_KEY_BITS = 6;
enum ControlKey {
  CONTROL_KEY_UP = 1,
  CONTROL_KEY_DOWN = 2,
  CONTROL_KEY_LEFT = 4,
  CONTROL_KEY_RIGHT = 8,
  CONTROL_KEY_BUTTON1 = 16,
  CONTROL_KEY_BUTTON2 = 32
};
constexpr char CONTROL_KEY_LETTERS[CONTROL_KEY_BITS + 1] = "UDLR12";
constexpr int CONTROL_KEY_MASK = (1 << CONTROL_KEY_BITS) - 1;

// What a car's driver asks for in the current logic step, and the device that fills it.
// Input fields are tested only zero against non-zero.
struct ControlRecord {
  int up;
  int down;
  int left;
  int right;
  int button1;
  int button2;
  int type;
  int default_type;
  int locked; // -1 while the car may neither steer nor accelerate (jumping or spinning)
};

// ---- controls.cpp -------------------------------------------------------

// Record i belongs to car slot i; record 0 also operates every screen around the race.
extern ControlRecord controls[MAX_CARS];

// Fills the six input fields from the record's device; other device types leave it untouched.
// While a demo plays, the demo answers for every record of `controls` instead of its device.
void read_controls(ControlRecord *record);

// Keys of a control record as bits (each field zero against non-zero), and back into its six
// input fields (a held key reads -1, as the keyboard leaves it).
int control_keys(const ControlRecord *record);
void set_control_keys(ControlRecord *record, int keys);

// The keys a Fed record of car `car` takes at its next read_controls.
void feed_controls(int car, int keys);

// Calibrates joystick n while the library asks for it: 0 when none is (any longer) needed,
// 1 when a calibration failed. A number outside the library's joystick array calibrates nothing.
int calibrate_joystick_device(int n);

// Start-up defaults of records 0 and 1 from the number of joysticks, into type and default_type.
void choose_default_devices(int joysticks);

// The device a menu DeviceChoice gives with `joysticks` found; `current` when it changes nothing.
int device_for_choice(int choice, int joysticks, int current);

// ---- tick_inputs.cpp: what a race tick reads from outside the race ----------

// Besides its cars' control records, a race tick reads Esc and Enter itself, and the timer's
// race_clocks and seconds_counter, which run on real time. All of it goes through here, so that a
// demo can keep it (while one is recorded) or answer it (while one plays).
enum TickInputMode {
  TICKS_LIVE = 0, // the keyboard, the joysticks and the timer as they are
  TICKS_RECORD,   // the same, and every tick's readings kept in demo_ticks
  TICKS_PLAY      // demo_ticks answers every reading, tick after tick
};
extern int tick_input_mode;

// Keys a tick reads itself, as DemoTick.keys_read holds them.
constexpr int TICK_KEY_ESC = 1;
constexpr int TICK_KEY_ENTER = 2;

// Everything one race tick read from outside the race.
struct DemoTick {
  int hundredths;          // the timer's hundredths on every race clock since the tick before
  int seconds;             // and on seconds_counter
  int keys_read;           // TICK_KEY_ESC, TICK_KEY_ENTER: held when the tick read them
  int cars_read;           // bit i: read_controls filled record i (not a computer car)
  int held[MAX_CARS];      // CONTROL_KEY bits of record i's fields reading -1
  int held_one[MAX_CARS];  // and of those reading 1 (a joystick's flags); any other non-zero is -1
  int checked;             // -1 when the end check a frame makes came after this tick
  unsigned sum;            // race_moment_checksum after the tick and that check, from the constants' sum
};

// The ticks recorded so far, or those of the demo playing.
extern std::vector<DemoTick> demo_ticks;
// The next tick of demo_ticks to play.
extern long demo_play_at;
// The first tick (from 1) of a playing demo after which the race's state checksum differed from
// the one recorded; 0 while none has.
extern long demo_went_another_way;

// Starts recording (TICKS_RECORD) or playing (TICKS_PLAY, demo_ticks already filled) the race
// just set up; the timer's counters as they stand count as the tick before the first.
void start_tick_inputs(int mode);
// Back to TICKS_LIVE; what was recorded stays in demo_ticks.
void stop_tick_inputs();

// Esc or Enter (KEY_ESC, KEY_ENTER) as the race tick reads it.
int tick_key(int scancode);
// The start of a race tick: the timer's counters for it (the hundredths and seconds a playing demo
// holds, or while recording those the timer kept back since the tick before).
void begin_tick_inputs();
// What the timer kept back while it was told to, given to the counters now (all seven clocks).
void return_deferred_counters();
// 1 when a playing demo's tick was followed by a frame's end check, which is made there and then:
// while a demo plays, the frames' own checks are not made.
int demo_end_check_due();
// The end of a race tick (and of the end check after it), with the race's sum then.
void end_tick_inputs(unsigned sum);
// Whether the end check a frame makes counts: 0 not (while a demo plays), -1 for the first check
// after a recorded tick (the sum after it then replaces the tick's, see sum_after_end_check), else
// 1. Between two ticks nothing the check reads changes, so only the first can end the race.
int frame_end_check_counts();
void sum_after_end_check(unsigned sum);
// 1 once a playing demo has no more ticks.
int demo_played_out();
