// The race's state in one place: every global a race reads and changes, under its own name, and
// the operations that save it, put it back, set it as at program start and sum it up. The check,
// the editor's drive, the simulator's tests and a rolled-back race use these; nothing else lists
// the race's globals.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "display/display.h"
#include "input/input.h"
#include "race/race.h"

// The one list, each value with its start value (for an array, the start value of every element):
// what reset_race_state sets, as at program start. CONSTANT values are set up before a race and
// stay as they are while it runs (the map once set-up has turned its markers into road, the tint
// table); they are the same on every machine that runs the same race, kept and summed once a race.
// SHARED values are the same on every machine too and change as the race runs. OWN values are this
// program's alone (whether it plays sound, the countdown digit's zoom its frames grow, pictures and
// hooks, the views' layout, the pacing count, the title's blink) and are saved and put back but
// never compared.
// A global of race/, track/, input/, display/ or shell/ that is not named here fails
// race_state_test's guard: add it here, or to the guard's short list of globals that are no part
// of a race, with the reason.
#define RACE_STATE_LIST(CONSTANT, SHARED, OWN)                                                        \
  CONSTANT(track_map, 0)                                                                             \
  SHARED(checkpoints, Checkpoint{})                                                                  \
  SHARED(checkpoint_count, 0)                                                                        \
  SHARED(cars, Car{})                                                                                \
  SHARED(controls, ControlRecord{})                                                                  \
  SHARED(results, RaceResult{})                                                                      \
  SHARED(demo_mode, 0)                                                                               \
  SHARED(quit_requested, 0)                                                                          \
  SHARED(human_players, START_HUMAN_PLAYERS)                                                         \
  SHARED(racer_count, 0)                                                                             \
  SHARED(race_laps, 0)                                                                               \
  SHARED(ai_tolerance, 0)                                                                            \
  SHARED(track_count, TRACK_COUNT)                                                                   \
  SHARED(race_over, 0)                                                                               \
  SHARED(countdown_active, -1)                                                                       \
  SHARED(countdown_digit, 4)                                                                         \
  SHARED(next_finish_position, 1)                                                                    \
  SHARED(start_box, StartBox{})                                                                      \
  SHARED(race_clocks, 0)                                                                             \
  SHARED(seconds_counter, 0)                                                                         \
  CONSTANT(race_colour_map, COLOR_MAP{})                                                             \
  OWN(sound_on, START_SOUND_ON)                                                                      \
  OWN(countdown_scale, 1.0f)                                                                         \
  OWN(views, View{})                                                                                 \
  OWN(blink_counter, 0)                                                                              \
  OWN(logic_ticks, 0)                                                                                \
  OWN(countdown_bitmap, nullptr)                                                                     \
  OWN(race_sound, play_race_sound)                                                                   \
  OWN(race_fade, fade_race_screen)                                                                   \
  OWN(color_map, nullptr)

// How a state keeps a global of type T: as T, except that a counter the timer moves is kept as
// the plain int it holds.
template <typename T> struct KeptAs { using type = T; };
template <> struct KeptAs<std::atomic<int>> { using type = int; };
template <typename T, std::size_t N> struct KeptAs<T[N]> { using type = typename KeptAs<T>::type[N]; };

// The C library's random-number generator (rand, srand) as glibc keeps it by default: its
// position word and 31 words of state. Set-up and the spin draw from it, so a state keeps it too.
constexpr int RANDOM_GENERATOR_WORDS = 32;

#define RACE_STATE_FIELD(name, start) KeptAs<decltype(::name)>::type name;
#define RACE_STATE_NO_FIELD(name, start)
// What a race set up leaves as it is while it runs.
struct RaceConstants {
  RACE_STATE_LIST(RACE_STATE_FIELD, RACE_STATE_NO_FIELD, RACE_STATE_NO_FIELD)
};
// Everything a race changes as it runs, the generator included: what a rolled-back race keeps of
// every tick.
struct RaceMoment {
  RACE_STATE_LIST(RACE_STATE_NO_FIELD, RACE_STATE_FIELD, RACE_STATE_FIELD)
  int random_generator[RANDOM_GENERATOR_WORDS];
};
// Everything: what a check or the editor's drive keeps while it races in a program that goes on.
struct RaceState {
  RaceConstants constants;
  RaceMoment moment;
};
#undef RACE_STATE_FIELD
#undef RACE_STATE_NO_FIELD

// The names in the list, in its order, and how many there are.
extern const char *const RACE_STATE_NAMES[];
extern const int RACE_STATE_NAME_COUNT;

// Copies the live state into *state, every byte of every value (the state's own padding zero).
void save_race_state(RaceState *state);
// Makes *state the live state. Pictures are not released or made: the pointers come back as saved.
void restore_race_state(const RaceState *state);
// Around a race that a program runs inside itself and then goes on: the timer held off the
// counters (before they are saved, so that no tick falls between) and the state saved into
// *saved; then the state put back and the timer let go. The check and the track rules race so.
void set_race_state_aside(RaceState *saved);
void take_race_state_back(const RaceState *saved);
// The same without the constants, which a race leaves as they are: for every tick of a race.
void save_race_moment(RaceMoment *moment);
void restore_race_moment(const RaceMoment *moment);
// Every value of the list back to its start value, and the generator as unseeded: the state
// before any race, as at program start. Pointers are let go, never released: a saved state may
// still hold them.
void reset_race_state();
// A sum of the live CONSTANT and SHARED values, in the list's order, and the generator: pointers
// (a car's picture) and the padding of records are left out.
unsigned int race_state_checksum();
// The same in two steps, for two machines to compare every tick of a race: the constants' sum
// once a race, then from it each tick the sum of the SHARED values and the generator.
unsigned int race_constants_checksum();
unsigned int race_moment_checksum(unsigned int constants_sum);

// The same sum of the track map alone, as it is now.
unsigned int track_map_checksum();

// The generator's RANDOM_GENERATOR_WORDS words, read from it or made its state.
void read_random_generator(int *words);
void write_random_generator(const int *words);
// 1 when words from outside (a demo) can be the generator's state, else 0: the first word says
// which kind of generator the words are and where its rear stands in their table, and the library
// follows it without a look, so a kind or place this buffer does not hold would read outside it.
int random_generator_words_valid(const int *words);

// The run-wide values and control records of a race of `cars` cars over `laps` laps at
// `difficulty`, as the options menu leaves them: no demonstration, no quit asked for, no human
// player and every control record empty and on Computer. Sound is left as it is; callers with human
// players set human_players and their records after it.
void configure_race_values(int cars, int laps, int difficulty);

// ---- demo.cpp: a race kept in a file, tick by tick ------------------------

// A demo is what a race starts from and what each of its ticks read from outside it
// (docs/DEMOS.md): enough to run the same race again and to tell where it went another way.
constexpr int DEMO_FORMAT_VERSION = 1;
constexpr int DEMO_GAME_VERSION_SIZE = 64;

// What the race started from: its settings and the values one race carries to the next, as they
// stood before set-up, and the generator's state there.
struct DemoStart {
  char game[DEMO_GAME_VERSION_SIZE]; // the version of the game that recorded it
  int track;                         // track%d.map raced; 0 when the race chose its own
  unsigned map_sum;                  // track_map_checksum after set-up
  int racer_count;
  int race_laps;
  int difficulty; // the menu's difficulty row, for the reader
  int ai_tolerance;
  int human_players;
  int demo_mode;
  int track_count;
  int quit_requested;
  int racing_cars; // the cars set-up put in the race (a demonstration sets its own number)
  int countdown_digit;
  float countdown_scale;
  int random_generator[RANDOM_GENERATOR_WORDS];
  RaceResult results[MAX_CARS];
  ControlRecord controls[MAX_CARS];
  Car cars[MAX_CARS]; // pictures left out
};

// How the race ended, for a replay to be checked against.
struct DemoEnd {
  long ticks;     // the ticks run
  int race_over;  // its value when the race loop ended
  unsigned sum;   // race_state_checksum then
  int position[MAX_CARS]; // finishing position, 0 when not finished
  int place[MAX_CARS];
  int laps[MAX_CARS];        // laps completed
  int best_lap[MAX_CARS];    // hundredths
  int lap_time[MAX_CARS];    // the lap being driven, hundredths
};

struct Demo {
  DemoStart start;
  std::vector<DemoTick> ticks;
  DemoEnd end;
};

// Called with the demo of every race run_race runs (and of the online races) once the race is
// over; nothing is recorded while it is null.
extern void (*demo_recorded)(const Demo *demo);

// The race's own phases around a recording: before set-up, after it, and once the race loop ended
// (before teardown). Each does nothing while demo_recorded is null.
// After set-up the ticks are kept as they run (by_tick 1), or by the caller, who adds each to
// demo_ticks once it is sure of it (the online race, whose ticks may run again).
void begin_race_demo();
void start_race_demo(int by_tick);
void finish_race_demo();
// 1 between begin_race_demo and finish_race_demo of a race that is recorded.
int race_demo_recording();
// The track the recorded race is raced on, when the menu of this game did not choose it.
void name_race_demo_track(int track);

// The same for a race run without the timer (the simulator): no counter is kept back. Before
// set-up, after it, and once the race is over.
void record_race_demo_start(Demo *demo);
void record_race_demo_ticks(Demo *demo);
void record_race_demo_end(Demo *demo);

// The demo as text; its reading, 1 with every field checked, or 0 with what is wrong (the line,
// the field) in `why`.
void write_demo_text(const Demo *demo, std::string *text);
int read_demo_text(const char *text, size_t size, Demo *demo, char *why, int why_size);

// Makes the demo's start the live values and loads its track (`track_file` when not empty, else
// its track number); 1 ready for setup_race, 0 with the reason.
int prepare_demo_race(const Demo *demo, const char *track_file, char *why, int why_size);
// After setup_race: 1 when the map is the demo's, and the demo then plays (TICKS_PLAY); 0 with the
// reason.
int play_demo_race(Demo *demo, char *why, int why_size);
// The sum a demo keeps of every tick, recorded or played: race_moment_checksum from the sum of the
// constants set-up made, as the online race's ticks are summed.
unsigned demo_tick_checksum();
// Once the demo has played: 1 when the race ended as the demo says, else 0 with the first tick that
// went another way, or what differs at the end.
int check_demo_end(const Demo *demo, char *why, int why_size);
