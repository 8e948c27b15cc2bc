// Game shell: start-up, the game states, the command line, close requests, the timer callbacks and
// the pacing loop, which the top of the game and the tools call. The limits, run-wide values,
// settings and counters every subsystem reads are in shell/values.h.
#pragma once

#include <atomic>
#include <csignal>
#include <cstdio>

#include "shell/values.h"

// ---- game_main.cpp ------------------------------------------------------

enum GameState { STATE_TITLE = 1, STATE_PLAY = 2, STATE_SHUTDOWN = 3 };

extern int game_state;
// The status game_main returns: 0, or 1 once the online game it was started for failed (no
// network, no port to listen on, no host found, a guest left with Esc before it ever joined).
extern int exit_status;

// The program's main routine: start-up, then the state loop until EXIT. Returns exit_status after
// a normal EXIT; fatal start-up failures end the process with exit status -1 and never return.
int game_main();

// The game's view layout: view 0 alone over the whole 640 x 480 screen, or views 0 and 1 in its
// top and bottom halves when two views are wanted, with the screen's top-left corner at
// (screen_x, screen_y) (the editor's drive puts it in the middle of a bigger window). Marks each
// view active when it is laid out and its bitmaps could be made.
void layout_views(int two_views, int screen_x = 0, int screen_y = 0);

// ---- data_folder.cpp ----------------------------------------------------

// The installation's data folder relative to the folder its executable is installed to.
extern const char INSTALLED_DATA_FROM_GAMES[];

// The folder an executable at path `executable` reads its files from: the installation's data
// folder beside it (INSTALLED_DATA_FROM_GAMES) when that is a folder, else the executable's own
// folder. 1 when it fits in `size` bytes, 0 when not.
int data_folder_of(const char *executable, char *out, int size);

// install_allegro(system_id, ...) with file names passed to and from the library as the bytes
// the file system holds, in every locale (the programs start the library through it).
int install_library(int system_id);

// The bytes of a path as the file system holds them, from the form the library's
// get_executable_name gives it in; 1 when they fit in `size` bytes, 0 when not.
int path_bytes_of_library_name(const char *name, char *out, int size);

// Sets data_folder from the running executable's path (after install_allegro).
void find_data_folder();

// The software synthesiser's instrument patches, made at build time beside the datafiles.
#define PATCHES_FILE "patches.dat"

// Points the library's synthesiser at PATCHES_FILE where data_file_path finds it, when it is
// there (before install_sound). The library only looks beside the executable; an installed game keeps its
// patches with its other files. Goes into the library's in-memory configuration: nothing is written.
// 0 (after saying so) when the patches the synthesiser would take are not a regular file: then
// no software synthesiser may start. -1 otherwise.
int use_data_folder_patches();

// ---- new_file.cpp: files written in place of old ones --------------------

// Room for any path the system takes (PATH_MAX); a longer one is refused, never cut.
constexpr int FILE_NAME_SIZE = 4096;

// What writing over `path` meets: the file the name leads to through its symbolic links, and what
// about it asks for care before it is replaced.
struct OutputFacts {
  char target[FILE_NAME_SIZE];
  int exists;
  int read_only;
  int links; // hard links: other names that keep the old file when this one gets a new file
  long long size;
  long long mtime_sec;
  long mtime_nsec;
  unsigned long long device;
  unsigned long long inode;
};

// 1 with the facts; 0 when `path` cannot be written over at all (not a regular file, a name too
// long, a link that leads nowhere it can follow), with the reason.
int inspect_output(const char *path, OutputFacts *facts, char *why, int why_size);

// A new file made beside the file a name leads to, to take its place once whole: begin it (it is
// open in `fd`, with the old file's permissions, or the usual ones less the umask), write it (or
// close `fd` and write `temp` by name), finish it (synced and closed), then put it in place (renamed
// over the old one). Each 1 done, 0 with the reason; after a failure, abandon it (it is removed).
struct NewFile {
  char shown[FILE_NAME_SIZE];  // the name as given, for messages
  char target[FILE_NAME_SIZE]; // what it replaces
  char temp[FILE_NAME_SIZE + 160];
  int fd;
};
int begin_new_file(NewFile *f, const char *path, char *why, int why_size);
// Every byte is written, or it is a failure.
int write_new_file(NewFile *f, const void *bytes, long size, char *why, int why_size);
int finish_new_file(NewFile *f, char *why, int why_size);
int put_new_file_in_place(NewFile *f, char *why, int why_size);
void abandon_new_file(NewFile *f);

// The folder that holds `path` ("." for a bare name), into FILE_NAME_SIZE bytes.
void folder_of(const char *path, char *folder);

// The whole of it for bytes held in memory.
int write_file_safely(const char *path, const void *bytes, long size, char *why, int why_size);

// Removes the new files that saves of `path` by processes no longer running left beside the file
// its name leads to (a save cut short by SIGKILL or a crash), when they are this user's.
void remove_stale_new_files(const char *path);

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

// Whether everything written to `out` reached it: flushes it, and when anything was lost (a full
// disk, a closed pipe) says so on standard error, after the name of `program`, and returns 0. The
// programs ask it of standard output before they end, so a lost report is never a success.
int output_written(FILE *out, const char *program);

// ---- demo_files.cpp -----------------------------------------------------

// What the command line asks of a demo file.
enum DemoRun { DEMO_RUN_NONE = 0, DEMO_RUN_PLAY, DEMO_RUN_TIME };
// --record FILE: every race of the run is written, the first to FILE, the n-th to FILE.n.
extern char record_path[FILE_NAME_SIZE];
// --playdemo FILE or --timedemo FILE.
extern char demo_path[FILE_NAME_SIZE];
extern int demo_run;

// Reads --record, --playdemo or --timedemo at argv[at]: the arguments used, -1 for a bad one
// (reported on `err`), 0 when it is none of them.
int read_demo_option(int argc, char **argv, int at, FILE *err);
// Once the command line is read: 1 when --record can write where it says and the demo to play
// reads whole, else 0 with the reason on `err`.
int check_demo_options(FILE *err);
// 1 when a demo may be written at `path` (a regular file or none, in a folder that can be
// written); 0 with the reason. Only looks: nothing is made or opened for long.
int check_record_path(const char *path, char *why, int why_size);
// The name race number `race` (from 1) of a run is recorded to; 1 when it fits in `size`.
int recorded_race_path(const char *path, int race, char *out, int size);
// Reads a demo file (a regular file only, refused whole when any of it is damaged): 1, or 0 with
// the reason, naming the file and the line and field at fault.
struct Demo;
int read_demo_file(const char *path, Demo *demo, char *why, int why_size);
// Makes every race of the run write its demo (after --record).
void start_recording_races();
// After start-up: plays or times the demo of the command line; the exit status.
int run_demo_state();

// ---- close_request.cpp --------------------------------------------------

// The signals that end the game as EXIT does: a polite kill, Ctrl-C, the terminal going away.
constexpr int END_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};

// Set (to 1) by the window's close button or one of END_SIGNALS; never cleared.
extern std::atomic<int> close_requested;

// What the close button and the signal handler do: set close_requested. Safe in a signal handler.
void request_close();

// Hands END_SIGNALS to request_close, replacing the library's handlers (after install_allegro).
void install_end_signal_handlers();

// The library's boxes (alert, the file selector) end as if Esc were pressed once a close was
// requested, instead of keeping the program open (after install_keyboard for the key).
void end_boxes_on_close_request();

// The close button and END_SIGNALS both request the close, and end the library's boxes (after
// install_allegro).
void install_close_requests();

// Shows a start-up message in the library's message box, with any screen mode dropped first; on
// standard error when the library has no system driver (no display). While the box is open
// END_SIGNALS end the program at once, and the box ends with the program, however it ends.
void show_start_up_message(const char *text);

// After install_library failed: gives allegro_error the reason when the library left it empty
// (it gives none when no display can be opened), for the message that says the start failed.
void explain_library_failure();

// When a close was requested, sets quit_requested and game_state as EXIT does and returns 1;
// else 0. The pacing loop and the state loop ask it, so every screen ends in its own order.
int honour_close_request();

// ---- ticks.cpp ----------------------------------------------------------

void race_clock_handler();
void logic_tick_handler();
void seconds_handler();

// Locks the counters and callbacks for the timer and installs the three callbacks in order.
void install_tick_counters();

// How run_paced_loop paces the screens: PACE_BY_TIMER (the game's own) draws a frame on every
// pass and never rests, so that frames come as fast as the machine allows; PACE_POWER_SAVE
// (--power-save) draws only after a pass that ran a logic step and otherwise rests until the next
// tick is near; PACE_FLAT_OUT (a demo timed) runs one logic step and one drawing a pass without
// waiting for the timer. The race is the same every way: only how often and how fast it is drawn
// differs.
enum Pacing { PACE_BY_TIMER = 0, PACE_POWER_SAVE, PACE_FLAT_OUT };
extern int pacing;

// Called by the power-saving loop when no logic step is owed and the current state is already
// drawn: the real game gives up the processor (rest); tests install a hook that counts the rests.
extern void (*pace_idle_hook)(void);

// Called by run_paced_loop on every pass that owes logic steps, before them, on every screen: the
// online game's network is served through it while the host shows its title or a demonstration.
// Null when nothing needs it.
extern void (*paced_loop_service)(void);

// Called after every pass that does not end the loop, in either mode; null in the game. Tests
// install a simulated timer here, advancing the counters as the time a pass takes would.
extern void (*pace_pass_hook)(void);

// Milliseconds the power-saving loop rests, `since_tick_ms` after the loop last found a tick owed:
// until a quarter of a millisecond before the next tick is due, at least a quarter, and never past
// the next tick (a clock that went back).
double idle_rest_ms(double since_tick_ms);

// Sends what was drawn to the display and takes the events that came from it, at once rather than
// at the library's next background cycle (display_link.cpp). Does nothing without an X display.
void sync_with_display();

// The one loop every screen runs: each pass runs every owed logic step back to back, then draws
// once (in the power-saving loop only when a step ran or nothing was drawn yet), then leaves when
// done() is non-zero, or before anything else once honour_close_request() says a close was asked
// for. The first frame is drawn at once.
void run_paced_loop(void (*step)(void), void (*draw)(void), int (*done)(void));
