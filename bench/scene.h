// What the benchmarks stand on: the library headless, the real datafiles and shipped tracks, and
// races set up the way the game sets them up, with the screen a memory bitmap.
#pragma once

#include <allegro.h>

// Starts the library headless at 8 bits, loads the four datafiles from the working directory and
// puts a 640 x 480 memory bitmap in place of the screen; 0 with a message on failure.
int start_bench_scene();

// Shipped tracks: how many of the numbers 1 .. TRACK_COUNT have a map file that loads.
int shipped_track_count();

// The largest track: the most road cells (the longest and widest circuit), then the most
// checkpoints.
int largest_track();
// The track with the most checkpoints, then the most road cells.
int busiest_track();

// A race as the game runs it, on track `track` with `racers` cars, every one computer-driven and
// silent, `humans` counted as players (it decides which cars are drawn tinted), laid out in two
// views when `two_views` is set, advanced by `ticks` logic ticks. 0 when the track does not load.
int start_bench_race(int track, int racers, int humans, int two_views, long ticks);

// One logic tick of the running race, the counters advanced as the timer would.
void bench_race_tick();

// Tears the running race down and releases the views.
void stop_bench_race();

// One race of the simulator: the track loaded, three laps of `racers` computer cars at the
// easiest difficulty from the given seed, ticks until the race ends or `max_ticks`, teardown.
// Returns the ticks run, or -1 when the track does not load.
long simulate_whole_race(int track, int racers, unsigned seed, long max_ticks);
