// Road tiles: a kerb along every side of a road cell that borders ground off the road.
#include "tools/trackc/trackc.h"

int is_road_surface(int code) {
  switch (cell_class(code)) {
  case CLASS_ROAD:
  case CLASS_START:
  case CLASS_MARKER:
  case CLASS_RAMP:
  case CLASS_SPIN:
  case CLASS_SWERVE:
  case CLASS_BOOST:
  case CLASS_CRAWL: return 1;
  default: return 0;
  }
}

enum KerbSide { KERB_N = 1, KERB_E = 2, KERB_S = 4, KERB_W = 8 };

int road_tile_for_kerbs(int north, int east, int south, int west) {
  int kerbs = (north ? KERB_N : 0) | (east ? KERB_E : 0) | (south ? KERB_S : 0) | (west ? KERB_W : 0);
  switch (kerbs) {
  case 0: return ROAD_PLAIN;
  case KERB_N: return ROAD_KERB_N;
  case KERB_E: return ROAD_KERB_E;
  case KERB_S: return ROAD_KERB_S;
  case KERB_W: return ROAD_KERB_W;
  case KERB_N | KERB_E: return ROAD_KERB_NE;
  case KERB_S | KERB_E: return ROAD_KERB_SE;
  case KERB_S | KERB_W: return ROAD_KERB_SW;
  case KERB_N | KERB_W: return ROAD_KERB_NW;
  default: return 0;
  }
}

// A kerb on every side of cell (x, y) whose neighbour is not road.
static int tile_from_neighbours(int x, int y) {
  return road_tile_for_kerbs(!is_road_surface(draft_cell(x, y - 1)), !is_road_surface(draft_cell(x + 1, y)),
                             !is_road_surface(draft_cell(x, y + 1)), !is_road_surface(draft_cell(x - 1, y)));
}

int pick_road_tiles() {
  static unsigned char picked[MAP_BYTES];
  int errors = draft.errors;
  // Tiles are chosen from the unpicked map and written afterwards: every road cell reads as road.
  for (int x = 0; x < MAP_CELLS; x++)
    for (int y = 0; y < MAP_CELLS; y++) {
      int i = x * MAP_CELLS + y;
      picked[i] = draft.cells[i];
      if (!draft.road[i]) continue;
      int tile = tile_from_neighbours(x, y);
      if (!tile) report_cell(x, y, "road narrower than two cells: a road needs two cells across to lay its kerbs");
      picked[i] = (unsigned char)(tile ? tile : ROAD_PLAIN);
    }
  for (int i = 0; i < MAP_BYTES; i++) draft.cells[i] = picked[i];
  return draft.errors == errors;
}
