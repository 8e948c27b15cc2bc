// Files: sources and maps read into the document, the source written through a new file renamed
// over the old one, and the map exported with the compiler's own output.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/edit/edit.h"

// A file of more than this is neither a source nor a map.
constexpr long MAX_TRACK_FILE = MAX_DOCUMENT_TEXT;
int (*confirm_replace)(const char *question, const char *detail);

// The file the document was opened from or last saved to, as it was then, to tell whether
// something else has written it since.
static OutputFacts known_file;
static int file_known;
// The document's text as it was opened or last saved, so that undoing back to it is unmodified.
static char *saved_text;
// The file the document was last read from, source or map ("" for a new track).
static char read_from[FILE_NAME_SIZE];

const char *document_read_from() { return read_from; }

static void remember_file(const char *path) {
  char why[PROBLEM_TEXT_SIZE];
  file_known = inspect_output(path, &known_file, why, sizeof why) && known_file.exists;
}

// The text the file now holds, or null when there is none to compare with.
static void remember_text(const char *text) {
  free(saved_text);
  saved_text = text ? strdup(text) : NULL;
}

static void remember_document_text() {
  static char text[MAX_DOCUMENT_TEXT];
  remember_text(document_text(text, sizeof text) >= 0 ? text : NULL);
}

int document_is_saved_text(const char *text) { return saved_text && strcmp(saved_text, text) == 0; }

int set_document_path(const char *path) {
  if (strlen(path) >= sizeof doc.path) return 0;
  snprintf(doc.path, sizeof doc.path, "%s", path);
  return 1;
}

// Room a save needs beside the track for the name of the new file it writes first (".NAME-PID-N.new"
// and the extension), within the system's limit on a path.
constexpr int SAVE_NAME_ROOM = 48;

int track_path_fits(const char *path, char *why, int why_size) {
  int longest = (int)sizeof doc.path - 1 - SAVE_NAME_ROOM;
  if ((int)strlen(path) <= longest) return 1;
  snprintf(why, why_size, "the file name is longer than the %d bytes a track's path may have", longest);
  return 0;
}

long read_whole_file_at(int folder, const char *name, const char *shown, char *bytes, long size, char *why,
                        int why_size) {
  // Only a regular file: a FIFO or a device would block or never end.
  int not_regular = 0;
  int fd = open_regular_at(folder, name, O_RDONLY, &not_regular);
  FILE *file = fd >= 0 ? fdopen(fd, "rb") : NULL;
  if (!file) {
    if (fd >= 0) close(fd);
    snprintf(why, why_size, "cannot open %s: %s", shown, not_regular ? "it is not a regular file" : strerror(errno));
    return -1;
  }
  long n = (long)fread(bytes, 1, size, file);
  int more = fgetc(file) != EOF;
  int failed = ferror(file);
  fclose(file);
  if (failed || more) {
    snprintf(why, why_size, failed ? "cannot read %s" : "%s is too large for a track", shown);
    return -1;
  }
  return n;
}

const char *base_name(const char *path) {
  const char *slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

// A map: each cell's code as a symbol at scale 1; road tiles as road, the start and the markers as
// the document's marks. A marker code the map repeats or that a source cannot write becomes road.
static void document_from_map(const unsigned char *cells, const char *path) {
  new_document();
  doc.head_count = 0;
  static const char *const HEAD[] = {"title", "scale 1", "legend", "grid"};
  for (int i = 0; i < 4; i++) snprintf(doc.head[doc.head_count++].text, KEPT_LINE_SIZE, "%s", HEAD[i]);
  set_document_title(base_name(path));
  doc.scale = 1;
  doc.blocks = MAP_CELLS;
  int road = road_symbol();
  int taken[LABEL_COUNT] = {0};
  int marker_x[LABEL_COUNT], marker_y[LABEL_COUNT];
  for (int x = 0; x < MAP_CELLS; x++)
    for (int y = 0; y < MAP_CELLS; y++) {
      int code = cells[x * MAP_CELLS + y];
      int k = code - CELL_MARKER_FIRST;
      int c = symbol_for_code(code);
      doc.ground[y][x] = (char)(c ? c : road);
      if (code == CELL_START) {
        doc.start_gx = x;
        doc.start_gy = y;
      } else if (k >= 0 && k < LABEL_COUNT && !taken[k]) {
        taken[k] = 1;
        marker_x[k] = x;
        marker_y[k] = y;
      }
    }
  for (int y = 0; y < MAP_CELLS; y++) doc.ground[y][MAP_CELLS] = '\0';
  for (int k = 0; k < LABEL_COUNT; k++)
    if (taken[k]) {
      doc.checkpoint_gx[doc.checkpoint_count] = marker_x[k];
      doc.checkpoint_gy[doc.checkpoint_count++] = marker_y[k];
    }
  doc.modified = 1;
}

static int is_map(const char *bytes, long n) {
  return n >= MAP_SIGNATURE_SIZE && memcmp(bytes, MAP_SIGNATURE, MAP_SIGNATURE_SIZE) == 0;
}

// What the game's loader says is wrong with a map, instead of its box.
static char map_fault[PROBLEM_TEXT_SIZE];

static void note_invalid_map(const char *, const char *reason) { snprintf(map_fault, sizeof map_fault, "%s", reason); }

// A map read with the game's own loader, which says whether it is one it can race on.
static int open_map(const char *path, char *why, int why_size) {
  void (*alert_before)(const char *, const char *) = invalid_map_alert;
  invalid_map_alert = note_invalid_map;
  snprintf(map_fault, sizeof map_fault, "it cannot be read");
  clear_track_map();
  int loaded = load_track_map(path);
  invalid_map_alert = alert_before;
  if (loaded != 1) {
    snprintf(why, why_size, "%s is not a track map this game can race: %s", path, map_fault);
    return 0;
  }
  document_from_map(track_map, path);
  clear_track_map();
  return 1;
}

int open_track(const char *path, char *why, int why_size) {
  static char bytes[MAX_TRACK_FILE + 1];
  if (!track_path_fits(path, why, why_size)) return 0;
  long n = read_whole_file_at(AT_FDCWD, path, path, bytes, MAX_TRACK_FILE, why, why_size);
  if (n < 0) return 0;
  bytes[n] = '\0';
  if (is_map(bytes, n)) {
    if (!open_map(path, why, why_size)) return 0;
    clear_history();
    forget_opened_file();
    snprintf(read_from, sizeof read_from, "%s", path);
    // The map as it is on disk: nothing to save until something changes (a source of it has
    // yet to be written, which saving asks a name for).
    doc.modified = 0;
    return 1;
  }
  if ((long)strlen(bytes) != n) {
    snprintf(why, why_size, "%s is neither a track source nor a track map", path);
    return 0;
  }
  char fault[PROBLEM_TEXT_SIZE];
  if (!document_from_text(bytes, fault, sizeof fault)) {
    snprintf(why, why_size, "%s cannot be opened: %s", path, fault);
    return 0;
  }
  set_document_path(path);
  clear_history();
  remember_file(path);
  remember_document_text();
  snprintf(read_from, sizeof read_from, "%s", path);
  return 1;
}

void forget_opened_file() {
  file_known = 0;
  read_from[0] = '\0';
  free(saved_text);
  saved_text = NULL;
}

// Asks about one thing writing over a file would do; 1 when the answer is to go on.
static int confirmed(const char *question, const char *detail, char *why, int why_size) {
  if (confirm_replace && confirm_replace(question, detail)) return 1;
  snprintf(why, why_size, "%s", question);
  return 0;
}

int may_write_over(const char *path, int own, char *why, int why_size) {
  OutputFacts facts;
  if (!inspect_output(path, &facts, why, why_size)) return 0;
  if (!facts.exists) return 1;
  char question[FILE_NAME_SIZE + 64];
  const char *name = base_name(path);
  int known = own && file_known && strcmp(known_file.target, facts.target) == 0;
  int changed = known && (facts.size != known_file.size || facts.mtime_sec != known_file.mtime_sec ||
                          facts.mtime_nsec != known_file.mtime_nsec || facts.inode != known_file.inode ||
                          facts.device != known_file.device);
  if (!known) {
    snprintf(question, sizeof question, "%s already exists.", name);
    if (!confirmed(question, "Replace it?", why, why_size)) return -1;
  } else if (changed) {
    snprintf(question, sizeof question, "%s has changed on disk since it was opened.", name);
    if (!confirmed(question, "Replace it, and what changed there, with this track?", why, why_size)) return -1;
  }
  if (facts.read_only) {
    snprintf(question, sizeof question, "%s is read-only.", name);
    if (!confirmed(question, "Replace it all the same?", why, why_size)) return -1;
  }
  if (facts.links > 1) {
    snprintf(question, sizeof question, "%s has %d other name%s (hard links).", name, facts.links - 1,
             facts.links == 2 ? "" : "s");
    if (!confirmed(question, "They keep the old file. Replace this name's?", why, why_size)) return -1;
  }
  return 1;
}

int save_track(const char *path, char *why, int why_size) {
  static char text[MAX_DOCUMENT_TEXT];
  if (!track_path_fits(path, why, why_size)) return 0;
  int asked = may_write_over(path, strcmp(path, doc.path) == 0, why, why_size);
  if (asked != 1) return asked;
  int n = document_text(text, sizeof text);
  if (n < 0) {
    snprintf(why, why_size, "the track is too large to write");
    return 0;
  }
  if (!write_file_safely(path, text, n, why, why_size)) return 0;
  if (path != doc.path) set_document_path(path);
  doc.modified = 0;
  remember_file(path);
  remember_text(text);
  // The work they held is in the file now.
  remove_recovery_copies(path);
  remove_stale_new_files(path);
  return 1;
}

void adopt_file(const char *path) {
  set_document_path(path);
  remember_file(path);
}

void describe_problem_place(const TrackProblem *p, char *text, int size) {
  if (p->x >= 0) snprintf(text, size, "cell (%d, %d)", p->x, p->y);
  else if (p->line > 0) snprintf(text, size, "line %d", p->line);
  else snprintf(text, size, "the track");
}

int export_track(const char *path, char *why, int why_size) {
  if (!describe_first_problem(why, why_size)) return 0;
  int asked = may_write_over(path, 0, why, why_size);
  if (asked != 1) return asked;
  // The compiler's own map writer, so that the game reads exactly what trackc would write.
  return write_track_map(path, why, why_size);
}

int describe_first_problem(char *why, int why_size) {
  int problems = compile_document();
  if (!problems) return 1;
  char place[48];
  describe_problem_place(&track_problems[0], place, sizeof place);
  snprintf(why, why_size, "the track has %d problem%s, first at %s: %s", problems, problems == 1 ? "" : "s", place,
           track_problems[0].rule);
  return 0;
}
