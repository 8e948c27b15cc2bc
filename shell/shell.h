// Game shell: start-up, game states, tick counters and pacing, settings and run-wide values.
#pragma once

#include <atomic>
#include <csignal>
#include <cstdio>

// Seven car slots: up to five racers, and two spare slots the records keep for whole-run tables.
constexpr int MAX_CARS = 7;

constexpr int SCREEN_W_PIXELS = 640;
constexpr int SCREEN_H_PIXELS = 480;

// The rate of the logic tick every screen steps on.
constexpr int LOGIC_TICKS_PER_SECOND = 30;

// ---- game_main.cpp ------------------------------------------------------

enum GameState { STATE_TITLE = 1, STATE_PLAY = 2, STATE_SHUTDOWN = 3 };

extern int game_state;

// The program's main routine: start-up, then the state loop until EXIT. Returns 0 after a normal
// EXIT; fatal start-up failures end the process with exit status -1 and never return.
int game_main();

// Lays out view 0, and view 1 when two views are wanted, and marks them active (game_main's layout).
void layout_views(int two_views);

// ---- data_folder.cpp ----------------------------------------------------

// Longest path of a folder or file the game reads.
constexpr int DATA_PATH_MAX = 4096;

// The installation's data folder relative to the folder its executable is installed to.
extern const char INSTALLED_DATA_FROM_GAMES[];

// The folder the datafiles, the instrument patches and the tracks are read from; empty means the
// working directory (tests and tools that never call find_data_folder).
extern char data_folder[DATA_PATH_MAX];

// The folder an executable at path `executable` reads its files from: the installation's data
// folder beside it (INSTALLED_DATA_FROM_GAMES) when that is a folder, else the executable's own
// folder. 1 when it fits in `size` bytes, 0 when not.
int data_folder_of(const char *executable, char *out, int size);

// Sets data_folder from the running executable's path (after install_allegro).
void find_data_folder();

// The path of the game file `name` in data_folder; 1 when it fits in `size` bytes, 0 when not.
int data_file_path(const char *name, char *out, int size);

// The software synthesiser's instrument patches, made at build time beside the datafiles.
#define PATCHES_FILE "patches.dat"

// Points the library's synthesiser at PATCHES_FILE in data_folder when it is there (before
// install_sound). The library only looks beside the executable; an installed game keeps its
// patches with its other files. Goes into the library's in-memory configuration: nothing is written.
void use_data_folder_patches();

// ---- command_line.cpp ---------------------------------------------------

// The game's version, as the build names it, and its window's title.
extern const char GAME_VERSION[];
extern const char WINDOW_TITLE[];

// The screen mode asked for on the command line; SCREEN_AUTO lets the library choose.
enum ScreenChoice { SCREEN_AUTO = 0, SCREEN_WINDOWED, SCREEN_FULLSCREEN };
extern int screen_choice;

// Reads the options into screen_choice (the last of --windowed and --fullscreen counts). Returns -1
// when the game is to start, or the exit status once --help or --version has been answered on
// `out` (0), or an unknown argument reported with the usage on `err` (2).
int read_command_line(int argc, char **argv, FILE *out, FILE *err);

// The library's graphics driver for a ScreenChoice.
int screen_driver(int choice);

// ---- close_request.cpp --------------------------------------------------

// The signals that end the game as EXIT does: a polite kill, Ctrl-C, the terminal going away.
constexpr int END_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};

// Set (to 1) by the window's close button or one of END_SIGNALS; never cleared.
extern std::atomic<int> close_requested;

// What the close button and the signal handler do: set close_requested. Safe in a signal handler.
void request_close();

// Hands END_SIGNALS to request_close, replacing the library's handlers (after install_allegro).
void install_end_signal_handlers();

// The close button and END_SIGNALS both request the close (after install_allegro).
void install_close_requests();

// When a close was requested, sets quit_requested and game_state as EXIT does and returns 1;
// else 0. The pacing loop and the state loop ask it, so every screen ends in its own order.
int honour_close_request();

// ---- ticks.cpp ----------------------------------------------------------

extern std::atomic<int> logic_ticks;
extern std::atomic<int> race_clocks[MAX_CARS];
extern std::atomic<int> seconds_counter;

// While above 0 the timer callbacks count nothing: a race simulated inside a running program
// keeps its clocks to the ticks it simulates itself.
extern std::atomic<int> tick_counters_held;

void race_clock_handler();
void logic_tick_handler();
void seconds_handler();

// Locks the counters and callbacks for the timer and installs the three callbacks in order.
void install_tick_counters();

// Advances every counter as the timer would over logic tick number n (n = 1, 2, ...): one logic
// tick, floor(10n/3) - floor(10(n-1)/3) hundredths on every race clock, and a second every 30 ticks.
// Tests and the simulator use it in place of the real timer.
void simulate_timer_tick(long n);

// Called by run_paced_loop when no logic step is owed and the current state is already drawn.
// The real game gives up the processor (rest); tests install a hook that advances the counters.
extern void (*pace_idle_hook)(void);

// Milliseconds the real idle hook rests, `since_tick_ms` after the loop last found a tick owed:
// until two before the next tick is due, at least 1, at most 31 (a clock that went back).
int idle_rest_ms(double since_tick_ms);

// The one loop every screen runs: each pass runs every owed logic step back to back, then draws
// once (unless nothing changed since the last drawing), then leaves when done() is non-zero, or
// before anything else once honour_close_request() says a close was asked for. The first frame is
// drawn at once.
void run_paced_loop(void (*step)(void), void (*draw)(void), int (*done)(void));

// ---- settings.cpp -------------------------------------------------------

enum MenuItem {
  ITEM_START = 0,
  ITEM_SOUND_VOLUME,
  ITEM_MUSIC_VOLUME,
  ITEM_PLAYERS,
  ITEM_P1_CONTROLS,
  ITEM_P2_CONTROLS,
  ITEM_TRACK,
  ITEM_MUSIC,
  ITEM_LAPS,
  ITEM_DIFFICULTY,
  ITEM_RACERS,
  ITEM_EXIT,
  MENU_ITEM_COUNT
};

// The options menu's numbering of input devices (not the ControlDevice numbering).
enum DeviceChoice {
  CHOICE_JOYSTICK1 = 0,
  CHOICE_JOYSTICK2 = 1,
  CHOICE_ARROW_KEYS = 2,
  CHOICE_WASD_KEYS = 3
};

constexpr int MAX_VOLUME = 255;
constexpr int SONG_OFF = -1;
constexpr int MAX_SONG = 5;
constexpr int MIN_RACERS = 1;
constexpr int MAX_RACERS = 5;
// The menu sets no bound on laps; a race needs at least one, and two digits fit the HUD.
constexpr int MIN_LAPS = 1;
constexpr int MAX_LAPS = 99;
constexpr int TRACK_COUNT = 12;
constexpr int DEMO_RACERS = 4;
constexpr int DEMO_LAPS = 10;

extern int settings[MENU_ITEM_COUNT];

extern int sound_on;
extern int sound_volume;
extern int music_volume;
extern int human_players;
extern int racer_count;
extern int race_laps;
extern int ai_tolerance;
extern int track_count;
extern int fade_speed;
extern int demo_mode;
extern int quit_requested;
extern int blink_counter;

// Puts the settings block and every run-wide value back to its start value (program start).
void restore_default_settings();
// Only the run-wide values a race reads and changes back to their start values (race_state.h).
void restore_default_race_values();

// Keeps the settings in range and derives ai_tolerance and racer_count; after every menu step.
void clamp_settings();

// Turns the settings into run-wide values and device types; when the menu closes.
void apply_settings();

// Difficulty settings 0 to 2, by the names the options menu shows.
constexpr int DIFFICULTY_COUNT = 3;
extern const char *const DIFFICULTY_NAMES[DIFFICULTY_COUNT];

// ai_tolerance of a difficulty setting (0 easy, 1 medium, 2 hard).
int tolerance_for_difficulty(int difficulty);
