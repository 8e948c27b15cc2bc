// Save, restore, reset and checksum of the race's state, all from the one list in race_state.h.
#include "race/race_state.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

#define RACE_STATE_NAME(name, start) #name,
const char *const RACE_STATE_NAMES[] = {RACE_STATE_LIST(RACE_STATE_NAME, RACE_STATE_NAME, RACE_STATE_NAME)};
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

// A value, or every element of an array, at its start value.
template <typename T, typename S> static void start(T *value, const S &start_value) { *value = start_value; }
template <typename T, std::size_t N, typename S> static void start(T (*values)[N], const S &start_value) {
  for (T &value : *values) start(&value, start_value);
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

static void save_generator(int *words) {
  int *live = park_generator();
  memcpy(words, live, sizeof(int) * RANDOM_GENERATOR_WORDS);
  unpark_generator(live);
}

static void restore_generator(const int *words) {
  int *live = park_generator();
  memcpy(live, words, sizeof(int) * RANDOM_GENERATOR_WORDS);
  unpark_generator(live);
}

#define SAVE_VALUE(name, start) keep(&state->name, ::name);
#define RESTORE_VALUE(name, start) put(&::name, state->name);
#define LEAVE_OUT(name, start)

void save_race_moment(RaceMoment *state) {
  memset(state, 0, sizeof *state);
  RACE_STATE_LIST(LEAVE_OUT, SAVE_VALUE, SAVE_VALUE)
  save_generator(state->random_generator);
}

void restore_race_moment(const RaceMoment *state) {
  RACE_STATE_LIST(LEAVE_OUT, RESTORE_VALUE, RESTORE_VALUE)
  restore_generator(state->random_generator);
}

static void save_race_constants(RaceConstants *state) {
  memset(state, 0, sizeof *state);
  RACE_STATE_LIST(SAVE_VALUE, LEAVE_OUT, LEAVE_OUT)
}

static void restore_race_constants(const RaceConstants *state) { RACE_STATE_LIST(RESTORE_VALUE, LEAVE_OUT, LEAVE_OUT) }

void save_race_state(RaceState *state) {
  memset(state, 0, sizeof *state);
  save_race_constants(&state->constants);
  save_race_moment(&state->moment);
}

void restore_race_state(const RaceState *state) {
  restore_race_constants(&state->constants);
  restore_race_moment(&state->moment);
}

void set_race_state_aside(RaceState *saved) {
  tick_counters_held++;
  save_race_state(saved);
}

void take_race_state_back(const RaceState *saved) {
  restore_race_state(saved);
  tick_counters_held--;
}

#undef SAVE_VALUE
#undef RESTORE_VALUE

void reset_race_state() {
#define START_VALUE(name, start_value) start(&::name, start_value);
  RACE_STATE_LIST(START_VALUE, START_VALUE, START_VALUE)
#undef START_VALUE
  // A generator nobody seeded draws as one seeded with 1.
  srand(1);
}

// The values of the list hold their start values before the program's own code runs.
static const bool START_VALUES_SET = (reset_race_state(), true);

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

static void add_generator(unsigned int *sum) {
  int *live = park_generator();
  add_bytes(sum, live, sizeof(int) * RANDOM_GENERATOR_WORDS);
  unpark_generator(live);
}

#define SUM_VALUE(name, start) add(&sum, ::name);

unsigned int track_map_checksum() {
  unsigned int sum = CHECKSUM_START;
  add_bytes(&sum, track_map, sizeof track_map);
  return sum;
}

// glibc's first word: the kind plus GENERATOR_KINDS times the rear's place in the table.
constexpr int GENERATOR_KINDS = 5;

int random_generator_words_valid(const int *words) {
  int own[RANDOM_GENERATOR_WORDS];
  read_random_generator(own);
  if (words[0] < 0 || words[0] % GENERATOR_KINDS != own[0] % GENERATOR_KINDS) return 0;
  return words[0] / GENERATOR_KINDS < RANDOM_GENERATOR_WORDS - 1 ? 1 : 0;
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
  RACE_STATE_LIST(SUM_VALUE, SUM_VALUE, LEAVE_OUT)
  add_generator(&sum);
  return sum;
}

unsigned int race_constants_checksum() {
  unsigned int sum = CHECKSUM_START;
  RACE_STATE_LIST(SUM_VALUE, LEAVE_OUT, LEAVE_OUT)
  return sum;
}

unsigned int race_moment_checksum(unsigned int constants_sum) {
  unsigned int sum = constants_sum;
  RACE_STATE_LIST(LEAVE_OUT, SUM_VALUE, LEAVE_OUT)
  add_generator(&sum);
  return sum;
}

#undef SUM_VALUE
#undef LEAVE_OUT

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
