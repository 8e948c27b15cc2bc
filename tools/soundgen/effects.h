// The twelve race sound effects, each a pure function of nothing: the same wave on every run.
#pragma once

#include "synth.h"

// ---- effects.cpp --------------------------------------------------------

// Engine drones for car 0 and car 1: seamless loops (every component repeats exactly within the
// buffer), distinct timbres, pitched for replay at 80 % to 140 %.
Wave make_engine_0();
Wave make_engine_1();

// The countdown calls "3", "2" and "1" (all replayed at 80 %): rising in pitch and brightness.
Wave make_count_3();
Wave make_count_2();
Wave make_count_1();
// The countdown's "GO": higher, longer and fuller than the calls.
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
