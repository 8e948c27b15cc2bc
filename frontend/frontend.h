// Front end: the title sequence, the options menu and the records screen.
#pragma once

#include <allegro.h>

#include "shell/shell.h"
#include "track/track.h"

// ---- buffers.cpp --------------------------------------------------------

// Shared by the three screens; the options menu releases the buffer when it closes.
extern BITMAP *frontend_buffer;
// Made once by the title and kept.
extern BITMAP *minimap_bitmap;
constexpr int MINIMAP_CELL = 1;
// The minimap shows every map cell: 150 cells of MINIMAP_CELL pixels a side.
constexpr int MINIMAP_SIZE = MAP_CELLS * MINIMAP_CELL;

// Makes the frontend buffer (640 x 480) unless it exists.
void ensure_frontend_buffer();
// Makes the minimap bitmap unless it exists.
void ensure_minimap_bitmap();
// Releases the frontend buffer (nothing when there is none); the next screen makes a new one.
void release_frontend_buffer();

// Text colours of the screens, palette indices.
constexpr int TITLE_PROMPT_COLOUR = 255;
constexpr int MENU_BRIGHT_COLOUR = 255; // highlighted label, values, help line, hint
constexpr int MENU_DIM_COLOUR = 15;     // labels of the rows not highlighted
constexpr int RECORD_HEADING_COLOUR = 6;
constexpr int RECORD_WINS_COLOUR = 25;
constexpr int RECORD_LINE_COLOUR = 3;

// ---- title.cpp ----------------------------------------------------------

constexpr int TITLE_STAGE_FALL = 6;     // the falling picture
constexpr int TITLE_STAGE_FINISHED = 7; // background, picture and blinking prompt
constexpr int TITLE_PROMPT_X = 128;     // a fifth of the screen width
constexpr int TITLE_PROMPT_Y = 400;
extern const char TITLE_PROMPT[];

// One call's state of the title; reset on entry.
struct TitleState {
  int done;     // -1 to leave
  int stage;    // 1 to 5 a picture drops in, 6 the falling picture, 7 finished
  int drop_y;   // y of the picture dropping in during stages 1 to 5
  int fall_x;   // position of the falling picture
  int fall_y;
  int fall_speed; // signed, pixels per logic step; down is positive
  int finished;   // -1 once stage 7 has been drawn
};

extern TitleState title_state;

// Title sequence; leaves demo_mode -1 when it timed out, else game_state STATE_PLAY.
void run_title();

// The title's phases, for the tests: start values, one logic step, one drawn pass.
void title_reset();
void title_step();
void title_draw();

// ---- menu.cpp -----------------------------------------------------------

extern const char *const menu_labels[MENU_ITEM_COUNT];
extern const char *const menu_help[MENU_ITEM_COUNT];

constexpr int MENU_X = 160;          // a quarter of the screen width
constexpr int MENU_VALUE_X = MENU_X + 250;
constexpr int MENU_FIRST_ROW_Y = 100;
constexpr int MENU_ROW_SPACING = 25;
constexpr int MENU_HELP_Y = 40;
constexpr int MENU_HINT_Y = 65;
constexpr int MINIMAP_Y = 325;
// Logic steps an action holds off the next one: six repeats a second at 30 steps.
constexpr int MENU_REPEAT_DELAY = 5;
constexpr int MENU_VALUE_TEXT_SIZE = 32;

// One visit's state of the options menu; reset when it opens.
struct MenuState {
  int selected_item; // highlighted row, 0 to 11
  int repeat_lock;   // -1 while the next action is held off
  int repeat_delay;  // logic steps left until the lock is released
  int done;          // set to leave the menu
  int loaded_track;  // track number the last frame read for the preview; 0 before the first frame
  int box_shown;     // -1 once an invalid map's box has shown since loaded_track was chosen
};

// Raised when START is pressed on a track whose file cannot be loaded, with the box's two lines;
// the menu stays open. Tests replace it to see it raised.
extern void (*unraced_track_alert)(const char *line1, const char *line2);
void show_unraced_track_alert(const char *line1, const char *line2);

extern MenuState menu_state;

// Starts song `index` looping, or stops the music for a negative index. The menu's MUSIC TO
// PLAY goes through it; tests replace it because a real song needs the timer.
extern void (*menu_song_hook)(int index);
void play_song_or_stop(int index);

void run_options_menu();
// The options menu's screen as run_options_menu runs it, stepped by `step` (menu_step, or a step
// that does more around it), with a line of `status` text under the rows unless it is null (the
// online host's).
constexpr int MENU_STATUS_Y = SCREEN_H_PIXELS - 20;
constexpr int MENU_STATUS_TEXT_SIZE = 512; // room for a host name of the longest kind and more
void run_menu_screen(void (*step)(void), void (*status)(char *text, int size));
// One frame of the menu with `selected_item` highlighted, composed in the frontend buffer: the
// background, the texts, the selected track read again from its file and its minimap. draw_menu
// then copies it to the screen.
void compose_menu(int selected_item);
void draw_menu(int selected_item);

// The menu's phases, for the tests: open on row 1 with the lock on; one logic step, which reads
// player 1's controls first.
void menu_open();
void menu_step();

// The value column text of a row into `text` (MENU_VALUE_TEXT_SIZE bytes); empty for no value.
void menu_value_text(int row, char *text);
// The navigation hint for player 1's device type, or null for none.
const char *navigation_hint(int device);
// Redraws the minimap from the track map: each cell with a minimap colour as one square.
void draw_minimap();

// ---- records.cpp --------------------------------------------------------

constexpr int RECORD_BLOCKS = 6; // car slot 6 has no block
constexpr int RECORD_LINE_X = 5;
constexpr int RECORD_LAP_X = 280;
constexpr int RECORD_FIRST_LINE_Y = 290;
constexpr int RECORD_LINE_SPACING = 32;

void run_records();
// The same screen with its logic step and end test given: the online race's records screen
// listens to the network and ends when the host's player 1 leaves it.
void run_records_screen(void (*step)(void), int (*done)(void));

// The records screen's parts, for the tests: one composed frame on the screen, its end test.
void draw_records();
int records_done();
