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

// The one list. SHARED values are the same on every machine that runs the same race, and
// race_state_checksum sums them; OWN values are this program's alone (whether it plays sound, the
// countdown digit's zoom its frames grow, pictures and hooks, the views' layout, the pacing count,
// the title's blink) and are saved and put back but never compared.
// A global of race/, track/ or input/ that is not named here fails race_state_test's guard: add it
// here, or to the guard's short list of globals that are no part of a race, with the reason.
#define RACE_STATE_LIST(SHARED, OWN)                                                                  \
  SHARED(track_map)                                                                                  \
  SHARED(checkpoints)                                                                                \
  SHARED(checkpoint_count)                                                                           \
  SHARED(cars)                                                                                       \
  SHARED(controls)                                                                                   \
  SHARED(results)                                                                                    \
  SHARED(demo_mode)                                                                                  \
  SHARED(quit_requested)                                                                             \
  SHARED(human_players)                                                                              \
  SHARED(racer_count)                                                                                \
  SHARED(race_laps)                                                                                  \
  SHARED(ai_tolerance)                                                                               \
  SHARED(track_count)                                                                                \
  SHARED(race_over)                                                                                  \
  SHARED(countdown_active)                                                                           \
  SHARED(countdown_digit)                                                                            \
  SHARED(next_finish_position)                                                                       \
  SHARED(start_box)                                                                                  \
  SHARED(race_clocks)                                                                                \
  SHARED(seconds_counter)                                                                            \
  SHARED(race_colour_map)                                                                            \
  OWN(sound_on)                                                                                      \
  OWN(countdown_scale)                                                                               \
  OWN(views)                                                                                         \
  OWN(blink_counter)                                                                                 \
  OWN(logic_ticks)                                                                                   \
  OWN(countdown_bitmap)                                                                              \
  OWN(race_sound)                                                                                    \
  OWN(race_fade)                                                                                     \
  OWN(color_map)

// How a state keeps a global of type T: as T, except that a counter the timer moves is kept as
// the plain int it holds.
template <typename T> struct KeptAs { using type = T; };
template <> struct KeptAs<std::atomic<int>> { using type = int; };
template <typename T, std::size_t N> struct KeptAs<T[N]> { using type = typename KeptAs<T>::type[N]; };

// The C library's random-number generator (rand, srand) as glibc keeps it by default: its
// position word and 31 words of state. Set-up and the spin draw from it, so a state keeps it too.
constexpr int RANDOM_GENERATOR_WORDS = 32;

#define RACE_STATE_FIELD(name) KeptAs<decltype(::name)>::type name;
struct RaceState {
  RACE_STATE_LIST(RACE_STATE_FIELD, RACE_STATE_FIELD)
  int random_generator[RANDOM_GENERATOR_WORDS];
};
#undef RACE_STATE_FIELD

// The names in the list, in its order, and how many there are.
extern const char *const RACE_STATE_NAMES[];
extern const int RACE_STATE_NAME_COUNT;

// Copies the live state into *state, every byte of every value (the state's own padding zero).
void save_race_state(RaceState *state);
// Makes *state the live state. Pictures are not released or made: the pointers come back as saved.
void restore_race_state(const RaceState *state);
// The state before any race, as at program start: empty map and tables, cars, controls, results
// and views as at start, the run-wide values at their start values, the generator as unseeded,
// the sound and fade hooks the game's own. Pointers are let go, never released: a saved state may
// still hold them.
void reset_race_state();
// A sum of the live SHARED values and the generator, for two machines to compare: pointers (a
// car's picture) and the padding of records are left out.
unsigned int race_state_checksum();

// The run-wide values and control records of a race of `cars` cars over `laps` laps at
// `difficulty`, as the options menu leaves them: no demonstration, no quit asked for, no human
// player and every control record empty and on Computer. Sound is left as it is; callers with human
// players set human_players and their records after it.
void configure_race_values(int cars, int laps, int difficulty);
