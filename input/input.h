// Input: the per-car control records and the devices that fill them.
#pragma once

#include "shell/values.h"

enum ControlDevice {
  ArrowKeys = 0,
  Joystick1 = 1,
  WasdKeys = 2,
  Joystick2 = 4,
  Computer = 5,
  // Filled before every tick by the online race, from the controls both machines exchanged.
  Network = 6
};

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
void read_controls(ControlRecord *record);

// Calibrates joystick n while the library asks for it: 0 when none is (any longer) needed,
// 1 when a calibration failed. A number outside the library's joystick array calibrates nothing.
int calibrate_joystick_device(int n);

// Start-up defaults of records 0 and 1 from the number of joysticks, into type and default_type.
void choose_default_devices(int joysticks);

// The device a menu DeviceChoice gives with `joysticks` found; `current` when it changes nothing.
int device_for_choice(int choice, int joysticks, int current);
