// The track map: the one table of cell codes, bounds-checked access, and the map file loader.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <allegro.h>

#include "track/track.h"

unsigned char track_map[MAP_BYTES];

const char MAP_SIGNATURE[MAP_SIGNATURE_SIZE] = {'r', 'a', 'c', 'e', 'r', '\0'};

int cell_class(int code) {
  if (code <= CELL_EMPTY || code > CELL_CODE_LAST) return CLASS_EMPTY;
  if (code <= CELL_ROAD_LAST) return CLASS_ROAD;
  if (code <= CELL_SLOW_LAST || code == CELL_SLOW_EXTRA) return CLASS_SLOW;
  if (code <= CELL_VERY_SLOW_LAST || code == CELL_VERY_SLOW_EXTRA) return CLASS_VERY_SLOW;
  if (code == CELL_START) return CLASS_START;
  if (code <= CELL_RAMP_LAST) return CLASS_RAMP;
  if (code == CELL_SPIN) return CLASS_SPIN;
  if (code == CELL_SWERVE) return CLASS_SWERVE;
  if (code <= CELL_BOOST_LAST) return CLASS_BOOST;
  if (code == CELL_BARRIER) return CLASS_BARRIER;
  if (code == CELL_CRAWL) return CLASS_CRAWL;
  return CLASS_MARKER;
}

// The minimap groups swerve with the boosts and the crawl patch with barriers.
int minimap_colour(int code) {
  switch (cell_class(code)) {
  case CLASS_ROAD: return 0;
  case CLASS_SLOW: return code == CELL_SLOW_EXTRA ? 2 : 5;
  case CLASS_VERY_SLOW: return code == CELL_VERY_SLOW_EXTRA ? 9 : 8;
  case CLASS_START: return 7;
  case CLASS_RAMP: return 15;
  case CLASS_SPIN: return 32;
  case CLASS_SWERVE:
  case CLASS_BOOST: return 54;
  case CLASS_BARRIER:
  case CLASS_CRAWL: return 255;
  default: return -1;
  }
}

int map_cell(int column, int row) {
  if (column < 0 || column >= MAP_CELLS || row < 0 || row >= MAP_CELLS) return CELL_EMPTY;
  return track_map[column * MAP_CELLS + row];
}

void set_map_cell(int column, int row, int code) {
  if (column < 0 || column >= MAP_CELLS || row < 0 || row >= MAP_CELLS) return;
  track_map[column * MAP_CELLS + row] = (unsigned char)code;
}

// The box keeps its one line; which file was refused, and why, is a reason (--verbose).
void show_invalid_map_alert(const char *filename, const char *reason) {
  report_reason("%s: not a track map: %s", filename, reason);
  alert("Invalid map type or version.", NULL, NULL, "Ok", NULL, KEY_ESC, KEY_ENTER);
}

void (*invalid_map_alert)(const char *filename, const char *reason) = show_invalid_map_alert;

static int read_le32(const unsigned char *b) {
  return (int)((unsigned)b[0] | (unsigned)b[1] << 8 | (unsigned)b[2] << 16 | (unsigned)b[3] << 24);
}

char track_map_fault[MAP_FAULT_SIZE];

int load_track_map(const char *filename) {
  // A FIFO would hold the menu until something wrote to it, and a device may never end.
  int not_regular = 0;
  FILE *file = open_regular_file(filename, &not_regular);
  if (!file) {
    if (!not_regular && (errno == ENOENT || errno == ENOTDIR)) {
      snprintf(track_map_fault, sizeof track_map_fault, "missing");
    } else {
      // Named as a datafile that cannot be opened is, once while the same file stays unreadable
      // the same way (the menu reads its track on every frame); nothing else is shown for it.
      snprintf(track_map_fault, sizeof track_map_fault, "cannot open: %s", open_failure(not_regular));
      static char last_reported[DATA_PATH_MAX + MAP_FAULT_SIZE];
      char reason[DATA_PATH_MAX + MAP_FAULT_SIZE];
      snprintf(reason, sizeof reason, "%s: %s", filename, track_map_fault);
      if (strcmp(reason, last_reported) != 0) report_reason("%s", reason);
      snprintf(last_reported, sizeof last_reported, "%s", reason);
    }
    return 0;
  }
  unsigned char header[MAP_HEADER_SIZE];
  static unsigned char cells[MAP_BYTES];
  size_t got = fread(header, 1, sizeof header, file);
  size_t cells_got = got == sizeof header ? fread(cells, 1, sizeof cells, file) : 0;
  // Bytes after the cells are never read.
  fclose(file);
  char reason[96];
  int version = got == sizeof header ? read_le32(header + MAP_SIGNATURE_SIZE) : 0;
  if (got < sizeof header) {
    snprintf(reason, sizeof reason, "%d bytes, too short for the %d-byte header", (int)got, MAP_HEADER_SIZE);
  } else if (memcmp(header, MAP_SIGNATURE, MAP_SIGNATURE_SIZE) != 0) {
    snprintf(reason, sizeof reason, "the signature is not \"%s\"", MAP_SIGNATURE);
  } else if (version != MAP_VERSION) {
    snprintf(reason, sizeof reason, "version %d, not %d", version, MAP_VERSION);
  } else if (cells_got < sizeof cells) {
    // A map cut short would race on the rest of the track loaded before it.
    snprintf(reason, sizeof reason, "%d of its %d cells", (int)cells_got, MAP_BYTES);
  } else {
    memcpy(track_map, cells, sizeof cells);
    track_map_fault[0] = '\0';
    return 1;
  }
  snprintf(track_map_fault, sizeof track_map_fault, "not a track map: %s", reason);
  invalid_map_alert(filename, reason);
  return -1;
}

int load_track_number(int n) {
  char name[32], path[DATA_PATH_MAX];
  snprintf(name, sizeof name, TRACK_FILE_PATTERN, n);
  if (!data_file_path(name, path, sizeof path)) return 0;
  return load_track_map(path);
}

void clear_track_map() { memset(track_map, 0, sizeof track_map); }

void erase_markers() {
  for (int i = 0; i < MAP_BYTES; i++)
    if (track_map[i] >= CELL_MARKER_FIRST) track_map[i] = ROAD_PLAIN;
}
