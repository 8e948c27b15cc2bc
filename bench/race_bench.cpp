// What the race logic costs: one tick with five computer cars, and whole simulated races.
#include <benchmark/benchmark.h>

#include "scene.h"
#include "shell/shell.h"

constexpr int TICK_RACERS = 5;
// Past the countdown, so every car drives.
constexpr long WARM_TICKS = 200;
constexpr int SIM_RACERS = 4;
constexpr long SIM_MAX_TICKS = 54000; // the simulator's default limit, 30 minutes

// One race_tick on the track with the most checkpoints, where the cars test the most of them.
static void race_tick(benchmark::State &state) {
  int track = busiest_track();
  if (!start_bench_race(track, TICK_RACERS, 0, 0, WARM_TICKS)) {
    state.SkipWithError("the busiest track does not load");
    return;
  }
  for (auto _ : state) {
    bench_race_tick();
    benchmark::ClobberMemory();
  }
  state.SetLabel("track " + std::to_string(track));
  stop_bench_race();
}
BENCHMARK(race_tick);

// A whole three-lap, four-car race as the simulator runs it; ticks_per_second counts logic ticks
// and realtime_factor says how many times faster than the game's 30 ticks a second that is.
static void sim_race(benchmark::State &state) {
  int track = busiest_track();
  unsigned seed = 1;
  long ticks = 0;
  for (auto _ : state) {
    long n = simulate_whole_race(track, SIM_RACERS, seed++, SIM_MAX_TICKS);
    if (n < 0) {
      state.SkipWithError("the busiest track does not load");
      return;
    }
    ticks += n;
  }
  state.counters["ticks_per_second"] = benchmark::Counter((double)ticks, benchmark::Counter::kIsRate);
  state.counters["realtime_factor"] =
      benchmark::Counter((double)ticks / LOGIC_TICKS_PER_SECOND, benchmark::Counter::kIsRate);
  state.SetLabel("track " + std::to_string(track));
}
BENCHMARK(sim_race)->Unit(benchmark::kMillisecond);
