// Game shell: the limits, the run-wide values and settings, the data folder and the tick counters
// that every subsystem reads. Start-up, the game states and the pacing loop are in shell/shell.h.
#pragma once

#include <atomic>
#include <cstdio>

// Seven car slots: up to five racers, and two spare slots the records keep for whole-run tables.
constexpr int MAX_CARS = 7;

constexpr int SCREEN_W_PIXELS = 640;
constexpr int SCREEN_H_PIXELS = 480;

// The rate of the logic tick every screen steps on.
constexpr int LOGIC_TICKS_PER_SECOND = 30;

// ---- data_folder.cpp ----------------------------------------------------

// Longest path of a folder or file the game reads.
constexpr int DATA_PATH_MAX = 4096;

// The folder the datafiles, the instrument patches and the tracks are read from when the working
// directory does not hold them; empty means the working directory alone (tests and tools that
// never call find_data_folder).
extern char data_folder[DATA_PATH_MAX];

// The path the game file `name` is read from: `name` itself when the working directory holds it
// (anything but a folder of that name), else `name` in data_folder. 1 when it fits in `size`
// bytes, 0 when not.
int data_file_path(const char *name, char *out, int size);

// ---- regular_file.cpp ---------------------------------------------------

// Opens `name` (in the folder open as descriptor `folder`, or AT_FDCWD) with open(2)'s `flags`,
// only when it is a regular file: opened without waiting, so that a FIFO cannot block (nor a
// device feed the game for ever), and judged by what was opened. A file made by O_CREAT gets mode
// 0666 less the umask. The descriptor, or -1 with errno set; *not_regular (when asked for) is 1
// when something is there that is not a regular file (a folder, a FIFO, a device, a socket).
int open_regular_at(int folder, const char *name, int flags, int *not_regular);
int open_regular(const char *path, int flags, int *not_regular);

// The same for reading in binary, as a stream; null when it cannot be opened or is not regular.
FILE *open_regular_file(const char *path, int *not_regular);

// Why the last of these failed, in words: "not a regular file", or the system's reason.
const char *open_failure(int not_regular);

// ---- reasons.cpp --------------------------------------------------------

// -1 when the player asked (--verbose) for the reason behind every refused file.
extern int verbose_reasons;

// One line on why a file was refused, `format` as printf's without the newline: on standard error
// with --verbose, or in a program with no display, which can show no box; else nowhere, as the
// game's own box already says that the file was refused. Every such reason goes through here.
void report_reason(const char *format, ...) __attribute__((format(printf, 1, 2)));

// ---- ticks.cpp ----------------------------------------------------------

extern std::atomic<int> logic_ticks;
extern std::atomic<int> race_clocks[MAX_CARS];
extern std::atomic<int> seconds_counter;

// While above 0 the timer callbacks count nothing: a race simulated inside a running program
// keeps its clocks to the ticks it simulates itself.
extern std::atomic<int> tick_counters_held;
// While above 0 only logic_ticks counts: a race paced by the timer that advances its own clocks
// tick by tick (the online race, which two machines must clock alike).
extern std::atomic<int> race_clocks_held;

// While above 0 the timer keeps back what it would add to the race clocks and the seconds counter,
// for the next race tick to take (begin_tick_inputs): a recorded race's tick reads the counters of
// one moment, as its demo keeps them, not counters that move between one car's step and the next.
extern std::atomic<int> race_clocks_deferred;
extern std::atomic<int> deferred_hundredths;
extern std::atomic<int> deferred_seconds;

// Advances every counter as the timer would over logic tick number n (n = 1, 2, ...): one logic
// tick, floor(10n/3) - floor(10(n-1)/3) hundredths on every race clock, and a second every 30 ticks.
// Tests and the simulator use it in place of the real timer.
void simulate_timer_tick(long n);
// What it adds over tick n to each race clock, and to the seconds counter.
int timer_hundredths_of_tick(long n);
int timer_seconds_of_tick(long n);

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
