// The benchmarks' scenes: real datafiles, shipped tracks, races set up as the game sets them up.
#include "scene.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "display/display.h"
#include "input/input.h"
#include "race/race.h"
#include "race/race_state.h"
#include "shell/assets.h"
#include "shell/shell.h"
#include "track/track.h"

static int shipped[TRACK_COUNT];
static int shipped_count = 0;

// Logic ticks counted since the race was set up, for the counters the timer would advance.
static long race_tick_number = 0;

// Nothing to show the player here: a broken map is simply not a shipped track.
static void no_alert(const char *, const char *) {}

// Road cells of the loaded map (codes 1 to 9): the length and breadth of its circuit.
static int road_cells() {
  int n = 0;
  for (int x = 0; x < MAP_CELLS; x++)
    for (int y = 0; y < MAP_CELLS; y++) {
      int code = map_cell(x, y);
      if (code >= CELL_ROAD_FIRST && code <= CELL_ROAD_LAST) n++;
    }
  return n;
}

static void find_shipped_tracks() {
  invalid_map_alert = no_alert;
  shipped_count = 0;
  for (int n = 1; n <= TRACK_COUNT; n++)
    if (load_track_number(n) == 1) shipped[shipped_count++] = n;
  clear_track_map();
}

int start_bench_scene() {
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
    fprintf(stderr, "cannot start the library\n");
    return 0;
  }
  set_color_depth(8);
  if (!load_game_datafiles()) {
    fprintf(stderr, "cannot load the datafiles: run from the game folder\n");
    return 0;
  }
  screen = create_bitmap(SCREEN_W_PIXELS, SCREEN_H_PIXELS);
  clear_bitmap(screen);
  find_shipped_tracks();
  if (shipped_count == 0) {
    fprintf(stderr, "no track map loads: run from the game folder\n");
    return 0;
  }
  return 1;
}

int shipped_track_count() { return shipped_count; }

// The shipped track with the greatest (first, second) score: road cells and checkpoints.
static int best_track(int road_first) {
  int best = 0;
  long best_score = -1;
  for (int i = 0; i < shipped_count; i++) {
    load_track_number(shipped[i]);
    long road = road_cells();
    long markers = scan_checkpoints();
    clear_checkpoints();
    long score = road_first ? road * 100 + markers : markers * MAP_BYTES + road;
    if (score > best_score) {
      best_score = score;
      best = shipped[i];
    }
  }
  clear_track_map();
  return best;
}

int largest_track() { return best_track(1); }
int busiest_track() { return best_track(0); }

// The run-wide values and control records as the options menu leaves them, every car a computer's.
static void configure_race(int racers, int humans) {
  configure_race_values(racers, 3, 0);
  sound_on = 0;
  human_players = humans;
}

void bench_race_tick() {
  simulated_race_tick(++race_tick_number);
}

int start_bench_race(int track, int racers, int humans, int two_views, long ticks) {
  invalid_map_alert = no_alert;
  if (load_track_number(track) != 1) return 0;
  configure_race(racers, humans);
  layout_views(two_views);
  srand(1);
  logic_ticks = 0;
  race_tick_number = 0;
  setup_race();
  for (long n = 0; n < ticks; n++) bench_race_tick();
  return 1;
}

void stop_bench_race() {
  end_race();
  for (int v = 0; v < MAX_VIEWS; v++) release_view(&views[v]);
}

long simulate_whole_race(int track, int racers, unsigned seed, long max_ticks) {
  invalid_map_alert = no_alert;
  if (load_track_number(track) != 1) return -1;
  configure_race(racers, 0);
  srand(seed);
  logic_ticks = 0;
  setup_race();
  long n = 0;
  // The simulator's loop: the counters, one tick, the end check a one-view frame would make.
  simulate_race_until_over(&n, max_ticks);
  end_race();
  return n;
}
