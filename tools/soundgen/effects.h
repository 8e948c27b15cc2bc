// The twelve race sound effects, each a pure function of nothing: the same wave on every run.
#pragma once

#include "synth.h"

// ---- effects.cpp --------------------------------------------------------

// Engine drones for car 0 and car 1: seamless loops (every component repeats exactly within the
// buffer), distinct timbres, pitched for replay at 80 % to 140 %.
Wave make_engine_0();
Wave make_engine_1();

// One countdown beep; the three count samples share it (they are all replayed at 80 %).
Wave make_count_beep();
// The countdown's "GO": higher and longer than the beeps.
Wave make_go();

Wave make_bump();
Wave make_ramp();
Wave make_lap();
Wave make_spin();
Wave make_boost();
Wave make_all_finished();

// Length in samples of one engine firing cycle and of the whole loop, by car (0 or 1).
int engine_period(int car);
int engine_loop_length(int car);
