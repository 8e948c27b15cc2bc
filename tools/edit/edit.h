// Track editor: the track being edited as its source holds it, the tools that change it, the
// history of changes, and the files it reads and writes. The program's screens build on these.
#pragma once

#include "tools/trackc/trackc.h"

// Lines of a source outside its grid that the editor keeps as written (comments included), and
// the longest such line it holds.
constexpr int MAX_KEPT_LINES = 400;
constexpr int KEPT_LINE_SIZE = 512;
// A mark (the start or a checkpoint number) takes its own block and the one to its right, where a
// second digit goes; marks keep one block free between them so that numbers never run together.
constexpr int MARK_WIDTH = 2;
constexpr int MARK_GAP = 1;
constexpr int NO_BLOCK = -1;
// What a legend symbol stands for besides a cell code.
constexpr int SYMBOL_ROAD = 256;
constexpr int SYMBOL_UNKNOWN = -1;

struct KeptLine {
  char text[KEPT_LINE_SIZE];
};

// The track being edited. The grid is held by blocks, row by row; the start and the checkpoints are
// kept apart from it, and the ground under them is the road's symbol. Writing the document puts
// them back over the ground, so the text always says what the document holds.
struct EditDoc {
  char path[FILE_NAME_SIZE]; // "" until the track is saved or was opened from a source
  int scale;
  int blocks;
  char ground[MAP_CELLS][MAP_CELLS + 1]; // [row][column], each row ended by a zero
  int start_gx;                          // block of the start, NO_BLOCK when there is none
  int start_gy;
  int checkpoint_count;
  int checkpoint_gx[LABEL_COUNT]; // block of checkpoint k's first digit
  int checkpoint_gy[LABEL_COUNT];
  int head_count; // the lines up to and including "grid"
  KeptLine head[MAX_KEPT_LINES];
  int tail_count; // "end" and whatever follows it
  KeptLine tail[MAX_KEPT_LINES];
  int crlf;          // lines end with a carriage return and a line feed
  int final_newline; // the last line ends with a line end
  int modified;      // changed since opened or saved
};

extern EditDoc doc;

// ---- document.cpp: the document and its text ----------------------------

// A new track at scale 2: meadow grass everywhere, a legend of road, meadow grass, marsh and barrier.
void new_document();
// The same at another scale and with a title ("" keeps "Untitled"); 0 when the scale does not
// divide the map's side (the document is then left as it was).
int new_document_at(int scale, const char *title);

// Fills the document from a source's text; 1 done, 0 when the text is not a track source the
// editor can hold (the document is then left as it was and `why` says what is wrong).
int document_from_text(const char *text, char *why, int why_size);

// The document as source text, into `text` of `size` bytes; the length written, or -1 when it does
// not fit.
int document_text(char *text, int size);
// Room enough for the text of any document.
constexpr int MAX_DOCUMENT_TEXT = (MAP_CELLS + 2) * MAP_CELLS + 2 * MAX_KEPT_LINES * (KEPT_LINE_SIZE + 2);

// What legend symbol c stands for: a cell code, SYMBOL_ROAD or SYMBOL_UNKNOWN.
int symbol_meaning(int c);
// The name a legend line gives symbol c ("" when none), into `name`.
void symbol_name(int c, char *name, int size);
// The same, or the usual name of what c stands for when its line gives none ("road", "sand").
void ground_name(int c, char *name, int size);
// The legend's symbols in the order of its lines; how many.
int legend_symbols(char *symbols, int size);
// The symbol for road, adding "# road" (or another free symbol) to the legend when it has none.
int road_symbol();
// The symbol for cell code `code`, added to the legend with the code's name when it has none;
// 0 when no symbol is free or the code cannot be written in a legend.
int symbol_for_code(int code);
// 1 when some block of the grid is painted with symbol c.
int symbol_in_use(int c);
// Symbol c's legend entry given another name, or taken out of the legend; 1 done, 0 when c is not
// in the legend or (for removing) the grid still uses it.
int rename_symbol(int c, const char *name);
int remove_symbol(int c);
// The track's title ("" when it has none), and a new one.
void document_title(char *title, int size);
void set_document_title(const char *title);

// Row gy as the source writes it, the marks over the ground, into `row` (blocks + 1 bytes).
void written_row(int gy, char *row);

// The usual name of each ground code, "" for codes the compiler places itself.
const char *cell_code_name(int code);

// The ground symbol of block (gx, gy); 0 outside the grid.
int ground_at(int gx, int gy);

// ---- marks.cpp: the start and the checkpoints ---------------------------

// 1 when a mark may stand on block (gx, gy): inside the grid with room for two digits, and clear
// of every other mark but `ignore_checkpoint` (-1 for none) and, when `ignore_start`, the start.
int mark_fits(int gx, int gy, int ignore_checkpoint, int ignore_start);
// The checkpoint whose digits cover block (gx, gy), or -1.
int checkpoint_at(int gx, int gy);
// 1 when the start covers block (gx, gy).
int start_at(int gx, int gy);

// Each returns 1 when done, 0 when refused (the mark would not fit, or no such checkpoint).
int place_start(int gx, int gy);
int remove_start();
// A new checkpoint after the last.
int add_checkpoint(int gx, int gy);
// A new checkpoint numbered k; those from k on move up one.
int insert_checkpoint(int k, int gx, int gy);
// Checkpoint k removed; those after it move down one.
int delete_checkpoint(int k);
int move_checkpoint(int k, int gx, int gy);
// Checkpoint k takes number `to`; those between move by one to make room.
int renumber_checkpoint(int k, int to);
// Where a checkpoint on block (gx, gy) lengthens the route least: the number it would take.
int best_insert_position(int gx, int gy);

// ---- along.cpp: checkpoints along the road ------------------------------

// The track guide's spacing of checkpoints along the middle of the road, and the longest gap
// between neighbours it recommends, in cells.
constexpr int CHECKPOINT_SPACING_CELLS = 10;
constexpr int CHECKPOINT_GAP_MAX_CELLS = 12;

// Replaces every checkpoint by new ones along the middle of the road, from the start up its straight
// and round the lap, mended where the rules refuse a stretch. The number placed, or 0 with the
// reason in `why` (no start, no road round the lap). The rules have run on the result.
int place_checkpoints_along_road(char *why, int why_size);
// The stretch a rule's text names: 1 with the checkpoint the driving line leaves from (-1 for the
// grid or the start box) and the one it aims at (-1 for the start box); 0 when it names none.
int problem_stretch(const char *rule, int *from, int *to);

// ---- tools.cpp: painting ------------------------------------------------

constexpr int BRUSH_SIZE_COUNT = 4;
extern const int BRUSH_SIZES[BRUSH_SIZE_COUNT];

// Each paints ground symbol c over blocks of the grid (marks stay where they are); the number of
// blocks that changed. A symbol that is no ground (a space, a digit, S) paints nothing.
int paint_brush(int gx, int gy, int size, int c);
int paint_line(int gx0, int gy0, int gx1, int gy1, int size, int c);
int paint_rectangle(int gx0, int gy0, int gx1, int gy1, int c);
int flood_fill(int gx, int gy, int c);

// A rectangle of ground symbols copied for pasting.
struct GroundClip {
  int width; // 0 when nothing is copied
  int height;
  char symbols[MAP_CELLS][MAP_CELLS];
};
extern GroundClip clip;

void copy_rectangle(int gx0, int gy0, int gx1, int gy1);
// The clip with its top-left block at (gx, gy), cut at the grid's edge; blocks changed.
int paste_clip(int gx, int gy);

// ---- history.cpp: undo and redo -----------------------------------------

// Every change is made between these two; a change that alters nothing leaves no step.
void begin_change();
void end_change();
// 1 when a step was undone or redone.
int undo_change();
int redo_change();
int can_undo();
int can_redo();
// No steps either way (a new or opened document).
void clear_history();

// ---- files.cpp: opening, saving, exporting, checking --------------------

// Each returns 1 done, 0 failed with the reason in `why`; a failure changes no file and keeps the
// document. Paths longer than the system takes are refused, never cut.
// A source or a compiled map (a .map is read as a source at scale 1).
int open_track(const char *path, char *why, int why_size);
// Writes the source to a new file beside the file `path` leads to (through symbolic links) and
// renames it over that file, keeping its permissions; -1 when a question about it was declined.
int save_track(const char *path, char *why, int why_size);
// Compiles the document and writes the map the game loads the same way; refused while the track
// has a problem; -1 when a question about the file was declined.
int export_track(const char *path, char *why, int why_size);
// 1 when the track has no problem; else 0, with the count and the first one, its place named.
int describe_first_problem(char *why, int why_size);

// Asked before a file is written over, with a question and a detail line: 1 replaces it, 0 keeps
// it. Null keeps every file (nobody to ask).
extern int (*confirm_replace)(const char *question, const char *detail);
// Asks about each thing writing over `path` would do that its owner may not want: replacing a file
// that is not the document's own (`own` 0), or its own changed on disk since it was opened or
// saved, a read-only file, a file with other hard links. 1 go on; -1 declined; 0 the file can never
// be written over (not a regular file); `why` says which.
int may_write_over(const char *path, int own, char *why, int why_size);

// The document's file name, when it fits; 0 (and the name kept) when it is too long.
int set_document_path(const char *path);
// The document now belongs to no file read from disk (a new track, a map opened).
void forget_opened_file();
// The file the document was read from, a source or a map; "" for a new track.
const char *document_read_from();
// 1 when `text` is the document's text as it was opened or last saved.
int document_is_saved_text(const char *text);

// Unsaved work kept when the editor is ended from outside (recovery.cpp): a file made new, never
// through a link nor over any file there: PATH~recovered beside the file (a new track:
// untitled.txt~recovered in the working folder), PATH~recovered-2 to -9 when a name is taken, then
// the same in the user's data folder ($XDG_DATA_HOME/gridrush/recovered, names carrying the
// track's folder). Writes the document to the first name that can be made, named in `written`.
int write_recovery_copy(char *written, int size, char *why, int why_size);
// 1 when `path` ("" or null: a new track) has a recovery copy of this user's, the newest named in
// `recovery`.
int recovery_copy_of(const char *path, char *recovery, int size);
// Opens the newest recovery copy of `path` as that file's document, unsaved.
int open_recovery_copy(const char *path, char *why, int why_size);
// Removes the copy named `recovery` when it is this user's regular file; 1 when removed.
int remove_recovery_copy(const char *recovery);
// Removes every recovery copy of `path` of this user's, once its work is saved.
void remove_recovery_copies(const char *path);

// The whole of file `name` in the folder open as `folder` (AT_FDCWD: the working folder) into
// `bytes`, `shown` naming it in messages: its length, or -1 with the reason. Only a regular file.
long read_whole_file_at(int folder, const char *name, const char *shown, char *bytes, long size, char *why,
                        int why_size);
// The document now belongs to the file `path`, as it is on disk now.
void adopt_file(const char *path);
// 1 when the editor can open, save and recover a track at `path`: short enough to leave room
// beside it for the new file a save writes; 0 with the reason.
int track_path_fits(const char *path, char *why, int why_size);

// Where a problem is, as the problem list and the refusals say it: a cell, a source line or the
// track as a whole.
void describe_problem_place(const TrackProblem *p, char *text, int size);

// Runs the compiler on the document: the draft holds its cells with road laid, the problem list
// every rule it breaks. The number of problems.
int compile_document();

// The file name a path ends in: all after the last '/', or the whole path.
const char *base_name(const char *path);
