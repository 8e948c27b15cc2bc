// map_probe MAP: loads a map with the game's own loader and says what a race would find in it:
//   "start COLUMN ROW checkpoints N" and exit 0, or "not loaded" and exit 1.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "race/race.h"
#include "track/track.h"

static void no_alert(const char *, const char *) {}

int main(int argc, char **argv) {
  if (argc != 2 || install_allegro(SYSTEM_NONE, &errno, atexit) != 0) return 2;
  invalid_map_alert = no_alert;
  if (load_track_map(argv[1]) != 1) {
    printf("not loaded\n");
    return 1;
  }
  int column = -1, row = -1;
  for (int x = 0; x < MAP_CELLS; x++)
    for (int y = 0; y < MAP_CELLS; y++)
      if (map_cell(x, y) == CELL_START) column = x, row = y;
  printf("start %d %d checkpoints %d\n", column, row, scan_checkpoints());
  return 0;
}
