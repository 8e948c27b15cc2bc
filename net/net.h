// Online race: two games on two machines race the same race, tick for tick. Only the players'
// controls cross the network; each machine runs the whole race itself and rolls back when a guess
// at the other player's controls was wrong.
#pragma once

#include <cstddef>
#include <cstdio>

#include "race/race_state.h"
#include "shell/assets.h"
#include "shell/shell.h"

// ---- options.cpp --------------------------------------------------------

// The UDP port a host listens on unless told otherwise (README, manual page).
constexpr int NET_DEFAULT_PORT = 28420;
constexpr int NET_HOST_NAME_MAX = 256;

enum OnlineRole { ONLINE_OFF = 0, ONLINE_HOST, ONLINE_GUEST };

struct OnlineOptions {
  int role;                          // OnlineRole
  int port;                          // the host's port: listened on, or joined
  char host[NET_HOST_NAME_MAX];      // the guest's host, as typed (a name or an address)
};

extern OnlineOptions online_options;

// Reads the online option at argv[at] (--host [PORT], --join HOST[:PORT]) into
// online_options. Returns the number of arguments used (1 or 2), 0 when argv[at] is no online
// option, or -1 after reporting a bad value on `err`.
int read_online_option(int argc, char **argv, int at, FILE *err);

// Splits HOST[:PORT] into a host and a port (NET_DEFAULT_PORT when none is given); an IPv6 address
// may stand bare or in brackets ([ADDRESS]:PORT). 1 when it is well formed, 0 when not.
int parse_join_address(const char *text, char *host, int host_size, int *port);

// ---- messages.cpp -------------------------------------------------------

enum NetMessageKind {
  NET_HELLO = 1,   // both sides, first: version and content hashes
  NET_LOBBY,       // host to guest: the race the menu shows now
  NET_START,       // host to guest: the race begins, with its seed
  NET_INPUT,       // both, every race tick: the newest ticks' controls and the newest confirmed checksum
  NET_RECORDS_DONE,// host to guest: player 1 left the records screen
  NET_QUIT,        // both: leaving the online race (or the game), and why
  NET_ALIVE,       // both, outside races: still here
  NET_KIND_LAST = NET_ALIVE
};

enum QuitReason { QUIT_LEFT = 0, QUIT_DESYNC = 1, QUIT_REASON_LAST = QUIT_DESYNC };

// What the two games must share to race the same race: four datafiles and twelve maps.
constexpr int HASHED_DATAFILES = GAME_DATAFILES;
constexpr int HASHED_FILES = HASHED_DATAFILES + TRACK_COUNT;
constexpr int NET_VERSION_SIZE = 16;
// The differences of two games' HELLOs as bits: one a hashed file, one the version.
constexpr unsigned HELLO_VERSION_DIFFERS = 1u << HASHED_FILES;
constexpr unsigned HELLO_DIFFERENCES = (HELLO_VERSION_DIFFERS << 1) - 1;
// Each INPUT repeats the controls of this many ticks, the newest last: it goes once reliably and
// once more without waiting for the ones before it, so a lost packet costs the race no waiting
// for ENet to send it again; the next one carries the same controls.
constexpr int NET_INPUT_TICKS = 8;
// No race lasts anywhere near this many ticks (a day); a larger tick is a damaged message.
constexpr long NET_MAX_TICK = 24L * 3600 * LOGIC_TICKS_PER_SECOND;
constexpr int NET_MESSAGE_MAX = 1 + NET_VERSION_SIZE + 4 * HASHED_FILES;

// The race the host's menu has chosen.
struct RaceChoice {
  int track;      // 1 .. TRACK_COUNT
  int laps;       // MIN_LAPS .. MAX_LAPS
  int difficulty; // 0 .. DIFFICULTY_COUNT - 1
  int racers;     // 2 .. MAX_RACERS: both players' cars are in every online race
};

struct NetMessage {
  int kind;
  char version[NET_VERSION_SIZE]; // HELLO: zero-terminated
  unsigned hashes[HASHED_FILES];  // HELLO
  RaceChoice choice;              // LOBBY, START
  unsigned seed;                  // START
  long tick;                      // INPUT: the newest tick the keys drive; QUIT: the tick of a desync
  int keys[NET_INPUT_TICKS];      // INPUT: CONTROL_KEY_BITS bits for ticks tick - 7 .. tick (0 before tick 1)
  long sum_tick;                  // INPUT: newest tick the sender has confirmed (0: none yet)
  unsigned sum;                   // INPUT: race_moment_checksum after that tick
  int reason;                     // QUIT: QuitReason
};

// Writes `m` into `out` (NET_MESSAGE_MAX bytes); the number of bytes written.
int write_net_message(const NetMessage *m, unsigned char *out);

// Reads one message: 1 when `data` holds a whole, well-formed message of a known kind, its every
// field in range, else 0 (`out` then holds nothing to use).
int read_net_message(const unsigned char *data, size_t size, NetMessage *out);


// ---- rollback.cpp -------------------------------------------------------

// Controls are read this many ticks before they drive, so a nearby peer's arrive in time.
constexpr int INPUT_DELAY = 2;
// The race goes on guessing the other player's controls this many ticks ahead of the last ones
// received, and waits beyond.
constexpr int MAX_PREDICTED_TICKS = 8;
// Ticks kept: states to roll back to, controls, checksums (a power of two above the window).
constexpr int ROLLBACK_RING = 32;
// The car each side drives.
constexpr int HOST_CAR = 0;
constexpr int GUEST_CAR = 1;

struct Rollback {
  int local_car;     // HOST_CAR or GUEST_CAR
  long now;          // the newest tick simulated
  long confirmed;    // the newest tick simulated with both players' real controls
  long remote_known; // every remote tick up to this one has arrived
  long local_known;  // every local tick up to this one is set
  long end_tick;     // the first confirmed tick after which the race is over; 0 while it runs
  int left;          // -1 when a tick on this machine abandoned the race (Esc, a quit request)
  long replayed;     // ticks run again so far
  int keys[2][ROLLBACK_RING]; // by car (0 or 1) and tick
  long keys_tick[2][ROLLBACK_RING];
  int used_remote[ROLLBACK_RING]; // the remote keys tick t was simulated with
  unsigned constants_sum;         // race_constants_checksum of the race set up
  unsigned sums[ROLLBACK_RING];   // race_moment_checksum after tick t
  int ended[ROLLBACK_RING];       // -1 when the race was over after tick t
  RaceMoment states[ROLLBACK_RING];
};

extern Rollback rollback;

// Starts the rollback of a race just set up: tick 0 is now, both players' first INPUT_DELAY ticks
// hold no keys.
void rollback_start(int local_car);
// The same without saving or summing the race's state: the controls' window alone.
void rollback_reset_window(int local_car);

// This machine's keys for tick rollback.local_known + 1 (the caller sends them on).
void rollback_set_local(int keys);
// This machine's keys of a tick still in the ring; 0 for ticks before the first.
int rollback_local_keys(long tick);

// The other machine's keys for `tick`, in any order: 1 when taken, already known the same, or
// confirmed so long ago that it is out of the ring; 0 when the tick lies beyond the window still
// open or contradicts keys already received.
int rollback_add_remote(long tick, int keys);

// 1 when the next tick may run: its local keys are set and the remote ones are at most
// MAX_PREDICTED_TICKS late.
int rollback_can_advance();

// Runs the next tick with the remote player's keys, or a guess at them (the last ones received).
void rollback_advance();

// Confirms the ticks whose remote keys have arrived: when a guess was wrong, the race goes back to
// the tick before it and runs again, without sound or fades, up to the newest tick.
void rollback_reconcile();

// Makes the state after `tick` (still in the ring) the live one, keeping the live sound and fade
// hooks and the pacing count.
void rollback_restore(long tick);

// The checksum after a confirmed tick still in the ring; 0 with *known 0 when there is none.
unsigned confirmed_sum(long tick, int *known);

// One tick of an online race run once with these keys for cars 0 and 1: the timer's counters as at
// tick n, the tick, the end check (as a frame makes it). racesim replays recorded races with it.
void online_race_tick(long n, int host_keys, int guest_keys);

// The run-wide values and control records of an online race: both players' cars fed by the
// network, the others computer cars; then the random generator is seeded and the race set up.
// The caller has loaded the track. racesim sets its replays up with it.
void setup_online_race(const RaceChoice *choice, unsigned seed);
// The same without the set-up: the values, the records and the generator as the race starts from.
void configure_online_race(const RaceChoice *choice, unsigned seed);

// ---- session.cpp --------------------------------------------------------

// What the connection to the other machine is doing.
enum NetLink { LINK_NONE = 0, LINK_CONNECTING, LINK_HANDSHAKE, LINK_READY };

// Silence this long from a connected peer ends the connection.
constexpr int NET_SILENCE_MS = 5000;
constexpr int NET_ALIVE_MS = 1000;
// A connection the host answered but whose sender never answered back holds one of the host's
// slots this long at most, so that addresses which only knock cannot keep a guest out.
constexpr int NET_HALF_OPEN_MS = 5000;
// A connection that has not said its HELLO this long after it was made gives its place to the
// next guest that connects: one that connects and says nothing cannot keep a guest out.
constexpr int NET_HANDSHAKE_MS = 2000;
// A guest that got no answer, or lost its host, asks again after this long.
constexpr int NET_RECONNECT_MS = 1000;
// A game that leaves waits this long at most for the other to take its goodbye.
constexpr int NET_BYE_MS = 1000;

// Why a game ends a connection, in the disconnect itself (its top byte; a refusal's differences
// below): the messages sent just before a disconnect may be thrown away with the connection on
// arrival, its own data never is.
enum NetBye { BYE_LOST = 0, BYE_LEFT = 1, BYE_BUSY = 2, BYE_REFUSED = 3 };
constexpr unsigned bye_code(int bye, unsigned differences) { return (unsigned)bye << 24 | (differences & HELLO_DIFFERENCES); }
// A message to the player names the host at most once.
constexpr int NET_MESSAGE_TEXT = NET_HOST_NAME_MAX + 128;

struct NetSession {
  int link;                  // NetLink
  unsigned my_hashes[HASHED_FILES];
  unsigned long last_heard;  // ms clock when the peer last sent anything
  unsigned long last_sent;
  // What the peer last told, for the screens.
  int lobby_seen;            // -1 once a LOBBY came
  RaceChoice lobby;
  int start_seen;            // -1 when a START waits to be taken
  RaceChoice start_choice;
  unsigned start_seed;
  int records_done;          // -1 once the host left the records screen
  int quit_seen;             // -1 once the peer said it leaves
  int quit_reason;
  long quit_tick;
  // -1 once the two games found they cannot race together: a guest asks again only when its
  // player says so (net_connect clears it).
  int refused;
  int ever_ready;            // -1 once any peer passed the handshake in this run
  int last_bye;              // the NetBye that ended the last connection; -1 while none has
  // Why the connection ended or was refused, for the player; empty while nothing went wrong.
  char ended[NET_MESSAGE_TEXT];
};

extern NetSession session;

// Hashes the four datafiles and twelve maps of the data folder into session.my_hashes.
void hash_game_files();
// This game's HELLO: its version and the hashes hash_game_files made.
void own_hello(NetMessage *m);
// The name of hashed file i (a datafile, or a map's file name).
void hashed_file_name(int i, char *out, int size);
// What the other game's HELLO differs in from this game's (0: they race together), with the
// player's words for it into `why` (empty when nothing differs).
unsigned hello_verdict(const NetMessage *theirs, char *why, int size);
// The player's words for a disconnect that carried `data` (a bye_code), into `out`, given the
// version of the other game's HELLO (null when none came); the NetBye it stands for, BYE_LOST for
// anything this game does not know.
int goodbye_text(unsigned data, const char *their_version, char *out, int size);

// What two HELLOs disagree on: bit i for hashed file i, and HELLO_VERSION_DIFFERS (bits of
// HELLO_DIFFERENCES); 0 when they can race together.
unsigned hello_differences(const NetMessage *mine, const NetMessage *theirs);
// The player's words for those differences, into `out`: the other game's version as it sent it
// (printable text only), or null when this game never saw it.
void differences_text(unsigned differences, const char *their_version, char *out, int size);
// The reason two HELLOs cannot race together, into `out`; 1 when they can.
int compare_hello(const NetMessage *mine, const NetMessage *theirs, char *out, int size);
// What another machine sent, made fit for a terminal and the screen: every byte outside printable
// ASCII becomes '?'.
void printable_text(const char *text, char *out, int size);

// Opens the network side of --host or --join; 0 with session.ended saying why when it cannot.
int net_open();
void net_close();
// Connects (again) to the host; the guest's waiting screen calls it while no host answers.
void net_connect();
// Handles everything that arrived; sends ALIVE when nothing was sent for a while; ends a
// connection that went silent. Never waits.
void net_service();
// Sends one message to the peer (reliable, in order), when connected.
void net_send(const NetMessage *m);
// Ends the connection at once (a peer gone or misbehaving), keeping the host listening.
void net_drop(const char *why);
// Ends the connection once what was sent before has arrived, telling the peer why (a NetBye, with
// a refusal's differences), keeping the host listening.
void net_bye(int bye, unsigned differences);
// Says goodbye (BYE_LEFT) and waits up to NET_BYE_MS for the peer to take it: the game is ending.
void net_leave();
// Sends one message once, without ENet's resending or ordering (the early copy of an INPUT).
void net_send_early(const NetMessage *m);
// The game's line on standard output ("online: ..."), for whoever started it from a terminal.
void net_say(const char *text);
// Silence this long from the peer ends the connection (NET_SILENCE_MS unless a race says otherwise).
void net_watch_silence(int ms);
// Takes each INPUT while an online race runs (null otherwise: INPUT is then ignored); 0 refuses it,
// which drops the peer.
extern int (*net_input_taker)(const NetMessage *m);
// -1 while a peer has passed the handshake.
int net_ready();
// Milliseconds of a steady clock.
unsigned long net_clock_ms();

// ---- online_race.cpp ----------------------------------------------------

// The longest outage of the link an online race survives: the race waits, with "Waiting for the
// other player", and goes on when the link comes back. Silence from the other game beyond it ends
// the race on both machines, and so does a wait this long for the other game's controls while it
// is still heard (a game that stalls). README and manual page say it.
constexpr int NET_RACE_OUTAGE_MS = 10000;
// Every this many steps the controls the other game may lack go again without ENet's resending,
// in up to NET_RESEND_WINDOWS windows of NET_INPUT_TICKS ticks from the newest tick it confirmed,
// and the newest window too while the race waits: ENet delivers its ordered messages only once a
// lost one has been resent, seconds later at times on a lossy link, and after an outage the race
// goes on as soon as the link is back, whatever was lost meanwhile.
constexpr int NET_RESEND_STEPS = 2;
constexpr int NET_RESEND_WINDOWS = 3;

enum OnlineOutcome { RACE_RUNNING = 0, RACE_FINISHED, RACE_LEFT, RACE_PEER_LEFT, RACE_DESYNC, RACE_LOST, RACE_STALLED };

// A checksum the other machine reported for a tick, kept until this machine confirms that tick.
struct PeerSum {
  long tick; // -1: none
  unsigned sum;
};

// The online race being driven on this machine.
struct OnlineRace {
  int outcome;      // OnlineOutcome
  long desync_tick; // RACE_DESYNC: the first tick the two games disagree on
  int local_device; // the device this machine's player drives with
  int paused;       // -1 while the race waits for the other machine's controls
  // Steps of the race, and those on which this machine's car could not move because the other
  // machine's controls were too late: the share of frames on which the local player moved on time.
  long steps;
  long waited_steps;
  long waiting_for;  // steps the race has been waiting in a row
  long peer_confirmed; // the newest tick the other game said it confirmed: it holds our keys up to it
  long demo_kept; // --record: the newest tick the race's demo holds (ticks are kept once confirmed)
  PeerSum peer_sums[ROLLBACK_RING]; // by tick
};

extern OnlineRace online_race;

// One online race from set-up to teardown, on the track, laps and seed the host chose: its
// OnlineOutcome (RACE_RUNNING when the game was asked to close).
int run_online_race(int local_car, const RaceChoice *choice, unsigned seed);
// Why the last online race ended, for the player.
void online_outcome_text(char *text, int size);
// Tells the other game this one leaves the race (QUIT_LEFT) or disagrees from `tick` (QUIT_DESYNC).
void send_quit(int reason, long tick);
// The race's fade hook: the countdown fades the screen in a step a tick, reaching the whole
// palette on the last tick of the fade's window, as a local race's blocking fade does.
void online_race_fade(int call);
// One step of the online race as the pacing loop runs it: the network, the end checks, then the
// next tick or a wait; nothing once the race's outcome is decided.
void online_race_step();

// ---- online_screens.cpp -------------------------------------------------

// The play state of a game started with --host or --join: the host's menu with a guest, the
// guest's waiting screen, the online race, both records screens. 1 when the pass is done; 0 when
// the host's menu closed without a guest, and a local race follows as usual.
int run_online_play_state();

// Opens the network of --host or --join at start-up (a host listens from its title on) and serves
// it on every screen; when it cannot, says why and ends the game with exit status 1.
void start_online();
// Tells the other game this one is going and closes the network (shut-down).
void leave_online();
