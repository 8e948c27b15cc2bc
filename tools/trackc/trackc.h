// Track compiler: turns a readable track source into a map file, after checking it against what a
// race needs (start grid, checkpoint run, the computer driver's lines, ramp landings).
#pragma once

#include "race/race.h"
#include "track/track.h"

// Checkpoint labels a source may write: 0 .. 68, as a map may hold 69 markers.
constexpr int LABEL_COUNT = MAX_TRACK_CHECKPOINTS;
// Past this many messages about one source the rest only add noise; they are counted.
constexpr int MAX_MESSAGES = 40;
constexpr int TITLE_SIZE = 64;

// The track as its source describes it, cell by cell; road cells hold ROAD_PLAIN until
// pick_road_tiles runs. Column-major like the map, so cell (x, y) is element x * MAP_CELLS + y.
struct TrackDraft {
  char file[FILE_NAME_SIZE];
  char title[TITLE_SIZE];
  int scale;     // cells per grid character along each side
  int blocks;    // grid rows and columns: MAP_CELLS / scale
  int grid_line; // source line of the grid's first row
  unsigned char cells[MAP_BYTES];
  unsigned char road[MAP_BYTES]; // 1 where the tile is picked from the neighbours
  int start_count;
  int start_x; // cell of the start line
  int start_y;
  int start_line;
  int label_count[LABEL_COUNT];
  int label_x[LABEL_COUNT]; // cell of each checkpoint marker
  int label_y[LABEL_COUNT];
  int label_line[LABEL_COUNT];
  int checkpoint_count; // the run 0 .. N-1 once the markers are checked
  int errors;
  int output; // ProblemOutput: where the problems of this source go
};

// Where the problems found in a source go: printed to standard error as they are found (the
// compiler), or only kept in track_problems (a program that lists them itself).
enum ProblemOutput { PROBLEMS_KEPT, PROBLEMS_PRINTED };

extern TrackDraft draft;

// ---- source.cpp: reading a source and naming places in it ---------------

// The grid's mark of the start cell, as the start line's kind has it.
constexpr char START_SYMBOL = CELL_KINDS[CELL_START].symbols[0];

// Fills the draft from a source file; 1 when it reads cleanly, 0 after reporting what is wrong.
// Every problem found in the source from here on, by the reading, the tiles and the rules, goes
// where `output` (ProblemOutput) says.
int read_track_source(const char *path, int output);

// The same from a source held in memory, named `name` in the messages.
int read_track_source_text(const char *name, const char *text, int output);

// 1 for a scale the grid can have: a divisor of the map side, taken as read before any narrowing.
int valid_scale(long scale);

// 1 for a line that says nothing: blank, or a comment starting with ';'.
int is_comment_or_blank(const char *text);

// A legend line's parts, "C KIND [NAME]": 1 with the symbol, the kind ("road" or a cell code, as
// written) and where the name starts; 0 when the line has not that shape.
constexpr int LEGEND_KIND_SIZE = 32;
int split_legend_entry(const char *text, int *symbol, char kind[LEGEND_KIND_SIZE], const char **name);

// The run of digits that starts `row` (a checkpoint label): how many digits it has, with their
// number in `number`, or LABEL_COUNT for any number beyond the last label.
int read_label_digits(const char *row, int *number);

// Every rule broken since the draft was last filled, kept for programs that show them in a list
// rather than print them: the rule in words and the place it names.
constexpr int MAX_TRACK_PROBLEMS = 64;
constexpr int PROBLEM_TEXT_SIZE = 512;
struct TrackProblem {
  int line; // source line, 0 when the rule names the file or only a cell
  int x;    // cell, -1 when the rule names no cell
  int y;
  // The driving line the rule measured from (car positions, world pixels), -1 when none: a
  // program that shows the problem on the map draws it.
  int line_x0, line_y0, line_x1, line_y1;
  char rule[PROBLEM_TEXT_SIZE];
};
extern TrackProblem track_problems[MAX_TRACK_PROBLEMS];
extern int track_problem_count;

// The draft's code of cell (x, y); 0 outside the map, as the race reads it.
int draft_cell(int x, int y);

// Messages name the file, then the source line (and column) or the cell, then the rule broken.
void report_file(const char *format, ...) __attribute__((format(printf, 1, 2)));
void report_line(int line, const char *format, ...) __attribute__((format(printf, 2, 3)));
void report_cell(int x, int y, const char *format, ...) __attribute__((format(printf, 3, 4)));
// Control bytes in what the messages echo are printed as '?'. After the first MAX_MESSAGES, the
// others are only counted; this says how many were left out, if any.
void report_messages_left_out();

// ---- tiles.cpp: road tiles ----------------------------------------------

// Ground a car drives on as road: the road itself and every patch laid on it.
int is_road_surface(int code);

// The one kerb rule: the road picture of a road cell with a kerb on each side that is non-zero
// (each side that borders ground off the road): ROAD_PLAIN, a kerb or an outer corner; 0 for kerbs
// on opposite sides, which no picture draws.
int road_tile_for_kerbs(int north, int east, int south, int west);

// Gives every road cell its tile from the kerbs it needs; 1 done, 0 after reporting road
// narrower than two cells, which no tile fits.
int pick_road_tiles();

// ---- rules.cpp: what a race needs ---------------------------------------

// Cars on the start grid: the race places as many as a race can hold.
constexpr int GRID_PLACES = MAX_RACERS;
// Cars start facing up: this many rows above the grid must be road.
constexpr int START_RUN_ROWS = 4;

// One straight line a computer car drives, from the place it aims from to the place it aims at.
struct DriveLine {
  int x0, y0; // car position (top-left of its box), world pixels
  int x1, y1;
  int from; // checkpoint the car has just passed; -1 from the grid, -2 from the start box
  int to;   // checkpoint aimed at; -1 toward the start box (the world origin)
  int main; // 1 for the line from the point itself, 0 for a line from the edge of its catch box
};

constexpr int MAX_DRIVE_LINES = 16 * (MAX_TRACK_CHECKPOINTS + 2);

// Every line the computer driver can take on a checked track, for the checks and the preview.
extern DriveLine drive_lines[MAX_DRIVE_LINES];
extern int drive_line_count;

// Checks the draft against every rule; the number of rules broken (each reported).
int validate_track();

// The length of one lap along the main driving lines, in cells.
int lap_length_cells();

// ---- race_facts.cpp: the race's own answers ----------------------------

struct RaceFacts {
  int road_top_speed;
  int boost_speed;
  int boost_reach;      // pixels a boosted car runs on road before it is back under road speed
  int jump_ticks_road;  // ticks in the air after a ramp taken at the road's top speed
  int jump_ticks_boost; // the same at a boost's speed
  int grid_x[GRID_PLACES]; // where the race's set-up puts each car of a full field
  int grid_y[GRID_PLACES];
  StartBox box;
  int checkpoints_found; // by the race's scan of the markers
};

extern RaceFacts race_facts;

// Measures speeds, reach and jumps on scratch tracks with the race's code; 0 when the library
// cannot start. The race's state is left as it was.
int measure_race_physics();

// The same measurements in a program that has started the library itself.
void measure_race_numbers();

// Runs the race's set-up on the draft and notes its grid, start box and checkpoints, the race's
// state left as it was.
void measure_race_setup();

// ---- output.cpp: map file and preview -----------------------------------

// Each output is written to a new file beside the file its name leads to, synced and renamed into
// place, so that a failure leaves the old file whole; the name gets the new file, and other hard
// links keep the old one. An output that is not a regular file is never written over. 1 written,
// 0 cannot write (reported).

// Writes the map file over whatever regular file `path` leads to, for a program that has asked its
// user first; 1 written, 0 with the reason (not reported).
int write_track_map(const char *path, char *why, int why_size);

// Writes a picture of the track with its checkpoints and driving lines as a 24-bit BMP.
int write_track_preview(const char *path);

// Writes the map and the preview (either may be null): none takes its place unless all are
// written.
int write_track_files(const char *map, const char *preview);

// 1 when two paths name one file: the same device and inode, or the same name of a file that
// does not exist yet.
int same_file(const char *a, const char *b);
