// The screens of a game started with --host or --join: the host's menu with a guest, the guest's
// waiting screen, the online race and the records screen both machines leave together.
#include <cstdlib>
#include <cstring>

#include <allegro.h>

#include "display/display.h"
#include "frontend/frontend.h"
#include "input/input.h"
#include "net/net.h"
#include "race/race_state.h"
#include "shell/assets.h"

// How long a message about the online race stays up unless button 1 dismisses it.
static const int MESSAGE_TICKS = 4 * LOGIC_TICKS_PER_SECOND;
// A guest asks a host that did not answer again after this long.
static const unsigned long RECONNECT_MS = 1000;
static const int TEXT_COLOUR = MENU_BRIGHT_COLOUR;
static const int WAIT_TEXT_X = MENU_X;
static const int WAIT_FIRST_Y = 100;
static const int WAIT_LINE_SPACING = 30;

static int network_open = 0;

// ---- messages to the player ---------------------------------------------

static char shown_message[NET_MESSAGE_TEXT];
static int message_ticks_left = 0;

static void message_step() {
  net_service();
  read_controls(&controls[0]);
  message_ticks_left--;
}

static void message_draw() {
  clear_bitmap(screen);
  textout_centre_ex(screen, big_font(), shown_message, SCREEN_W_PIXELS / 2, SCREEN_H_PIXELS / 2, TEXT_COLOUR, -1);
}

static int message_done() { return message_ticks_left <= 0 || controls[0].button1; }

// Shows `text` on a black screen for a few seconds, or until player 1 presses button 1.
static void show_online_message(const char *text) {
  snprintf(shown_message, sizeof shown_message, "%s", text);
  // The race's end leaves a dark palette; the message must be seen.
  set_palette(game_palette());
  controls[0].button1 = 0;
  message_ticks_left = MESSAGE_TICKS;
  run_paced_loop(message_step, message_draw, message_done);
  controls[0].button1 = 0;
  clear_bitmap(screen);
}

// Prints the game's line on standard output too, for whoever started it from a terminal.
static void tell(const char *text) {
  printf("online: %s\n", text);
  fflush(stdout);
}

// ---- the host's menu ----------------------------------------------------

static RaceChoice menu_choice() {
  RaceChoice c;
  c.track = settings[ITEM_TRACK];
  c.laps = settings[ITEM_LAPS];
  c.difficulty = settings[ITEM_DIFFICULTY];
  c.racers = settings[ITEM_RACERS] < 2 ? 2 : settings[ITEM_RACERS];
  return c;
}

static RaceChoice lobby_sent;
static int lobby_sent_valid = 0;

static void send_lobby_when_changed() {
  if (!net_ready()) {
    lobby_sent_valid = 0;
    return;
  }
  RaceChoice c = menu_choice();
  if (lobby_sent_valid && memcmp(&c, &lobby_sent, sizeof c) == 0) return;
  NetMessage m = {};
  m.kind = NET_LOBBY;
  m.choice = c;
  net_send(&m);
  lobby_sent = c;
  lobby_sent_valid = 1;
}

static void host_menu_step() {
  net_service();
  menu_step();
  // Both players' cars race while a guest is there.
  if (net_ready()) {
    settings[ITEM_PLAYERS] = 1;
    clamp_settings();
  }
  send_lobby_when_changed();
}

static void host_status_text(char *text, int size) {
  if (net_ready())
    snprintf(text, size, "Online: a guest is connected - START races online");
  else if (session.ended[0])
    snprintf(text, size, "%s. Waiting for a guest on UDP port %d", session.ended, online_options.port);
  else
    snprintf(text, size, "Online: waiting for a guest on UDP port %d", online_options.port);
}

static void run_host_menu() {
  lobby_sent_valid = 0;
  run_menu_screen(host_menu_step, host_status_text);
}

// ---- the guest's waiting screen -----------------------------------------

static unsigned long last_attempt = 0;
static int guest_leaves = 0;

static void guest_wait_step() {
  net_service();
  if (session.link == LINK_NONE && net_clock_ms() - last_attempt > RECONNECT_MS) {
    last_attempt = net_clock_ms();
    net_connect();
  }
  if (key[KEY_ESC]) guest_leaves = -1;
}

static void wait_line(BITMAP *b, int line, const char *text) {
  textout_ex(b, menu_font(), text, WAIT_TEXT_X, WAIT_FIRST_Y + WAIT_LINE_SPACING * line, TEXT_COLOUR, -1);
}

static void guest_wait_draw() {
  BITMAP *b = frontend_buffer;
  char text[NET_MESSAGE_TEXT + 64];
  blit(bigpics_bitmap(MENU_BACKGROUND), b, 0, 0, 0, 0, b->w, b->h);
  snprintf(text, sizeof text, "Online race with %s, port %d", online_options.host, online_options.port);
  wait_line(b, 0, text);
  if (net_ready()) snprintf(text, sizeof text, "Connected: the host chooses the race");
  else if (session.ended[0]) snprintf(text, sizeof text, "%s", session.ended);
  else snprintf(text, sizeof text, "Connecting...");
  wait_line(b, 1, text);
  if (net_ready() && session.lobby_seen) {
    const RaceChoice &c = session.lobby;
    snprintf(text, sizeof text, "Track %d", c.track);
    wait_line(b, 3, text);
    snprintf(text, sizeof text, "Laps %d", c.laps);
    wait_line(b, 4, text);
    snprintf(text, sizeof text, "Difficulty %s", DIFFICULTY_NAMES[c.difficulty]);
    wait_line(b, 5, text);
    snprintf(text, sizeof text, "Racers %d", c.racers);
    wait_line(b, 6, text);
  }
  wait_line(b, 9, "Esc leaves the game");
  blit(b, screen, 0, 0, 0, 0, b->w, b->h);
}

static int guest_wait_done() { return guest_leaves || session.start_seen; }

// 1 when the host started a race, 0 when the guest left.
static int run_guest_wait() {
  ensure_frontend_buffer();
  guest_leaves = 0;
  set_palette(game_palette());
  run_paced_loop(guest_wait_step, guest_wait_draw, guest_wait_done);
  clear_bitmap(screen);
  if (guest_leaves || quit_requested) {
    quit_requested = -1;
    game_state = STATE_SHUTDOWN;
    return 0;
  }
  return session.start_seen ? 1 : 0;
}

// ---- the online race ----------------------------------------------------

enum OnlineOutcome { RACE_RUNNING = 0, RACE_FINISHED, RACE_LEFT, RACE_PEER_LEFT, RACE_DESYNC, RACE_LOST };

static int outcome = RACE_RUNNING;
static long desync_tick = 0;
static int local_device = WasdKeys;
static int paused = 0;
// Steps of the race, and those on which this machine's car could not move because the other
// machine's controls were too late: the share of frames on which the local player moved on time.
static long race_steps = 0;
static long waited_steps = 0;
// The newest tick the demo of the race holds (ticks are kept once confirmed).
static long demo_kept = 0;

// The checksums the other machine reported, by tick, until this machine confirms the same tick.
struct PeerSum {
  long tick; // -1: none
  unsigned sum;
};
static PeerSum peer_sums[ROLLBACK_RING];

static int take_input(const NetMessage *m) {
  for (int i = 0; i < NET_INPUT_TICKS; i++) {
    long tick = m->tick - (NET_INPUT_TICKS - 1) + i;
    if (tick >= 1 && !rollback_add_remote(tick, m->keys[i])) return 0;
  }
  if (m->sum_tick > 0) peer_sums[m->sum_tick & (ROLLBACK_RING - 1)] = PeerSum{m->sum_tick, m->sum};
  return 1;
}

// The first tick both machines confirmed with different states, or 0.
static long disagreeing_tick() {
  for (PeerSum &p : peer_sums) {
    if (p.tick < 0 || p.tick > rollback.confirmed) continue;
    int known = 0;
    unsigned mine = confirmed_sum(p.tick, &known);
    long tick = p.tick;
    p.tick = -1;
    if (known && mine != p.sum) return tick;
  }
  return 0;
}

static void send_quit(int reason, long tick) {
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
  long last = rollback.end_tick ? rollback.end_tick : rollback.confirmed;
  for (long t = demo_kept + 1; t <= last; t++) {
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
  if (last > demo_kept) demo_kept = last;
}

// Reads this machine's player, sends the keys on and runs the next tick.
static void advance_race() {
  ControlRecord own = {};
  own.type = local_device;
  read_controls(&own);
  int keys = control_keys(&own);
  rollback_set_local(keys);
  NetMessage m = {};
  m.kind = NET_INPUT;
  m.tick = rollback.local_known;
  for (int i = 0; i < NET_INPUT_TICKS; i++) m.keys[i] = rollback_local_keys(m.tick - (NET_INPUT_TICKS - 1) + i);
  int known = 0;
  m.sum_tick = rollback.confirmed;
  m.sum = confirmed_sum(rollback.confirmed, &known);
  net_send(&m);
  rollback_advance();
}

static void online_step() {
  net_service();
  if (!net_ready()) {
    outcome = session.quit_seen ? RACE_PEER_LEFT : RACE_LOST;
    return;
  }
  if (session.quit_seen) {
    outcome = session.quit_reason == QUIT_DESYNC ? RACE_DESYNC : RACE_PEER_LEFT;
    desync_tick = session.quit_tick;
    return;
  }
  if (rollback.left) {
    outcome = RACE_LEFT;
    return;
  }
  rollback_reconcile();
  keep_confirmed_ticks();
  if ((desync_tick = disagreeing_tick()) != 0) {
    outcome = RACE_DESYNC;
    send_quit(QUIT_DESYNC, desync_tick);
    return;
  }
  if (rollback.end_tick) {
    outcome = RACE_FINISHED;
    return;
  }
  paused = !rollback_can_advance();
  race_steps++;
  if (paused) waited_steps++;
  else advance_race();
}

static void online_draw() {
  draw_race_frame();
  if (paused)
    textout_centre_ex(screen, big_font(), "Waiting for the other player", SCREEN_W_PIXELS / 2, SCREEN_H_PIXELS / 3,
                      HUD_TEXT_COLOUR, -1);
}

static int online_done() { return outcome != RACE_RUNNING; }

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
  printf("online timing: steps %ld waited %ld replayed %ld\n", race_steps, waited_steps, rollback.replayed);
  fflush(stdout);
}

static void outcome_text(char *text, int size) {
  switch (outcome) {
  case RACE_LEFT: snprintf(text, size, "You left the online race"); break;
  case RACE_PEER_LEFT: snprintf(text, size, "The other player left the race"); break;
  case RACE_DESYNC: snprintf(text, size, "The two games disagree from tick %ld: race ended", desync_tick); break;
  default:
    snprintf(text, size, "%s", session.ended[0] ? session.ended : "The connection to the other game was lost");
    break;
  }
}

// The countdown fades the screen in over its first half second, as the local race does, but a
// step at each tick instead of a whole blocking fade at each: a fade holds the main thread, and
// with it the exchange of controls, for a sixth of a second.
static void fade_in_by_the_tick(int call) {
  if (call == RACE_FADE_OUT) {
    fade_race_screen(call);
    return;
  }
  PALETTE step;
  int c = race_clocks[0].load();
  if (c > FADE_IN_LAST) c = FADE_IN_LAST;
  fade_interpolate(black_palette, game_palette(), step, c * 64 / FADE_IN_LAST, 0, PAL_SIZE - 1);
  set_palette(step);
}

// One online race from set-up to teardown; 1 when it ran to its end on both machines.
static int run_online_race(int local_car, const RaceChoice *choice, unsigned seed) {
  int wins[MAX_CARS];
  for (int i = 0; i < MAX_CARS; i++) wins[i] = results[i].wins;
  ControlRecord players[2] = {controls[0], controls[1]};
  int own_sound = sound_on;
  local_device = controls[0].type;
  // Both machines start from the state before any race, whatever each raced before; the state
  // lets go of the views' pictures, which are this machine's to release.
  for (int v = 0; v < MAX_VIEWS; v++) release_view(&views[v]);
  reset_race_state();
  sound_on = own_sound;
  load_track_number(choice->track);
  layout_online_views(local_car);
  set_palette(black_palette);
  race_fade = fade_in_by_the_tick;
  printf("online: race on track %d, %d laps, %d cars, seed %u\n", choice->track, choice->laps, choice->racers, seed);
  fflush(stdout);
  race_clocks_held++;
  configure_online_race(choice, seed);
  // Its demo keeps the ticks once both machines are sure of them: a tick may run again.
  begin_race_demo();
  name_race_demo_track(choice->track);
  setup_race();
  start_race_demo(0);
  rollback_start(local_car);
  for (PeerSum &p : peer_sums) p.tick = -1;
  outcome = RACE_RUNNING;
  paused = 0;
  race_steps = 0;
  waited_steps = 0;
  demo_kept = 0;
  net_input_taker = take_input;
  run_paced_loop(online_step, online_draw, online_done);
  net_input_taker = nullptr;
  if (outcome == RACE_FINISHED && rollback.end_tick != rollback.now)
    rollback_restore(rollback.end_tick);
  // A race that did not finish is kept up to its last tick both machines were sure of.
  if (outcome != RACE_FINISHED && race_demo_recording() && demo_kept > 0 && demo_kept != rollback.now &&
      demo_kept > rollback.now - ROLLBACK_RING)
    rollback_restore(demo_kept);
  if (outcome == RACE_FINISHED) print_online_results();
  if (outcome == RACE_LEFT || (outcome == RACE_RUNNING && close_requested.load())) send_quit(QUIT_LEFT, 0);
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
  if (outcome == RACE_FINISHED || outcome == RACE_RUNNING) return outcome == RACE_FINISHED;
  char text[NET_MESSAGE_TEXT + 64];
  outcome_text(text, sizeof text);
  // A lost link was said as soon as it was noticed.
  if (strcmp(text, session.ended) != 0) tell(text);
  if (outcome == RACE_DESYNC || outcome == RACE_LEFT) net_drop(nullptr);
  show_online_message(text);
  return 0;
}

// ---- the records screen, left by the host's player 1 for both ----------

static void online_records_step() {
  net_service();
  if (online_options.role == ONLINE_HOST) read_controls(&controls[0]);
}

// The host's button 1 leaves the screen on both machines: the guest is told at once.
static int online_records_done() {
  if (!net_ready()) return -1;
  if (online_options.role == ONLINE_GUEST) return session.records_done;
  if (!controls[0].button1) return 0;
  NetMessage m = {};
  m.kind = NET_RECORDS_DONE;
  net_send(&m);
  return -1;
}

static void run_online_records() { run_records_screen(online_records_step, online_records_done); }

// ---- the play state -------------------------------------------------------

static unsigned race_seed() { return (unsigned)net_clock_ms() * 2654435761u ^ (unsigned)rand(); }

static int open_network() {
  if (network_open) return 1;
  if (net_open()) {
    network_open = 1;
    return 1;
  }
  tell(session.ended);
  show_online_message(session.ended);
  quit_requested = -1;
  game_state = STATE_SHUTDOWN;
  return 0;
}

static void race_and_records(int local_car, const RaceChoice *choice, unsigned seed) {
  if (run_online_race(local_car, choice, seed) && quit_requested == 0) run_online_records();
}

int run_online_play_state() {
  if (!open_network()) return 1;
  if (online_options.role == ONLINE_GUEST) {
    if (!run_guest_wait()) return 1;
    session.start_seen = 0;
    RaceChoice choice = session.start_choice;
    race_and_records(GUEST_CAR, &choice, session.start_seed);
    return 1;
  }
  run_host_menu();
  if (quit_requested || !net_ready()) return 0;
  RaceChoice choice = menu_choice();
  NetMessage m = {};
  m.kind = NET_START;
  m.choice = choice;
  m.seed = race_seed();
  net_send(&m);
  race_and_records(HOST_CAR, &choice, m.seed);
  return 1;
}

void leave_online() {
  if (!network_open) return;
  if (net_ready()) send_quit(QUIT_LEFT, 0);
  net_close();
  network_open = 0;
}
