// The race's state in one place: every global a race reads and changes, under its own name, and
// the operations that save it, put it back, set it as at program start and sum it up. The check,
// the editor's drive, the simulator's tests and a rolled-back race use these; nothing else lists
// the race's globals.
#pragma once

#include <atomic>
#include <cstddef>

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

// The run-wide values and control records of a race of `cars` cars over `laps` laps at
// `difficulty`, as the options menu leaves them: no demonstration, no quit asked for, no human
// player and every control record empty and on Computer. Sound is left as it is; callers with human
// players set human_players and their records after it.
void configure_race_values(int cars, int laps, int difficulty);
