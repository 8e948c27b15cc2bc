// Check with computer cars: races a track held in memory with the race's own code, off the screen,
// four computer cars at each difficulty over three laps, and reports how every car got on: whether
// it finished, its lap times, the path it drove and every place where it made no progress.
//
// The races are those the simulator runs for the same track (racesim --cars 4 --laps 3
// --difficulty D --seed 1): the same set-up, the same ticks, the same counters, the same seed. Each
// one ends as soon as every car has finished, or after PROVE_MAX_TICKS ticks.
//
// No display, no sound, no timer: the palette is not faded, nothing is played, and the game's timer
// callbacks (when a program has them installed) count nothing while the check runs, so the result
// depends on the cells alone. The same check also runs with a bigger field and other seeds
// (prove_track_field), the way the shipped tracks are held to it. A held Esc key or a quit request does not cut a race short.
//
// What the check leaves behind: the TrackMap holds what it held before the call (also when the
// cells passed in are the TrackMap itself); the cars, control records, results, views, checkpoint
// table, run-wide values, race state, tick counters, the race's sound and fade hooks, the
// library's colour map and the C library's random sequence (every race starts with srand of the
// check's seed, PROVE_SEED unless the caller gives another) are put back as they were: the whole
// race state (race/race_state.h).
#pragma once

#include <cstdio>

#include "race/race.h"
#include "shell/shell.h"
#include "track/track.h"

constexpr int PROVE_RACES = DIFFICULTY_COUNT; // race r is run at difficulty r: easy, medium, hard
constexpr int PROVE_CARS = 4;
constexpr int PROVE_LAPS = 3;
constexpr unsigned PROVE_SEED = 1;
// The largest field a check can race: the options menu's.
constexpr int PROVE_MAX_CARS = MAX_RACERS;
// Five minutes of race time: three laps of any sound track take well under it.
constexpr long PROVE_MAX_TICKS = 5L * 60 * LOGIC_TICKS_PER_SECOND;

// A path point every fifth of a second: about three cells apart at the road's top speed.
constexpr int PROVE_PATH_TICKS = 6;
// The grid, a point every PROVE_PATH_TICKS ticks up to the limit, and the finishing point.
constexpr int MAX_PATH_POINTS = (int)(PROVE_MAX_TICKS / PROVE_PATH_TICKS) + 2;

// A car makes progress when it passes its next checkpoint (or completes a lap), or when it comes a
// whole cell (CELL_SIZE pixels, straight-line distance) nearer the point it is aiming at (the next
// checkpoint's point, or the world origin after the lap's last checkpoint, as the computer driver
// aims) than it was at its last progress. A car still racing that makes none for STUCK_TICKS ticks
// (two seconds) gets a stuck mark: held against a barrier, on ground too slow to leave, shoved
// about by another car, or circling a checkpoint it cannot catch. Only racing counts: the countdown
// is progress for every car, and a finished car is no longer watched.
constexpr int STUCK_TICKS = 2 * LOGIC_TICKS_PER_SECOND;
// Marks kept per car; later spells are only counted.
constexpr int MAX_STUCK_MARKS = 32;

// How often, in ticks, the progress callback is called while a race runs.
constexpr int PROVE_PROGRESS_TICKS = 150;

// Positions are the centre of the car's 32 x 32 box, in world pixels (cell = pixel / CELL_SIZE).
struct PathPoint {
  int x;
  int y;
};

// One spell without progress.
struct StuckMark {
  int x; // where the car stood when the spell had lasted STUCK_TICKS, world pixels (box centre)
  int y;
  long tick;  // race tick of the car's last progress before the spell (the countdown's last tick
              // for a car that never got going)
  long ticks; // how long it lasted: STUCK_TICKS or more, up to the car's next progress or the end
  int lap;          // laps the car had completed
  int checkpoint;   // the last checkpoint it had passed in that lap (0: none yet)
};

struct ProvedCar {
  int finished;        // -1 when the car completed PROVE_LAPS laps, else 0
  int finish_position; // 1 for the winner; 0 when it did not finish
  long finish_tick;    // race tick it finished on; -1 when it did not
  int laps;            // laps completed
  // Each completed lap's time as the race clocks it, in hundredths of a second (see LapTimeField:
  // minutes * 6000 + seconds * 100 + hundredths).
  int lap_time[PROVE_LAPS];
  int slowest_lap; // the longest of them; 0 when no lap was completed
  int path_count;
  PathPoint path[MAX_PATH_POINTS]; // from the grid to the finish (or the end of the race)
  int stuck_spells;                // spells without progress
  int stuck_count;                 // of which the first MAX_STUCK_MARKS are kept here
  StuckMark stuck[MAX_STUCK_MARKS];
};

struct ProvedRace {
  int difficulty;      // 0 easy, 1 medium, 2 hard (DIFFICULTY_NAMES)
  int all_finished;    // -1 when every car finished within PROVE_MAX_TICKS
  long ticks;          // ticks run
  int slowest_lap;     // the slowest completed lap of any car, hundredths; 0 when none
  int slowest_lap_car; // the car that drove it (the first such car); -1 when no lap was completed
  ProvedCar cars[PROVE_MAX_CARS]; // the first `car_count` of the report are raced
};

enum ProveOutcome {
  PROVE_NOT_RUN = 0,
  PROVE_DONE,      // every race was run
  PROVE_CANCELLED, // the progress callback asked to stop; races_run races are complete
};

struct ProveReport {
  int outcome;      // ProveOutcome
  int car_count;    // cars in each race
  unsigned seed;    // srand at the start of each race
  int races_run;    // races complete in races[]
  int all_finished; // -1 when every car of every race run finished
  int stuck_spells; // over every car of every race run
  ProvedRace races[PROVE_RACES];
};

// Filled by prove_track; kept until the next check.
extern ProveReport prove_report;

// Told the work done so far: `done` of `total` ticks (each race counts PROVE_MAX_TICKS, and a race
// that ends early counts as done in full). Called with 0 first, every PROVE_PROGRESS_TICKS ticks,
// after every race, and last with done == total. Returns 0 to go on, anything else to stop. The
// tick counters stand still while it runs too: it draws (a progress bar) and reads the keys at once,
// and must not wait for a logic tick.
typedef int (*ProveProgress)(long done, long total);

// Runs the check on `cells` (MAP_BYTES codes, column by column like the TrackMap) and fills
// prove_report. `progress` may be null. Returns 1 when every car of every race finished, 0 when
// one did not, -1 when the callback stopped the check (the report holds the races completed).
// The Allegro library must be installed (headless will do) with a colour depth set: set-up makes
// the cars' memory bitmaps.
int prove_track(const unsigned char *cells, ProveProgress progress);
// The same check with `car_count` cars (1 to PROVE_MAX_CARS) in each race and every race started
// from srand(seed).
int prove_track_field(const unsigned char *cells, int car_count, unsigned seed, ProveProgress progress);

// The run-wide values and control records for a race of `cars` computer cars over `laps` laps at
// `difficulty`, as the options menu would leave them, with sound off: what the check and the
// simulator both race with.
void configure_computer_race(int cars, int laps, int difficulty);

// Writes the report as text, one fact a line:
//   race R difficulty D finished F ticks N slowest_lap H car C
//   car R I finished F position P finish_tick T laps L lap_times H... slowest H path N stuck S
//   stuck R I x X y Y tick T ticks N lap L checkpoint K
//   check done|cancelled races N finished F stuck S
// with R the race (1 to 3), I the car, F 1 or 0, times in hundredths of a second, X Y world pixels.
void print_prove_report(FILE *out, const ProveReport *report);
