// racesim: runs one race with no display, no datafiles and no sound, deterministically. What it
// takes and what it prints are in HELP, which --help prints.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "input/input.h"
#include "net/net.h"
#include "options.h"
#include "race/race.h"
#include "race/race_state.h"
#include "shell/shell.h"
#include "tools/prove/prove.h"
#include "track/track.h"

// Turns a parsed command line into one race, a demo replay or the check with computer cars, and
// gives the outcome as an exit status. For a race, run configures, records the demo's start, sets
// up, records the ticks, runs them, closes the demo and only then ends the race; each step relies
// on the state the one before it left. That state lives in the race code's globals (cars, results,
// race_over), which the helpers here read after each tick, with finish_ticks kept beside them.
// Results go to standard output and complaints to standard error.
static const int EXIT_FINISHED = 0;
static const int EXIT_OUT_OF_TICKS = 1;
// Also the status when the library does not start, and for a refused demo.
static const int EXIT_BAD_ARGUMENTS = 2;
// The summary, the trace or the report could not be written.
static const int EXIT_OUTPUT_LOST = 3;

// The replayed race went another way than its demo.
static const int EXIT_DEMO_DIFFERS = 4;

// The usage and what every option does, with the defaults filled in.
static const char HELP[] =
    "usage: racesim --track FILE [--cars N] [--laps L] [--difficulty D] [--seed S] [--max-ticks T]\n"
    "               [--human FILE] [--trace]\n"
    "       racesim --track FILE --online [--human FILE] [--human2 FILE] [--cars N] [--laps L]\n"
    "               [--difficulty D] [--seed S] [--max-ticks T] [--trace]\n"
    "       racesim --track FILE --prove [--cars N] [--seed S]\n"
    "       racesim --demo FILE [--track FILE] [--trace]\n"
    "       racesim --help\n"
    "\n"
    "Runs one race on the track map FILE with no display, no datafiles and no sound, deterministically.\n"
    "Every car is a computer car unless --human gives car 0 a script of held keys, which it is fed\n"
    "tick by tick. The counters advance as the timer would at exactly 30 ticks a second, and the end\n"
    "check runs once after every tick.\n"
    "\n"
    "  --cars N        cars in the race, 1 to 5 (default %d)\n"
    "  --laps L        laps, 1 to 99 (default %d)\n"
    "  --difficulty D  0 easy, 1 medium, 2 hard (default %d)\n"
    "  --seed S        the random generator's seed, 0 to 4294967295 (default %u)\n"
    "  --max-ticks T   the race stops after T ticks if it has not ended (default %ld)\n"
    "  --human FILE    car 0 is driven by the held keys of FILE\n"
    "  --trace         after every tick one line per car:\n"
    "                  T I x y angle speed z x_vel y_vel lap check_point_counter place finished\n"
    "  --online        replays an online race as both machines ran it: cars 0 and 1 are the two\n"
    "                  players, driven by --human and --human2 (no keys without one), seeded with S\n"
    "                  as the host seeded it; a last line \"checksum C\" gives the race state's\n"
    "                  checksum (eight hex digits) after the last tick, as each machine prints it\n"
    "  --human2 FILE   the held keys of car 1 in an online race\n"
    "  --record FILE   writes the race (an online one too) as a demo to FILE\n"
    "  --demo FILE     replays a demo as it was recorded, on its own track (track%%d.map of the working\n"
    "                  folder, unless --track names the map), every tick's readings from the demo, and\n"
    "                  checks it: a last line \"demo agrees\", or \"demo differs: ...\" naming the first\n"
    "                  tick that went another way, or what differs at the end (exit status 4); a demo\n"
    "                  that cannot be read, or was raced on another track, is refused (exit status 2)\n"
    "  --prove         runs the check with computer cars instead (its own laps and difficulties; four\n"
    "                  cars and seed 1 unless --cars and --seed say otherwise) and prints its report\n"
    "\n"
    "When the race ends: one line per car, \"car I position P laps L best M S H finish_tick T\", and a\n"
    "last line \"ticks N race_over V\": P the finishing position (0 if the car did not finish), L the\n"
    "laps completed, M S H the best lap in minutes, seconds and hundredths, T the tick the car\n"
    "finished on (-1 if it did not).\n"
    "\n"
    "Exit status: 0 when every car finished (--prove: every car of every race), 1 when --max-ticks\n"
    "came first (--prove: a car did not finish), 2 for bad arguments, a track that cannot be raced or a\n"
    "demo that cannot be read or was raced on another track, 3 when standard output could not be\n"
    "written, 4 when a demo's replay differs from it.\n";

// Indexed by car; -1 means not finished yet. Static storage starts at 0, which would read as
// finished on tick 0, so every path that runs ticks here fills it with -1 first.
static long finish_ticks[MAX_CARS];

// Returns the exit status so that a caller can report and leave in one statement, return
// fail(...).
static int fail(const std::string &message) {
  fprintf(stderr, "racesim: %s\n", message.c_str());
  fprintf(stderr, "usage: racesim --track FILE [--cars N] [--laps L] [--difficulty D] [--seed S] "
                  "[--max-ticks T] [--human FILE] [--trace]\n"
                  "       racesim --track FILE --online [--human FILE] [--human2 FILE] [options as above]\n"
                  "       racesim --track FILE --prove [--cars N] [--seed S]\n"
                  "       racesim --demo FILE [--track FILE] [--trace]\n");
  return EXIT_BAD_ARGUMENTS;
}

// An invalid map is reported on standard error by the caller, not in a box.
// What the loader found wrong with the track, for racesim's own message.
static std::string map_fault;
// The assignment copies the text, so it still stands when load_track builds its message after the
// loader has returned. The reason must not be null.
static void note_map_fault(const char *, const char *reason) { map_fault = reason; }

// Reads the map in memory, so it means something only after a successful load. One start cell is
// enough and ends the search.
static int has_start_cell() {
  for (int column = 0; column < MAP_CELLS; column++)
    for (int row = 0; row < MAP_CELLS; row++)
      if (map_cell(column, row) == CELL_START) return 1;
  return 0;
}

// The track file as the race needs it; an empty string when it loads, else the reason.
static std::string load_track(const std::string &path) {
  // The hook goes in before the load, since the load is what reports through it.
  invalid_map_alert = note_map_fault;
  int loaded = load_track_map(path.c_str());
  // The loader's result has three cases: 0 for a file that could not be opened, 1 for a map that
  // is loaded, and anything else for a map found invalid, whose reason is then in map_fault.
  if (loaded == 0) return "cannot open the track " + path;
  if (loaded != 1) return path + " is not a valid track map: " + map_fault;
  if (!has_start_cell()) return path + " has no start cell";
  return "";
}

// The run-wide values and control records as the options menu would leave them.
static void configure_race(const SimOptions &options) {
  // This fills in the control records for computer cars, so it comes first; car 0 is turned into a
  // fed car afterwards, or the change would be overwritten.
  configure_computer_race(options.cars, options.laps, options.difficulty);
  if (options.human.empty()) return;
  human_players = 1;
  controls[0].type = Fed;
}

// The columns follow the order given under --trace in HELP; change both together. Nine significant
// digits are enough to tell any two single-precision values apart, so traces can be compared as
// text.
static void print_trace(long n) {
  for (int i = 0; i < racer_count; i++) {
    const Car *c = &cars[i];
    printf("%ld %d %d %d %d %.9g %.9g %d %d %d %d %d %d\n", n, i, c->x, c->y, c->angle,
           (double)c->speed, (double)c->z, c->x_vel, c->y_vel, c->lap, c->check_point_counter,
           c->place, c->finished);
  }
}

// Keeps the first tick on which a car is seen finished: once the entry is 0 or more, later ticks
// leave it alone.
static void note_finishers(long n) {
  for (int i = 0; i < racer_count; i++)
    if (cars[i].finished && finish_ticks[i] < 0) finish_ticks[i] = n;
}

// The keys a script holds at tick n, reading on from *next.
static int held_at(const std::vector<HeldKeys> &script, size_t *next, int *held, long n) {
  while (*next < script.size() && script[*next].tick <= n) *held = script[(*next)++].keys;
  // Keys stay held between script lines. With the lines "5 U" and "10 UL", ticks 1 to 4 give no
  // keys, 5 to 9 give U, and 10 onward give U and L. The position only moves forward, so ticks
  // must be asked for in rising order.
  return *held;
}

// An online race's ticks, both players' keys from their scripts.
static long run_online_ticks(const SimOptions &options, const std::vector<HeldKeys> &host,
                             const std::vector<HeldKeys> &guest) {
  // Entry 0 belongs to the host's script and entry 1 to the guest's, each with its own position
  // and held keys.
  size_t next[2] = {0, 0};
  int held[2] = {0, 0};
  long n = 0;
  while (race_over == 0 && n < options.max_ticks) {
    n++;
    // The two held_at calls may be evaluated in either order; it makes no difference, because each
    // moves only its own position.
    online_race_tick(n, held_at(host, &next[0], &held[0], n), held_at(guest, &next[1], &held[1], n));
    note_finishers(n);
    if (options.trace) print_trace(n);
  }
  return n;
}

// Runs ticks until the race is over or the limit is reached; the number of ticks run.
static long run_ticks(const SimOptions &options, const std::vector<HeldKeys> &script) {
  size_t next_line = 0;
  int held = 0;
  long n = 0;
  // Returns 0 once the race is over, before the script is read any further. In a race without
  // --human the script is empty, so the keys fed are always 0.
  auto hold_script_keys = [&](long t) {
    if (race_over != 0) return 0;
    feed_controls(0, held_at(script, &next_line, &held, t));
    return 1;
  };
  // The end check comes first, so whatever it changes is noted and traced under this same tick.
  auto check_and_trace = [&](long t) {
    race_end_check();
    note_finishers(t);
    if (options.trace) print_trace(t);
  };
  return run_simulated_ticks(&n, options.max_ticks, hold_script_keys, check_and_trace);
}

// Both callers run end_race first, so the cars and results are read as it leaves them.
static void print_summary(long ticks) {
  for (int i = 0; i < racer_count; i++) {
    const Car *c = &cars[i];
    int laps = laps_completed(c);
    const RaceResult *r = &results[i];
    printf("car %d position %d laps %d best %d %d %d finish_tick %ld\n", i, r->finish_position, laps,
           r->best_lap[LAP_MINUTES], r->best_lap[LAP_SECONDS], r->best_lap[LAP_HUNDREDTHS],
           finish_ticks[i]);
  }
  printf("ticks %ld race_over %d\n", ticks, race_over);
}

// A demo that cannot be replayed is no mistake of the command line: said without the usage.
static int refuse_demo(const char *why) {
  fprintf(stderr, "racesim: the demo is refused: %s\n", why);
  return EXIT_BAD_ARGUMENTS;
}

// The track number a map's file name gives (track%d.map), for a demo to name; 0 for any other.
static int track_number_of(const std::string &path) {
  size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  int n = 0;
  char rest[8] = "";
  // "maps/track12.map" gives n = 12 and rest ".map". "track3.map.bak" leaves ".map.ba" and
  // "track3" fills only n, so both give 0. The width 7 leaves room in rest for the closing zero.
  if (sscanf(name.c_str(), "track%d%7s", &n, rest) != 2 || strcmp(rest, ".map") != 0) return 0;
  return n >= 1 && n <= TRACK_COUNT ? n : 0;
}

// The demo's race again, tick for tick, checked against the demo.
static int run_demo(const SimOptions &options) {
  static Demo demo;
  char why[DATA_PATH_MAX + 400];
  if (!read_demo_file(options.demo.c_str(), &demo, why, sizeof why)) return refuse_demo(why);
  if (install_library(SYSTEM_NONE) != 0) return fail("cannot start the library");
  set_color_depth(8);
  invalid_map_alert = note_map_fault;
  // The silent hooks are in place before set-up and the first tick.
  race_sound = silent_race_sound;
  race_fade = no_race_fade;
  if (!prepare_demo_race(&demo, options.track.c_str(), why, sizeof why)) return refuse_demo(why);
  setup_race();
  if (!play_demo_race(&demo, why, sizeof why)) return refuse_demo(why);
  for (int i = 0; i < MAX_CARS; i++) finish_ticks[i] = -1;
  long n = 0;
  // No tick limit applies here: the demo itself says when it is played out, and parse_options
  // refuses --max-ticks beside --demo.
  while (!demo_played_out()) {
    race_tick();
    n++;
    note_finishers(n);
    if (options.trace) print_trace(n);
  }
  // Compared before end_race, while the race state is still as the last tick left it.
  int agrees = check_demo_end(&demo, why, sizeof why);
  end_race();
  print_summary(n);
  if (agrees) printf("demo agrees\n");
  else printf("demo differs: %s\n", why);
  // The status tells whether the replay agreed, not whether every car finished.
  return agrees ? EXIT_FINISHED : EXIT_DEMO_DIFFERS;
}

static int write_demo(const std::string &path, const Demo *demo) {
  std::string text;
  char why[DATA_PATH_MAX + 200];
  write_demo_text(demo, &text);
  if (write_file_safely(path.c_str(), text.data(), (long)text.size(), why, sizeof why)) return 1;
  fprintf(stderr, "racesim: the demo is lost: %s\n", why);
  return 0;
}

// The demo --record writes: its start before set-up, its ticks from set-up on, its end once the
// race is over (then written; 0 when it could not be).
static Demo recorded;
// Call it after the race is configured and seeded but before setup_race. The track number is 0
// when the map's file name is not of the track%d.map form.
static void record_start(const SimOptions &options) {
  if (options.record.empty()) return;
  record_race_demo_start(&recorded);
  recorded.start.track = track_number_of(options.track);
}
static void record_ticks(const SimOptions &options) {
  if (!options.record.empty()) record_race_demo_ticks(&recorded);
}
// Returns 1 when nothing is being recorded, so callers need to treat only 0 as lost output.
static int record_end(const SimOptions &options) {
  if (options.record.empty()) return 1;
  record_race_demo_end(&recorded);
  return write_demo(options.record, &recorded);
}

static int run(int argc, char **argv) {
  SimOptions options;
  std::string error;
  if (!parse_options(argc, argv, &options, &error)) return fail(error);
  // Branches off before the track is loaded, because a demo may come without --track.
  if (!options.demo.empty()) return run_demo(options);
  std::vector<HeldKeys> script;
  if (!options.human.empty() && !load_held_keys(options.human, &script, &error)) return fail(error);
  if (install_library(SYSTEM_NONE) != 0) return fail("cannot start the library");
  // The colour depth must be set before set-up, which makes the cars' memory bitmaps.
  set_color_depth(8);
  error = load_track(options.track);
  if (!error.empty()) return fail(error);
  if (options.prove) {
    // Without --cars or --seed the check uses its own field and seed, and the defaults in options
    // play no part.
    int proved = options.field_options ? prove_track_field(track_map, options.cars, options.seed, nullptr)
                                       : prove_track(track_map, nullptr);
    print_prove_report(stdout, &prove_report);
    // With no progress callback nothing can cancel the check, so any result but 1 means that a car
    // did not finish.
    return proved == 1 ? EXIT_FINISHED : EXIT_OUT_OF_TICKS;
  }
  for (int i = 0; i < MAX_CARS; i++) finish_ticks[i] = -1;
  long ticks = 0;
  unsigned checksum = 0;
  if (options.online) {
    std::vector<HeldKeys> guest;
    if (!options.human2.empty() && !load_held_keys(options.human2, &guest, &error)) return fail(error);
    RaceChoice choice = {1, options.laps, options.difficulty, options.cars};
    configure_online_race(&choice, options.seed);
    record_start(options);
    setup_race();
    record_ticks(options);
    ticks = run_online_ticks(options, script, guest);
    // Taken straight after the last tick, before the demo is closed and the race ended, so it
    // covers the state both machines would compare.
    checksum = race_state_checksum();
    if (!record_end(options)) return EXIT_OUTPUT_LOST;
  } else {
    configure_race(options);
    // Seeded before set-up, so random numbers drawn there follow from the seed too.
    srand(options.seed);
    record_start(options);
    setup_race();
    record_ticks(options);
    ticks = run_ticks(options, script);
    if (!record_end(options)) return EXIT_OUTPUT_LOST;
  }
  // Kept before end_race, so the exit status rests on how the ticks ended.
  int ended = race_over;
  end_race();
  print_summary(ticks);
  if (options.online) printf("checksum %08x\n", checksum);
  return ended != 0 ? EXIT_FINISHED : EXIT_OUT_OF_TICKS;
}

int main(int argc, char **argv) {
  int status = EXIT_FINISHED;
  // Only a lone --help counts; beside other arguments it reaches parse_options, which rejects it
  // as unknown.
  if (argc == 2 && strcmp(argv[1], "--help") == 0) {
    const SimOptions defaults;
    // HELP is a format string: its five conversions take these values in this order, and a literal
    // percent sign in it must be doubled.
    printf(HELP, defaults.cars, defaults.laps, defaults.difficulty, defaults.seed, defaults.max_ticks);
  } else {
    status = run(argc, argv);
  }
  // Checked last and overrides the status: a race that finished but whose summary could not be
  // written exits with 3, not 0.
  return output_written(stdout, "racesim") ? status : EXIT_OUTPUT_LOST;
}
