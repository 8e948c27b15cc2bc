// Save, restore, reset and checksum of the race's state, all from the one list in race_state.h.
#include "race/race_state.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

#define RACE_STATE_NAME(name) #name,
const char *const RACE_STATE_NAMES[] = {RACE_STATE_LIST(RACE_STATE_NAME, RACE_STATE_NAME)};
#undef RACE_STATE_NAME
const int RACE_STATE_NAME_COUNT = sizeof RACE_STATE_NAMES / sizeof RACE_STATE_NAMES[0];

// ---- copying ------------------------------------------------------------

// Values and records are copied byte for byte, padding too, so that a restore gives back every
// byte a save took; the timer's counters are read and written as the ints they hold.
template <typename T> static void keep(T *to, const T &from) { memcpy(to, &from, sizeof from); }
static void keep(int *to, const std::atomic<int> &from) { *to = from.load(); }
template <std::size_t N> static void keep(int (*to)[N], const std::atomic<int> (&from)[N]) {
  for (std::size_t i = 0; i < N; i++) keep(&(*to)[i], from[i]);
}

template <typename T> static void put(T *to, const T &from) { memcpy(to, &from, sizeof from); }
static void put(std::atomic<int> *to, int from) { to->store(from); }
template <std::size_t N> static void put(std::atomic<int> (*to)[N], const int (&from)[N]) {
  for (std::size_t i = 0; i < N; i++) put(&(*to)[i], from[i]);
}

// ---- the random-number generator ------------------------------------------

// glibc keeps the generator's position beside its words and writes it into the generator's own
// buffer only when the program switches to another buffer. Parking the generator on a spare buffer
// leaves the live one holding the whole state, to be read or overwritten, then switched back to.
static int spare_generator[RANDOM_GENERATOR_WORDS];
static int spare_made = 0;

static int *park_generator() {
  if (spare_made) return (int *)setstate((char *)spare_generator);
  spare_made = 1;
  return (int *)initstate(1, (char *)spare_generator, sizeof spare_generator);
}

static void unpark_generator(int *live) { setstate((char *)live); }

// ---- the operations -----------------------------------------------------

void save_race_state(RaceState *state) {
  memset(state, 0, sizeof *state);
#define SAVE_VALUE(name) keep(&state->name, ::name);
  RACE_STATE_LIST(SAVE_VALUE, SAVE_VALUE)
#undef SAVE_VALUE
  int *live = park_generator();
  memcpy(state->random_generator, live, sizeof state->random_generator);
  unpark_generator(live);
}

void restore_race_state(const RaceState *state) {
#define RESTORE_VALUE(name) put(&::name, state->name);
  RACE_STATE_LIST(RESTORE_VALUE, RESTORE_VALUE)
#undef RESTORE_VALUE
  int *live = park_generator();
  memcpy(live, state->random_generator, sizeof state->random_generator);
  unpark_generator(live);
}

void reset_race_state() {
  clear_track_map();
  clear_checkpoints();
  checkpoint_count = 0;
  for (Car &car : cars) car = Car{};
  for (ControlRecord &c : controls) c = ControlRecord{};
  for (RaceResult &r : results) r = RaceResult{};
  for (View &v : views) v = View{};
  restore_default_race_values();
  restore_race_start_values();
  start_box = StartBox{};
  for (auto &clock : race_clocks) clock = 0;
  seconds_counter = 0;
  logic_ticks = 0;
  race_colour_map = COLOR_MAP{};
  color_map = nullptr;
  // A generator nobody seeded draws as one seeded with 1.
  srand(1);
}

// ---- the checksum -------------------------------------------------------

// 32-bit FNV-1a.
static const unsigned int CHECKSUM_START = 2166136261u;
static const unsigned int CHECKSUM_PRIME = 16777619u;

static void add_bytes(unsigned int *sum, const void *bytes, std::size_t size) {
  const unsigned char *b = (const unsigned char *)bytes;
  for (std::size_t i = 0; i < size; i++) *sum = (*sum ^ b[i]) * CHECKSUM_PRIME;
}

// Records of ints and bytes have no padding and are summed as they lie; a float by its bits.
template <typename T> static void add(unsigned int *sum, const T &value) {
  static_assert(std::has_unique_object_representations_v<T> || std::is_floating_point_v<T>,
                "a record with padding or pointers needs a sum of its own");
  add_bytes(sum, &value, sizeof value);
}

static void add(unsigned int *sum, const std::atomic<int> &counter) {
  int value = counter.load();
  add_bytes(sum, &value, sizeof value);
}

// A car without its picture and without the padding before the picture pointer (the last field of
// the body is `tle`).
static void add(unsigned int *sum, const Car &car) {
  Car image = car;
  unsigned char *after_body = (unsigned char *)&image.tle + sizeof image.tle;
  memset(after_body, 0, (unsigned char *)&image.bitmap - after_body);
  image.bitmap = nullptr;
  add_bytes(sum, &image, sizeof image);
}

template <typename T, std::size_t N> static void add(unsigned int *sum, const T (&values)[N]) {
  if constexpr (std::has_unique_object_representations_v<T>)
    add_bytes(sum, values, sizeof values);
  else
    for (const T &value : values) add(sum, value);
}

unsigned int track_map_checksum() {
  unsigned int sum = CHECKSUM_START;
  add_bytes(&sum, track_map, sizeof track_map);
  return sum;
}

void read_random_generator(int *words) {
  int *live = park_generator();
  memcpy(words, live, sizeof(int) * RANDOM_GENERATOR_WORDS);
  unpark_generator(live);
}

void write_random_generator(const int *words) {
  int *live = park_generator();
  memcpy(live, words, sizeof(int) * RANDOM_GENERATOR_WORDS);
  unpark_generator(live);
}

unsigned int race_state_checksum() {
  unsigned int sum = CHECKSUM_START;
#define SUM_VALUE(name) add(&sum, ::name);
#define LEAVE_OUT(name)
  RACE_STATE_LIST(SUM_VALUE, LEAVE_OUT)
#undef SUM_VALUE
#undef LEAVE_OUT
  int *live = park_generator();
  add_bytes(&sum, live, sizeof(int) * RANDOM_GENERATOR_WORDS);
  unpark_generator(live);
  return sum;
}

void configure_race_values(int cars, int laps, int difficulty) {
  demo_mode = 0;
  quit_requested = 0;
  racer_count = cars;
  race_laps = laps;
  ai_tolerance = tolerance_for_difficulty(difficulty);
  human_players = 0;
  for (ControlRecord &c : controls) {
    c = ControlRecord{};
    c.type = Computer;
  }
}
