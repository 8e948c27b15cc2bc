// Tick counters and the one pacing loop every screen runs.
#include <allegro.h>

#include <chrono>
#include <thread>

#include "shell/shell.h"

std::atomic<int> logic_ticks{0};
std::atomic<int> race_clocks[MAX_CARS];
std::atomic<int> seconds_counter{0};
std::atomic<int> tick_counters_held{0};
std::atomic<int> race_clocks_held{0};
std::atomic<int> race_clocks_deferred{0};
std::atomic<int> deferred_hundredths{0};
std::atomic<int> deferred_seconds{0};

int pacing = PACE_BY_TIMER;

constexpr double TICK_MS = 1000.0 / LOGIC_TICKS_PER_SECOND;
// The timer thread places each tick within a fraction of a millisecond of its time. The resting
// loop wakes this much before the next tick is due, and then looks again this often until it has come.
constexpr double EARLY_WAKE_MS = 0.25;
constexpr double TICK_POLL_MS = 0.25;

// When the pacing loop last found a logic step owed: a tick had just come.
static std::chrono::steady_clock::time_point tick_seen;

double idle_rest_ms(double since_tick_ms) {
  double ms = TICK_MS - EARLY_WAKE_MS - (since_tick_ms > 0 ? since_tick_ms : 0);
  return ms > TICK_POLL_MS ? ms : TICK_POLL_MS;
}

// The power-saving loop gives the processor back until just before the next tick: every wake-up
// costs the processor, and a step that starts late shows a key late. The library's rest() counts
// whole milliseconds and oversleeps each by a tenth, so the loop woke two to three milliseconds
// early and then slept a millisecond at a time, three or four wake-ups a tick. Sleeping to the
// microsecond, a tick is mostly found at the first wake-up, and within a quarter of a millisecond
// after it came: when a wake-up finds it already there, the next one comes a little earlier, until
// one comes just before it again.
static void rest_until_tick_is_near() {
  std::chrono::duration<double, std::milli> since = std::chrono::steady_clock::now() - tick_seen;
  std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(idle_rest_ms(since.count())));
}
void (*pace_idle_hook)(void) = rest_until_tick_is_near;
void (*pace_pass_hook)(void) = nullptr;

// Timer context: one increment each, nothing else (none while the counters are held).
static int counters_held() { return tick_counters_held.load(std::memory_order_relaxed) > 0; }
END_OF_STATIC_FUNCTION(counters_held)

static int clocks_held() { return counters_held() || race_clocks_held.load(std::memory_order_relaxed) > 0; }
END_OF_STATIC_FUNCTION(clocks_held)

static int clocks_deferred() { return race_clocks_deferred.load(std::memory_order_relaxed) > 0; }
END_OF_STATIC_FUNCTION(clocks_deferred)

void race_clock_handler() {
  if (clocks_held()) return;
  if (clocks_deferred()) {
    deferred_hundredths.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  for (int i = 0; i < MAX_CARS; i++) race_clocks[i].fetch_add(1, std::memory_order_relaxed);
}
END_OF_FUNCTION(race_clock_handler)

void logic_tick_handler() {
  if (!counters_held()) logic_ticks.fetch_add(1, std::memory_order_relaxed);
}
END_OF_FUNCTION(logic_tick_handler)

void seconds_handler() {
  if (clocks_held()) return;
  if (clocks_deferred()) deferred_seconds.fetch_add(1, std::memory_order_relaxed);
  else seconds_counter.fetch_add(1, std::memory_order_relaxed);
}
END_OF_FUNCTION(seconds_handler)

void install_tick_counters() {
  LOCK_VARIABLE(logic_ticks);
  LOCK_VARIABLE(race_clocks);
  LOCK_VARIABLE(seconds_counter);
  LOCK_VARIABLE(tick_counters_held);
  LOCK_VARIABLE(race_clocks_held);
  LOCK_VARIABLE(race_clocks_deferred);
  LOCK_VARIABLE(deferred_hundredths);
  LOCK_VARIABLE(deferred_seconds);
  LOCK_FUNCTION(clocks_deferred);
  LOCK_FUNCTION(counters_held);
  LOCK_FUNCTION(clocks_held);
  LOCK_FUNCTION(race_clock_handler);
  LOCK_FUNCTION(logic_tick_handler);
  LOCK_FUNCTION(seconds_handler);
  install_int(race_clock_handler, 10);
  install_int_ex(logic_tick_handler, BPS_TO_TIMER(LOGIC_TICKS_PER_SECOND));
  install_int_ex(seconds_handler, SECS_TO_TIMER(1));
}

// Hundredths the 10 ms clock has counted by the end of logic tick n, the tick rate exact.
static long hundredths_at_tick(long n) { return 100 * n / LOGIC_TICKS_PER_SECOND; }

int timer_hundredths_of_tick(long n) { return (int)(hundredths_at_tick(n) - hundredths_at_tick(n - 1)); }

int timer_seconds_of_tick(long n) { return (int)(n / LOGIC_TICKS_PER_SECOND - (n - 1) / LOGIC_TICKS_PER_SECOND); }

void simulate_timer_tick(long n) {
  int hundredths = timer_hundredths_of_tick(n);
  for (int i = 0; i < MAX_CARS; i++) race_clocks[i] += hundredths;
  seconds_counter += timer_seconds_of_tick(n);
  logic_ticks += 1;
}

// One step and one drawing a pass, as fast as they go: the timer is not waited for.
static void run_flat_out(void (*step)(void), void (*draw)(void), int (*done)(void)) {
  for (;;) {
    if (honour_close_request()) return;
    sync_with_display();
    step();
    draw();
    sync_with_display();
    if (done()) return;
  }
}

void run_paced_loop(void (*step)(void), void (*draw)(void), int (*done)(void)) {
  if (pacing == PACE_FLAT_OUT) {
    run_flat_out(step, draw, done);
    return;
  }
  int drawn = 0;
  for (;;) {
    // The close button or a signal ends every screen at once, as EXIT ends the menu.
    if (honour_close_request()) return;
    int stepped = 0;
    if (logic_ticks.load() > 0) {
      tick_seen = std::chrono::steady_clock::now();
      // The keys as they are now, not as the library last took them.
      sync_with_display();
    }
    while (logic_ticks.load() > 0) {
      step();
      logic_ticks--;
      stepped = 1;
    }
    // Every pass draws, the same state again when no step was owed, as fast as the machine
    // allows; the power-saving loop draws only a state it has not drawn and rests instead.
    if (pacing != PACE_POWER_SAVE || stepped || !drawn) {
      draw();
      sync_with_display(); // the frame goes to the screen now
      drawn = 1;
    } else {
      pace_idle_hook();
    }
    if (done()) return;
    if (pace_pass_hook) pace_pass_hook();
  }
}
