// What a rollback costs the online race: going back 8 ticks and running them again, the most the
// race ever guesses ahead, on the busiest track with five cars.
#include <benchmark/benchmark.h>

#include "net/net.h"
#include "scene.h"
#include "track/track.h"

constexpr long ROLLBACK_WARM_TICKS = 200; // past the countdown, every car driving
constexpr int THROTTLE = CONTROL_KEY_BUTTON1;
constexpr int THROTTLE_RIGHT = CONTROL_KEY_BUTTON1 | CONTROL_KEY_RIGHT;

// Keys for both players every tick, the remote ones arriving at once: nothing to roll back.
static void run_on_time(long ticks, int keys) {
  for (long n = 0; n < ticks; n++) {
    rollback_set_local(keys);
    rollback_add_remote(rollback.local_known, keys);
    rollback_advance();
    rollback_reconcile();
  }
}

static void rollback_8_ticks(benchmark::State &state) {
  int track = busiest_track();
  if (load_track_number(track) != 1) {
    state.SkipWithError("the busiest track does not load");
    return;
  }
  sound_on = 0;
  RaceChoice choice = {track, 3, 0, MAX_RACERS};
  setup_online_race(&choice, 1);
  rollback_start(HOST_CAR);
  run_on_time(ROLLBACK_WARM_TICKS, THROTTLE);
  int last = THROTTLE;
  for (auto _ : state) {
    state.PauseTiming();
    // Eight ticks on a guess (the last keys seen); the real keys then turn out other ones.
    long first = rollback.remote_known + 1;
    for (int n = 0; n < MAX_PREDICTED_TICKS; n++) {
      rollback_set_local(THROTTLE);
      rollback_advance();
    }
    int real = last == THROTTLE ? THROTTLE_RIGHT : THROTTLE;
    for (long t = first; t < first + MAX_PREDICTED_TICKS; t++) rollback_add_remote(t, real);
    // The local keys of the ticks after the guessed ones, sent two ticks ahead, are known too.
    last = real;
    state.ResumeTiming();
    rollback_reconcile();
    benchmark::ClobberMemory();
  }
  state.SetLabel("track " + std::to_string(track) + ", " + std::to_string(rollback.replayed) + " ticks run again");
  end_race();
}
BENCHMARK(rollback_8_ticks);
