// The document: a track source split into the lines kept as written, the grid of ground symbols,
// and the marks, and back into text.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/edit/edit.h"

EditDoc doc;

// Symbols a new legend entry takes when its kind's own are taken; never a digit or S (marks), a
// space (cut from the ends of rows) or ';' (a comment in the legend).
static const char SPARE_SYMBOLS[] = "abcefjknqtwxyzABCDEFGHIJKLMNPQRTUVWYZ!$%&+-/<=>?@[]_`{|}~\"#(),.:";

const char *cell_code_name(int code) {
  if (code < 0 || code >= CELL_KIND_COUNT) return "";
  const CellKind *kind = cell_kind(code);
  return kind->in_legend ? kind->name : "";
}

int ground_at(int gx, int gy) {
  if (gx < 0 || gy < 0 || gx >= doc.blocks || gy >= doc.blocks) return 0;
  return (unsigned char)doc.ground[gy][gx];
}

// ---- the legend, read from the kept lines --------------------------------

// Index of the "legend" line, or -1.
static int legend_line() {
  for (int i = 0; i < doc.head_count; i++)
    if (strcmp(doc.head[i].text, "legend") == 0) return i;
  return -1;
}

// The symbol and the meaning of legend line i; 0 when the line is no legend entry.
static int legend_entry(int i, int *symbol, int *meaning, const char **name) {
  const char *text = doc.head[i].text;
  char kind[LEGEND_KIND_SIZE];
  if (is_comment_or_blank(text) || !split_legend_entry(text, symbol, kind, name)) return 0;
  if (strcmp(kind, "road") == 0) {
    *meaning = SYMBOL_ROAD;
  } else {
    char *end;
    long code = strtol(kind, &end, 10);
    *meaning = end != kind && *end == '\0' && code >= 0 && code <= CELL_CODE_LAST ? (int)code : SYMBOL_UNKNOWN;
  }
  return 1;
}

// The legend lines run from after "legend" to before "grid".
static int legend_end() { return doc.head_count - 1; }

// The kept line of symbol c's legend entry, or -1.
static int legend_entry_line(int c) {
  int first = legend_line();
  if (first < 0) return -1;
  for (int i = first + 1; i < legend_end(); i++) {
    int symbol, meaning;
    const char *name;
    if (legend_entry(i, &symbol, &meaning, &name) && symbol == c) return i;
  }
  return -1;
}

// The first legend entry of symbol c: 1 with its meaning and name, 0 when c is not in the legend.
static int find_legend_entry(int c, int *meaning, const char **name) {
  int line = legend_entry_line(c);
  int symbol;
  return line >= 0 && legend_entry(line, &symbol, meaning, name);
}

int symbol_meaning(int c) {
  int meaning;
  const char *name;
  if (c == 0 || !find_legend_entry(c, &meaning, &name)) return SYMBOL_UNKNOWN;
  return meaning;
}

void symbol_name(int c, char *out, int size) {
  int meaning;
  const char *name;
  snprintf(out, size, "%s", find_legend_entry(c, &meaning, &name) ? name : "");
}

void ground_name(int c, char *out, int size) {
  symbol_name(c, out, size);
  if (out[0]) return;
  int meaning = symbol_meaning(c);
  snprintf(out, size, "%s", meaning == SYMBOL_ROAD ? "road" : cell_code_name(meaning));
}

int legend_symbols(char *symbols, int size) {
  int n = 0, first = legend_line();
  if (first < 0) return 0;
  for (int i = first + 1; i < legend_end() && n < size; i++) {
    int symbol, meaning;
    const char *name;
    if (legend_entry(i, &symbol, &meaning, &name)) symbols[n++] = (char)symbol;
  }
  return n;
}

static int symbol_free(int c) {
  return c > ' ' && c < 127 && c != ';' && c != 'S' && !isdigit(c) && symbol_meaning(c) == SYMBOL_UNKNOWN;
}

// Adds the legend line "c KIND NAME" before "grid"; 0 when the document has no room or no legend.
static int add_legend_line(int c, const char *kind, const char *name) {
  if (legend_line() < 0 || doc.head_count >= MAX_KEPT_LINES) return 0;
  int at = legend_end();
  memmove(&doc.head[at + 1], &doc.head[at], sizeof(KeptLine) * (doc.head_count - at));
  doc.head_count++;
  snprintf(doc.head[at].text, sizeof doc.head[at].text, "%c %s%s%s", c, kind, *name ? " " : "", name);
  doc.modified = 1;
  return 1;
}

// Codes the compiler places itself (road tiles, start, markers) have no legend entry.
static int code_allowed_in_legend(int code) { return code >= 0 && code < CELL_KIND_COUNT && cell_kind(code)->in_legend; }

static int free_symbol_for(int code) {
  // A kind's own symbols, the first free one; the road is the plain tile the compiler lays.
  const char *preferred = code == SYMBOL_ROAD ? cell_kind(ROAD_PLAIN)->symbols
                          : code_allowed_in_legend(code) ? cell_kind(code)->symbols
                                                         : "";
  for (const char *p = preferred; *p; p++)
    if (symbol_free((unsigned char)*p)) return (unsigned char)*p;
  for (const char *p = SPARE_SYMBOLS; *p; p++)
    if (symbol_free((unsigned char)*p)) return (unsigned char)*p;
  return 0;
}

static int find_symbol(int meaning) {
  char symbols[256];
  int n = legend_symbols(symbols, sizeof symbols);
  for (int i = 0; i < n; i++)
    if (symbol_meaning((unsigned char)symbols[i]) == meaning) return (unsigned char)symbols[i];
  return 0;
}

int road_symbol() {
  int c = find_symbol(SYMBOL_ROAD);
  if (c) return c;
  c = free_symbol_for(SYMBOL_ROAD);
  return c && add_legend_line(c, "road", "") ? c : 0;
}


int symbol_for_code(int code) {
  if (!code_allowed_in_legend(code)) return 0;
  int c = find_symbol(code);
  if (c) return c;
  c = free_symbol_for(code);
  char kind[8];
  snprintf(kind, sizeof kind, "%d", code);
  return c && add_legend_line(c, kind, cell_code_name(code)) ? c : 0;
}

int symbol_in_use(int c) {
  for (int gy = 0; gy < doc.blocks; gy++)
    if (memchr(doc.ground[gy], c, doc.blocks)) return 1;
  return 0;
}

int rename_symbol(int c, const char *name) {
  int i = legend_entry_line(c);
  if (i < 0) return 0;
  int symbol;
  char kind[LEGEND_KIND_SIZE];
  const char *old;
  if (!split_legend_entry(doc.head[i].text, &symbol, kind, &old)) return 0;
  while (*name == ' ' || *name == '\t') name++;
  int length = (int)strlen(name);
  while (length > 0 && (name[length - 1] == ' ' || name[length - 1] == '\t')) length--;
  snprintf(doc.head[i].text, sizeof doc.head[i].text, "%c %s%s%.*s", c, kind, length ? " " : "", length, name);
  doc.modified = 1;
  return 1;
}

int remove_symbol(int c) {
  int i = legend_entry_line(c);
  if (i < 0 || symbol_in_use(c)) return 0;
  memmove(&doc.head[i], &doc.head[i + 1], sizeof(KeptLine) * (doc.head_count - i - 1));
  doc.head_count--;
  doc.modified = 1;
  return 1;
}

void document_title(char *title, int size) {
  snprintf(title, size, "%s", "");
  for (int i = 0; i < doc.head_count; i++)
    if (strncmp(doc.head[i].text, "title", 5) == 0 && (doc.head[i].text[5] == ' ' || !doc.head[i].text[5])) {
      const char *t = doc.head[i].text + 5;
      while (*t == ' ' || *t == '\t') t++;
      snprintf(title, size, "%s", t);
    }
}

void set_document_title(const char *title) {
  int at = -1;
  for (int i = 0; i < doc.head_count; i++)
    if (strncmp(doc.head[i].text, "title", 5) == 0 && (doc.head[i].text[5] == ' ' || !doc.head[i].text[5])) at = i;
  if (at < 0) {
    if (doc.head_count >= MAX_KEPT_LINES) return;
    // Before the first directive, after any opening comments.
    at = 0;
    while (at < doc.head_count && is_comment_or_blank(doc.head[at].text)) at++;
    memmove(&doc.head[at + 1], &doc.head[at], sizeof(KeptLine) * (doc.head_count - at));
    doc.head_count++;
  }
  snprintf(doc.head[at].text, sizeof doc.head[at].text, "title %.*s", TITLE_SIZE - 1, title);
  doc.modified = 1;
}

// ---- new, from text, to text ---------------------------------------------

static void set_line(KeptLine *line, const char *text) { snprintf(line->text, sizeof line->text, "%s", text); }

int new_document_at(int scale, const char *title) {
  if (!valid_scale(scale)) return 0;
  // The meadow's two grounds, by the names the grounds table gives them.
  static const char *const LEGEND[] = {"legend", "# road", ". 10 meadow grass", "s 14 marsh", "X 29 barrier", "grid"};
  memset(&doc, 0, sizeof doc);
  forget_opened_file();
  set_line(&doc.head[doc.head_count++], "title Untitled");
  char line[32];
  snprintf(line, sizeof line, "scale %d", scale);
  set_line(&doc.head[doc.head_count++], line);
  for (const char *text : LEGEND) set_line(&doc.head[doc.head_count++], text);
  if (title[0]) set_document_title(title);
  doc.tail_count = 1;
  set_line(&doc.tail[0], "end");
  doc.final_newline = 1;
  doc.scale = scale;
  doc.blocks = MAP_CELLS / doc.scale;
  for (int gy = 0; gy < doc.blocks; gy++) memset(doc.ground[gy], '.', doc.blocks);
  doc.start_gx = doc.start_gy = NO_BLOCK;
  doc.modified = 0;
  return 1;
}

void new_document() { new_document_at(2, ""); }

// Splits `text` into lines in place: each line end becomes a zero. The number of lines, with the
// line-end style and whether the last line ends.
static int split_lines(char *text, char **lines, int max, int *crlf, int *final_newline) {
  int n = 0;
  *crlf = 0;
  *final_newline = 0;
  char *p = text;
  while (*p && n < max) {
    lines[n++] = p;
    char *end = strchr(p, '\n');
    if (!end) break;
    if (end > p && end[-1] == '\r') {
      end[-1] = '\0';
      *crlf = 1;
    }
    *end = '\0';
    p = end + 1;
    if (!*p) *final_newline = 1;
  }
  return *p && n >= max ? -1 : n;
}

// Marks in one grid row become the document's start and checkpoints; only the first of each is
// taken, so that a repeated one stays in the ground as it was written (and the compiler names it).
static void take_marks(char *row, int gy, int road) {
  for (int gx = 0; gx < doc.blocks; gx++) {
    if (row[gx] == 'S' && doc.start_gx == NO_BLOCK) {
      doc.start_gx = gx;
      doc.start_gy = gy;
      row[gx] = (char)road;
      continue;
    }
    if (!isdigit((unsigned char)row[gx])) continue;
    int number, digits = read_label_digits(row + gx, &number);
    if (digits == (number >= 10 ? 2 : 1) && number < LABEL_COUNT && number == doc.checkpoint_count) {
      doc.checkpoint_gx[number] = gx;
      doc.checkpoint_gy[number] = gy;
      doc.checkpoint_count++;
      for (int k = 0; k < digits; k++) row[gx + k] = (char)road;
    }
    gx += digits - 1;
  }
}

// Takes the checkpoints in number order: a run 0, 1, 2 ... written anywhere in the grid.
static void take_all_marks(int road) {
  for (int pass = 0; pass < LABEL_COUNT; pass++) {
    int before = doc.checkpoint_count;
    for (int gy = 0; gy < doc.blocks; gy++) take_marks(doc.ground[gy], gy, road);
    if (doc.checkpoint_count == before) break;
  }
}

// The "grid" line, which ends the legend as well as starting the grid; -1 when there is none.
static int grid_start_line(char **lines, int n) {
  for (int i = 0; i < n; i++)
    if (strcmp(lines[i], "grid") == 0) return i;
  return -1;
}

int document_from_text(const char *source, char *why, int why_size) {
  static char text[MAX_DOCUMENT_TEXT];
  static char *lines[MAX_KEPT_LINES * 2 + MAP_CELLS + 1];
  static EditDoc loaded;
  if (strlen(source) >= sizeof text) {
    snprintf(why, why_size, "the file is too long for a track source");
    return 0;
  }
  // The compiler's reading finds the scale, and says first what is wrong with a damaged source.
  read_track_source_text("track", source, PROBLEMS_KEPT);
  int scale = draft.scale;
  snprintf(text, sizeof text, "%s", source);
  memset(&loaded, 0, sizeof loaded);
  int n = split_lines(text, lines, (int)(sizeof lines / sizeof lines[0]), &loaded.crlf, &loaded.final_newline);
  int grid = n < 0 ? -1 : grid_start_line(lines, n);
  int end = grid < 0 ? -1 : grid + 1;
  while (end >= 0 && end < n && strcmp(lines[end], "end") != 0) end++;
  const char *fault = NULL;
  if (n < 0) fault = "the file has too many lines for a track source";
  else if (grid < 0) fault = "it has no 'grid' line: this is not a track source";
  else if (!scale) fault = "it has no usable 'scale' line before its grid";
  else if (end >= n) fault = "its grid has no 'end' line";
  else if (end - grid - 1 != MAP_CELLS / scale) fault = "its grid has the wrong number of rows";
  else if (grid + 1 > MAX_KEPT_LINES || n - end > MAX_KEPT_LINES) fault = "it has too many lines outside its grid";
  for (int i = 0; !fault && n > 0 && i < n; i++)
    if ((i <= grid || i >= end) && strlen(lines[i]) >= (size_t)KEPT_LINE_SIZE) fault = "it has a line too long to keep";
  if (!fault) {
    loaded.scale = scale;
    loaded.blocks = MAP_CELLS / scale;
    for (int r = 0; r < loaded.blocks && !fault; r++) {
      char *row = lines[grid + 1 + r];
      size_t length = strlen(row);
      while (length > 0 && (row[length - 1] == ' ' || row[length - 1] == '\t')) row[--length] = '\0';
      if ((int)length != loaded.blocks) fault = "a row of its grid has the wrong length";
      else memcpy(loaded.ground[r], row, length + 1);
    }
  }
  if (fault) {
    // The compiler's first message, with its place, says where the source is damaged.
    char place[48] = "";
    if (track_problem_count) describe_problem_place(&track_problems[0], place, sizeof place);
    snprintf(why, why_size, "%s%s%s%s%s", fault, track_problem_count ? ": " : "", place, track_problem_count ? ": " : "",
             track_problem_count ? track_problems[0].rule : "");
    return 0;
  }
  loaded.head_count = grid + 1;
  for (int i = 0; i <= grid; i++) set_line(&loaded.head[i], lines[i]);
  loaded.tail_count = n - end;
  for (int i = end; i < n; i++) set_line(&loaded.tail[i - end], lines[i]);
  loaded.start_gx = loaded.start_gy = NO_BLOCK;
  memcpy(&doc, &loaded, sizeof doc);
  int road = find_symbol(SYMBOL_ROAD);
  int has_marks = 0;
  for (int gy = 0; gy < doc.blocks; gy++)
    for (int gx = 0; gx < doc.blocks; gx++)
      if (doc.ground[gy][gx] == 'S' || isdigit((unsigned char)doc.ground[gy][gx])) has_marks = 1;
  if (has_marks && !road) road = road_symbol();
  if (road) take_all_marks(road);
  doc.modified = 0;
  return 1;
}

// Appends `line` and a line end to the text; 0 when it does not fit.
static int put_line(char *text, int size, int *length, const char *line, int last) {
  int n = snprintf(text + *length, size - *length, "%s%s", line,
                   last && !doc.final_newline ? "" : (doc.crlf ? "\r\n" : "\n"));
  if (n < 0 || *length + n >= size) return 0;
  *length += n;
  return 1;
}

void written_row(int gy, char *row) {
  memcpy(row, doc.ground[gy], doc.blocks + 1);
  if (doc.start_gy == gy && doc.start_gx != NO_BLOCK) row[doc.start_gx] = 'S';
  for (int k = 0; k < doc.checkpoint_count; k++) {
    if (doc.checkpoint_gy[k] != gy) continue;
    char digits[4];
    int n = snprintf(digits, sizeof digits, "%d", k);
    for (int d = 0; d < n && doc.checkpoint_gx[k] + d < doc.blocks; d++) row[doc.checkpoint_gx[k] + d] = digits[d];
  }
}

int document_text(char *text, int size) {
  int length = 0;
  text[0] = '\0';
  int lines = doc.head_count + doc.blocks + doc.tail_count, at = 0;
  for (int i = 0; i < doc.head_count; i++)
    if (!put_line(text, size, &length, doc.head[i].text, ++at == lines)) return -1;
  char row[MAP_CELLS + 1];
  for (int gy = 0; gy < doc.blocks; gy++) {
    written_row(gy, row);
    if (!put_line(text, size, &length, row, ++at == lines)) return -1;
  }
  for (int i = 0; i < doc.tail_count; i++)
    if (!put_line(text, size, &length, doc.tail[i].text, ++at == lines)) return -1;
  return length;
}

int compile_document() {
  static char text[MAX_DOCUMENT_TEXT];
  if (document_text(text, sizeof text) < 0) return 1;
  const char *name = doc.path[0] ? doc.path : "untitled";
  // A source that cannot be read whole is still laid as far as it was read, to be shown; the rules
  // run only on a whole one, as the compiler runs them.
  int read = read_track_source_text(name, text, PROBLEMS_KEPT);
  pick_road_tiles();
  if (read) validate_track();
  advise_in_editor_words();
  find_track_warnings();
  return draft.errors;
}
