// Track: the track map, its file loader, the cell codes and the checkpoint table.
#pragma once

#include <cstdio>

#include "shell/values.h"

constexpr int CELL_SIZE = 32;
constexpr int MAP_CELLS = 150;
constexpr int WORLD_SIZE = MAP_CELLS * CELL_SIZE; // 4800 pixels
constexpr int MAP_BYTES = MAP_CELLS * MAP_CELLS;

// Track map file: "racer" and its zero byte, a 32-bit little-endian version, then the cells.
constexpr int MAP_SIGNATURE_SIZE = 6;
constexpr int MAP_VERSION = 1;
constexpr int MAP_HEADER_SIZE = MAP_SIGNATURE_SIZE + 4;
constexpr int MAP_FILE_SIZE = MAP_HEADER_SIZE + MAP_BYTES;
extern const char MAP_SIGNATURE[MAP_SIGNATURE_SIZE];
// File name pattern of track N.
#define TRACK_FILE_PATTERN "track%d.map"

// Cell codes.
enum CellCode {
  CELL_EMPTY = 0,
  CELL_ROAD_FIRST = 1,
  CELL_ROAD_LAST = 9,
  CELL_SLOW_FIRST = 10,
  CELL_SLOW_LAST = 13,
  CELL_VERY_SLOW_FIRST = 14,
  CELL_VERY_SLOW_LAST = 17,
  CELL_SLOW_EXTRA = 18,
  CELL_VERY_SLOW_EXTRA = 19,
  CELL_START = 20,
  CELL_RAMP_FIRST = 21,
  CELL_RAMP_LAST = 22,
  CELL_SPIN = 23,
  CELL_SWERVE = 24,
  CELL_BOOST_FIRST = 25,
  CELL_BOOST_LAST = 28,
  CELL_BARRIER = 29,
  CELL_CRAWL = 30,
  CELL_MARKER_FIRST = 31, // code 31 + i marks checkpoint i
  CELL_CODE_LAST = 255
};

// Road pictures 1 to 9 form a tile set: the plain surface, then a kerb along each side that borders
// non-road ground, then the outer corners where two kerbs meet.
enum RoadTile {
  ROAD_PLAIN = 1,
  ROAD_KERB_N = 2,
  ROAD_KERB_E = 3,
  ROAD_KERB_S = 4,
  ROAD_KERB_W = 5,
  ROAD_KERB_NE = 6,
  ROAD_KERB_SE = 7,
  ROAD_KERB_SW = 8,
  ROAD_KERB_NW = 9
};

// Cell classes: what a code means to the race, the renderer and the minimap.
enum CellClass {
  CLASS_EMPTY,
  CLASS_ROAD,
  CLASS_SLOW,
  CLASS_VERY_SLOW,
  CLASS_START,
  CLASS_RAMP,
  CLASS_SPIN,
  CLASS_SWERVE,
  CLASS_BOOST,
  CLASS_BARRIER,
  CLASS_CRAWL,
  CLASS_MARKER
};

// ---- track_map.cpp ------------------------------------------------------

// Column-major: cell (x, y) is element x * MAP_CELLS + y.
extern unsigned char track_map[MAP_BYTES];

int cell_class(int code);

// The options menu's minimap colour of a code, or -1 when the cell is not drawn.
int minimap_colour(int code);

// The code of cell (column, row); 0 for any cell outside the map. Every reader of the map uses it.
int map_cell(int column, int row);
void set_map_cell(int column, int row, int code);

// 1 loaded, 0 cannot be opened or not a regular file (map untouched), -1 not a valid map: too
// short for its header and 22,500 cells, or a wrong signature or version (alert raised, map
// untouched).
int load_track_map(const char *filename);

// Loads track N by its file name pattern from the data folder; the result of load_track_map.
int load_track_number(int n);

// Raised by load_track_map on a file that is not a valid map, with its name and what is wrong.
// Tests and tools replace it to see it raised, or to raise no box.
extern void (*invalid_map_alert)(const char *filename, const char *reason);
void show_invalid_map_alert(const char *filename, const char *reason);

// Why the last load_track_map left the map as it was ("missing", "cannot open: ...", or "not a
// track map: ..."); empty after a load that took the file.
constexpr int MAP_FAULT_SIZE = 128;
extern char track_map_fault[MAP_FAULT_SIZE];

// Every cell back to 0 (race teardown).
void clear_track_map();

// Every marker code (above 30) becomes road, code 1 (race set-up, after the scan).
void erase_markers();

// ---- checkpoints.cpp ----------------------------------------------------

// A track may use 69 checkpoints: the record after the last one must exist and stay all zeros.
constexpr int MAX_CHECKPOINTS = 70;
constexpr int MAX_TRACK_CHECKPOINTS = MAX_CHECKPOINTS - 1;
constexpr int CATCH_BOX_HALF = 256;

struct Checkpoint {
  int x;  // left edge of the marker cell
  int y;  // top edge of the marker cell
  int x1; // catch box, centred on (x, y)
  int y1;
  int x2;
  int y2;
  int passed[MAX_CARS]; // -1 once that car passed it in its current lap
};

extern Checkpoint checkpoints[MAX_CHECKPOINTS];
extern int checkpoint_count;

// The record the scan makes for a marker in cell (column, row): the cell's corner, the catch box
// centred on it, and not passed by any racing car.
void fill_checkpoint(Checkpoint *cp, int column, int row);

// Builds the table from the map's markers in checkpoint order; returns the number found.
int scan_checkpoints();

// All records back to zero (race teardown).
void clear_checkpoints();
