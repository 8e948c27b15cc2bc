// Check with computer cars: the races, what is watched in them, and the state put back afterwards.
#include "tools/prove/prove.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "race/race_state.h"

ProveReport prove_report;

// Everything a check's races change, as the caller had it.
static RaceState saved;
// The cells every race of the check starts from (the caller's may be the TrackMap itself).
static unsigned char check_cells[MAP_BYTES];

// What is followed of one car between ticks.
struct CarWatch {
  int laps;        // laps completed so far
  int lap_before;  // the lap time the car had before the tick, hundredths
  long since;      // tick of its last progress
  double distance; // from its aim point at its last progress
  int checkpoint;  // lap and checkpoint at its last progress
  int lap;
  int open_mark; // index of the mark of the spell under way; -1 when none, or not kept
  int in_spell;
};

static CarWatch watches[PROVE_MAX_CARS];

void configure_computer_race(int cars_in_race, int laps, int difficulty) {
  configure_race_values(cars_in_race, laps, difficulty);
  sound_on = 0;
}

static int hundredths_of(const int *time) {
  return time[LAP_MINUTES] * 6000 + time[LAP_SECONDS] * 100 + time[LAP_HUNDREDTHS];
}

static double distance_to_aim(const Car *car) {
  const Checkpoint *aim = next_checkpoint(car);
  return std::hypot((double)(car->x - aim->x), (double)(car->y - aim->y));
}

static void add_path_point(ProvedCar *proved, const Car *car) {
  if (proved->path_count >= MAX_PATH_POINTS) return;
  proved->path[proved->path_count++] = PathPoint{car->x + CAR_SIZE / 2, car->y + CAR_SIZE / 2};
}

// Progress as of now: the spell under way, if any, is over.
static void note_progress(CarWatch *w, const Car *car, long n) {
  w->since = n;
  w->distance = distance_to_aim(car);
  w->checkpoint = car->check_point_counter;
  w->lap = car->lap;
  w->open_mark = -1;
  w->in_spell = 0;
}

static void start_watching(int i) {
  CarWatch *w = &watches[i];
  *w = CarWatch{};
  note_progress(w, &cars[i], 0);
}

static int made_progress(const CarWatch *w, const Car *car) {
  if (car->check_point_counter != w->checkpoint || car->lap != w->lap) return 1;
  return distance_to_aim(car) <= w->distance - CELL_SIZE;
}

// A spell without progress that has lasted STUCK_TICKS gets its mark; later ticks lengthen it.
static void note_no_progress(ProvedCar *proved, CarWatch *w, const Car *car, long n) {
  if (n - w->since < STUCK_TICKS) return;
  if (!w->in_spell) {
    w->in_spell = 1;
    proved->stuck_spells++;
    if (proved->stuck_count < MAX_STUCK_MARKS) {
      w->open_mark = proved->stuck_count++;
      StuckMark *mark = &proved->stuck[w->open_mark];
      mark->x = car->x + CAR_SIZE / 2;
      mark->y = car->y + CAR_SIZE / 2;
      mark->tick = w->since;
      mark->lap = w->lap;
      mark->checkpoint = w->checkpoint;
    }
  }
  if (w->open_mark >= 0) proved->stuck[w->open_mark].ticks = n - w->since;
}

static void note_lap(ProvedCar *proved, CarWatch *w, const Car *car) {
  int laps = laps_completed(car);
  if (laps <= w->laps) return;
  // The lap was completed early in the tick, on the time the car had before it.
  if (w->laps < PROVE_LAPS) proved->lap_time[w->laps] = w->lap_before;
  if (w->lap_before > proved->slowest_lap) proved->slowest_lap = w->lap_before;
  w->laps = laps;
  proved->laps = laps;
}

// What car i did in tick n.
static void watch_car(ProvedRace *race, int i, long n) {
  ProvedCar *proved = &race->cars[i];
  CarWatch *w = &watches[i];
  const Car *car = &cars[i];
  if (proved->finished) return;
  note_lap(proved, w, car);
  if (car->finished) {
    proved->finished = -1;
    proved->finish_tick = n;
    proved->finish_position = results[i].finish_position;
    add_path_point(proved, car);
    return;
  }
  if (n % PROVE_PATH_TICKS == 0) add_path_point(proved, car);
  // The countdown holds every car: no spell starts before racing does.
  if (countdown_active != 0 || made_progress(w, car))
    note_progress(w, car, n);
  else
    note_no_progress(proved, w, car, n);
}

static void begin_race(ProvedRace *race, int difficulty) {
  // Every race starts from the state before any race (places, results and views as at program
  // start, as in a simulator run); the caller's pictures stay out of the race's reach.
  reset_race_state();
  race_sound = silent_race_sound;
  race_fade = no_race_fade;
  configure_computer_race(prove_report.car_count, PROVE_LAPS, difficulty);
  memcpy(track_map, check_cells, MAP_BYTES);
  srand(prove_report.seed);
  setup_race();
  memset(race, 0, sizeof *race);
  race->difficulty = difficulty;
  race->slowest_lap_car = -1;
  for (int i = 0; i < prove_report.car_count; i++) {
    race->cars[i].finish_tick = -1;
    add_path_point(&race->cars[i], &cars[i]);
    start_watching(i);
  }
}

static void end_check_race(ProvedRace *race, long ticks) {
  race->ticks = ticks;
  race->all_finished = -1;
  for (int i = 0; i < prove_report.car_count; i++) {
    ProvedCar *proved = &race->cars[i];
    if (!proved->finished) race->all_finished = 0;
    if (proved->laps > 0 && (race->slowest_lap_car < 0 || proved->slowest_lap > race->slowest_lap)) {
      race->slowest_lap = proved->slowest_lap;
      race->slowest_lap_car = i;
    }
  }
  end_race();
}

static int every_car_finished() { return next_finish_position > racer_count; }

// Race r at difficulty r; 0 when the callback asked to stop (the race is torn down all the same).
static int run_check_race(int r, ProveProgress progress) {
  const long total = PROVE_RACES * PROVE_MAX_TICKS;
  ProvedRace *race = &prove_report.races[r];
  begin_race(race, r);
  long n = 0;
  int go_on = 1;
  // The ticks run whatever race_over says: Esc held in the calling program abandons nothing.
  auto note_lap_times = [&](long) {
    if (!go_on || every_car_finished()) return 0;
    for (int i = 0; i < prove_report.car_count; i++) watches[i].lap_before = hundredths_of(cars[i].lap_time);
    return 1;
  };
  auto watch_cars = [&](long t) {
    for (int i = 0; i < prove_report.car_count; i++) watch_car(race, i, t);
    if (progress && t % PROVE_PROGRESS_TICKS == 0) go_on = progress(r * PROVE_MAX_TICKS + t, total) == 0;
  };
  run_simulated_ticks(&n, PROVE_MAX_TICKS, note_lap_times, watch_cars);
  end_check_race(race, n);
  return go_on;
}

static void sum_up(ProveReport *report) {
  report->all_finished = -1;
  report->stuck_spells = 0;
  for (int r = 0; r < report->races_run; r++) {
    const ProvedRace *race = &report->races[r];
    if (!race->all_finished) report->all_finished = 0;
    for (int i = 0; i < report->car_count; i++) report->stuck_spells += race->cars[i].stuck_spells;
  }
}

int prove_track(const unsigned char *cells, ProveProgress progress) {
  return prove_track_field(cells, PROVE_CARS, PROVE_SEED, progress);
}

int prove_track_field(const unsigned char *cells, int car_count, unsigned seed, ProveProgress progress) {
  const long total = PROVE_RACES * PROVE_MAX_TICKS;
  memcpy(check_cells, cells, MAP_BYTES);
  set_race_state_aside(&saved);
  prove_report = ProveReport{};
  prove_report.car_count = car_count < 1 ? 1 : car_count > PROVE_MAX_CARS ? PROVE_MAX_CARS : car_count;
  prove_report.seed = seed;
  int go_on = !progress || progress(0, total) == 0;
  while (go_on && prove_report.races_run < PROVE_RACES) {
    int r = prove_report.races_run;
    if (!run_check_race(r, progress)) break;
    prove_report.races_run++;
    if (progress) go_on = progress((r + 1) * PROVE_MAX_TICKS, total) == 0;
  }
  prove_report.outcome = prove_report.races_run == PROVE_RACES ? PROVE_DONE : PROVE_CANCELLED;
  sum_up(&prove_report);
  take_race_state_back(&saved);
  if (prove_report.outcome == PROVE_CANCELLED) return -1;
  return prove_report.all_finished ? 1 : 0;
}

static void print_car(FILE *out, int r, int i, const ProvedCar *car) {
  fprintf(out, "car %d %d finished %d position %d finish_tick %ld laps %d lap_times", r + 1, i,
          car->finished ? 1 : 0, car->finish_position, car->finish_tick, car->laps);
  for (int lap = 0; lap < car->laps && lap < PROVE_LAPS; lap++) fprintf(out, " %d", car->lap_time[lap]);
  fprintf(out, " slowest %d path %d stuck %d\n", car->slowest_lap, car->path_count, car->stuck_spells);
  for (int m = 0; m < car->stuck_count; m++) {
    const StuckMark *s = &car->stuck[m];
    fprintf(out, "stuck %d %d x %d y %d tick %ld ticks %ld lap %d checkpoint %d\n", r + 1, i, s->x,
            s->y, s->tick, s->ticks, s->lap, s->checkpoint);
  }
}

void print_prove_report(FILE *out, const ProveReport *report) {
  for (int r = 0; r < report->races_run; r++) {
    const ProvedRace *race = &report->races[r];
    fprintf(out, "race %d difficulty %d finished %d ticks %ld slowest_lap %d car %d\n", r + 1,
            race->difficulty, race->all_finished ? 1 : 0, race->ticks, race->slowest_lap,
            race->slowest_lap_car);
    for (int i = 0; i < report->car_count; i++) print_car(out, r, i, &race->cars[i]);
  }
  fprintf(out, "check %s races %d finished %d stuck %d\n",
          report->outcome == PROVE_DONE ? "done" : "cancelled", report->races_run,
          report->all_finished ? 1 : 0, report->stuck_spells);
}
