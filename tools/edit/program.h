// The track editor's program: its window, what it shows, the actions people take in it, and the
// drive and the computer-car check on the track being edited.
#pragma once

#include <allegro.h>

#include "tools/edit/edit.h"

constexpr int DEFAULT_WINDOW_W = 1024;
constexpr int DEFAULT_WINDOW_H = 768;
// The panel, the menus and the race's 640 x 480 need at least this much.
constexpr int MIN_WINDOW_W = 800;
constexpr int MIN_WINDOW_H = 600;
// The window's canvas is one byte a pixel: beyond a large desktop a size is a mistake, not a wish.
constexpr int MAX_WINDOW_W = 7680;
constexpr int MAX_WINDOW_H = 4320;
constexpr int MENU_BAR_H = 16;
constexpr int STATUS_BAR_H = 16;
constexpr int PANEL_W = 300;
constexpr int OVERVIEW_CELL = 2; // pixels a cell in the overview: 150 cells fill the panel's width
constexpr int TEXT_H = 8;        // the library's own font
constexpr int TEXT_W = 8;

constexpr int ZOOM_COUNT = 4;
extern const int ZOOM_PIXELS[ZOOM_COUNT]; // 32, 16, 8, 4 pixels a cell

enum EditTool { TOOL_BRUSH, TOOL_LINE, TOOL_RECTANGLE, TOOL_FILL, TOOL_SELECT, TOOL_START, TOOL_CHECKPOINT, TOOL_COUNT };
extern const char *const TOOL_NAMES[TOOL_COUNT];
// What each tool does, in the words its button's hover shows.
extern const char *const TOOL_HINTS[TOOL_COUNT];

// Computer cars the drive may add to the player's car.
constexpr int MAX_DRIVE_COMPUTER_CARS = MAX_RACERS - 1;

struct Rect {
  int x, y, w, h;
};

inline int rect_holds(const Rect &r, int x, int y) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; }

// Everything the window shows besides the document.
struct EditorState {
  int width; // window
  int height;
  int view_x; // world pixel at the map view's top-left corner
  int view_y;
  int zoom; // index into ZOOM_PIXELS
  int tool;
  int brush; // index into BRUSH_SIZES
  int symbol; // ground symbol painted
  int grid_shown;
  int selected_checkpoint; // -1 none
  int selected_problem;    // -1 none
  int problem_scroll;      // first text line of the problem list shown
  int has_selection;       // a rectangle of blocks chosen for copying
  int selection[4];        // gx0, gy0, gx1, gy1
  int computer_cars;       // beside the player in a drive
  int problems;            // after the last compile
  int needs_compile;
  int needs_redraw;
  int quit;
  int help_shown;
  int open_menu; // -1 none
  int check_shown; // the report of the check with computer cars and its paths are drawn
  int check_race;  // whose paths are drawn
  int problem_list_top; // window row of the problem list's title, below the check's report
  int log_shown;        // the page of every message since the start
  int paste_pending;    // Ctrl+V was pressed: the copy follows the pointer until a click puts it down
  char message[PROBLEM_TEXT_SIZE + 64];
  Rect map_area, overview_area, tools_area, palette_area, grounds_area, problems_area;
};

extern EditorState ed;
extern BITMAP *canvas; // the whole window, drawn and then copied to the screen

// The colours of the checked cars' paths, car by car, with the names the report gives them.
constexpr int PATH_COLOUR_COUNT = 4;
struct PathColour {
  int r, g, b;
  const char *name;
};
extern const PathColour PATH_COLOURS[PATH_COLOUR_COUNT];

// Palette indices found in the game's palette for the editor's own drawing.
struct EditorColours {
  int text, dim_text, panel, panel_light, highlight, warning, good, grid, route, route_home, start, mark,
      black, white, selection, path[PATH_COLOUR_COUNT];
};
extern EditorColours colours;

// ---- input.cpp: mouse and key events, queued as they happen -------------

enum InputKind { INPUT_KEY, INPUT_PRESS, INPUT_RELEASE, INPUT_MOVE, INPUT_WHEEL };

struct InputEvent {
  int kind;
  int code;   // scancode; mouse button 1 left, 2 right, 3 middle; wheel steps
  int shifts; // key_shifts at the time
  int x, y;   // pointer
};

// Starts the queue's callbacks; events from then on are kept until taken.
void start_input_queue();
// The oldest event not yet taken; 0 when there is none.
int next_input_event(InputEvent *event);
// Drops every queued event (after a dialog or a race, which read the devices themselves).
void flush_input_events();

// ---- screen.cpp: drawing ------------------------------------------------

// Scaled cell pictures and the editor's colours, from the loaded datafiles; 0 when out of memory.
int prepare_pictures();
void layout_areas();
void draw_editor();
// The world pixel at window point (x, y) of the map view, and the block and cell there.
void window_to_world(int x, int y, int *wx, int *wy);
void block_at(int x, int y, int *gx, int *gy);
void world_to_window(int wx, int wy, int *x, int *y);
void clamp_map_view();
// 1 when the pointer is over the track's world, whose pixel it is at in (wx, wy).
int pointer_on_world(int *wx, int *wy);
void centre_view_on_cell(int cx, int cy);
void set_zoom(int zoom, int keep_x, int keep_y);
// The panel's buttons: tool t, the grid switch, brush size b.
Rect tool_button(int t);
Rect grid_button();
Rect brush_button(int b);
// Ground codes not yet in the legend, which a click in the panel adds; how many.
int ground_codes_missing(int *codes, int max);
// What the panel shows at window point (x, y): the legend symbol, or the code of a ground not in
// the legend; -1 where there is none.
int legend_entry_under(int x, int y);
int ground_picture_under(int x, int y);
// The menu whose title is at x on the menu bar, or -1.
int menu_at(int x);
// Menu m's entries: their window rectangles and the action each runs; how many.
int menu_entries(int m, int *actions, Rect *rects, int max);
// The gap in cells between two marks (-1 is the start), and whether it is longer than the guide's
// spacing or a rule refuses the driving line between them.
int checkpoint_gap_cells(int from, int to);
int gap_too_far(int from, int to);
// The gaps on either side of checkpoint k, for the status bar; "" when k has no stretch both sides.
void gap_readout(int k, char *text, int size);
// Text lines of the problem list and the problem each belongs to.
int problem_list_lines(int *owner, char lines[][PANEL_W / TEXT_W + 1], int max);

// ---- actions.cpp: every action, its key and its menu entry --------------

enum EditorMenu { MENU_FILE, MENU_EDIT, MENU_TOOLS, MENU_VIEW, MENU_TRACK, MENU_HELP, MENU_COUNT };
extern const char *const MENU_TITLES[MENU_COUNT];

struct EditorAction {
  int menu;
  const char *label;
  int key; // scancode, with the modifiers below held
  int shifts;
  int key2; // another key for the same action, 0 when none
  int shifts2;
  void (*run)(void);
};

extern const EditorAction ACTIONS[];
extern const int ACTION_COUNT;

// "Ctrl+Shift+Z" for a key and its modifiers.
void key_text(int key, int shifts, char *text, int size);
// The key that chooses tool t, as key_text writes it.
void tool_key_text(int tool, char *text, int size);
// Runs the action bound to the key; 1 when one was.
int run_key_action(int key, int shifts);
// The window title: the file, whether it is saved, the problems and the last message.
void show_state_in_title();
void say(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Every message said since the editor started, with the time it was said; the last
// MESSAGE_LOG_SIZE are kept, message i at i % MESSAGE_LOG_SIZE.
constexpr int MESSAGE_LOG_SIZE = 1000;
struct LoggedMessage {
  char time[12]; // "14:05:09"
  char text[sizeof ed.message];
};
extern LoggedMessage message_log[MESSAGE_LOG_SIZE];
extern int messages_said;
// The ground of the block under window point (x, y) becomes the one painted with.
void pick_ground_at(int x, int y);
// Puts the copied blocks down with their top-left block at (gx, gy).
void paste_at_block(int gx, int gy);
// Says the zoom, after any change of it.
void say_zoom();
// Asks about unsaved changes; 1 when the caller may go on (saved or discarded), 0 to stay.
int may_discard_changes();
void request_quit();
// After a new or opened document: nothing selected, the rules to run, road to paint with.
void document_replaced();
// Loads a file given on the command line or chosen in the dialog, offering its recovery copy
// first when there is one; reports a failure.
void open_file(const char *path);
// Offers the recovery copy of `path` (null or "" for a new track) when there is one: 1 when it was
// opened, 0 when there is none or it was not wanted (kept, or deleted when asked).
int offer_recovery(const char *path);
// ---- drive.cpp: a race on the track being edited -------------------------

void drive_track();
// The keys of a drive, as the game's arrow-key layout reads them.
constexpr const char *DRIVE_KEYS = "Left and Right steer, Enter accelerates; Esc comes back to the editor";
// Compiles the track; 1 when a race can be run on it (a start and two checkpoints at least), else
// says that `what` needs them.
int track_can_race(const char *what);
// ---- game.cpp: the track raced in the real game ---------------------------

// The menu's track the game is given the edited track as: the one its menu starts on.
constexpr int RACE_TRACK_NUMBER = 1;
// Writes the map into a fresh folder and starts the game there; refused while the track has a
// problem or the game from the last time still runs.
void race_in_game();
// 1 while the game started by race_in_game runs; once it has ended, its folder is removed.
int game_running();

// ---- check.cpp: the check with computer cars ------------------------------

// Races the track off the screen behind a progress bar (Esc stops) and keeps the report.
void check_with_computer_cars();
// The paths of the check's next race (easy, medium, hard) on the map.
void next_check_race();
// Shows or hides the check's report and paths.
void toggle_check_report();
// Puts the report away once the track is no longer the one checked.
void forget_stale_check();
int check_report_shown();
// -1 when every car of every race checked finished.
int check_all_finished();
void draw_check_paths();
// The report as text lines for the panel; how many.
int check_report_lines(char lines[][PANEL_W / TEXT_W + 1], int max);
