// Demos on the command line: --record writes every race of the run, --playdemo shows one again,
// --timedemo draws one as fast as it can and says how fast that was.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <allegro.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "display/display.h"
#include "frontend/frontend.h"
#include "input/input.h"
#include "race/race_state.h"
#include "shell/assets.h"
#include "shell/shell.h"

// Option parsing stores the two paths and the run mode, and the check that follows tests the
// record path and loads the demo into one shared object. That check must come before the demo run,
// which reads the loaded object and never opens the file itself. Recording works through a
// callback that numbers, encodes and replaces one file per race. A demo run sets up a race, drives
// it through the paced loop with a step, a draw and a done function, then compares the end with
// the demo's and turns the result into an exit status.
char record_path[FILE_NAME_SIZE];
char demo_path[FILE_NAME_SIZE];
int demo_run = DEMO_RUN_NONE;

// A demo larger than this is no race's (a day of ticks takes about 60 MB).
static const long MAX_DEMO_BYTES = 256L * 1024 * 1024;

// Counts attempts, not successes: it rises before the name is built or the file written, so a lost
// race 2 still leaves race 3 with the suffix .3.
static int races_recorded = 0;
// The demo read from the command line, to play or time.
static Demo given_demo;

// ---- the file names -------------------------------------------------------

int recorded_race_path(const char *path, int race, char *out, int size) {
  // The first race keeps the name as given and later ones get a number: "a.dem", then "a.dem.2".
  // snprintf returns the length it wanted, so the test below turns a truncated name into a
  // failure.
  int n = race <= 1 ? snprintf(out, size, "%s", path) : snprintf(out, size, "%s.%d", path, race);
  return n > 0 && n < size;
}

// ---- writing ----------------------------------------------------------------

int check_record_path(const char *path, char *why, int why_size) {
  OutputFacts facts;
  if (!inspect_output(path, &facts, why, why_size)) return 0;
  char folder[FILE_NAME_SIZE];
  // The folder is that of the file the links lead to, because the new file is made there and
  // renamed over the target.
  folder_of(facts.target, folder);
  struct stat info;
  if (stat(folder, &info) != 0) {
    snprintf(why, why_size, "cannot write %s: its folder %s: %s", path, folder, strerror(errno));
    return 0;
  }
  if (!S_ISDIR(info.st_mode)) {
    snprintf(why, why_size, "cannot write %s: %s is not a folder", path, folder);
    return 0;
  }
  // Making and renaming a file changes the folder's entries, which takes both write and search
  // permission on the folder.
  if (access(folder, W_OK | X_OK) != 0) {
    snprintf(why, why_size, "cannot write in the folder of %s: %s", path, strerror(errno));
    return 0;
  }
  if (facts.exists) {
    // Opened without truncating, only to ask whether it may be written (an immutable file may
    // not, nor be renamed over).
    int not_regular = 0;
    int fd = open_regular(facts.target, O_WRONLY, &not_regular);
    if (fd < 0) {
      snprintf(why, why_size, "cannot write %s: %s", path, open_failure(not_regular));
      return 0;
    }
    close(fd);
  }
  return 1;
}

static void write_recorded_race(const Demo *demo) {
  races_recorded++;
  char path[FILE_NAME_SIZE], why[FILE_NAME_SIZE + 200];
  if (!recorded_race_path(record_path, races_recorded, path, sizeof path)) {
    fprintf(stderr, "gridrush: the demo of race %d has no name: %s is too long\n", races_recorded, record_path);
    return;
  }
  std::string text;
  write_demo_text(demo, &text);
  // The text is complete in memory first, and an existing file is replaced only once the new one
  // is written and synced.
  if (!write_file_safely(path, text.data(), (long)text.size(), why, sizeof why)) {
    fprintf(stderr, "gridrush: the demo of race %d is lost: %s\n", races_recorded, why);
    return;
  }
  printf("demo: race %d written to %s\n", races_recorded, path);
  fflush(stdout);
}

void start_recording_races() {
  // With no record path the callback is left as it was, so nothing is written.
  if (record_path[0]) demo_recorded = write_recorded_race;
}

// ---- reading ----------------------------------------------------------------

int read_demo_file(const char *path, Demo *demo, char *why, int why_size) {
  int not_regular = 0;
  FILE *file = open_regular_file(path, &not_regular);
  if (!file) {
    snprintf(why, why_size, "cannot open %s: %s", path, open_failure(not_regular));
    return 0;
  }
  std::string text;
  char buffer[65536];
  size_t n = 0;
  // The size is tested after each block, so an endless or huge file costs at most one buffer
  // beyond the limit. A file of exactly the limit passes.
  while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, n);
    if ((long)text.size() > MAX_DEMO_BYTES) break;
  }
  // The error flag has to be read before fclose, after which the stream may not be used.
  int failed = ferror(file);
  fclose(file);
  if (failed) {
    snprintf(why, why_size, "cannot read %s", path);
    return 0;
  }
  if ((long)text.size() > MAX_DEMO_BYTES) {
    snprintf(why, why_size, "%s: larger than any demo (%ld bytes)", path, MAX_DEMO_BYTES);
    return 0;
  }
  char fault[400];
  if (!read_demo_text(text.data(), text.size(), demo, fault, sizeof fault)) {
    snprintf(why, why_size, "%s: %s", path, fault);
    return 0;
  }
  return 1;
}

// ---- the options --------------------------------------------------------------

static int take_path(const char *option, const char *value, char *to, FILE *err) {
  // A missing, empty or overlong value gives -1. Success gives 2, the option and its value, and
  // read_demo_option gives 0 for an argument that is not its own.
  if (!value || !*value || strlen(value) >= FILE_NAME_SIZE) {
    fprintf(err, "gridrush: %s needs a file name\n", option);
    return -1;
  }
  snprintf(to, FILE_NAME_SIZE, "%s", value);
  return 2;
}

int read_demo_option(int argc, char **argv, int at, FILE *err) {
  const char *a = argv[at];
  const char *next = at + 1 < argc ? argv[at + 1] : nullptr;
  if (strcmp(a, "--record") == 0) return take_path(a, next, record_path, err);
  if (strcmp(a, "--playdemo") == 0 || strcmp(a, "--timedemo") == 0) {
    // The third character tells the two names apart: 'p' in --playdemo, 't' in --timedemo.
    demo_run = a[2] == 'p' ? DEMO_RUN_PLAY : DEMO_RUN_TIME;
    return take_path(a, next, demo_path, err);
  }
  return 0;
}

int check_demo_options(FILE *err) {
  char why[FILE_NAME_SIZE + 400];
  if (record_path[0] && !check_record_path(record_path, why, sizeof why)) {
    fprintf(err, "gridrush: --record: %s\n", why);
    return 0;
  }
  if (demo_run != DEMO_RUN_NONE) {
    if (!read_demo_file(demo_path, &given_demo, why, sizeof why)) {
      fprintf(err, "gridrush: the demo is refused: %s\n", why);
      return 0;
    }
    // Another version is only a warning: the demo still runs, and check_demo_end later tells
    // whether it went the same way.
    if (strcmp(given_demo.start.game, GAME_VERSION) != 0)
      fprintf(err, "gridrush: the demo was recorded by version %s, this is %s: it may go another way\n",
              given_demo.start.game, GAME_VERSION);
  }
  return 1;
}

// ---- playing and timing ---------------------------------------------------

static int viewer_left = 0;
// Milliseconds per drawn frame, filled only by timed runs and cleared before the loop starts.
static std::vector<double> frame_ms;
static std::chrono::steady_clock::time_point last_frame;

// Esc ends only a played demo; a timed one runs until its records are used up. No tick is run once
// the demo has played out.
static void demo_step() {
  // The viewer's own Esc: the demo's answers the race's.
  if (key[KEY_ESC] && demo_run == DEMO_RUN_PLAY) viewer_left = -1;
  else if (!demo_played_out()) race_tick();
}

static int demo_done() { return viewer_left || demo_played_out(); }

// Measures from the end of one frame to the end of the next, so the race steps between them count
// too.
static void timed_frame() {
  draw_race_frame();
  auto now = std::chrono::steady_clock::now();
  frame_ms.push_back(std::chrono::duration<double, std::milli>(now - last_frame).count());
  last_frame = now;
}

// Picks the nearest sample without interpolating, from a list already in ascending order and a
// share from 0 to 1. With 4 samples, 0.5 gives 0.5 * 3 + 0.5 = 2, the third value, and 0.95 gives
// 3.35, cut to index 3.
static double share_of(std::vector<double> sorted, double share) {
  if (sorted.empty()) return 0;
  size_t at = (size_t)(share * (double)(sorted.size() - 1) + 0.5);
  return sorted[at];
}

static void print_timing(double seconds) {
  std::vector<double> sorted = frame_ms;
  std::sort(sorted.begin(), sorted.end());
  long frames = (long)sorted.size();
  printf("timedemo: frames %ld seconds %.3f fps %.1f median %.3f ms p95 %.3f ms p99 %.3f ms\n", frames, seconds,
         seconds > 0 ? (double)frames / seconds : 0.0, share_of(sorted, 0.5), share_of(sorted, 0.95),
         share_of(sorted, 0.99));
}

// Returns 2 for a refused demo, 1 when the race ended differently and 0 otherwise; game_main
// passes this on as the program's status.
int run_demo_state() {
  char why[FILE_NAME_SIZE + 400];
  int timed = demo_run == DEMO_RUN_TIME;
  // The demo's records drive its cars; the viewer's own devices work the records screen after.
  ControlRecord viewer[2] = {controls[0], controls[1]};
  if (!prepare_demo_race(&given_demo, "", why, sizeof why)) {
    fprintf(stderr, "gridrush: the demo is refused: %s\n", why);
    return 2;
  }
  layout_views(human_players == 2 || demo_mode == -1);
  int pacing_asked = pacing;
  // A timed run drops sound, fades and pacing so that they do not count in the figures. With no
  // fade to bring the palette in, it is set at once.
  if (timed) {
    race_sound = silent_race_sound;
    race_fade = no_race_fade;
    set_palette(game_palette());
    pacing = PACE_FLAT_OUT;
  } else if (demo_mode != -1) {
    fade_in_game_palette();
  }
  // A count that must be balanced: both ways out below lower it again before end_race.
  race_clocks_held++;
  setup_race();
  if (!play_demo_race(&given_demo, why, sizeof why)) {
    fprintf(stderr, "gridrush: the demo is refused: %s\n", why);
    race_clocks_held--;
    end_race();
    return 2;
  }
  frame_ms.clear();
  auto start = std::chrono::steady_clock::now();
  // Gives the first frame a starting point; without it that frame would be measured from the
  // clock's epoch or an earlier run.
  last_frame = start;
  run_paced_loop(demo_step, timed ? timed_frame : draw_race_frame, demo_done);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  pacing = pacing_asked;
  // A viewer who left early never reached the demo's end, so there is nothing to compare and the
  // run counts as agreeing.
  int agrees = viewer_left ? 1 : check_demo_end(&given_demo, why, sizeof why);
  stop_tick_inputs();
  race_clocks_held--;
  end_race();
  // Gives the viewer's devices back before run_records needs them; only these two fields are
  // restored.
  for (int p = 0; p < 2; p++) {
    controls[p].type = viewer[p].type;
    controls[p].default_type = viewer[p].default_type;
  }
  if (timed) print_timing(seconds);
  if (!viewer_left) {
    if (agrees) printf("demo: the race ended as the demo says\n");
    else fprintf(stderr, "gridrush: the demo went another way: %s\n", why);
  }
  fflush(stdout);
  if (!timed && !viewer_left && quit_requested == 0) run_records();
  return agrees ? 0 : 1;
}
