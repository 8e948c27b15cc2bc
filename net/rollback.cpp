// Rollback: the race runs on at once with a guess at the other player's controls, and when the
// real ones differ, goes back to the tick before the wrong guess and runs the ticks again.
#include <cstdlib>
#include <cstring>

#include "net/net.h"

Rollback rollback;

static int slot(long tick) { return (int)(tick & (ROLLBACK_RING - 1)); }
static int remote_car() { return 1 - rollback.local_car; }

void online_race_tick(long n, int host_keys, int guest_keys) {
  feed_controls(HOST_CAR, host_keys);
  feed_controls(GUEST_CAR, guest_keys);
  simulated_race_tick(n);
  race_end_check();
}

void configure_online_race(const RaceChoice *choice, unsigned seed) {
  configure_race_values(choice->racers, choice->laps, choice->difficulty);
  human_players = 2;
  controls[HOST_CAR].type = Fed;
  controls[GUEST_CAR].type = Fed;
  srand(seed);
}

void setup_online_race(const RaceChoice *choice, unsigned seed) {
  configure_online_race(choice, seed);
  setup_race();
}


// Keys of `car` for `tick`: known ones, or for the remote car the last ones received.
static int keys_for(int car, long tick) {
  if (rollback.keys_tick[car][slot(tick)] == tick) return rollback.keys[car][slot(tick)];
  long last = rollback.remote_known;
  return rollback.keys_tick[car][slot(last)] == last ? rollback.keys[car][slot(last)] : 0;
}

static void set_keys(int car, long tick, int keys) {
  rollback.keys[car][slot(tick)] = keys;
  rollback.keys_tick[car][slot(tick)] = tick;
}

// Runs tick n once and keeps what a later rollback needs of it.
static void run_tick(long n) {
  int remote = keys_for(remote_car(), n);
  int local = keys_for(rollback.local_car, n);
  int host = rollback.local_car == HOST_CAR ? local : remote;
  int guest = rollback.local_car == HOST_CAR ? remote : local;
  online_race_tick(n, host, guest);
  int s = slot(n);
  rollback.used_remote[s] = remote;
  rollback.sums[s] = race_moment_checksum(rollback.constants_sum);
  rollback.ended[s] = race_over == -1 ? -1 : 0;
  // Esc and a quit request end a race only on the machine they happen on.
  if (race_over == 1) rollback.left = -1;
  save_race_moment(&rollback.states[s]);
}

void rollback_reset_window(int local_car) {
  memset(&rollback, 0, sizeof rollback);
  for (int car = 0; car < 2; car++)
    for (int s = 0; s < ROLLBACK_RING; s++) rollback.keys_tick[car][s] = -1;
  rollback.local_car = local_car;
  for (long t = 0; t <= INPUT_DELAY; t++) {
    set_keys(0, t, 0);
    set_keys(1, t, 0);
  }
  rollback.remote_known = INPUT_DELAY;
  rollback.local_known = INPUT_DELAY;
}

void rollback_start(int local_car) {
  rollback_reset_window(local_car);
  // The map and the tint table stay as set-up left them: summed once, kept by the race itself.
  rollback.constants_sum = race_constants_checksum();
  save_race_moment(&rollback.states[0]);
  rollback.sums[0] = race_moment_checksum(rollback.constants_sum);
}

void rollback_set_local(int keys) {
  rollback.local_known++;
  set_keys(rollback.local_car, rollback.local_known, keys & CONTROL_KEY_MASK);
}

int rollback_local_keys(long tick) {
  int car = rollback.local_car;
  return rollback.keys_tick[car][slot(tick)] == tick ? rollback.keys[car][slot(tick)] : 0;
}

int rollback_add_remote(long tick, int keys) {
  int car = remote_car();
  if (tick <= rollback.remote_known) {
    if (rollback.keys_tick[car][slot(tick)] != tick) return 1;
    return rollback.keys[car][slot(tick)] == keys ? 1 : 0;
  }
  // Keys for a tick beyond the ring would overwrite ones still needed.
  if (tick > rollback.confirmed + ROLLBACK_RING - 1 || tick > rollback.now + ROLLBACK_RING / 2) return 0;
  if (rollback.keys_tick[car][slot(tick)] == tick) return rollback.keys[car][slot(tick)] == keys ? 1 : 0;
  set_keys(car, tick, keys & CONTROL_KEY_MASK);
  while (rollback.keys_tick[car][slot(rollback.remote_known + 1)] == rollback.remote_known + 1)
    rollback.remote_known++;
  return 1;
}

int rollback_can_advance() {
  long next = rollback.now + 1;
  return next <= rollback.local_known && next - rollback.remote_known <= MAX_PREDICTED_TICKS;
}

void rollback_advance() {
  rollback.now++;
  run_tick(rollback.now);
}

void rollback_restore(long tick) {
  // A state keeps the hooks and the pacing count of its moment: the live ones stay.
  void (*sound)(int, int, int) = race_sound;
  void (*fade)(int) = race_fade;
  int owed = logic_ticks.load();
  restore_race_moment(&rollback.states[slot(tick)]);
  race_sound = sound;
  race_fade = fade;
  logic_ticks = owed;
}

// Runs ticks `from` .. now again from the state after tick from - 1, heard and seen by nobody.
static void replay_from(long from) {
  rollback_restore(from - 1);
  void (*sound)(int, int, int) = race_sound;
  void (*fade)(int) = race_fade;
  race_sound = silent_race_sound;
  race_fade = no_race_fade;
  for (long t = from; t <= rollback.now; t++) {
    run_tick(t);
    rollback.replayed++;
  }
  race_sound = sound;
  race_fade = fade;
}

void rollback_reconcile() {
  long target = rollback.remote_known < rollback.now ? rollback.remote_known : rollback.now;
  if (target <= rollback.confirmed) return;
  int car = remote_car();
  for (long t = rollback.confirmed + 1; t <= target; t++) {
    if (rollback.used_remote[slot(t)] == rollback.keys[car][slot(t)]) continue;
    replay_from(t);
    break;
  }
  for (long t = rollback.confirmed + 1; t <= target && rollback.end_tick == 0; t++)
    if (rollback.ended[slot(t)]) rollback.end_tick = t;
  rollback.confirmed = target;
}

unsigned confirmed_sum(long tick, int *known) {
  // The ring holds the ticks back from the newest simulated, which runs up to
  // MAX_PREDICTED_TICKS past the confirmed one: older slots hold newer ticks.
  *known = tick >= 0 && tick <= rollback.confirmed && tick > rollback.now - ROLLBACK_RING ? 1 : 0;
  return *known ? rollback.sums[slot(tick)] : 0;
}
