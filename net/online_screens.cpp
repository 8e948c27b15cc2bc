// The screens of a game started with --host or --join: the host's menu with a guest, the guest's
// waiting screen, the messages about the online race and the records screen both machines leave
// together.
#include <cstdlib>
#include <cstring>

#include <allegro.h>

#include "display/display.h"
#include "frontend/frontend.h"
#include "input/input.h"
#include "net/net.h"
#include "shell/assets.h"

// How long a message about the online race stays up unless button 1 dismisses it.
static const int MESSAGE_TICKS = 4 * LOGIC_TICKS_PER_SECOND;
static const int TEXT_COLOUR = MENU_BRIGHT_COLOUR;
static const int WAIT_TEXT_X = MENU_X;
static const int WAIT_FIRST_Y = 100;
static const int WAIT_LINE_SPACING = 30;
// The waiting screen's lines for what it says of the host: a refusal may name many files.
static const int WAIT_STATUS_LINES = 7;
static const int WAIT_TEXT_MARGIN = 16;

// What the online screens keep between their passes.
struct OnlineScreens {
  int network_open;
  char shown_message[NET_MESSAGE_TEXT];
  int message_ticks_left;
  RaceChoice lobby_sent;          // the host's last LOBBY
  int lobby_sent_valid;
  unsigned long last_attempt;     // when the guest last asked the host
  int guest_leaves;               // -1 once the guest's player pressed Esc
};

static OnlineScreens screens;

// ---- messages to the player ---------------------------------------------

static void message_step() {
  net_service();
  read_controls(&controls[0]);
  screens.message_ticks_left--;
}

// Composed off the screen: the loop draws it on every pass, and a screen cleared and then written
// to would show it half drawn.
static void message_draw() {
  BITMAP *b = frontend_buffer;
  clear_bitmap(b);
  textout_centre_ex(b, big_font(), screens.shown_message, SCREEN_W_PIXELS / 2, SCREEN_H_PIXELS / 2, TEXT_COLOUR, -1);
  blit(b, screen, 0, 0, 0, 0, b->w, b->h);
}

static int message_done() { return screens.message_ticks_left <= 0 || controls[0].button1; }

// Shows `text` on a black screen for a few seconds, or until player 1 presses button 1.
static void show_online_message(const char *text) {
  snprintf(screens.shown_message, sizeof screens.shown_message, "%s", text);
  // The race's end leaves a dark palette; the message must be seen.
  set_palette(game_palette());
  controls[0].button1 = 0;
  screens.message_ticks_left = MESSAGE_TICKS;
  ensure_frontend_buffer();
  run_paced_loop(message_step, message_draw, message_done);
  controls[0].button1 = 0;
  clear_bitmap(screen);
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

static void send_lobby_when_changed() {
  if (!net_ready()) {
    screens.lobby_sent_valid = 0;
    return;
  }
  RaceChoice c = menu_choice();
  if (screens.lobby_sent_valid && memcmp(&c, &screens.lobby_sent, sizeof c) == 0) return;
  NetMessage m = {};
  m.kind = NET_LOBBY;
  m.choice = c;
  net_send(&m);
  screens.lobby_sent = c;
  screens.lobby_sent_valid = 1;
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
  screens.lobby_sent_valid = 0;
  run_menu_screen(host_menu_step, host_status_text);
}

// ---- the guest's waiting screen -----------------------------------------

static void guest_wait_step() {
  net_service();
  // Refused, the guest would only be refused again: it asks once its player says so.
  if (session.refused && key[KEY_ENTER]) {
    session.refused = 0;
    screens.last_attempt = 0;
  }
  if (session.link == LINK_NONE && !session.refused &&
      net_clock_ms() - screens.last_attempt > (unsigned long)NET_RECONNECT_MS) {
    screens.last_attempt = net_clock_ms();
    net_connect();
  }
  if (key[KEY_ESC]) screens.guest_leaves = -1;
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
  if (net_ready() && session.lobby_seen) snprintf(text, sizeof text, "Connected: the host chooses the race");
  else if (net_ready()) snprintf(text, sizeof text, "Found the host: it is not in its menu yet");
  else if (session.ended[0]) snprintf(text, sizeof text, "%s", session.ended);
  else snprintf(text, sizeof text, "Connecting...");
  // A refusal may name many files: broken into the lines the lobby's texts leave free.
  draw_text_lines(b, menu_font(), text, WAIT_TEXT_X, WAIT_FIRST_Y + WAIT_LINE_SPACING, WAIT_LINE_SPACING,
                  SCREEN_W_PIXELS - WAIT_TEXT_X - WAIT_TEXT_MARGIN, net_ready() ? 1 : WAIT_STATUS_LINES, TEXT_COLOUR);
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
  if (session.refused && !net_ready()) wait_line(b, 8, "Enter asks the host again");
  wait_line(b, 9, "Esc leaves the game");
  blit(b, screen, 0, 0, 0, 0, b->w, b->h);
}

static int guest_wait_done() { return screens.guest_leaves || session.start_seen; }

// 1 when the host started a race, 0 when the guest left.
static int run_guest_wait() {
  ensure_frontend_buffer();
  screens.guest_leaves = 0;
  set_palette(game_palette());
  run_paced_loop(guest_wait_step, guest_wait_draw, guest_wait_done);
  clear_bitmap(screen);
  if (screens.guest_leaves || quit_requested) {
    // A guest that gives up before it ever joined has failed to join.
    if (screens.guest_leaves && !session.ever_ready) exit_status = 1;
    quit_requested = -1;
    game_state = STATE_SHUTDOWN;
    return 0;
  }
  return session.start_seen ? 1 : 0;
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

void start_online() {
  if (screens.network_open) return;
  if (net_open()) {
    screens.network_open = 1;
    paced_loop_service = net_service;
    return;
  }
  net_say(session.ended);
  show_online_message(session.ended);
  exit_status = 1;
  quit_requested = -1;
  game_state = STATE_SHUTDOWN;
}

// The race, then the records screen when it ran to its end on both machines, or a message when
// it did not.
static void race_and_records(int local_car, const RaceChoice *choice, unsigned seed) {
  int outcome = run_online_race(local_car, choice, seed);
  if (outcome == RACE_FINISHED) {
    if (quit_requested == 0) run_online_records();
    return;
  }
  if (outcome == RACE_RUNNING) return;
  char text[NET_MESSAGE_TEXT + 64];
  online_outcome_text(text, sizeof text);
  // A lost link was said as soon as it was noticed.
  if (strcmp(text, session.ended) != 0) net_say(text);
  // The QUIT goes first, the goodbye once it has arrived.
  if (outcome == RACE_DESYNC || outcome == RACE_LEFT || outcome == RACE_STALLED)
    net_bye(outcome == RACE_DESYNC ? BYE_LOST : BYE_LEFT, 0);
  show_online_message(text);
}

int run_online_play_state() {
  if (!screens.network_open) return 1;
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
  if (!screens.network_open) return;
  paced_loop_service = nullptr;
  if (net_ready()) send_quit(QUIT_LEFT, 0);
  net_leave();
  net_close();
  screens.network_open = 0;
}
