// Road tiles: a kerb along every side of a road cell that borders ground off the road.
#include "tools/trackc/trackc.h"

int is_road_surface(int code) { return cell_kind(code)->road_surface ? 1 : 0; }

int road_tile_for_kerbs(int north, int east, int south, int west) {
  return road_tile_with_kerbs((north ? KERB_N : 0) | (east ? KERB_E : 0) | (south ? KERB_S : 0) | (west ? KERB_W : 0));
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
