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
// Permissions of a written file, before the umask: as a text editor leaves them.
constexpr mode_t WRITTEN_FILE_MODE = 0644;

// The whole file into `bytes`; its length, or -1 with the reason.
static long read_whole_file(const char *path, char *bytes, long size, char *why, int why_size) {
  // Only a regular file: a FIFO or a device would block or never end.
  int not_regular = 0;
  FILE *file = open_regular_file(path, &not_regular);
  if (!file) {
    snprintf(why, why_size, not_regular ? "cannot open %s: it is not a regular file" : "cannot open %s: %s", path,
             strerror(errno));
    return -1;
  }
  long n = (long)fread(bytes, 1, size, file);
  int more = fgetc(file) != EOF;
  int failed = ferror(file);
  fclose(file);
  if (failed || more) {
    snprintf(why, why_size, failed ? "cannot read %s" : "%s is too large for a track", path);
    return -1;
  }
  return n;
}

static const char *base_name(const char *path) {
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
  long n = read_whole_file(path, bytes, MAX_TRACK_FILE, why, why_size);
  if (n < 0) return 0;
  bytes[n] = '\0';
  if (is_map(bytes, n)) {
    if (!open_map(path, why, why_size)) return 0;
    clear_history();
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
  snprintf(doc.path, sizeof doc.path, "%s", path);
  clear_history();
  return 1;
}

// A new file beside `path`, open for writing; its descriptor, or -1 with the reason.
static int open_beside(const char *path, char *temp, int temp_size, char *why, int why_size) {
  if (snprintf(temp, temp_size, "%s.XXXXXX", path) >= temp_size) {
    snprintf(why, why_size, "the file name %s is too long", path);
    return -1;
  }
  int fd = mkstemp(temp);
  if (fd < 0) snprintf(why, why_size, "cannot write in the folder of %s: %s", path, strerror(errno));
  else fchmod(fd, WRITTEN_FILE_MODE & ~umask(umask(0)));
  return fd;
}

// Puts the written file in place of `path`; 1 done, else the new file is removed and 0.
static int put_in_place(const char *temp, const char *path, char *why, int why_size) {
  if (rename(temp, path) == 0) return 1;
  snprintf(why, why_size, "cannot replace %s: %s", path, strerror(errno));
  unlink(temp);
  return 0;
}

int write_file_atomically(const char *path, const void *bytes, long size, char *why, int why_size) {
  char temp[FILE_NAME_SIZE + 8];
  int fd = open_beside(path, temp, sizeof temp, why, why_size);
  if (fd < 0) return 0;
  const char *p = (const char *)bytes;
  long left = size;
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n <= 0) break;
    p += n;
    left -= n;
  }
  int error = left > 0 ? errno : 0;
  if (!error && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && !error) error = errno;
  if (error) {
    snprintf(why, why_size, "cannot write %s: %s", path, strerror(error));
    unlink(temp);
    return 0;
  }
  return put_in_place(temp, path, why, why_size);
}

int save_track(const char *path, char *why, int why_size) {
  static char text[MAX_DOCUMENT_TEXT];
  int n = document_text(text, sizeof text);
  if (n < 0) {
    snprintf(why, why_size, "the track is too large to write");
    return 0;
  }
  if (!write_file_atomically(path, text, n, why, why_size)) return 0;
  if (path != doc.path) snprintf(doc.path, sizeof doc.path, "%s", path);
  doc.modified = 0;
  return 1;
}

void describe_problem_place(const TrackProblem *p, char *text, int size) {
  if (p->x >= 0) snprintf(text, size, "cell (%d, %d)", p->x, p->y);
  else if (p->line > 0) snprintf(text, size, "line %d", p->line);
  else snprintf(text, size, "the track");
}

int export_track(const char *path, char *why, int why_size) {
  int problems = compile_document();
  if (problems) {
    char place[48];
    describe_problem_place(&track_problems[0], place, sizeof place);
    snprintf(why, why_size, "not exported: the track has %d problem%s, first at %s: %s", problems,
             problems == 1 ? "" : "s", place, track_problems[0].rule);
    return 0;
  }
  // The compiler's own writer makes the map (through a new file renamed into place), so the game
  // reads exactly what trackc would write.
  if (write_track_map(path)) return 1;
  snprintf(why, why_size, "%s", track_problem_count ? track_problems[track_problem_count - 1].rule : "cannot write the map");
  return 0;
}
