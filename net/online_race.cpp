// The online race on this machine: reads its player, sends the controls on, takes the other
// machine's, compares the two machines' checksums, and runs the race through the rollback.
#include <cstdlib>
#include <cstring>

#include <allegro.h>

#include "display/display.h"
#include "input/input.h"
#include "net/net.h"
#include "race/race_state.h"
#include "shell/assets.h"

OnlineRace online_race;

static int take_input(const NetMessage *m) {
  for (int i = 0; i < NET_INPUT_TICKS; i++) {
    long tick = m->tick - (NET_INPUT_TICKS - 1) + i;
    if (tick >= 1 && !rollback_add_remote(tick, m->keys[i])) return 0;
  }
  if (m->sum_tick > 0) online_race.peer_sums[m->sum_tick & (ROLLBACK_RING - 1)] = PeerSum{m->sum_tick, m->sum};
  if (m->sum_tick > online_race.peer_confirmed) online_race.peer_confirmed = m->sum_tick;
  return 1;
}

// The first tick both machines confirmed with different states, or 0.
static long disagreeing_tick() {
  for (PeerSum &p : online_race.peer_sums) {
    if (p.tick < 0 || p.tick > rollback.confirmed) continue;
    int known = 0;
    unsigned mine = confirmed_sum(p.tick, &known);
    long tick = p.tick;
    p.tick = -1;
    if (known && mine != p.sum) return tick;
  }
  return 0;
}

void send_quit(int reason, long tick) {
  NetMessage m = {};
  m.kind = NET_QUIT;
  m.reason = reason;
  m.tick = tick;
  net_send(&m);
}

// A confirmed tick as a demo keeps it: both players' keys fed to cars 0 and 1, the counters as
// the race moves them, the end check after every tick.
static void keep_confirmed_ticks() {
  if (!race_demo_recording()) return;
  OnlineRace &r = online_race;
  long last = rollback.end_tick ? rollback.end_tick : rollback.confirmed;
  for (long t = r.demo_kept + 1; t <= last; t++) {
    int s = (int)(t & (ROLLBACK_RING - 1));
    DemoTick d = {};
    d.hundredths = timer_hundredths_of_tick(t);
    d.seconds = timer_seconds_of_tick(t);
    d.cars_read = (1 << HOST_CAR) | (1 << GUEST_CAR);
    for (int car = 0; car < 2; car++) d.held[car] = rollback.keys_tick[car][s] == t ? rollback.keys[car][s] : 0;
    d.checked = -1;
    d.sum = rollback.sums[s];
    demo_ticks.push_back(d);
  }
  if (last > r.demo_kept) r.demo_kept = last;
}

// The INPUT of this machine's keys for the ticks up to `newest`, with the newest confirmed
// checksum when that tick is older (a message only confirms ticks it is past).
static NetMessage input_message(long newest) {
  NetMessage m = {};
  m.kind = NET_INPUT;
  m.tick = newest;
  for (int i = 0; i < NET_INPUT_TICKS; i++) m.keys[i] = rollback_local_keys(m.tick - (NET_INPUT_TICKS - 1) + i);
  int known = 0;
  if (rollback.confirmed < newest) {
    m.sum_tick = rollback.confirmed;
    m.sum = confirmed_sum(rollback.confirmed, &known);
  }
  return m;
}

// Reads this machine's player, sends the keys on and runs the next tick.
static void advance_race() {
  ControlRecord own = {};
  own.type = online_race.local_device;
  read_controls(&own);
  int keys = control_keys(&own);
  rollback_set_local(keys);
  NetMessage m = input_message(rollback.local_known);
  net_send(&m);
  rollback_advance();
}

// The keys the other game may still lack (those after the newest tick it said it confirmed) go
// again, without waiting for ENet to resend what was lost: the oldest first, for the other game
// takes them in order. While the race waits it sends nothing new, so the newest keys go too,
// with the newest confirmed tick: the other game hears this one and learns what it has.
static void resend_missing() {
  const OnlineRace &r = online_race;
  if (r.paused) {
    NetMessage m = input_message(rollback.local_known);
    net_send_early(&m);
  }
  long newest_window_first = rollback.local_known - (NET_INPUT_TICKS - 1);
  long first = r.peer_confirmed + 1;
  for (int w = 0; w < NET_RESEND_WINDOWS && first < newest_window_first; w++) {
    long newest = first + NET_INPUT_TICKS - 1;
    if (newest >= newest_window_first) newest = newest_window_first - 1;
    NetMessage m = input_message(newest);
    net_send_early(&m);
    first = newest + 1;
  }
}

// Steps a race waits for the other game's controls at most.
static const long WAIT_LIMIT_STEPS = (long)NET_RACE_OUTAGE_MS * LOGIC_TICKS_PER_SECOND / 1000;

void online_race_step() {
  OnlineRace &r = online_race;
  // A starved game runs the steps it owes back to back in one pass, and the pass only looks at the
  // outcome after them: once one is decided the rest do nothing, or they would race on, write the
  // tick of a disagreement over with 0, or take a finish for a loss.
  if (r.outcome != RACE_RUNNING) return;
  net_service();
  if (!net_ready()) {
    r.outcome = session.quit_seen ? RACE_PEER_LEFT : RACE_LOST;
    return;
  }
  if (session.quit_seen) {
    r.outcome = session.quit_reason == QUIT_DESYNC ? RACE_DESYNC : RACE_PEER_LEFT;
    r.desync_tick = session.quit_tick;
    return;
  }
  if (rollback.left) {
    r.outcome = RACE_LEFT;
    return;
  }
  rollback_reconcile();
  keep_confirmed_ticks();
  if (long tick = disagreeing_tick()) {
    r.desync_tick = tick;
    r.outcome = RACE_DESYNC;
    send_quit(QUIT_DESYNC, r.desync_tick);
    return;
  }
  if (rollback.end_tick) {
    r.outcome = RACE_FINISHED;
    return;
  }
  r.paused = rollback_can_advance() ? 0 : -1;
  r.steps++;
  if (r.paused) {
    r.waited_steps++;
    r.waiting_for++;
    // The race stands still, and Esc with it: the wait is left here.
    if (key[KEY_ESC]) {
      r.outcome = RACE_LEFT;
      return;
    }
    if (r.waiting_for >= WAIT_LIMIT_STEPS) {
      r.outcome = RACE_STALLED;
      return;
    }
  } else {
    r.waiting_for = 0;
    advance_race();
  }
  if (r.steps % NET_RESEND_STEPS == 0) resend_missing();
}

static void online_draw() {
  draw_race_frame();
  if (online_race.paused)
    textout_centre_ex(screen, big_font(), "Waiting for the other player", SCREEN_W_PIXELS / 2, SCREEN_H_PIXELS / 3,
                      HUD_TEXT_COLOUR, -1);
}

static int online_done() { return online_race.outcome != RACE_RUNNING; }

// Each machine shows its own car full screen; both views keep the size they would have alone,
// so the race treats them alike on both machines.
static void layout_online_views(int local_car) {
  for (int v = 0; v < MAX_VIEWS; v++) {
    setup_view(&views[v], 0, 0, SCREEN_W_PIXELS, SCREEN_H_PIXELS);
    views[v].active = v == local_car && views[v].bitmap ? -1 : 0;
  }
}

// The results of the race at its end, on standard output in the simulator's words.
static void print_online_results() {
  printf("online race over: ticks %ld checksum %08x\n", rollback.end_tick, race_state_checksum());
  for (int i = 0; i < racer_count && i < MAX_CARS; i++) {
    const Car *c = &cars[i];
    int laps = laps_completed(c);
    printf("car %d position %d laps %d best %d %d %d\n", i, results[i].finish_position, laps,
           c->best_lap[LAP_MINUTES], c->best_lap[LAP_SECONDS], c->best_lap[LAP_HUNDREDTHS]);
  }
  printf("online timing: steps %ld waited %ld replayed %ld\n", online_race.steps, online_race.waited_steps,
         rollback.replayed);
  fflush(stdout);
}

void online_outcome_text(char *text, int size) {
  switch (online_race.outcome) {
  case RACE_LEFT: snprintf(text, size, "You left the online race"); break;
  case RACE_PEER_LEFT: snprintf(text, size, "The other player left the race"); break;
  case RACE_DESYNC:
    snprintf(text, size, "The two games disagree from tick %ld: race ended", online_race.desync_tick);
    break;
  case RACE_STALLED:
    snprintf(text, size, "No controls from the other game for %d seconds: race ended", NET_RACE_OUTAGE_MS / 1000);
    break;
  default:
    snprintf(text, size, "%s", session.ended[0] ? session.ended : "The connection to the other game was lost");
    break;
  }
}

// The most hundredths race clock 0 moves in one tick.
static const int CLOCK_STEP_MAX = (100 + LOGIC_TICKS_PER_SECOND - 1) / LOGIC_TICKS_PER_SECOND;

// The countdown fades the screen in over its first half second, as the local race does, but a
// step at each tick instead of a whole blocking fade at each: a fade holds the main thread, and
// with it the exchange of controls, for a sixth of a second. The clock moves by 3 or 4 hundredths
// a tick, so the last call in the window may stand a few hundredths short of its end: that call
// is the whole palette, as the local fade ends.
void online_race_fade(int call) {
  if (call == RACE_FADE_OUT) {
    fade_race_screen(call);
    return;
  }
  int c = race_clocks[0].load();
  if (c + CLOCK_STEP_MAX > FADE_IN_LAST) {
    set_palette(game_palette());
    return;
  }
  PALETTE step;
  fade_interpolate(black_palette, game_palette(), step, c * 64 / FADE_IN_LAST, 0, PAL_SIZE - 1);
  set_palette(step);
}

int run_online_race(int local_car, const RaceChoice *choice, unsigned seed) {
  OnlineRace &r = online_race;
  int wins[MAX_CARS];
  for (int i = 0; i < MAX_CARS; i++) wins[i] = results[i].wins;
  ControlRecord players[2] = {controls[0], controls[1]};
  int own_sound = sound_on;
  r.local_device = controls[0].type;
  // Both machines start from the state before any race, whatever each raced before; the state
  // lets go of the views' pictures, which are this machine's to release.
  for (int v = 0; v < MAX_VIEWS; v++) release_view(&views[v]);
  reset_race_state();
  sound_on = own_sound;
  load_track_number(choice->track);
  layout_online_views(local_car);
  set_palette(black_palette);
  race_fade = online_race_fade;
  printf("online: race on track %d, %d laps, %d cars, difficulty %d, seed %u\n", choice->track, choice->laps,
         choice->racers, choice->difficulty, seed);
  fflush(stdout);
  race_clocks_held++;
  configure_online_race(choice, seed);
  // Its demo keeps the ticks once both machines are sure of them: a tick may run again.
  begin_race_demo();
  name_race_demo_track(choice->track);
  setup_race();
  start_race_demo(0);
  rollback_start(local_car);
  for (PeerSum &p : r.peer_sums) p.tick = -1;
  r.outcome = RACE_RUNNING;
  r.paused = 0;
  r.steps = 0;
  r.waited_steps = 0;
  r.waiting_for = 0;
  r.peer_confirmed = 0;
  r.demo_kept = 0;
  net_input_taker = take_input;
  net_watch_silence(NET_RACE_OUTAGE_MS);
  run_paced_loop(online_race_step, online_draw, online_done);
  net_watch_silence(NET_SILENCE_MS);
  net_input_taker = nullptr;
  if (r.outcome == RACE_FINISHED && rollback.end_tick != rollback.now) rollback_restore(rollback.end_tick);
  // A race that did not finish is kept up to its last tick both machines were sure of.
  if (r.outcome != RACE_FINISHED && race_demo_recording() && r.demo_kept > 0 && r.demo_kept != rollback.now &&
      r.demo_kept > rollback.now - ROLLBACK_RING)
    rollback_restore(r.demo_kept);
  if (r.outcome == RACE_FINISHED) print_online_results();
  if (r.outcome == RACE_LEFT || r.outcome == RACE_STALLED || (r.outcome == RACE_RUNNING && close_requested.load()))
    send_quit(QUIT_LEFT, 0);
  finish_race_demo();
  race_clocks_held--;
  end_race();
  race_fade = fade_race_screen;
  for (int i = 0; i < MAX_CARS; i++) results[i].wins += wins[i];
  // The players' devices as the menu and start-up chose them, for the races that follow.
  for (int p = 0; p < 2; p++) {
    controls[p].type = players[p].type;
    controls[p].default_type = players[p].default_type;
  }
  return r.outcome;
}
