// The demo's side of read_controls, for the input folder alone.
#pragma once

#include "input/input.h"

// Fills record `car` from the playing demo's tick (a car the demo did not read is left as it is).
void play_controls(ControlRecord *record, int car);
// Keeps what the device filled into record `car` in the tick being recorded.
void record_controls(const ControlRecord *record, int car);
