// Options menu: twelve rows of settings, a help line, a navigation hint and the track's minimap.
#include "frontend/frontend.h"

#include <cstdio>
#include <cstring>

#include "input/input.h"
#include "shell/assets.h"
#include "shell/shell.h"
#include "track/track.h"

const char *const menu_labels[MENU_ITEM_COUNT] = {
    "START",
    "SOUND VOLUME",
    "MUSIC VOLUME",
    "NUMBER OF PLAYERS",
    "PLAYER 1 CONTROLS",
    "PLAYER 2 CONTROLS",
    "TRACK TO LOAD",
    "MUSIC TO PLAY",
    "AMOUNT OF LAPS",
    "DIFFICULTY",
    "NUMBER OF RACERS",
    "EXIT",
};

const char *const menu_help[MENU_ITEM_COUNT] = {
    "Start the game",
    "Adjust the volume of the sound fx, button 1 turns off",
    "Adjust the volume of the music",
    "One or a Two player game",
    "Which control type will player 1 use",
    "Which control type will player 2 use",
    "Pick the map you want to play on",
    "Pick the music you want, button 1 starts it",
    "Pick the amount of laps",
    "How smart is the computer",
    "How many people to race with (duh)",
    "quit the program",
};

// Shown by DeviceChoice number.
static const char *const DEVICE_CHOICE_NAMES[4] = {
    "Joystick1", "Joystick2", "Arrow keys, Enterto Go", "W,A,S,D, F to Go"};
constexpr int LAST_DEVICE_CHOICE = CHOICE_WASD_KEYS;

MenuState menu_state;

void play_song_or_stop(int index) {
  if (index < 0)
    stop_midi();
  else if (index < SONG_COUNT)
    play_song(index);
}

void (*menu_song_hook)(int index) = play_song_or_stop;

void menu_value_text(int row, char *text) {
  int v = settings[row];
  text[0] = '\0';
  if (row == ITEM_SOUND_VOLUME) {
    if (sound_on == -1) snprintf(text, MENU_VALUE_TEXT_SIZE, "%d", v);
    else snprintf(text, MENU_VALUE_TEXT_SIZE, "OFF");
  } else if (row == ITEM_PLAYERS) {
    snprintf(text, MENU_VALUE_TEXT_SIZE, "%s", v == 0 ? "1 PLAYER" : "2 PLAYERS");
  } else if (row == ITEM_P1_CONTROLS || row == ITEM_P2_CONTROLS) {
    if (v >= 0 && v <= LAST_DEVICE_CHOICE) snprintf(text, MENU_VALUE_TEXT_SIZE, "%s", DEVICE_CHOICE_NAMES[v]);
  } else if (row == ITEM_TRACK) {
    if (v > 0) snprintf(text, MENU_VALUE_TEXT_SIZE, "%d", v);
  } else if (row == ITEM_MUSIC) {
    if (v >= 0) snprintf(text, MENU_VALUE_TEXT_SIZE, "%d", v + 1);
    else snprintf(text, MENU_VALUE_TEXT_SIZE, "OFF");
  } else if (row == ITEM_DIFFICULTY) {
    if (v >= 0 && v < DIFFICULTY_COUNT) snprintf(text, MENU_VALUE_TEXT_SIZE, "%s", DIFFICULTY_NAMES[v]);
  } else if (row != ITEM_START && row != ITEM_EXIT) {
    snprintf(text, MENU_VALUE_TEXT_SIZE, "%d", v);
  }
}

const char *navigation_hint(int device) {
  switch (device) {
  case ArrowKeys: return "Use Arrow keys and Enter To navigate thru the menu";
  case Joystick1: return "Use joystick1 and button 1 To navigate thru the menu";
  case WasdKeys: return "Use W,A,S,D and F To navigate thru the menu";
  case Joystick2: return "Use joystick2 and button 1 To navigate thru the menu";
  default: return nullptr;
  }
}

// Left (direction -1) or right (+1) on a row; limits come afterwards from clamp_settings.
static void change_value(int row, int direction) {
  int &v = settings[row];
  if (row == ITEM_PLAYERS) {
    v = v == 0 ? 1 : 0;
  } else if (row == ITEM_P1_CONTROLS || row == ITEM_P2_CONTROLS) {
    if (direction < 0 && v > 0) v--;
    if (direction > 0 && v < LAST_DEVICE_CHOICE) v++;
  } else if (row == ITEM_DIFFICULTY) {
    // Both directions cycle the same way.
    v = v == 0 ? 1 : v == 1 ? 2 : 0;
  } else {
    v += direction;
  }
}

void show_unraced_track_alert(const char *line1, const char *line2) {
  alert(line1, line2, NULL, "Ok", NULL, KEY_ESC, KEY_ENTER);
}

void (*unraced_track_alert)(const char *line1, const char *line2) = show_unraced_track_alert;

static void no_box(const char *, const char *) {}

// The loader's own box for an invalid map, while a stand-in takes its place (which may pass a box
// on to it).
static void (*box_of_the_loader)(const char *filename, const char *reason) = nullptr;

// Track n read into the track map with `box` standing in for the loader's box.
static int load_track_with_box(int n, void (*box)(const char *filename, const char *reason)) {
  box_of_the_loader = invalid_map_alert;
  invalid_map_alert = box;
  int loaded = load_track_number(n);
  invalid_map_alert = box_of_the_loader;
  return loaded;
}

// The race runs on the map as START finds it: read once more, and a track whose file cannot be
// loaded is never raced (on an empty map, or on another track's leftovers). Its box says why
// instead of the loader's own, and the menu stays. 1 when the race may start.
static int track_can_be_raced() {
  int n = settings[ITEM_TRACK];
  if (load_track_with_box(n, no_box) == 1) return 1;
  MenuState &m = menu_state;
  if (m.repeat_lock != 0) return 0;
  m.repeat_lock = -1;
  char line1[48], line2[MAP_FAULT_SIZE + 32];
  snprintf(line1, sizeof line1, "Track %d cannot be raced.", n);
  snprintf(line2, sizeof line2, TRACK_FILE_PATTERN ": %s", n, track_map_fault);
  unraced_track_alert(line1, line2);
  return 0;
}

// Button 1 on a row.
static void press_button(int row) {
  MenuState &m = menu_state;
  if (row == ITEM_START) {
    if (track_can_be_raced()) m.done = -1;
  } else if (row == ITEM_SOUND_VOLUME) {
    if (m.repeat_lock != 0) return;
    m.repeat_lock = -1;
    sound_on = sound_on == -1 ? 0 : -1;
  } else if (row == ITEM_MUSIC) {
    // Not held off by the lock: a held button restarts the song at every step.
    menu_song_hook(settings[ITEM_MUSIC]);
  } else if (row == ITEM_EXIT) {
    quit_requested = -1;
    game_state = STATE_SHUTDOWN;
    m.done = -1;
  }
}

void menu_open() {
  menu_state.selected_item = ITEM_SOUND_VOLUME;
  menu_state.repeat_lock = -1;
  menu_state.repeat_delay = MENU_REPEAT_DELAY;
  menu_state.done = 0;
  menu_state.loaded_track = 0;
  menu_state.box_shown = 0;
}

// Repeat timing: an action locks, and the lock is released on the fifth step after it.
static void count_repeat_delay() {
  MenuState &m = menu_state;
  if (m.repeat_lock == -1) m.repeat_delay--;
  if (m.repeat_delay < 1) {
    m.repeat_lock = 0;
    m.repeat_delay = MENU_REPEAT_DELAY;
  }
}

// Only the first input that applies acts: a possible move beats a value edit beats the button.
static void act_on_controls(const ControlRecord &c) {
  MenuState &m = menu_state;
  if (c.up && m.selected_item > ITEM_START) {
    if (m.repeat_lock == 0) {
      m.selected_item--;
      m.repeat_lock = -1;
    }
  } else if (c.down && m.selected_item < ITEM_EXIT) {
    if (m.repeat_lock == 0) {
      m.selected_item++;
      m.repeat_lock = -1;
    }
  } else if (c.left && m.repeat_lock == 0) {
    change_value(m.selected_item, -1);
    m.repeat_lock = -1;
  } else if (c.right && m.repeat_lock == 0) {
    change_value(m.selected_item, 1);
    m.repeat_lock = -1;
  } else if (c.button1) {
    press_button(m.selected_item);
  }
}

void menu_step() {
  read_controls(&controls[0]);
  count_repeat_delay();
  act_on_controls(controls[0]);
  clamp_settings();
}

// rectfill's square from (x, y) to (x + size, y + size), corners included and clipped, written
// straight into the rows: the minimap is an 8-bit memory bitmap, and 22,500 library calls a frame
// would cost more than the rest of the menu.
static void fill_square(BITMAP *b, int x, int y, int size, int colour) {
  int x2 = x + size < b->w ? x + size : b->w - 1;
  int y2 = y + size < b->h ? y + size : b->h - 1;
  for (int py = y; py <= y2; py++)
    for (int px = x; px <= x2; px++) b->line[py][px] = (unsigned char)colour;
}

void draw_minimap() {
  int colours[CELL_CODE_LAST + 1];
  for (int code = 0; code <= CELL_CODE_LAST; code++) colours[code] = cell_kind(code)->minimap_colour;
  clear_bitmap(minimap_bitmap);
  // Column by column, top to bottom: each square covers the shared edge of the one before.
  for (int c = 0; c < MAP_CELLS; c++) {
    for (int r = 0; r < MAP_CELLS; r++) {
      int colour = colours[map_cell(c, r)];
      if (colour >= 0) fill_square(minimap_bitmap, c * MINIMAP_CELL, r * MINIMAP_CELL, MINIMAP_CELL, colour);
    }
  }
}

// Labels, values, the help line of the highlighted row and the hint for player 1's device.
static void draw_menu_texts(BITMAP *b, int selected_item) {
  char value[MENU_VALUE_TEXT_SIZE];
  for (int row = 0; row < MENU_ITEM_COUNT; row++) {
    int y = MENU_FIRST_ROW_Y + MENU_ROW_SPACING * row;
    int colour = row == selected_item ? MENU_BRIGHT_COLOUR : MENU_DIM_COLOUR;
    textout_ex(b, menu_font(), menu_labels[row], MENU_X, y, colour, -1);
    menu_value_text(row, value);
    if (value[0]) textout_ex(b, menu_font(), value, MENU_VALUE_X, y, MENU_BRIGHT_COLOUR, -1);
  }
  textout_ex(b, menu_font(), menu_help[selected_item], MENU_X, MENU_HELP_Y, MENU_BRIGHT_COLOUR, -1);
  const char *hint = navigation_hint(controls[0].type);
  if (hint) textout_ex(b, font, hint, MENU_X, MENU_HINT_Y, MENU_BRIGHT_COLOUR, -1);
}

// Whatever box the loader would raise for an invalid map, at most once while one track number
// stays chosen: the file is read on every frame, and a box on every frame would leave the menu
// unusable. Choosing another number and coming back shows it again.
static void box_once_per_track_number(const char *filename, const char *reason) {
  if (menu_state.box_shown == -1) return;
  menu_state.box_shown = -1;
  box_of_the_loader(filename, reason);
}

// The selected track read into the track map again, so that a file that appears, changes or goes
// while the menu shows is seen at once. A missing file leaves the map as it was.
static void read_selected_track() {
  int n = settings[ITEM_TRACK];
  if (n != menu_state.loaded_track) {
    menu_state.loaded_track = n;
    menu_state.box_shown = 0;
  }
  if (n < 1 || n > track_count) return;
  load_track_with_box(n, box_once_per_track_number);
}

// The frame in the buffer; the selected track read on the way unless the caller has just read it.
static void compose_menu_reading(int selected_item, int read_track) {
  BITMAP *b = frontend_buffer;
  clear_bitmap(minimap_bitmap);
  clear_bitmap(b);
  blit(bigpics_bitmap(MENU_BACKGROUND), b, 0, 0, 0, 0, b->w, b->h);
  draw_menu_texts(b, selected_item);
  if (read_track) read_selected_track();
  draw_minimap();
  blit(minimap_bitmap, b, 0, 0, b->w - MINIMAP_SIZE, MINIMAP_Y, MINIMAP_SIZE, MINIMAP_SIZE);
}

void compose_menu(int selected_item) { compose_menu_reading(selected_item, -1); }

void draw_menu(int selected_item) {
  compose_menu(selected_item);
  blit(frontend_buffer, screen, 0, 0, 0, 0, frontend_buffer->w, frontend_buffer->h);
}

// The online host's line of status under the rows, when there is one.
static void (*menu_status)(char *text, int size) = nullptr;

int status_line_breaks(const FONT *f, const char *text, int width, int *starts, int most) {
  int lines = 0, at = 0, length = (int)strlen(text);
  while (at < length && lines < most) {
    starts[lines++] = at;
    // The longest run from `at` that fits, then back to its last space unless it has none.
    int end = at;
    char piece[MENU_STATUS_TEXT_SIZE];
    while (end < length) {
      int n = end + 1 - at;
      memcpy(piece, text + at, n);
      piece[n] = '\0';
      if (text_length(f, piece) > width) break;
      end++;
    }
    if (end == at) end = at + 1;
    if (end < length) {
      int space = end;
      while (space > at && text[space] != ' ') space--;
      if (space > at) end = space;
    }
    at = end;
    starts[lines] = end;
    while (at < length && text[at] == ' ') at++;
  }
  if (lines == 0) starts[0] = 0;
  return lines;
}

int draw_text_lines(BITMAP *b, const FONT *f, const char *text, int x, int y, int spacing, int width, int most,
                    int colour) {
  int starts[MENU_STATUS_TEXT_SIZE + 1];
  if (most > MENU_STATUS_TEXT_SIZE) most = MENU_STATUS_TEXT_SIZE;
  int lines = status_line_breaks(f, text, width, starts, most);
  for (int i = 0; i < lines; i++) {
    char line[MENU_STATUS_TEXT_SIZE];
    int n = starts[i + 1] - starts[i];
    if (n >= (int)sizeof line) n = (int)sizeof line - 1;
    memcpy(line, text + starts[i], n);
    while (n > 0 && line[n - 1] == ' ') n--;
    line[n] = '\0';
    textout_ex(b, f, line, x, y + i * spacing, colour, -1);
  }
  return lines;
}

// The status line left of the minimap, broken at spaces into as many lines as it needs, the last
// of them on MENU_STATUS_Y: a long host name or reason is shown whole, never under the minimap.
static void draw_status_lines(BITMAP *b, const char *text) {
  int starts[MENU_STATUS_LINES + 1];
  int width = SCREEN_W_PIXELS - MINIMAP_SIZE - MENU_STATUS_MARGIN - MENU_STATUS_X;
  int lines = status_line_breaks(font, text, width, starts, MENU_STATUS_LINES);
  int y = MENU_STATUS_Y - (lines - 1) * MENU_STATUS_LINE_SPACING;
  draw_text_lines(b, font, text, MENU_STATUS_X, y, MENU_STATUS_LINE_SPACING, width, MENU_STATUS_LINES, MENU_BRIGHT_COLOUR);
}

// Everything a frame of the menu shows that can change while the menu is open.
struct MenuPicture {
  int selected_item;
  int settings[MENU_ITEM_COUNT];
  int sound_on;
  int hint_device;
  unsigned char map[MAP_BYTES];
  char status[MENU_STATUS_TEXT_SIZE];
};

static MenuPicture shown_menu;
static int menu_shown = 0; // -1 once this visit's screen shows shown_menu

// Whether the screen already shows the menu as it is now, the status line `status` included; when
// not, it is taken as what the next frame shows.
static int screen_shows_menu(const char *status) {
  static MenuPicture now;
  memset(&now, 0, sizeof now);
  now.selected_item = menu_state.selected_item;
  memcpy(now.settings, settings, sizeof now.settings);
  now.sound_on = sound_on;
  now.hint_device = controls[0].type;
  memcpy(now.map, track_map, sizeof now.map);
  snprintf(now.status, sizeof now.status, "%s", status);
  if (menu_shown && memcmp(&now, &shown_menu, sizeof now) == 0) return -1;
  memcpy(&shown_menu, &now, sizeof now);
  menu_shown = -1;
  return 0;
}

// One pass's frame: the menu with the row now highlighted, and the status line. The power-saving
// loop keeps the quiet menu it had: a frame the screen already shows is not drawn again (the track
// file is read all the same, so that a change to it is drawn).
static void draw_menu_screen() {
  char status[MENU_STATUS_TEXT_SIZE] = "";
  if (menu_status) menu_status(status, sizeof status);
  int read_track = -1;
  if (pacing == PACE_POWER_SAVE) {
    read_selected_track();
    if (screen_shows_menu(status)) return;
    read_track = 0; // read this pass already
  }
  compose_menu_reading(menu_state.selected_item, read_track);
  if (menu_status) draw_status_lines(frontend_buffer, status);
  blit(frontend_buffer, screen, 0, 0, 0, 0, frontend_buffer->w, frontend_buffer->h);
}
static int menu_done() { return menu_state.done; }

void run_menu_screen(void (*step)(void), void (*status)(char *text, int size)) {
  // The title or the records screen made them; made here only if neither ran.
  ensure_frontend_buffer();
  ensure_minimap_bitmap();
  clear_bitmap(frontend_buffer);
  clear_bitmap(screen);
  menu_open();
  menu_status = status;
  menu_shown = 0; // the screen was cleared on the way in
  // The first frame, with row 1 highlighted, before any step; then one every pass.
  draw_menu_screen();
  run_paced_loop(step, draw_menu_screen, menu_done);
  menu_status = nullptr;
  apply_settings();
  clear_bitmap(frontend_buffer);
  clear_bitmap(screen);
  release_frontend_buffer();
}

void run_options_menu() { run_menu_screen(menu_step, nullptr); }
