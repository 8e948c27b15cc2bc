// soak: many races in one process, with the real datafiles and tracks, to show that nothing grows.
//
//   soak [--races N] [--seed S] [--draw-every K] [--max-ticks T]
//
// Run from the game folder. Each race draws its track (one of the track%d.map files there), its
// number of cars, laps, difficulty and human players from the seed; one race in eight is a
// demonstration race, which picks its own track. Human cars hold the throttle and steer toward
// their next checkpoint.
// As in the game, the views are laid out before every race, and the race creates and releases its
// bitmaps; a frame is drawn after every K-th tick (K = 1 draws every tick as the game does) into a
// memory screen, with sound effects played through the library. A race that runs T ticks is
// abandoned with Esc. The counters advance as the timer would.
//
// Output: one line per race, the heap in use and the resident memory after the first race and at
// ten points of the run, and last those after the first and after the last race:
//   race R track T cars C laps L difficulty D humans H demo M ticks N race_over V
//   after race R heap B rss KB
//   heap_first B heap_last B rss_first KB rss_last KB
// The heap is the sanitizer's count of live bytes in a sanitised build; in a plain build the tool
// starts itself again with the C library's per-thread cache and fast bins off, so that the C
// library's count is exact too.
// Exit status: 0 when the heap after the last race is no larger than after the first, 1 when it
// grew, 2 for bad arguments or missing files.
#include <allegro.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <unistd.h>

#include "display/display.h"
#include "input/input.h"
#include "race/race.h"
#include "shell/assets.h"
#include "shell/shell.h"
#include "track/track.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SOAK_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SOAK_ASAN 1
#endif
#ifdef SOAK_ASAN
// The sanitizer's own count of live heap bytes (declared here: not every compiler ships its header).
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

static const int EXIT_FLAT = 0;
static const int EXIT_GREW = 1;
static const int EXIT_BAD_ARGUMENTS = 2;

// One race in this many is a demonstration race.
static const int DEMO_EVERY = 8;
// Human cars let go of their keys on every this many-th tick.
static const int STEER_PERIOD = 20;

struct SoakOptions {
  long races = 500;
  unsigned seed = 1;
  long draw_every = 1;
  long max_ticks = 9000; // five minutes of racing
};

struct RaceChoice {
  int track; // 0 for a demonstration race, which picks its own
  int cars;
  int laps;
  int difficulty;
  int humans;
};

static int shipped_tracks[TRACK_COUNT + 1];
static int shipped_track_count = 0;
static long simulated_tick = 0;

static int usage(const char *why) {
  fprintf(stderr, "soak: %s\nusage: soak [--races N] [--seed S] [--draw-every K] [--max-ticks T]\n",
          why);
  return EXIT_BAD_ARGUMENTS;
}

// A whole number from 1 to `high` in `text`; 0 for anything else.
static long whole_number(const char *text, long high) {
  if (!text) return 0;
  char *end = nullptr;
  errno = 0;
  long v = strtol(text, &end, 10);
  if (errno || *end || end == text || v < 1 || v > high) return 0;
  return v;
}

static int parse_options(int argc, char **argv, SoakOptions *o) {
  for (int at = 1; at < argc; at += 2) {
    const char *name = argv[at];
    long v = whole_number(at + 1 < argc ? argv[at + 1] : nullptr, 1000000000L);
    if (v == 0) return 0;
    if (strcmp(name, "--races") == 0) o->races = v;
    else if (strcmp(name, "--seed") == 0) o->seed = (unsigned)v;
    else if (strcmp(name, "--draw-every") == 0) o->draw_every = v;
    else if (strcmp(name, "--max-ticks") == 0) o->max_ticks = v;
    else return 0;
  }
  return -1;
}

static void no_alert(const char *, const char *) {}

// The track files of the game folder that load as maps.
static void find_shipped_tracks() {
  invalid_map_alert = no_alert;
  for (int t = 1; t <= TRACK_COUNT; t++)
    if (load_track_number(t) == 1) shipped_tracks[shipped_track_count++] = t;
  clear_track_map();
}

// Live heap bytes: the sanitizer's count when it owns the heap, else the C library's.
static long heap_in_use() {
#ifdef SOAK_ASAN
  return (long)__sanitizer_get_current_allocated_bytes();
#else
  return (long)mallinfo2().uordblks;
#endif
}

static long resident_kb() {
  long pages = 0, resident = 0;
  FILE *f = fopen("/proc/self/statm", "r");
  if (!f) return 0;
  if (fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  fclose(f);
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

static RaceChoice choose_race(long r) {
  RaceChoice c;
  c.track = (r % DEMO_EVERY == DEMO_EVERY - 1) ? 0 : shipped_tracks[rand() % shipped_track_count];
  c.cars = MIN_RACERS + rand() % (MAX_RACERS - MIN_RACERS + 1);
  c.laps = 1 + rand() % 3;
  c.difficulty = rand() % 3;
  c.humans = rand() % 3;
  if (c.humans > c.cars) c.humans = c.cars;
  return c;
}

// The run-wide values and control records as the options menu (or the title) would leave them.
static void configure(const RaceChoice &c) {
  sound_on = -1;
  quit_requested = 0;
  demo_mode = c.track == 0 ? -1 : 0;
  human_players = c.track == 0 ? 2 : c.humans;
  racer_count = c.cars;
  race_laps = c.laps;
  ai_tolerance = c.track == 0 ? 0 : tolerance_for_difficulty(c.difficulty);
  for (int i = 0; i < MAX_CARS; i++) controls[i].type = Computer;
  if (c.track != 0 && c.humans >= 1) controls[0].type = Fed;
  if (c.track != 0 && c.humans >= 2) controls[1].type = Fed;
  if (c.track != 0) load_track_number(c.track);
}

// A human turns when the next checkpoint lies more than this far off the car's heading.
static const int STEER_SLACK = 8;

// A human holds the throttle and steers toward the next checkpoint, as a player would, now and
// then letting go of the keys for a moment.
static void steer_human(int i, long n) {
  const Car *car = &cars[i];
  const Checkpoint *next = next_checkpoint(car);
  int target = heading_to(car->x, car->y, next->x, next->y) + 64;
  int off = ((target - car->angle) % 256 + 256) % 256;
  int idle = n % STEER_PERIOD == 0;
  int keys = 0;
  if (!idle && off > 128 && off < 256 - STEER_SLACK) keys |= CONTROL_KEY_LEFT;
  if (!idle && off > STEER_SLACK && off <= 128) keys |= CONTROL_KEY_RIGHT;
  if (!idle) keys |= CONTROL_KEY_BUTTON1;
  feed_controls(i, keys);
}

// One race as run_race runs it, with the pacing loop's ticks and frames made here.
static long run_one_race(const RaceChoice &c, const SoakOptions &o) {
  configure(c);
  layout_views(c.track == 0 || c.humans == 2);
  setup_race();
  long n = 0;
  auto steer = [&](long) {
    if (race_over != 0) return 0;
    n++;
    for (int i = 0; c.track != 0 && i < c.humans; i++) steer_human(i, n);
    // As EXIT or a close would end it: the race ends at its next tick.
    if (n >= o.max_ticks) quit_requested = -1;
    return 1;
  };
  auto draw_and_check = [&](long) {
    if (n % o.draw_every == 0) draw_race_frame();
    race_end_check();
  };
  // Esc ends the race at max_ticks; the count is no limit of its own.
  run_simulated_ticks(&simulated_tick, LONG_MAX, steer, draw_and_check);
  end_race();
  // The next race lays the views out afresh; without them the heap holds only what lasts the run.
  for (int v = 0; v < MAX_VIEWS; v++) release_view(&views[v]);
  return n;
}

static void report_race(long r, const RaceChoice &c, long ticks) {
  printf("race %ld track %d cars %d laps %d difficulty %d humans %d demo %d ticks %ld race_over %d\n",
         r + 1, c.track, c.cars, c.laps, c.difficulty, c.humans, c.track == 0 ? 1 : 0, ticks,
         race_over);
}

static void report_memory(long r, long *heap, long *rss) {
  *heap = heap_in_use();
  *rss = resident_kb();
  printf("after race %ld heap %ld rss %ld\n", r + 1, *heap, *rss);
}

static void release_everything() {
  for (int v = 0; v < MAX_VIEWS; v++) release_view(&views[v]);
  unload_game_datafiles();
  destroy_bitmap(screen);
  screen = nullptr;
}

#ifndef SOAK_ASAN
static const char EXACT_HEAP[] = "glibc.malloc.tcache_count=0:glibc.malloc.mxfast=0";

// The C library counts blocks in its per-thread cache and fast bins as in use; started again
// without them, its count is exact.
static void restart_with_exact_heap_count(char **argv) {
  const char *tunables = getenv("GLIBC_TUNABLES");
  if (tunables && strcmp(tunables, EXACT_HEAP) == 0) return;
  setenv("GLIBC_TUNABLES", EXACT_HEAP, 1);
  execv("/proc/self/exe", argv);
}
#endif

int main(int argc, char **argv) {
#ifndef SOAK_ASAN
  restart_with_exact_heap_count(argv);
#endif
  SoakOptions o;
  if (!parse_options(argc, argv, &o)) return usage("bad arguments");
  if (install_library(SYSTEM_NONE) != 0) return usage("cannot start the library");
  set_color_depth(8);
  if (!load_game_datafiles()) return usage("cannot load the datafiles of the working folder");
  find_shipped_tracks();
  if (shipped_track_count == 0) return usage("no track files in the working folder");
  screen = create_bitmap(SCREEN_W_PIXELS, SCREEN_H_PIXELS);
  srand(o.seed);
  long heap_first = 0, rss_first = 0, heap_last = 0, rss_last = 0;
  // The first race, ten samples over the run, and the last race.
  long sample_every = o.races >= 10 ? o.races / 10 : 1;
  for (long r = 0; r < o.races; r++) {
    RaceChoice c = choose_race(r);
    report_race(r, c, run_one_race(c, o));
    if (r == 0 || (r + 1) % sample_every == 0 || r == o.races - 1)
      report_memory(r, &heap_last, &rss_last);
    if (r == 0) heap_first = heap_last, rss_first = rss_last;
    fflush(stdout);
  }
  printf("heap_first %ld heap_last %ld rss_first %ld rss_last %ld\n", heap_first, heap_last,
         rss_first, rss_last);
  release_everything();
  return heap_last <= heap_first ? EXIT_FLAT : EXIT_GREW;
}
