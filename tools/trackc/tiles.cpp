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

static int kerbs_of(int x, int y) {
  int kerbs = 0;
  if (!is_road_surface(draft_cell(x, y - 1))) kerbs |= KERB_N;
  if (!is_road_surface(draft_cell(x + 1, y))) kerbs |= KERB_E;
  if (!is_road_surface(draft_cell(x, y + 1))) kerbs |= KERB_S;
  if (!is_road_surface(draft_cell(x - 1, y))) kerbs |= KERB_W;
  return kerbs;
}

// The tile for a set of kerbs; 0 for kerbs on opposite sides, which no tile draws.
static int tile_for(int kerbs) {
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

int pick_road_tiles() {
  static unsigned char picked[MAP_BYTES];
  int errors = draft.errors;
  // Tiles are chosen from the unpicked map and written afterwards: every road cell reads as road.
  for (int x = 0; x < MAP_CELLS; x++)
    for (int y = 0; y < MAP_CELLS; y++) {
      int i = x * MAP_CELLS + y;
      picked[i] = draft.cells[i];
      if (!draft.road[i]) continue;
      int tile = tile_for(kerbs_of(x, y));
      if (!tile) report_cell(x, y, "road narrower than two cells: a road needs two cells across to lay its kerbs");
      picked[i] = (unsigned char)(tile ? tile : ROAD_PLAIN);
    }
  for (int i = 0; i < MAP_BYTES; i++) draft.cells[i] = picked[i];
  return draft.errors == errors;
}
