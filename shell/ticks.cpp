// Tick counters and the one pacing loop every screen runs.
#include <allegro.h>

#include "shell/shell.h"

std::atomic<int> logic_ticks{0};
std::atomic<int> race_clocks[MAX_CARS];
std::atomic<int> seconds_counter{0};

// The real game gives the processor back for about a millisecond while nothing is owed.
static void rest_a_moment() { rest(1); }
void (*pace_idle_hook)(void) = rest_a_moment;

// Timer context: one increment each, nothing else.
void race_clock_handler() {
  for (int i = 0; i < MAX_CARS; i++) race_clocks[i].fetch_add(1, std::memory_order_relaxed);
}
END_OF_FUNCTION(race_clock_handler)

void logic_tick_handler() { logic_ticks.fetch_add(1, std::memory_order_relaxed); }
END_OF_FUNCTION(logic_tick_handler)

void seconds_handler() { seconds_counter.fetch_add(1, std::memory_order_relaxed); }
END_OF_FUNCTION(seconds_handler)

void install_tick_counters() {
  LOCK_VARIABLE(logic_ticks);
  LOCK_VARIABLE(race_clocks);
  LOCK_VARIABLE(seconds_counter);
  LOCK_FUNCTION(race_clock_handler);
  LOCK_FUNCTION(logic_tick_handler);
  LOCK_FUNCTION(seconds_handler);
  install_int(race_clock_handler, 10);
  install_int_ex(logic_tick_handler, BPS_TO_TIMER(30));
  install_int_ex(seconds_handler, SECS_TO_TIMER(1));
}

// Hundredths the 10 ms clock has counted by the end of logic tick n, at exactly 30 ticks a second.
static long hundredths_at_tick(long n) { return 10 * n / 3; }

void simulate_timer_tick(long n) {
  int hundredths = (int)(hundredths_at_tick(n) - hundredths_at_tick(n - 1));
  for (int i = 0; i < MAX_CARS; i++) race_clocks[i] += hundredths;
  seconds_counter += (int)(n / 30 - (n - 1) / 30);
  logic_ticks += 1;
}

void run_paced_loop(void (*step)(void), void (*draw)(void), int (*done)(void)) {
  int drawn = 0;
  for (;;) {
    int stepped = 0;
    while (logic_ticks.load() > 0) {
      step();
      logic_ticks--;
      stepped = 1;
    }
    // Redrawing an unchanged state only burns the processor (and speeds up per-frame effects).
    if (stepped || !drawn) {
      draw();
      drawn = 1;
    } else {
      pace_idle_hook();
    }
    if (done()) return;
  }
}
