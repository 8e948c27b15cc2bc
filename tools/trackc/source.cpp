// Reading a track source: a title, a scale, a legend of characters and a square grid of them, in
// which S marks the start cell and numbers mark the checkpoints.
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/trackc/trackc.h"

TrackDraft draft;
TrackProblem track_problems[MAX_TRACK_PROBLEMS];
int track_problem_count;

// A legend entry that asks for road, whose tile the compiler picks.
constexpr int LEGEND_ROAD = 256;
// Lies outside the cell codes 0 to 255, so a character mapped to code 0 still differs from one
// with no entry.
constexpr int LEGEND_NONE = -1;
// Counts leading zeros too: "07" is checkpoint 7, but "007" is refused.
constexpr int MAX_LABEL_DIGITS = 2;

// A grid without a usable scale is skipped to its end, so that its rows raise no more messages.
enum SourcePart { PART_HEADER, PART_LEGEND, PART_GRID, PART_SKIPPED_GRID, PART_AFTER_GRID };

// Indexed by byte value, so a character must be made unsigned before it is looked up.
static int legend[256];
static int part;
static int grid_rows;

// Control bytes from the source or a file name are echoed as '?': a terminal would act on them.
static void print_clean(const char *text) {
  // Read as unsigned, so bytes from 0x80 up, as in UTF-8 names, do not compare below 0x20 and pass
  // through unchanged.
  for (const unsigned char *c = (const unsigned char *)text; *c; c++)
    fputc(*c < 0x20 || *c == 0x7f ? '?' : *c, stderr);
}

// Keeps the rule and its place in the problem list while there is room.
static void keep_problem(int line, int x, int y, const char *format, va_list args) {
  if (track_problem_count >= MAX_TRACK_PROBLEMS) return;
  TrackProblem *p = &track_problems[track_problem_count++];
  p->line = line;
  p->x = x;
  p->y = y;
  p->line_x0 = p->line_y0 = p->line_x1 = p->line_y1 = -1;
  vsnprintf(p->rule, sizeof p->rule, format, args);
}

static void vreport(const char *where, int line, int x, int y, const char *format, va_list args) {
  draft.errors++;
  va_list kept;
  va_copy(kept, args);
  keep_problem(line, x, y, format, kept);
  va_end(kept);
  if (draft.errors > MAX_MESSAGES || draft.output != PROBLEMS_PRINTED) return;
  va_list copy;
  va_copy(copy, args);
  int length = vsnprintf(NULL, 0, format, copy);
  va_end(copy);
  char *message = (char *)malloc(length > 0 ? (size_t)length + 1 : 1);
  if (!message) return;
  vsnprintf(message, (size_t)length + 1, format, args);
  print_clean(where);
  fputs(": ", stderr);
  print_clean(message);
  fputc('\n', stderr);
  free(message);
}

void report_messages_left_out() {
  if (draft.errors <= MAX_MESSAGES || draft.output != PROBLEMS_PRINTED) return;
  print_clean(draft.file);
  fprintf(stderr, ": %d more messages left out after the first %d\n", draft.errors - MAX_MESSAGES, MAX_MESSAGES);
}

void report_file(const char *format, ...) {
  va_list args;
  va_start(args, format);
  vreport(draft.file, 0, -1, -1, format, args);
  va_end(args);
}

void report_line(int line, const char *format, ...) {
  char where[FILE_NAME_SIZE + 16];
  snprintf(where, sizeof where, "%s:%d", draft.file, line);
  va_list args;
  va_start(args, format);
  vreport(where, line, -1, -1, format, args);
  va_end(args);
}

// A cell is named by the grid character that holds it and by its own column and row.
void report_cell(int x, int y, const char *format, ...) {
  char where[FILE_NAME_SIZE + 48];
  if (x >= 0 && x < MAP_CELLS && y >= 0 && y < MAP_CELLS)
    snprintf(where, sizeof where, "%s:%d:%d: cell (%d, %d)", draft.file,
             draft.grid_line + y / draft.scale, x / draft.scale + 1, x, y);
  else
    snprintf(where, sizeof where, "%s: cell (%d, %d), outside the map", draft.file, x, y);
  int line = x >= 0 && x < MAP_CELLS && y >= 0 && y < MAP_CELLS ? draft.grid_line + y / draft.scale : 0;
  va_list args;
  va_start(args, format);
  vreport(where, line, x, y, format, args);
  va_end(args);
}

// Cells are stored column by column: (x, y) is at x * 150 + y. Outside the map reads as empty, so
// the rules can probe neighbours of an edge cell without bounds tests, and a driving line that
// leaves the map counts as blocked.
int draft_cell(int x, int y) {
  if (x < 0 || x >= MAP_CELLS || y < 0 || y >= MAP_CELLS) return CELL_EMPTY;
  return draft.cells[x * MAP_CELLS + y];
}

static void reset_draft(const char *path, int output) {
  memset(&draft, 0, sizeof draft);
  snprintf(draft.file, sizeof draft.file, "%s", path);
  draft.output = output;
  for (int c = 0; c < 256; c++) legend[c] = LEGEND_NONE;
  part = PART_HEADER;
  grid_rows = 0;
  track_problem_count = 0;
}

// Trailing blanks go as well as CR and LF, so they do not count towards a grid row's length.
static void strip_line_end(char *text) {
  size_t n = strlen(text);
  while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == ' ' || text[n - 1] == '\t'))
    text[--n] = '\0';
}

int is_comment_or_blank(const char *text) {
  while (*text == ' ' || *text == '\t') text++;
  return *text == '\0' || *text == ';';
}

// For "g 14 wood" the symbol is 'g', `kind` is "14" and `used` is 3 (the space and two digits),
// which leaves `name` at "wood". The name points into `text` and lasts no longer than it does.
int split_legend_entry(const char *text, int *symbol, char kind[LEGEND_KIND_SIZE], const char **name) {
  static_assert(LEGEND_KIND_SIZE == 32, "the width in the format below");
  while (*text == ' ' || *text == '\t') text++;
  int used = 0;
  kind[0] = '\0';
  if (!*text || (text[1] != ' ' && text[1] != '\t') || sscanf(text + 1, "%31s%n", kind, &used) != 1) return 0;
  *symbol = (unsigned char)text[0];
  const char *rest = text + 1 + used;
  while (*rest == ' ' || *rest == '\t') rest++;
  *name = rest;
  return 1;
}

// Divisors of the map side: the grid must cover the map exactly. Taken as read, before any
// narrowing, so that 4294967297 is not scale 1.
int valid_scale(long scale) { return scale >= 1 && scale <= MAP_CELLS && MAP_CELLS % scale == 0; }

// The scales a grid may have, as a message lists them: "1, 2, ... or 150".
static const char *scale_list() {
  static char list[96];
  if (list[0]) return list;
  int at = 0;
  for (int scale = 1; scale <= MAP_CELLS; scale++) {
    if (!valid_scale(scale)) continue;
    const char *between = at == 0 ? "" : scale == MAP_CELLS ? " or " : ", ";
    at += snprintf(list + at, sizeof list - at, "%s%d", between, scale);
  }
  return list;
}

static void read_scale(int line, const char *value) {
  char *end;
  long scale = strtol(value, &end, 10);
  if (end == value || *end != '\0' || !valid_scale(scale)) {
    report_line(line, "scale must divide %d (%s)", MAP_CELLS, scale_list());
    return;
  }
  draft.scale = (int)scale;
  draft.blocks = MAP_CELLS / draft.scale;
}

// A legend names only the kinds the compiler does not place itself; a code it places is refused
// with the way the grid writes it.
static int legend_code_allowed(int line, long code) {
  if (code < CELL_EMPTY || code > CELL_CODE_LAST) {
    report_line(line, "cell code %ld does not exist (%d to %d)", code, CELL_EMPTY, CELL_CODE_LAST);
    return 0;
  }
  const CellKind *kind = cell_kind((int)code);
  if (kind->in_legend) return 1;
  if (kind->cell_class == CLASS_ROAD)
    report_line(line, "codes %d to %d are road tiles the compiler picks: write 'road'", first_code_of(CLASS_ROAD),
                last_code_of(CLASS_ROAD));
  else if (kind->cell_class == CLASS_MARKER)
    report_line(line, "codes above %d are checkpoint markers: write their numbers in the grid", CELL_MARKER_FIRST - 1);
  else
    report_line(line, "code %ld is the %s: mark it with %c in the grid", code, kind->name, kind->symbols[0]);
  return 0;
}

// One legend line: a character, then "road" or a cell code, then any name.
static void read_legend_entry(int line, const char *text) {
  int symbol;
  char kind[LEGEND_KIND_SIZE];
  const char *name;
  if (!split_legend_entry(text, &symbol, kind, &name)) {
    report_line(line, "a legend entry is a character, then 'road' or a cell code, then an optional name");
    return;
  }
  if (isdigit(symbol) || symbol == START_SYMBOL) {
    report_line(line, "'%c' is reserved: digits label checkpoints and %c marks the start", symbol, START_SYMBOL);
    return;
  }
  if (legend[symbol] != LEGEND_NONE) {
    report_line(line, "'%c' is already in the legend", symbol);
    return;
  }
  if (strcmp(kind, "road") == 0) {
    legend[symbol] = LEGEND_ROAD;
    return;
  }
  char *end;
  long code = strtol(kind, &end, 10);
  if (end == kind || *end != '\0') {
    report_line(line, "'%s' is neither 'road' nor a cell code", kind);
    return;
  }
  if (legend_code_allowed(line, code)) legend[symbol] = (int)code;
}

// At scale 5, block (2, 3) covers x 10 to 14 and y 15 to 19, starting at index 10 * 150 + 15 =
// 1515. The road flag separates road, whose tile is still to be picked, from codes the legend
// fixes.
static void fill_block(int gx, int gy, int code, int road) {
  for (int dx = 0; dx < draft.scale; dx++)
    for (int dy = 0; dy < draft.scale; dy++) {
      int i = (gx * draft.scale + dx) * MAP_CELLS + gy * draft.scale + dy;
      draft.cells[i] = (unsigned char)code;
      draft.road[i] = (unsigned char)road;
    }
}

// The cell a mark in block (gx, gy) stands for: the middle of the block.
static int block_anchor(int g) { return g * draft.scale + draft.scale / 2; }

static void mark_start(int line, int gx, int gy) {
  draft.start_count++;
  if (draft.start_count > 1) {
    report_line(line, "a second start %c (the first is on line %d): a track has exactly one start cell",
                START_SYMBOL, draft.start_line);
    return;
  }
  draft.start_x = block_anchor(gx);
  draft.start_y = block_anchor(gy);
  draft.start_line = line;
}

int read_label_digits(const char *row, int *number) {
  int digits = 0;
  *number = 0;
  // The number stops growing once it is out of range, however many digits follow.
  for (; isdigit((unsigned char)row[digits]); digits++)
    if (*number < LABEL_COUNT) *number = *number * 10 + (row[digits] - '0');
  // The last multiplication can overshoot, so `LABEL_COUNT` itself stands for a number out of
  // range, and the full digit count is still returned.
  if (*number > LABEL_COUNT) *number = LABEL_COUNT;
  return digits;
}

// A checkpoint label: the digits from column gx on; returns how many characters it takes.
static int mark_label(int line, const char *row, int gx, int gy) {
  int number;
  int digits = read_label_digits(row + gx, &number);
  if (digits > MAX_LABEL_DIGITS || number >= LABEL_COUNT) {
    report_line(line, "checkpoint %.*s is beyond the last a track may use (%d)", digits, row + gx,
                LABEL_COUNT - 1);
    // The whole run is consumed even when refused, so the row goes on after it instead of reading
    // its later digits as new labels.
    return digits;
  }
  draft.label_count[number]++;
  if (draft.label_count[number] > 1) {
    report_line(line, "checkpoint %d is labelled twice (first on line %d)", number, draft.label_line[number]);
    return digits;
  }
  // The mark belongs to the block of the first digit: "12" from column 4 at scale 5 gives x = 4 *
  // 5 + 2 = 22, and the block under the "2" is plain road. Labels side by side would read as one
  // number.
  draft.label_x[number] = block_anchor(gx);
  draft.label_y[number] = block_anchor(gy);
  draft.label_line[number] = line;
  return digits;
}

static void read_grid_row(int line, const char *row) {
  int gy = grid_rows++;
  if (gy >= draft.blocks) {
    report_line(line, "the grid has more than %d rows, or its 'end' is missing", draft.blocks);
    return;
  }
  size_t length = strlen(row);
  if (length != (size_t)draft.blocks) {
    report_line(line, "a grid row has %zu characters, the grid needs %d", length, draft.blocks);
    return;
  }
  for (int gx = 0; gx < draft.blocks;) {
    unsigned char symbol = (unsigned char)row[gx];
    if (isdigit(symbol)) {
      int length = mark_label(line, row, gx, gy);
      for (int k = 0; k < length; k++) fill_block(gx + k, gy, ROAD_PLAIN, 1);
      gx += length;
      continue;
    }
    if (symbol == START_SYMBOL) {
      mark_start(line, gx, gy);
      fill_block(gx, gy, ROAD_PLAIN, 1);
    } else if (legend[symbol] == LEGEND_ROAD) {
      fill_block(gx, gy, ROAD_PLAIN, 1);
    } else if (legend[symbol] != LEGEND_NONE) {
      fill_block(gx, gy, legend[symbol], 0);
    } else {
      report_line(line, "'%c' (column %d) is not in the legend", symbol, gx + 1);
    }
    gx++;
  }
}

static void read_directive(int line, char *text) {
  char word[32] = "";
  int used = 0;
  sscanf(text, "%31s%n", word, &used);
  char *value = text + used;
  while (*value == ' ' || *value == '\t') value++;
  if (strcmp(word, "title") == 0) {
    snprintf(draft.title, sizeof draft.title, "%s", value);
  } else if (strcmp(word, "scale") == 0) {
    read_scale(line, value);
  } else if (strcmp(word, "legend") == 0 && !*value) {
    part = PART_LEGEND;
  } else if (strcmp(word, "grid") == 0 && !*value) {
    if (!draft.scale) report_line(line, "the grid needs a 'scale' line before it");
    // Without a scale there are no blocks to measure rows against, so the rows are passed over up
    // to 'end'.
    part = draft.scale ? PART_GRID : PART_SKIPPED_GRID;
    // Blank and comment lines are not skipped inside a grid, so in a source without errors row gy
    // sits on line `grid_line` + gy, which `report_cell` relies on.
    draft.grid_line = line + 1;
  } else {
    report_line(line, "'%s' is not a directive (title, scale, legend, grid)", word);
  }
}

// The grid parts come before the comment test, because a blank line or one starting with ';'
// inside a grid is a row. Once the legend is open, only a bare 'grid' leaves it, so title and
// scale must come earlier.
static void read_source_line(int line, char *text) {
  if (part == PART_SKIPPED_GRID) {
    if (strcmp(text, "end") == 0) part = PART_AFTER_GRID;
    return;
  }
  if (part == PART_GRID) {
    // Looked for before the text is taken as a row, so no row can read 'end', not even at scale
    // 50, where rows have 3 characters.
    if (strcmp(text, "end") == 0) {
      part = PART_AFTER_GRID;
      if (grid_rows < draft.blocks)
        report_line(line, "the grid has %d rows, it needs %d", grid_rows, draft.blocks);
    } else {
      read_grid_row(line, text);
    }
    return;
  }
  if (is_comment_or_blank(text)) return;
  if (part == PART_AFTER_GRID) {
    report_line(line, "nothing but comments may follow the grid's 'end'");
  } else if (part == PART_LEGEND && strcmp(text, "grid") != 0) {
    read_legend_entry(line, text);
  } else {
    read_directive(line, text);
  }
}

// Start and checkpoints become their codes once the ground under them is laid.
static void place_marks() {
  if (draft.start_count == 1) draft.cells[draft.start_x * MAP_CELLS + draft.start_y] = CELL_START;
  for (int k = 0; k < LABEL_COUNT; k++)
    if (draft.label_count[k]) draft.cells[draft.label_x[k] * MAP_CELLS + draft.label_y[k]] = (unsigned char)(CELL_MARKER_FIRST + k);
  // Marked cells now hold a fixed code, so they no longer count as road whose tile is to be
  // picked.
  for (int k = 0; k < LABEL_COUNT; k++)
    if (draft.label_count[k]) draft.road[draft.label_x[k] * MAP_CELLS + draft.label_y[k]] = 0;
  if (draft.start_count == 1) draft.road[draft.start_x * MAP_CELLS + draft.start_y] = 0;
}

// Reads every line of an open source and closes it.
static int read_source_file(FILE *file) {
  char *text = NULL;
  size_t capacity = 0;
  ssize_t got;
  int line = 0;
  while ((got = getline(&text, &capacity, file)) >= 0) {
    line++;
    // The string functions would see only the text before the zero byte, so the line is reported
    // and not parsed.
    if (strlen(text) != (size_t)got) {
      report_line(line, "a zero byte in the line");
      continue;
    }
    strip_line_end(text);
    read_source_line(line, text);
  }
  // Must be asked before `fclose`, after which the stream may not be used. A read failure is then
  // reported alone, since a missing 'end' may just follow from it.
  int failed = ferror(file);
  free(text);
  fclose(file);
  if (failed) report_file("cannot be read to its end");
  else if (part == PART_GRID || part == PART_SKIPPED_GRID) report_line(line, "the grid has no 'end' line");
  else if (part != PART_AFTER_GRID) report_file("has no grid");
  place_marks();
  return draft.errors == 0;
}

int read_track_source(const char *path, int output) {
  reset_draft(path, output);
  int not_regular = 0;
  // Lines are read whole, so a device without end must not be read at all.
  FILE *file = open_regular_file(path, &not_regular);
  if (!file) {
    report_file(not_regular ? "is not a regular file" : "cannot be opened");
    return 0;
  }
  return read_source_file(file);
}

int read_track_source_text(const char *name, const char *text, int output) {
  reset_draft(name, output);
  FILE *file = fmemopen((void *)text, strlen(text), "r");
  if (!file) {
    report_file("cannot be read");
    return 0;
  }
  return read_source_file(file);
}
