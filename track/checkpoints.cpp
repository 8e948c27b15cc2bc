// The checkpoint table, built from the map's marker cells at every race set-up.
#include <cstring>

#include "track/track.h"

Checkpoint checkpoints[MAX_CHECKPOINTS];
int checkpoint_count = 0;

static int count_markers() {
  int count = 0;
  for (int i = 0; i < MAP_BYTES; i++)
    if (track_map[i] >= CELL_MARKER_FIRST) count++;
  return count;
}

void fill_checkpoint(Checkpoint *cp, int column, int row) {
  cp->x = column * CELL_SIZE;
  cp->y = row * CELL_SIZE;
  cp->x1 = cp->x - CATCH_BOX_HALF;
  cp->y1 = cp->y - CATCH_BOX_HALF;
  cp->x2 = cp->x + CATCH_BOX_HALF;
  cp->y2 = cp->y + CATCH_BOX_HALF;
  for (int car = 0; car < racer_count && car < MAX_CARS; car++) cp->passed[car] = 0;
}

// Passes over the map in storage order, taking the wanted marker code wherever it lies, until every
// marker is found. A broken map (gaps, repeats, too many markers) ends after a pass that finds
// nothing new, with at most 69 checkpoints.
int scan_checkpoints() {
  int markers = count_markers();
  int wanted = CELL_MARKER_FIRST;
  int found = 0;
  for (;;) {
    int complete = 0;
    int progress = 0;
    for (int column = 0; column < MAP_CELLS; column++) {
      for (int row = 0; row < MAP_CELLS; row++) {
        if (map_cell(column, row) == wanted && found < MAX_TRACK_CHECKPOINTS) {
          fill_checkpoint(&checkpoints[found], column, row);
          wanted++;
          found++;
          progress = 1;
        } else if (found >= markers) {
          complete = 1;
        }
      }
    }
    if (complete || !progress) break;
  }
  // The driver and the ranking read the record after the last checkpoint: it must hold zeros.
  memset(&checkpoints[found], 0, sizeof checkpoints[found]);
  return found;
}

void clear_checkpoints() { memset(checkpoints, 0, sizeof checkpoints); }
