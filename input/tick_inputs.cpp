// What a race tick reads from outside the race (Esc, Enter, the timer's counters, the control
// records' devices), taken live, kept in a demo, or answered by one.
#include <allegro.h>

#include "input/tick_inputs.h"

int tick_input_mode = TICKS_LIVE;
std::vector<DemoTick> demo_ticks;
long demo_play_at = 0;
long demo_went_another_way = 0;

// While recording, the counters as the last tick left them: what the timer adds in between is
// the next tick's share.
static int clock_after_tick = 0;
static int seconds_after_tick = 0;

// Index b must be the field of key bit 1 << b, so the six input fields stay first in the record,
// in the order of CONTROL_KEY_LETTERS.
static int *fields_of(ControlRecord *r) { return &r->up; }

// Playing, demo_play_at counts the ticks begun, so tick n sits at index n - 1. Null when live,
// before the first tick and past the last.
static DemoTick *tick_being_read() {
  if (tick_input_mode == TICKS_RECORD && !demo_ticks.empty()) return &demo_ticks.back();
  if (tick_input_mode == TICKS_PLAY && demo_play_at >= 1 && demo_play_at <= (long)demo_ticks.size())
    return &demo_ticks[demo_play_at - 1];
  return nullptr;
}

void start_tick_inputs(int mode) {
  if (mode == TICKS_RECORD) demo_ticks.clear();
  demo_play_at = 0;
  demo_went_another_way = 0;
  clock_after_tick = race_clocks[0].load();
  seconds_after_tick = seconds_counter.load();
  tick_input_mode = mode;
}

void stop_tick_inputs() { tick_input_mode = TICKS_LIVE; }

int tick_key(int scancode) {
  int bit = scancode == KEY_ESC ? TICK_KEY_ESC : scancode == KEY_ENTER ? TICK_KEY_ENTER : 0;
  DemoTick *t = tick_being_read();
  // The keyboard is not consulted while a demo plays; past its last tick both keys read as
  // released.
  if (tick_input_mode == TICKS_PLAY) return t && (t->keys_read & bit) ? -1 : 0;
  int held = key[scancode];
  if (t && held) t->keys_read |= bit;
  return held;
}

static void add_to_counters(int hundredths, int seconds) {
  for (int i = 0; i < MAX_CARS; i++) race_clocks[i] += hundredths;
  seconds_counter += seconds;
}

// Each exchange takes the amount and zeroes it in one step, so nothing the timer adds meanwhile is
// lost or counted twice.
void return_deferred_counters() { add_to_counters(deferred_hundredths.exchange(0), deferred_seconds.exchange(0)); }

void begin_tick_inputs() {
  if (tick_input_mode == TICKS_PLAY) {
    // Moves on first, so that every later reading up to the next call meets this tick.
    demo_play_at++;
    DemoTick *t = tick_being_read();
    if (t) add_to_counters(t->hundredths, t->seconds);
    return;
  }
  // What the timer kept back while it was told to: the tick sees the counters of one moment.
  return_deferred_counters();
  if (tick_input_mode != TICKS_RECORD) return;
  DemoTick t = {};
  // With clock_after_tick at 250 and the clock now at 252 the tick keeps 2, and playing it adds 2
  // to every race clock.
  t.hundredths = race_clocks[0].load() - clock_after_tick;
  t.seconds = seconds_counter.load() - seconds_after_tick;
  demo_ticks.push_back(t);
}

int demo_end_check_due() {
  const DemoTick *t = tick_input_mode == TICKS_PLAY ? tick_being_read() : nullptr;
  return t && t->checked ? 1 : 0;
}

void end_tick_inputs(unsigned sum) {
  DemoTick *t = tick_being_read();
  if (!t) return;
  if (tick_input_mode == TICKS_RECORD) {
    t->sum = sum;
    // Taken again after the tick, so that what the tick itself did to the counters stays out of
    // the next tick's share.
    clock_after_tick = race_clocks[0].load();
    seconds_after_tick = seconds_counter.load();
    return;
  }
  // Only the first difference is kept; later ones usually just follow from it.
  if (t->sum != sum && demo_went_another_way == 0) demo_went_another_way = demo_play_at;
}

void sum_after_end_check(unsigned sum) {
  DemoTick *t = tick_input_mode == TICKS_RECORD ? tick_being_read() : nullptr;
  if (t) t->sum = sum;
}

int frame_end_check_counts() {
  if (tick_input_mode == TICKS_PLAY) return 0;
  DemoTick *t = tick_being_read();
  if (!t || t->checked) return 1;
  // Marks the tick, so further frame checks before the next tick get 1 and leave its sum alone.
  t->checked = -1;
  return -1;
}

// Turns true as the last tick begins, not after it: with 3 ticks, at the third begin_tick_inputs.
// An empty demo is played out at once.
int demo_played_out() { return tick_input_mode == TICKS_PLAY && demo_play_at >= (long)demo_ticks.size(); }

void play_controls(ControlRecord *record, int car) {
  const DemoTick *t = tick_being_read();
  if (!t || !(t->cars_read & (1 << car))) return;
  int *fields = fields_of(record);
  for (int b = 0; b < CONTROL_KEY_BITS; b++)
    fields[b] = (t->held[car] >> b) & 1 ? -1 : (t->held_one[car] >> b) & 1 ? 1 : 0;
}

void record_controls(const ControlRecord *record, int car) {
  DemoTick *t = tick_being_read();
  if (!t) return;
  const int *fields = fields_of((ControlRecord *)record);
  // A second read of the same car in one tick replaces the first. Up at -1 and left at 1 give held
  // 1 and held_one 4, which play_controls turns back into -1 and 1.
  t->cars_read |= 1 << car;
  t->held[car] = t->held_one[car] = 0;
  for (int b = 0; b < CONTROL_KEY_BITS; b++) {
    if (fields[b] == 1) t->held_one[car] |= 1 << b;
    else if (fields[b]) t->held[car] |= 1 << b;
  }
}
