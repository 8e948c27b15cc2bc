// Every action of the editor, with its keys and its menu entry, and the dialogs some of them open.
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <unistd.h>

#include "shell/shell.h"
#include "tools/edit/program.h"

// Carries out the editor's commands. The ACTIONS table ties a menu entry and up to two key
// combinations to a function without arguments, and run_key_action looks a pressed key up in it.
// The functions work on the shared state in `ed` and `doc`: edits run between begin_change and
// end_change and ask for a new compile where the track's problems may differ, while a document
// swapped for another goes through document_replaced. Results are reported with say, which also
// fills the message log and the window title. Dialogs are run between before_dialog and
// after_dialog.
const char *const MENU_TITLES[MENU_COUNT] = {"File", "Edit", "Tools", "View", "Track", "Help"};

constexpr int CTRL = KB_CTRL_FLAG;
constexpr int SHIFT = KB_SHIFT_FLAG;
// key_matches compares only these bits, so lock keys, which the library reports in the same flags,
// do not stop a shortcut from working.
constexpr int MODIFIERS = KB_CTRL_FLAG | KB_SHIFT_FLAG | KB_ALT_FLAG;

// A ring: message n goes into slot n % MESSAGE_LOG_SIZE, over the oldest one once the log is full.
// messages_said is never wound back, so it gives both the next slot and how many messages there
// have been.
LoggedMessage message_log[MESSAGE_LOG_SIZE];
int messages_said;

// The text is formatted into ed.message first and copied to the log from there, so both are cut to
// their own size. An argument must not point into ed.message, which is being overwritten while the
// arguments are read. If the time cannot be had, the entry is kept with an empty time.
void say(const char *format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(ed.message, sizeof ed.message, format, args);
  va_end(args);
  LoggedMessage *m = &message_log[messages_said % MESSAGE_LOG_SIZE];
  time_t now = time(NULL);
  struct tm local;
  if (!localtime_r(&now, &local) || !strftime(m->time, sizeof m->time, "%H:%M:%S", &local)) m->time[0] = '\0';
  snprintf(m->text, sizeof m->text, "%s", ed.message);
  messages_said++;
  ed.needs_redraw = 1;
  show_state_in_title();
}

static const char *file_label() {
  return doc.path[0] ? base_name(doc.path) : "new track";
}

// Builds the title from the file, a star for unsaved changes, the problem count and the last
// message, if there is one: "gridrush-edit - oval.txt * - 1 problem - Undone". say calls this
// after every message; code that changes one of the other parts without a message must call it
// itself.
void show_state_in_title() {
  char title[PROBLEM_TEXT_SIZE + 400];
  // A name longer than any title bar shows is cut here, and only here.
  snprintf(title, sizeof title, "gridrush-edit - %.200s%s - %d problem%s%s%s", file_label(), doc.modified ? " *" : "",
           ed.problems, ed.problems == 1 ? "" : "s", ed.message[0] ? " - " : "", ed.message);
  set_window_title(title);
}

// The library's dialogs read the devices themselves and draw on the screen: the queue is emptied
// on the way in and out, and the editor is drawn again after them.
static void before_dialog() {
  flush_input_events();
  // The library's dialog procedures take their colours from these globals, so they are set before
  // a dialog is coloured or shown.
  gui_fg_color = colours.black;
  gui_bg_color = colours.white;
  gui_mg_color = colours.dim_text;
  show_mouse(screen);
}

static void after_dialog() {
  show_mouse(NULL);
  flush_input_events();
  ed.needs_redraw = 1;
}

// A file name from the library's file selector; 1 when one was chosen.
static int choose_file(const char *title, char *path, const char *extensions) {
  before_dialog();
  // `path` is both the starting place and the result, and must have room for FILE_NAME_SIZE bytes.
  int chosen = file_select_ex(title, path, extensions, FILE_NAME_SIZE, ed.width * 2 / 3, ed.height * 2 / 3);
  after_dialog();
  // An end signal that arrives while the selector is open counts as no choice, even if a name was
  // picked, and so does an empty name.
  return chosen && path[0] && !close_requested.load();
}

// The button chosen, from 1; 0 when the dialog was closed by an end signal (the same as Cancel).
static int ask(const char *line1, const char *line2, const char *b1, const char *b2, const char *b3, int c1, int c2,
               int c3) {
  before_dialog();
  // alert has two buttons and alert3 three, so a null `b3` decides which is called. Both number
  // the buttons from 1.
  int answer = b3 ? alert3(line1, line2, NULL, b1, b2, b3, c1, c2, c3) : alert(line1, line2, NULL, b1, b2, c1, c2);
  after_dialog();
  return close_requested.load() ? 0 : answer;
}

// Cuts `text` at a space so that the first part fits in `width` characters; the length taken.
static int wrap_at(const char *text, int width) {
  // With width 64, a text of 80 characters whose last space up to position 64 is at 60 gives 60.
  // With no space to cut at it gives 64 and splits the word. A space exactly at `width` counts,
  // since the part before it still fits.
  int n = (int)strlen(text);
  if (n <= width) return n;
  int cut = width;
  while (cut > 0 && text[cut] != ' ') cut--;
  return cut > 0 ? cut : width;
}

// A failure that must not go unseen: in a box, and in the status line after it.
static void complain(const char *what, const char *why) {
  // say comes first, so the message is already in the log and the status line when the box closes.
  // The box has room for two lines of at most 64 characters of the reason; what is left after them
  // appears only in the message.
  say("%s: %s", what, why);
  const int width = 64;
  char first[80], second[80];
  int cut = wrap_at(why, width);
  snprintf(first, sizeof first, "%.*s", cut, why);
  const char *rest = why + cut;
  while (*rest == ' ') rest++;
  snprintf(second, sizeof second, "%.*s", wrap_at(rest, width), rest);
  before_dialog();
  alert(what, first, second, "OK", NULL, KEY_ENTER, 0);
  after_dialog();
}

// Must follow any replacement of the document: the selected checkpoint, problem and rectangle are
// positions in the old one. It also picks the symbol to paint with, since the old one may not be
// in the new legend: the last road symbol, else the first symbol, else 0 for an empty legend.
void document_replaced() {
  ed.selected_checkpoint = -1;
  ed.selected_problem = -1;
  ed.has_selection = 0;
  ed.problem_scroll = 0;
  ed.needs_compile = 1;
  char symbols[256];
  int n = legend_symbols(symbols, sizeof symbols);
  int road = 0;
  for (int i = 0; i < n; i++)
    if (symbol_meaning((unsigned char)symbols[i]) == SYMBOL_ROAD) road = (unsigned char)symbols[i];
  ed.symbol = road ? road : (n ? (unsigned char)symbols[0] : 0);
}

// The boxes that ask before a file is replaced.
static int ask_to_replace(const char *question, const char *detail) {
  return ask(question, detail, "&Replace", "&Cancel", NULL, 'r', 'c', 0) == 1;
}

// 1 saved; 0 not (a failure in a box, or a question declined, said in the status line).
static int save_to(const char *path) {
  char why[FILE_NAME_SIZE + PROBLEM_TEXT_SIZE];
  // Both saving and exporting set this hook just before their call, so the question about
  // replacing a file comes up in a box of this editor.
  confirm_replace = ask_to_replace;
  int saved = save_track(path, why, sizeof why);
  if (saved < 0) say("Not saved: %s", why);
  else if (!saved) complain("Not saved", why);
  else say("Saved %s", path);
  // A declined question gives a negative number, which would count as true if it were returned as
  // it is.
  return saved == 1;
}

// A source path for the document: its own, or asked for (a map opened is saved as a new source).
static int save_as() {
  char path[FILE_NAME_SIZE];
  if (doc.path[0]) snprintf(path, sizeof path, "%s", doc.path);
  else if (!getcwd(path, sizeof path - 2)) path[0] = '\0';
  else strcat(path, "/");
  if (!choose_file("Save the track source as", path, "txt")) return 0;
  return save_to(path);
}

static int save() { return doc.path[0] ? save_to(doc.path) : save_as(); }

// Returns 1 when the document may be thrown away: nothing unsaved, saved just now, or Discard
// chosen. A save that fails or is called off gives 0, as do Cancel and an end signal, so the
// caller must stop and leave the document alone.
int may_discard_changes() {
  if (!doc.modified) return 1;
  int answer = ask("The track has unsaved changes.", "Save them first?", "&Save", "&Discard", "&Cancel", 's', 'd', 'c');
  if (answer == 1) return save() == 1;
  return answer == 2;
}

// Only sets the flag; the editor is not ended from in here.
void request_quit() {
  if (may_discard_changes()) ed.quit = 1;
}

// Returns 1 only when the recovered copy has become the document. Each other outcome gives 0: no
// copy, not now, deleted, or a copy that would not open. open_file then goes on to the file
// itself.
int offer_recovery(const char *path) {
  char recovery[FILE_NAME_SIZE], why[FILE_NAME_SIZE + PROBLEM_TEXT_SIZE], line[80];
  if (!recovery_copy_of(path, recovery, sizeof recovery)) return 0;
  snprintf(line, sizeof line, "%.60s holds them.", base_name(recovery));
  int answer = ask("Unsaved changes were kept when the editor was ended.", line, "&Recover", "&Not now",
                   "&Delete them", 'r', 'n', 'd');
  if (answer == 3) {
    if (remove_recovery_copy(recovery)) say("Deleted %s", recovery);
    else say("Cannot delete %s: %s", recovery, strerror(errno));
    return 0;
  }
  if (answer != 1) return 0;
  if (!open_recovery_copy(path, why, sizeof why)) {
    complain("Not recovered", why);
    return 0;
  }
  // The undo steps belong to the document that was just replaced, and applying them to this one
  // would mix the two.
  clear_history();
  document_replaced();
  say("Recovered %s: save to keep it", recovery);
  return 1;
}

void open_file(const char *path) {
  char why[FILE_NAME_SIZE + PROBLEM_TEXT_SIZE];
  // Asked first, because a recovered copy takes the place of the file, which is then not read
  // here.
  if (offer_recovery(path)) return;
  if (!open_track(path, why, sizeof why)) {
    complain("Not opened", why);
    return;
  }
  document_replaced();
  // An empty doc.path after a successful opening means there is no source to save over, so the
  // next Save asks for a name.
  say("Opened %s%s", path, doc.path[0] ? "" : " (save it as a source)");
}

// ---- the actions ------------------------------------------------------------

// Scales a new track may take, each dividing the map's side.
static const int NEW_SCALES[] = {1, 2, 3, 5, 6, 10};
constexpr int NEW_SCALE_COUNT = (int)(sizeof NEW_SCALES / sizeof NEW_SCALES[0]);
constexpr int DEFAULT_NEW_SCALE = 1; // index: scale 2

// The title and the scale of a new track; 1 when they were given.
static int ask_new_track(char *title, int size, int *scale) {
  static char labels[NEW_SCALE_COUNT][40];
  // Seven fixed entries, with the closing one, and one for each scale: 13 of the 14 are used with
  // six scales. Anyone adding an item must check this size.
  DIALOG dialog[8 + NEW_SCALE_COUNT];
  int n = 0;
  dialog[n++] = DIALOG{d_box_proc, 0, 0, 380, 96 + 14 * NEW_SCALE_COUNT, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL};
  dialog[n++] = DIALOG{d_text_proc, 10, 10, 360, 10, 0, 0, 0, 0, 0, 0, (void *)"Title of the new track:", NULL, NULL};
  // The positions of the title, the first scale and OK are kept as they are added, since the
  // answer and the chosen scale are read back by position.
  const int title_item = n;
  // d_edit_proc edits the caller's buffer in place, so what was typed is in `title` even after
  // Cancel.
  dialog[n++] = DIALOG{d_edit_proc, 10, 24, 360, 12, 0, 0, 0, 0, size - 1, 0, title, NULL, NULL};
  dialog[n++] = DIALOG{d_text_proc, 10, 46, 360, 10, 0, 0, 0, 0, 0, 0, (void *)"Cells each grid block stands for:", NULL, NULL};
  const int first_scale = n;
  for (int i = 0; i < NEW_SCALE_COUNT; i++) {
    int blocks = MAP_CELLS / NEW_SCALES[i];
    snprintf(labels[i], sizeof labels[i], "%d x %d (a grid of %d x %d)", NEW_SCALES[i], NEW_SCALES[i], blocks, blocks);
    // The 1 is the group number: radio buttons with the same number switch each other off, so one
    // scale at a time stays chosen.
    dialog[n++] = DIALOG{d_radio_proc, 20, 60 + 14 * i, 300, 12, 0, 0, 0, i == DEFAULT_NEW_SCALE ? D_SELECTED : 0,
                         1, 0, labels[i], NULL, NULL};
  }
  const int ok = n;
  int y = 66 + 14 * NEW_SCALE_COUNT;
  dialog[n++] = DIALOG{d_button_proc, 100, y, 80, 18, 0, 0, 13, D_EXIT, 0, 0, (void *)"OK", NULL, NULL};
  dialog[n++] = DIALOG{d_button_proc, 200, y, 80, 18, 0, 0, 27, D_EXIT, 0, 0, (void *)"Cancel", NULL, NULL};
  dialog[n++] = DIALOG{NULL, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL};
  before_dialog();
  // Has to come after before_dialog, which sets the two colours used here.
  set_dialog_color(dialog, gui_fg_color, gui_bg_color);
  centre_dialog(dialog);
  int answer = popup_dialog(dialog, title_item);
  after_dialog();
  // The title field counts as OK when it is what closed the dialog. On any other answer *scale is
  // left unset, so the caller must not read it.
  if (answer != ok && answer != title_item) return 0;
  *scale = NEW_SCALES[DEFAULT_NEW_SCALE];
  for (int i = 0; i < NEW_SCALE_COUNT; i++)
    if (dialog[first_scale + i].flags & D_SELECTED) *scale = NEW_SCALES[i];
  return 1;
}

static void new_track() {
  if (!may_discard_changes()) return;
  static char title[TITLE_SIZE - 7];
  int scale;
  title[0] = '\0'; // left empty, the track is "Untitled"
  if (!ask_new_track(title, sizeof title, &scale)) return;
  // The old document is gone from here on, so its history is cleared and its selections are reset
  // before anything else uses them. The message reads doc.blocks, which is the new grid's by then.
  new_document_at(scale, title);
  clear_history();
  document_replaced();
  layout_areas();
  say("New track at scale %d: a grid of %d x %d blocks", scale, doc.blocks, doc.blocks);
}

static void open_track_file() {
  if (!may_discard_changes()) return;
  // The selector starts in the folder of the open track, or the working folder.
  char path[FILE_NAME_SIZE];
  if (doc.path[0]) {
    // Cuts the path after its last slash: "tracks/oval.txt" becomes "tracks/". A path without a
    // slash becomes empty and is replaced by the working folder below.
    snprintf(path, sizeof path, "%s", doc.path);
    char *slash = strrchr(path, '/');
    if (slash) slash[1] = '\0';
    else path[0] = '\0';
  }
  if (!doc.path[0] || !path[0]) {
    if (!getcwd(path, sizeof path - 2)) path[0] = '\0';
    else strcat(path, "/");
  }
  if (choose_file("Open a track source or map", path, "txt;map")) open_file(path);
}

// The table holds functions that return nothing, so these two drop the result that
// may_discard_changes needs from save.
static void save_track_file() { save(); }
static void save_track_as() { save_as(); }

// The folder the export dialog opens in: that of the file the track was saved to or read from, so
// that a track from the game's folder of shipped maps is exported there; for a new track the
// working folder, unless that is the game's folder, where the home folder is offered instead.
static void export_folder(char *folder, int size) {
  const char *from = doc.path[0] ? doc.path : document_read_from();
  const char *slash = strrchr(from, '/');
  if (slash) {
    // The precision counts the slash too: for "maps/oval.map" it is at position 4, so 5
    // characters, "maps/", are copied.
    snprintf(folder, size, "%.*s", (int)(slash - from) + 1, from);
    return;
  }
  folder[0] = '\0';
  char cwd[FILE_NAME_SIZE - 1];
  if (!getcwd(cwd, sizeof cwd)) return;
  const char *home = getenv("HOME");
  // from[0] tells a new track from a file named without a folder: "oval.txt" also gets this far,
  // but keeps the working folder. An empty data_folder stands for the current one, and without
  // HOME the working folder is used after all.
  if (!from[0] && same_file(cwd, data_folder[0] ? data_folder : ".") && home && *home) snprintf(folder, size, "%s/", home);
  else snprintf(folder, size, "%s/", cwd);
}

static void export_map() {
  char why[FILE_NAME_SIZE + PROBLEM_TEXT_SIZE];
  // Refused before anything is asked, with the first problem to mend.
  if (!describe_first_problem(why, sizeof why)) {
    ed.needs_compile = 1;
    complain("Not exported", why);
    return;
  }
  char path[FILE_NAME_SIZE], name[FILE_NAME_SIZE];
  const char *from = doc.path[0] ? doc.path : document_read_from();
  // The suggested name is the file's own without its last ending: "tracks/oval.v2.txt" gives
  // "oval.v2", and then "oval.v2.map". With no file it is "track.map".
  snprintf(name, sizeof name, "%s", from[0] ? base_name(from) : "track.txt");
  char *dot = strrchr(name, '.');
  if (dot) *dot = '\0';
  export_folder(path, sizeof path);
  // The 4 is for ".map", and >= leaves a byte for the end of the string. If folder and name do not
  // fit together, the folder is dropped, so that the name is not cut short.
  if (strlen(path) + strlen(name) + 4 >= sizeof path) path[0] = '\0';
  strncat(path, name, sizeof path - strlen(path) - 1);
  strncat(path, ".map", sizeof path - strlen(path) - 1);
  if (!choose_file("Export the map the game loads", path, "map")) return;
  confirm_replace = ask_to_replace;
  int exported = export_track(path, why, sizeof why);
  ed.needs_compile = 1;
  if (exported < 0) say("Not exported: %s", why);
  else if (!exported) complain("Not exported", why);
  else say("Exported %s", path);
}

static void quit_editor() { request_quit(); }

static void undo() {
  if (undo_change()) say("Undone");
  else say("Nothing to undo");
  ed.needs_compile = 1;
}

static void redo() {
  if (redo_change()) say("Redone");
  else say("Nothing to redo");
  ed.needs_compile = 1;
}

static void copy() {
  if (!ed.has_selection) {
    say("Choose a rectangle with the Select tool first");
    return;
  }
  copy_rectangle(ed.selection[0], ed.selection[1], ed.selection[2], ed.selection[3]);
  say("Copied %d x %d blocks", clip.width, clip.height);
}

// Ctrl+V shows the copy under the pointer; the next click on the map puts it down.
static void paste() {
  // A width of 0 stands for an empty clip.
  if (!clip.width) {
    say("Nothing copied yet");
    return;
  }
  // Nothing in the track changes yet: this only arms the paste, and paste_at_block carries it out.
  ed.paste_pending = 1;
  say("Pasting %d x %d blocks: click where the top-left block goes; Esc or the right button cancels", clip.width,
      clip.height);
}

void paste_at_block(int gx, int gy) {
  // Refused before paste_pending is cleared, so the paste stays armed and another click can still
  // place it. Only the top-left block is checked here.
  if (gx < 0 || gy < 0 || gx >= doc.blocks || gy >= doc.blocks) {
    say("Nothing pasted: the pointer is beyond the track's edge");
    return;
  }
  ed.paste_pending = 0;
  begin_change();
  int changed = paste_clip(gx, gy);
  end_change();
  ed.needs_compile = 1;
  if (changed) say("Pasted %d x %d blocks at block (%d, %d)", clip.width, clip.height, gx, gy);
  else say("Pasted at block (%d, %d): nothing there changed", gx, gy);
}

// Asks for a line of text under `label`, starting from what `text` holds; 1 when it was given.
static int ask_text(const char *label, char *text, int size) {
  // The answer is compared by position: 2 is the text field and 3 is OK. An item put in before
  // them shifts both numbers, here and in the popup_dialog call. As in ask_new_track, the text is
  // edited in place, even when the dialog is cancelled.
  DIALOG dialog[] = {
      {d_box_proc, 0, 0, 360, 80, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL},
      {d_text_proc, 10, 10, 340, 10, 0, 0, 0, 0, 0, 0, (void *)label, NULL, NULL},
      {d_edit_proc, 10, 26, 340, 12, 0, 0, 0, 0, size - 1, 0, text, NULL, NULL},
      {d_button_proc, 90, 50, 80, 18, 0, 0, 13, D_EXIT, 0, 0, (void *)"OK", NULL, NULL},
      {d_button_proc, 190, 50, 80, 18, 0, 0, 27, D_EXIT, 0, 0, (void *)"Cancel", NULL, NULL},
      {NULL, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, NULL, NULL, NULL},
  };
  before_dialog();
  set_dialog_color(dialog, gui_fg_color, gui_bg_color);
  centre_dialog(dialog);
  int answer = popup_dialog(dialog, 2);
  after_dialog();
  return answer == 3 || answer == 2;
}

static void edit_title() {
  static char title[TITLE_SIZE - 7];
  // Filled from the document each time, so text from an earlier, cancelled edit does not come
  // back.
  document_title(title, sizeof title);
  if (!ask_text("Track title:", title, sizeof title)) return;
  begin_change();
  set_document_title(title);
  end_change();
  ed.needs_compile = 1;
  say("Title: %s", title);
}

static void delete_selected_checkpoint() {
  int k = ed.selected_checkpoint;
  begin_change();
  int done = delete_checkpoint(k);
  // The change is closed before the result is looked at, so begin_change has its partner on the
  // refused path too.
  end_change();
  if (!done) {
    say("Choose a checkpoint with the Checkpoint tool first");
    return;
  }
  // The later checkpoints move down, so after deleting 2 the number 2 belongs to the former 3.
  // Keeping the selection would let a second key press delete that one.
  ed.selected_checkpoint = -1;
  ed.needs_compile = 1;
  say("Checkpoint %d deleted; the later ones are renumbered", k);
}

static void renumber_selected(int step) {
  int k = ed.selected_checkpoint, to = k + step;
  begin_change();
  int done = renumber_checkpoint(k, to);
  end_change();
  if (!done) {
    // When nothing is selected, k is -1 and the first text is used, which has no place for `to`;
    // printf formats ignore an extra argument.
    say(k < 0 ? "Choose a checkpoint with the Checkpoint tool first" : "No number %d to take", to);
    return;
  }
  // The selection follows the checkpoint to its new number, so repeated presses keep moving the
  // same one.
  ed.selected_checkpoint = to;
  ed.needs_compile = 1;
  say("Checkpoint %d is now %d", k, to);
}

static void earlier_checkpoint() { renumber_selected(-1); }
static void later_checkpoint() { renumber_selected(1); }

static void choose_tool(int tool) {
  ed.tool = tool;
  say("Tool: %s", TOOL_NAMES[tool]);
}

// One function for each tool, because the table's functions take no arguments. tool_key_text also
// finds a tool's key by comparing these addresses, so tools must not share a function.
static void tool_brush() { choose_tool(TOOL_BRUSH); }
static void tool_line() { choose_tool(TOOL_LINE); }
static void tool_rectangle() { choose_tool(TOOL_RECTANGLE); }
static void tool_fill() { choose_tool(TOOL_FILL); }
static void tool_select() { choose_tool(TOOL_SELECT); }
static void tool_start() { choose_tool(TOOL_START); }
static void tool_checkpoint() { choose_tool(TOOL_CHECKPOINT); }

static void choose_brush(int b) {
  // ed.brush is a position in BRUSH_SIZES and not a size: brush_5 passes 3.
  ed.brush = b;
  say("Brush %d", BRUSH_SIZES[b]);
}

static void brush_1() { choose_brush(0); }
static void brush_2() { choose_brush(1); }
static void brush_3() { choose_brush(2); }
static void brush_5() { choose_brush(3); }

// The legend's next ground after the one painted with, round to the first.
static void next_ground() {
  char symbols[256];
  int n = legend_symbols(symbols, sizeof symbols);
  if (!n) return;
  // Stays 0 if the current symbol is not in the legend, so the first ground is taken. With four
  // grounds, position 3 leads to (3 + 1) % 4 = 0.
  int at = 0;
  for (int i = 0; i < n; i++)
    if ((unsigned char)symbols[i] == ed.symbol) at = (i + 1) % n;
  ed.symbol = (unsigned char)symbols[at];
  char name[64];
  ground_name(ed.symbol, name, sizeof name);
  say("Painting with '%c' %s", ed.symbol, name);
}

void say_zoom() { say("Zoom %d pixels a cell", ZOOM_PIXELS[ed.zoom]); }

// The middle of what the view shows of the map stays in the middle: where the view reaches past
// the map's edge, that is the middle of the map's part, never a point off the map.
static void zoom_by(int step) {
  int zoom = ed.zoom + step;
  if (zoom < 0 || zoom >= ZOOM_COUNT) {
    say_zoom();
    return;
  }
  // The corners are worked out before ed.zoom changes, because they must describe the view as it
  // is now. A view from -200 to 600 across is cut to 0 to 600, so its middle is 300 and not 200.
  int x0, y0, x1, y1;
  window_to_world(ed.map_area.x, ed.map_area.y, &x0, &y0);
  window_to_world(ed.map_area.x + ed.map_area.w, ed.map_area.y + ed.map_area.h, &x1, &y1);
  int cx = ((x0 < 0 ? 0 : x0) + (x1 > WORLD_SIZE ? WORLD_SIZE : x1)) / 2;
  int cy = ((y0 < 0 ? 0 : y0) + (y1 > WORLD_SIZE ? WORLD_SIZE : y1)) / 2;
  ed.zoom = zoom;
  centre_view_on_cell(cx / CELL_SIZE, cy / CELL_SIZE);
  say_zoom();
}

// Zooming in lowers the index, which relies on ZOOM_PIXELS running from the most pixels a cell to
// the fewest.
static void zoom_in() { zoom_by(-1); }
static void zoom_out() { zoom_by(1); }

static void toggle_grid() {
  ed.grid_shown = !ed.grid_shown;
  ed.needs_redraw = 1;
}

static void next_problem() {
  if (!track_problem_count) {
    say("No problems");
    return;
  }
  // Starts from -1, so the first press gives problem 0; with three problems the order is 0, 1, 2,
  // 0. The remainder also brings back into range a number left over from a longer list.
  ed.selected_problem = (ed.selected_problem + 1) % track_problem_count;
  const TrackProblem *p = &track_problems[ed.selected_problem];
  // A negative x marks a problem without a place on the map, and the view stays where it is.
  if (p->x >= 0) centre_view_on_cell(p->x, p->y);
  say("Problem %d: %.120s", ed.selected_problem + 1, p->rule);
}

static void more_computer_cars() {
  // The + 1 in the divisor lets the count reach MAX_DRIVE_COMPUTER_CARS itself before it returns
  // to 0.
  ed.computer_cars = (ed.computer_cars + 1) % (MAX_DRIVE_COMPUTER_CARS + 1);
  say("Drives with %d computer car%s", ed.computer_cars, ed.computer_cars == 1 ? "" : "s");
}

static void place_along_road() {
  char why[PROBLEM_TEXT_SIZE];
  begin_change();
  int placed = place_checkpoints_along_road(why, sizeof why);
  end_change();
  ed.needs_compile = 1;
  ed.selected_checkpoint = -1;
  if (!placed) {
    say("No checkpoints placed: %s", why);
    return;
  }
  // Placing can succeed and still leave errors, so the two are reported apart. draft.errors is
  // read here directly, since the compile asked for above has not been run by this function.
  if (draft.errors) say("%d checkpoints placed along the road; %d problem%s left: see the list", placed, draft.errors,
                        draft.errors == 1 ? "" : "s");
  else say("%d checkpoints placed along the road: no problems", placed);
}

void pick_ground_at(int x, int y) {
  int gx, gy;
  block_at(x, y, &gx, &gy);
  int c = ground_at(gx, gy);
  // The area is checked as well as the ground: a point on a panel beside the map may still work
  // out to a block that lies hidden behind it.
  if (!c || !rect_holds(ed.map_area, x, y)) {
    say("Point at the track to pick its ground");
    return;
  }
  ed.symbol = c;
  char name[64];
  ground_name(c, name, sizeof name);
  say("Painting with '%c' %s, picked from block (%d, %d)", c, name, gx, gy);
}

static void pick_ground() { pick_ground_at(mouse_x, mouse_y); }

static void rename_ground() {
  static char name[KEPT_LINE_SIZE - LEGEND_KIND_SIZE - 4];
  if (symbol_meaning(ed.symbol) == SYMBOL_UNKNOWN) {
    say("Choose a ground of the legend first");
    return;
  }
  symbol_name(ed.symbol, name, sizeof name);
  char label[64];
  snprintf(label, sizeof label, "Name of the ground '%c':", ed.symbol);
  if (!ask_text(label, name, sizeof name)) return;
  begin_change();
  rename_symbol(ed.symbol, name);
  end_change();
  // Read back from the legend, so the message shows the name as it was stored and not as it was
  // typed.
  symbol_name(ed.symbol, name, sizeof name);
  say("'%c' is now called %s", ed.symbol, name[0] ? name : "nothing");
}

static void remove_ground() {
  // Symbol and name are kept from before the removal: afterwards the legend no longer has them,
  // and document_replaced has put another symbol in ed.symbol.
  int c = ed.symbol;
  char name[64];
  ground_name(c, name, sizeof name);
  // Taking out a symbol that is still painted would leave cells whose ground the legend does not
  // explain, so this is settled before any change begins.
  if (symbol_in_use(c)) {
    say("'%c' %s is still on the map: paint over it before taking it out of the legend", c, name);
    return;
  }
  begin_change();
  int removed = remove_symbol(c);
  end_change();
  if (!removed) {
    say("Choose a ground of the legend first");
    return;
  }
  document_replaced();
  layout_areas();
  say("'%c' %s taken out of the legend", c, name);
}

static void show_message_log() {
  ed.log_shown = 1;
  ed.needs_redraw = 1;
}

static void show_help() {
  ed.help_shown = 1;
  ed.needs_redraw = 1;
}

// Each row holds the menu, the label, a key with its modifiers, a second key with its modifiers (0
// for none) and the function. The first matching row wins, so two rows must not answer to the same
// combination. KEY_S serves three rows, told apart by no Ctrl, Ctrl, and Ctrl with Shift.
const EditorAction ACTIONS[] = {
    {MENU_FILE, "New track", KEY_N, CTRL, 0, 0, new_track},
    {MENU_FILE, "Open...", KEY_O, CTRL, 0, 0, open_track_file},
    {MENU_FILE, "Save", KEY_S, CTRL, 0, 0, save_track_file},
    {MENU_FILE, "Save as...", KEY_S, CTRL | SHIFT, 0, 0, save_track_as},
    {MENU_FILE, "Export map...", KEY_E, CTRL, 0, 0, export_map},
    {MENU_FILE, "Quit", KEY_Q, CTRL, 0, 0, quit_editor},
    {MENU_EDIT, "Undo", KEY_Z, CTRL, 0, 0, undo},
    {MENU_EDIT, "Redo", KEY_Y, CTRL, KEY_Z, CTRL | SHIFT, redo},
    {MENU_EDIT, "Copy rectangle", KEY_C, CTRL, 0, 0, copy},
    {MENU_EDIT, "Paste at the pointer", KEY_V, CTRL, 0, 0, paste},
    {MENU_EDIT, "Title...", KEY_T, CTRL, 0, 0, edit_title},
    {MENU_EDIT, "Rename the ground painted...", KEY_R, CTRL, 0, 0, rename_ground},
    {MENU_EDIT, "Drop the ground from legend", KEY_D, CTRL, 0, 0, remove_ground},
    {MENU_EDIT, "Delete checkpoint", KEY_DEL, 0, 0, 0, delete_selected_checkpoint},
    {MENU_EDIT, "Checkpoint one earlier", KEY_OPENBRACE, 0, 0, 0, earlier_checkpoint},
    {MENU_EDIT, "Checkpoint one later", KEY_CLOSEBRACE, 0, 0, 0, later_checkpoint},
    {MENU_TOOLS, "Brush", KEY_B, 0, 0, 0, tool_brush},
    {MENU_TOOLS, "Line", KEY_L, 0, 0, 0, tool_line},
    {MENU_TOOLS, "Rectangle", KEY_R, 0, 0, 0, tool_rectangle},
    {MENU_TOOLS, "Fill", KEY_F, 0, 0, 0, tool_fill},
    {MENU_TOOLS, "Select rectangle", KEY_M, 0, 0, 0, tool_select},
    {MENU_TOOLS, "Place start", KEY_S, 0, 0, 0, tool_start},
    {MENU_TOOLS, "Checkpoints", KEY_K, 0, 0, 0, tool_checkpoint},
    {MENU_TOOLS, "Next ground of the legend", KEY_TAB, 0, 0, 0, next_ground},
    {MENU_TOOLS, "Pick the ground at pointer", KEY_I, 0, 0, 0, pick_ground},
    {MENU_TOOLS, "Brush size 1", KEY_1, 0, 0, 0, brush_1},
    {MENU_TOOLS, "Brush size 2", KEY_2, 0, 0, 0, brush_2},
    {MENU_TOOLS, "Brush size 3", KEY_3, 0, 0, 0, brush_3},
    {MENU_TOOLS, "Brush size 5", KEY_5, 0, 0, 0, brush_5},
    {MENU_VIEW, "Zoom in", KEY_EQUALS, 0, KEY_PLUS_PAD, 0, zoom_in},
    {MENU_VIEW, "Zoom out", KEY_MINUS, 0, KEY_MINUS_PAD, 0, zoom_out},
    {MENU_VIEW, "Grid on or off", KEY_G, 0, 0, 0, toggle_grid},
    {MENU_VIEW, "Next problem", KEY_N, 0, 0, 0, next_problem},
    {MENU_TRACK, "Place checkpoints along the road", KEY_K, CTRL, 0, 0, place_along_road},
    {MENU_TRACK, "Drive it", KEY_F5, 0, 0, 0, drive_track},
    {MENU_TRACK, "Computer cars in a drive", KEY_C, 0, 0, 0, more_computer_cars},
    {MENU_TRACK, "Check with computer cars", KEY_F6, 0, 0, 0, check_with_computer_cars},
    {MENU_TRACK, "Paths of the next race checked", KEY_F7, 0, 0, 0, next_check_race},
    {MENU_TRACK, "Check report on or off", KEY_F8, 0, 0, 0, toggle_check_report},
    {MENU_TRACK, "Race it in the game", KEY_F9, 0, 0, 0, race_in_game},
    {MENU_HELP, "Keys and mouse", KEY_F1, 0, 0, 0, show_help},
    {MENU_HELP, "Message log", KEY_F2, 0, 0, 0, show_message_log},
};
const int ACTION_COUNT = (int)(sizeof ACTIONS / sizeof ACTIONS[0]);

// Writes a combination as menus show it: KEY_S with CTRL | SHIFT becomes "Ctrl+Shift+S". Only
// names of a single character are put in upper case; longer ones stay as the library gives them.
// Alt is not written, so a row that needed it would look as if it did not.
void key_text(int key, int shifts, char *text, int size) {
  const char *name = scancode_to_name(key);
  if (key == KEY_EQUALS) name = "=";
  else if (key == KEY_MINUS) name = "-";
  else if (key == KEY_PLUS_PAD) name = "Pad +";
  else if (key == KEY_MINUS_PAD) name = "Pad -";
  else if (key == KEY_OPENBRACE) name = "[";
  else if (key == KEY_CLOSEBRACE) name = "]";
  // The library names letter keys in lower case; menus write them as on the keycaps.
  char cap[2] = {name[0] && !name[1] ? (char)toupper((unsigned char)name[0]) : '\0', '\0'};
  snprintf(text, size, "%s%s%s", shifts & CTRL ? "Ctrl+" : "", shifts & SHIFT ? "Shift+" : "", cap[0] ? cap : name);
}

void tool_key_text(int tool, char *text, int size) {
  // The order must be that of the TOOL_ numbers, since `tool` is the index. A number out of range
  // leaves the text empty, and only a row's first key is shown.
  static void (*const CHOOSE[TOOL_COUNT])(void) = {tool_brush, tool_line,  tool_rectangle, tool_fill,
                                                   tool_select, tool_start, tool_checkpoint};
  text[0] = '\0';
  for (int i = 0; i < ACTION_COUNT; i++)
    if (tool >= 0 && tool < TOOL_COUNT && ACTIONS[i].run == CHOOSE[tool]) key_text(ACTIONS[i].key, ACTIONS[i].shifts, text, size);
}

// Without Ctrl a key's action is the same with Shift held or not ("=" and "+" both zoom in).
static int key_matches(int want_key, int want_shifts, int key, int shifts) {
  // A wanted key of 0 means the row has no second key, and must not match a key event numbered 0.
  if (!want_key || want_key != key) return 0;
  int held = shifts & MODIFIERS;
  if (!(want_shifts & CTRL)) return !(held & (CTRL | KB_ALT_FLAG));
  // With Ctrl the modifiers must be exactly the same: Ctrl+Shift+Z does not match Undo's Ctrl+Z
  // and so gets as far as Redo, and Ctrl+Alt+S matches nothing.
  return held == want_shifts;
}

// Runs at most one action and returns 1 if there was one, 0 if the key is free for other uses. The
// redraw is asked for here too, so an action that says nothing still shows its effect.
int run_key_action(int key, int shifts) {
  for (int i = 0; i < ACTION_COUNT; i++) {
    const EditorAction *a = &ACTIONS[i];
    if (key_matches(a->key, a->shifts, key, shifts) || key_matches(a->key2, a->shifts2, key, shifts)) {
      a->run();
      ed.needs_redraw = 1;
      return 1;
    }
  }
  return 0;
}
