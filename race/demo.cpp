// Demos: a race's start, every tick's readings and its end, kept as text and read back, recorded
// from a race and played into one.
#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "race/race_state.h"
#include "shell/shell.h"

// Turns a race into text and back: a snapshot of the start, one record per logic tick and a
// summary of the end. When recording, begin_race_demo takes the snapshot, start_race_demo adds
// what set-up made of the race, and finish_race_demo collects the ticks and the end and hands the
// demo to demo_recorded. When playing, prepare_demo_race puts the snapshot into the game's
// globals, play_demo_race checks the set-up race and feeds it the ticks, and check_demo_end
// compares the outcome. Both directions share demo_ticks and demo_constants_sum, so one race at a
// time can be recorded or played.
void (*demo_recorded)(const Demo *demo);

// A value no field of a race comes near; larger ones are damage.
static const long long FIELD_LIMIT = 1000000000LL;
// No race lasts a day of ticks.
static const long MAX_DEMO_TICKS = 24L * 3600 * LOGIC_TICKS_PER_SECOND;
// A tick adds at most this much to the counters (a blocked screen of several minutes).
static const int MAX_TICK_HUNDREDTHS = 100000;

static const char MAGIC[] = "gridrush demo";

// ---- the car's fields, by name --------------------------------------------

enum FieldKind { FIELD_INT, FIELD_FLOAT, FIELD_DOUBLE, FIELD_LAP };
// One entry of the car table. Only the member pointer that matches kind is set and the others are
// null, so kind must be looked at before a pointer is used.
struct CarField {
  const char *name;
  int kind;
  int Car::*as_int;
  float Car::*as_float;
  double Car::*as_double;
  int (Car::*as_lap)[LAP_TIME_FIELDS];
};
// The macro makes the name from the member itself, so messages and code agree. A car line holds
// values without names, so the table's order is the file format: moving, adding or removing an
// entry changes what every later word of the line means.
#define INT_FIELD(f) {#f, FIELD_INT, &Car::f, nullptr, nullptr, nullptr}
#define FLOAT_FIELD(f) {#f, FIELD_FLOAT, nullptr, &Car::f, nullptr, nullptr}
#define LAP_FIELD(f) {#f, FIELD_LAP, nullptr, nullptr, nullptr, &Car::f}
// Every field of the car record but its picture, in the record's order.
static const CarField CAR_FIELDS[] = {
    INT_FIELD(x), INT_FIELD(y), FLOAT_FIELD(z), INT_FIELD(angle),
    {"heading_radians", FIELD_DOUBLE, nullptr, nullptr, &Car::heading_radians, nullptr},
    FLOAT_FIELD(accel), INT_FIELD(top_speed), INT_FIELD(width), INT_FIELD(height), INT_FIELD(x_vel),
    INT_FIELD(y_vel), FLOAT_FIELD(speed), INT_FIELD(frame), INT_FIELD(frame_due), INT_FIELD(frame_counter),
    INT_FIELD(frame_delay), INT_FIELD(frame_index), INT_FIELD(tile_x), INT_FIELD(tile_y), INT_FIELD(tle),
    INT_FIELD(check_point_counter), INT_FIELD(jumping), INT_FIELD(finished), INT_FIELD(spinning),
    INT_FIELD(spin_progress), INT_FIELD(lap), INT_FIELD(place), INT_FIELD(ai_target_angle),
    LAP_FIELD(lap_time), LAP_FIELD(best_lap),
};
#undef INT_FIELD
#undef FLOAT_FIELD
#undef LAP_FIELD

// These names serve messages only. The values are reached by counting nine ints onward from
// ControlRecord's up, so the order here has to follow the record's own members.
static const char *const CONTROL_FIELDS[] = {"up", "down", "left", "right", "button1", "button2",
                                             "type", "default_type", "locked"};
static const int CONTROL_FIELD_COUNT = 9;

// One number for a lap time, so that two can be compared at once: 1 minute, 23 seconds and 45
// hundredths give 45 + 2300 + 6000 = 8345.
static int lap_hundredths(const int *lap) {
  return lap[LAP_HUNDREDTHS] + 100 * lap[LAP_SECONDS] + 6000 * lap[LAP_MINUTES];
}

// ---- writing ------------------------------------------------------------

static void put(std::string *out, const char *format, ...) {
  // One call adds at most 255 characters and vsnprintf drops the rest silently, which is why long
  // lines such as a car's are put together from many calls.
  char buffer[256];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  *out += buffer;
}

// A control record's keys: "-" for none, the letters of those reading -1, then "+" and those
// reading 1.
static void put_keys(std::string *out, int held, int held_one) {
  if (!held && !held_one) {
    *out += '-';
    return;
  }
  // Bit b stands for letter b of CONTROL_KEY_LETTERS. With held 5 and held_one 2 the word is
  // letters 0 and 2, a plus, then letter 1.
  for (int b = 0; b < CONTROL_KEY_BITS; b++)
    if (held & (1 << b)) *out += CONTROL_KEY_LETTERS[b];
  if (!held_one) return;
  *out += '+';
  for (int b = 0; b < CONTROL_KEY_BITS; b++)
    if (held_one & (1 << b)) *out += CONTROL_KEY_LETTERS[b];
}

static void write_car(std::string *out, int i, const Car *car) {
  put(out, "car %d", i);
  for (const CarField &f : CAR_FIELDS) {
    switch (f.kind) {
    case FIELD_INT: put(out, " %d", car->*f.as_int); break;
    // The %a format writes the exact binary value in hexadecimal, and strtod reads the same value
    // back. A rounded decimal could start the replay from a slightly different speed or height,
    // and the race would drift from the recorded one.
    case FIELD_FLOAT: put(out, " %a", (double)(car->*f.as_float)); break;
    case FIELD_DOUBLE: put(out, " %a", car->*f.as_double); break;
    default:
      for (int k = 0; k < LAP_TIME_FIELDS; k++) put(out, " %d", (car->*f.as_lap)[k]);
      break;
    }
  }
  *out += '\n';
}

// Replaces whatever out held. The lines come in one fixed order, and read_start, read_tick and
// read_end expect just that order, so a change here needs the same change there.
void write_demo_text(const Demo *demo, std::string *out) {
  const DemoStart &s = demo->start;
  out->clear();
  // Only a guess of the final size to save regrowing; a longer text still fits.
  out->reserve(256 + demo->ticks.size() * 32);
  put(out, "%s %d\n", MAGIC, DEMO_FORMAT_VERSION);
  put(out, "game %s\n", s.game);
  put(out, "track %d\n", s.track);
  put(out, "map %08x\n", s.map_sum);
  put(out,
      "race cars %d laps %d difficulty %d tolerance %d players %d demonstration %d tracks %d quit %d racing %d\n",
      s.racer_count, s.race_laps, s.difficulty, s.ai_tolerance, s.human_players, s.demo_mode, s.track_count,
      s.quit_requested, s.racing_cars);
  put(out, "countdown %d %a\n", s.countdown_digit, (double)s.countdown_scale);
  *out += "random";
  // The cast keeps a negative word's bits, so -1 is written as ffffffff and hex_field puts the
  // same bits back.
  for (int w : s.random_generator) put(out, " %08x", (unsigned)w);
  *out += '\n';
  for (int i = 0; i < MAX_CARS; i++) {
    const RaceResult &r = s.results[i];
    put(out, "result %d %d %d %d %d %d\n", i, r.finish_position, r.wins, r.best_lap[LAP_HUNDREDTHS],
        r.best_lap[LAP_SECONDS], r.best_lap[LAP_MINUTES]);
  }
  for (int i = 0; i < MAX_CARS; i++) {
    const int *c = &s.controls[i].up;
    put(out, "control %d", i);
    for (int k = 0; k < CONTROL_FIELD_COUNT; k++) put(out, " %d", c[k]);
    *out += '\n';
  }
  for (int i = 0; i < MAX_CARS; i++) write_car(out, i, &s.cars[i]);
  put(out, "ticks %ld\n", (long)demo->ticks.size());
  // A tick line has 6 words plus one per racing car. For two cars, "7 3 0 e - . f 0000002a" is
  // tick 7 with 3 hundredths and 0 seconds, Esc read, car 0 read with no key held, car 1 not read,
  // the end check made, and the sum.
  for (size_t n = 0; n < demo->ticks.size(); n++) {
    const DemoTick &t = demo->ticks[n];
    put(out, "%ld %d %d ", (long)n + 1, t.hundredths, t.seconds);
    if (!t.keys_read) *out += '-';
    if (t.keys_read & TICK_KEY_ESC) *out += 'e';
    if (t.keys_read & TICK_KEY_ENTER) *out += 'n';
    for (int i = 0; i < s.racing_cars; i++) {
      *out += ' ';
      // A dot and a dash differ: the dot says the car's controls were not read in this tick, the
      // dash that they were read and no key was held.
      if (t.cars_read & (1 << i)) put_keys(out, t.held[i], t.held_one[i]);
      else *out += '.';
    }
    put(out, " %c %08x\n", t.checked ? 'f' : '-', t.sum);
  }
  const DemoEnd &e = demo->end;
  put(out, "end %ld %d %08x\n", e.ticks, e.race_over, e.sum);
  for (int i = 0; i < s.racing_cars; i++)
    put(out, "finish %d %d %d %d %d %d\n", i, e.position[i], e.place[i], e.laps[i], e.best_lap[i], e.lap_time[i]);
}

// ---- reading ------------------------------------------------------------

// The text line by line, and where the reading stands, for messages.
struct DemoReader {
  const char *at;
  const char *stop;
  long line; // the line being read, from 1
  // At most 64 words of 47 characters plus the closing zero. The car line needs 36 of them: its
  // name, the index and 34 values.
  char words[64][48];
  int count;
  char *why;
  int why_size;
};

// Always returns 0, so a failing reader can report and give up in one statement. Callers pass that
// 0 straight up, which keeps the first message from being overwritten by a later one.
static int refuse(DemoReader *r, const char *format, ...) {
  char what[200];
  va_list args;
  va_start(args, format);
  vsnprintf(what, sizeof what, format, args);
  va_end(args);
  snprintf(r->why, r->why_size, "line %ld: %s", r->line, what);
  return 0;
}

// The next line's words; 0 at the end of the text or for a line that is not plain text.
static int next_line(DemoReader *r, const char *expected) {
  // Counted before the end of the text is tested, so a message about a missing line names the line
  // that should have been there.
  r->line++;
  r->count = 0;
  if (r->at >= r->stop) return refuse(r, "the file ends where %s was due", expected);
  const char *end = (const char *)memchr(r->at, '\n', (size_t)(r->stop - r->at));
  // Each line, the last one included, must end in a newline; this is how a file cut off in the
  // middle of a line is noticed.
  if (!end) return refuse(r, "the last line is cut short (no end of line) where %s was due", expected);
  const char *p = r->at;
  r->at = end + 1;
  while (p < end) {
    while (p < end && *p == ' ') p++;
    if (p >= end) break;
    const char *word = p;
    while (p < end && *p != ' ') {
      unsigned char c = (unsigned char)*p;
      if (c < 0x21 || c > 0x7e) return refuse(r, "byte %ld of the line is not plain text (%d)", (long)(p - word) + 1, c);
      p++;
    }
    if (r->count >= 64) return refuse(r, "too many fields where %s was due", expected);
    size_t n = (size_t)(p - word);
    if (n >= sizeof r->words[0]) return refuse(r, "field %d is too long", r->count + 1);
    memcpy(r->words[r->count], word, n);
    r->words[r->count][n] = '\0';
    r->count++;
  }
  return 1;
}

// Reads a line and checks its first word. The count in fields leaves that word out, so "track 3"
// has 1 field; a negative count accepts any number of them.
static int line_is(DemoReader *r, const char *expected, const char *name, int fields) {
  if (!next_line(r, expected)) return 0;
  if (r->count == 0 || strcmp(r->words[0], name) != 0)
    return refuse(r, "%s was due, not '%s'", expected, r->count ? r->words[0] : "");
  if (fields >= 0 && r->count != fields + 1)
    return refuse(r, "%s: %d fields, %d due", name, r->count - 1, fields);
  return 1;
}

// The three tests catch different input: errno a value too large for long long, *end trailing
// characters as in "12x", and end at the word's start a word without digits. The result is stored
// only when it lies within low and high, both included.
static int number(DemoReader *r, int word, const char *field, long long low, long long high, long long *value) {
  errno = 0;
  char *end = nullptr;
  long long v = strtoll(r->words[word], &end, 10);
  if (errno || *end || end == r->words[word]) return refuse(r, "%s: '%s' is not a whole number", field, r->words[word]);
  if (v < low || v > high) return refuse(r, "%s: %lld lies outside %lld .. %lld", field, v, low, high);
  *value = v;
  return 1;
}

// The bounds must themselves fit an int for the cast to keep the value; FIELD_LIMIT, at
// 1000000000, does.
static int int_field(DemoReader *r, int word, const char *field, long long low, long long high, int *out) {
  long long v = 0;
  if (!number(r, word, field, low, high, &v)) return 0;
  *out = (int)v;
  return 1;
}

// The word must be eight characters long, as %08x writes it: 0000002a is accepted and 2a refused.
static int hex_field(DemoReader *r, int word, const char *field, unsigned *out) {
  const char *w = r->words[word];
  char *end = nullptr;
  errno = 0;
  unsigned long v = strtoul(w, &end, 16);
  if (errno || *end || strlen(w) != 8 || v > 0xffffffffUL) return refuse(r, "%s: '%s' is not eight hex digits", field, w);
  *out = (unsigned)v;
  return 1;
}

static int real_field(DemoReader *r, int word, const char *field, double *out) {
  const char *w = r->words[word];
  char *end = nullptr;
  errno = 0;
  double v = strtod(w, &end);
  // The range test is written as a negation so that NaN, which fails every comparison, is refused
  // along with infinities and values of a thousand million or more.
  if (errno || *end || end == w || !(v > -1e9 && v < 1e9)) return refuse(r, "%s: '%s' is not a number", field, w);
  *out = v;
  return 1;
}

// A line "NAME INDEX ..." for index i.
static int indexed_line(DemoReader *r, const char *name, int i, int fields) {
  // The fields argument counts only what follows the index, hence the + 1 for the index itself.
  // Callers find their first value at word 2.
  char expected[64];
  snprintf(expected, sizeof expected, "the %s line of car %d", name, i);
  if (!line_is(r, expected, name, fields + 1)) return 0;
  int index = 0;
  if (!int_field(r, 1, name, 0, MAX_CARS - 1, &index)) return 0;
  if (index != i) return refuse(r, "%s: car %d was due, not %d", name, i, index);
  return 1;
}

static int read_start(DemoReader *r, DemoStart *s) {
  long long v = 0;
  if (!next_line(r, "the first line, \"gridrush demo VERSION\"")) return 0;
  if (r->count != 3 || strcmp(r->words[0], "gridrush") != 0 || strcmp(r->words[1], "demo") != 0)
    return refuse(r, "not a demo: it does not begin with \"%s\"", MAGIC);
  if (!number(r, 2, "the format version", 0, FIELD_LIMIT, &v)) return 0;
  // Tested before any further line is read, so a demo in another format is refused by its version
  // and not by some line that happens to look odd.
  if (v != DEMO_FORMAT_VERSION)
    return refuse(r, "format version %lld: this game reads version %d", v, DEMO_FORMAT_VERSION);
  if (!line_is(r, "the game's version", "game", 1)) return 0;
  if (strlen(r->words[1]) >= sizeof s->game) return refuse(r, "game: the version is too long");
  snprintf(s->game, sizeof s->game, "%s", r->words[1]);
  // Track 0 is accepted because record_race_demo_start writes it for a demonstration. For other
  // races prepare_demo_race then insists on a map file.
  if (!line_is(r, "the track", "track", 1) || !int_field(r, 1, "track", 0, TRACK_COUNT, &s->track)) return 0;
  if (!line_is(r, "the map's sum", "map", 1) || !hex_field(r, 1, "map", &s->map_sum)) return 0;
  struct RaceField {
    const char *name;
    long long low, high;
    int *to;
  };
  // Pairs of name and value in the order write_demo_text puts them: pair k has its name at word 1
  // + 2k and its value at word 2 + 2k. The bounds on racing matter beyond this line, since that
  // number later decides how many entries of the per-car arrays in ticks and end are filled.
  const RaceField race[] = {
      {"cars", 0, MAX_RACERS, &s->racer_count}, {"laps", 0, MAX_LAPS, &s->race_laps},
      {"difficulty", 0, DIFFICULTY_COUNT - 1, &s->difficulty}, {"tolerance", -FIELD_LIMIT, FIELD_LIMIT, &s->ai_tolerance},
      {"players", 0, 2, &s->human_players},  {"demonstration", -1, 0, &s->demo_mode},
      {"tracks", 1, TRACK_COUNT, &s->track_count}, {"quit", -1, 0, &s->quit_requested},
      {"racing", MIN_RACERS, MAX_RACERS, &s->racing_cars},
  };
  const int race_fields = (int)(sizeof race / sizeof race[0]);
  if (!line_is(r, "the race's settings", "race", 2 * race_fields)) return 0;
  for (int k = 0; k < race_fields; k++) {
    if (strcmp(r->words[1 + 2 * k], race[k].name) != 0)
      return refuse(r, "race: field %d is '%s', not '%s'", 1 + 2 * k, r->words[1 + 2 * k], race[k].name);
    if (!int_field(r, 2 + 2 * k, race[k].name, race[k].low, race[k].high, race[k].to)) return 0;
  }
  double scale = 0;
  if (!line_is(r, "the countdown", "countdown", 2) || !int_field(r, 1, "countdown digit", -FIELD_LIMIT, FIELD_LIMIT, &s->countdown_digit) ||
      !real_field(r, 2, "countdown scale", &scale))
    return 0;
  s->countdown_scale = (float)scale;
  if (!line_is(r, "the generator's state", "random", RANDOM_GENERATOR_WORDS)) return 0;
  for (int w = 0; w < RANDOM_GENERATOR_WORDS; w++)
    if (!hex_field(r, 1 + w, "random", (unsigned *)&s->random_generator[w])) return 0;
  // The words are tested here so that a damaged state is refused while reading and never reaches
  // write_random_generator.
  if (!random_generator_words_valid(s->random_generator))
    return refuse(r, "random: field 1 (%08x) is no state of this game's generator", (unsigned)s->random_generator[0]);
  for (int i = 0; i < MAX_CARS; i++) {
    RaceResult &res = s->results[i];
    if (!indexed_line(r, "result", i, 5) || !int_field(r, 2, "finish position", 0, MAX_CARS, &res.finish_position) ||
        !int_field(r, 3, "wins", 0, FIELD_LIMIT, &res.wins) ||
        !int_field(r, 4, "best lap hundredths", 0, 99, &res.best_lap[LAP_HUNDREDTHS]) ||
        !int_field(r, 5, "best lap seconds", 0, 59, &res.best_lap[LAP_SECONDS]) ||
        !int_field(r, 6, "best lap minutes", 0, FIELD_LIMIT, &res.best_lap[LAP_MINUTES]))
      return 0;
  }
  for (int i = 0; i < MAX_CARS; i++) {
    if (!indexed_line(r, "control", i, CONTROL_FIELD_COUNT)) return 0;
    int *c = &s->controls[i].up;
    for (int k = 0; k < CONTROL_FIELD_COUNT; k++)
      if (!int_field(r, 2 + k, CONTROL_FIELDS[k], -FIELD_LIMIT, FIELD_LIMIT, &c[k])) return 0;
  }
  // Each table entry gives one word, except the two lap entries, which give three each: 30 entries
  // + 2 * 2 = 34 words.
  const int car_words = (int)(sizeof CAR_FIELDS / sizeof CAR_FIELDS[0]) + 2 * 2;
  for (int i = 0; i < MAX_CARS; i++) {
    if (!indexed_line(r, "car", i, car_words)) return 0;
    Car *car = &s->cars[i];
    *car = Car{};
    // Word 0 is the name and word 1 the index. From here w moves on one word per value, so a lap
    // entry advances it by three.
    int w = 2;
    for (const CarField &f : CAR_FIELDS) {
      double real = 0;
      switch (f.kind) {
      case FIELD_INT:
        if (!int_field(r, w++, f.name, -FIELD_LIMIT, FIELD_LIMIT, &(car->*f.as_int))) return 0;
        break;
      case FIELD_FLOAT:
        if (!real_field(r, w++, f.name, &real)) return 0;
        car->*f.as_float = (float)real;
        break;
      case FIELD_DOUBLE:
        if (!real_field(r, w++, f.name, &real)) return 0;
        car->*f.as_double = real;
        break;
      default:
        for (int k = 0; k < LAP_TIME_FIELDS; k++)
          if (!int_field(r, w++, f.name, 0, FIELD_LIMIT, &(car->*f.as_lap)[k])) return 0;
        break;
      }
    }
  }
  return 1;
}

// Keys as put_keys writes them.
static int read_keys(DemoReader *r, int word, int car, DemoTick *t) {
  const char *w = r->words[word];
  if (strcmp(w, ".") == 0) return 1;
  // Any word but a dot means the controls were read, so the bit is set even when the dash follows
  // and no key is held.
  t->cars_read |= 1 << car;
  if (strcmp(w, "-") == 0) return 1;
  int *into = &t->held[car];
  for (const char *p = w; *p; p++) {
    // Only the first plus switches to held_one. A second one finds into already moved and is
    // looked up as a key letter.
    if (*p == '+' && into == &t->held[car]) {
      into = &t->held_one[car];
      continue;
    }
    const char *letter = strchr(CONTROL_KEY_LETTERS, *p);
    if (!letter) return refuse(r, "keys of car %d: '%c' is no key letter (%s, '-' or '.')", car, *p, CONTROL_KEY_LETTERS);
    *into |= 1 << (letter - CONTROL_KEY_LETTERS);
  }
  // A control reads either -1 or 1 in one tick, so a key named on both sides of the plus is a
  // contradiction.
  if (t->held[car] & t->held_one[car]) return refuse(r, "keys of car %d: a key is given twice", car);
  return 1;
}

// With three cars the words are 0 to 3 for number, hundredths, seconds and the tick's own keys, 4
// to 6 for the cars, 7 for the end check and 8 for the sum: 9 in all, or 6 + cars.
static int read_tick(DemoReader *r, long n, int cars, DemoTick *t) {
  char expected[48];
  snprintf(expected, sizeof expected, "tick %ld", n);
  if (!next_line(r, expected)) return 0;
  // Looked at before the number of fields, so that a count larger than the ticks present is
  // reported as such and not as a malformed tick.
  if (r->count > 0 && strcmp(r->words[0], "end") == 0)
    return refuse(r, "the ticks end after tick %ld; the count said more", n - 1);
  if (r->count != 6 + cars) return refuse(r, "tick %ld: %d fields, %d due", n, r->count, 6 + cars);
  long long v = 0;
  if (!number(r, 0, "tick number", 1, MAX_DEMO_TICKS, &v)) return 0;
  if (v != n) return refuse(r, "tick %ld was due, not %lld", n, v);
  *t = DemoTick{};
  if (!int_field(r, 1, "hundredths", 0, MAX_TICK_HUNDREDTHS, &t->hundredths) ||
      !int_field(r, 2, "seconds", 0, MAX_TICK_HUNDREDTHS / 100, &t->seconds))
    return 0;
  const char *keys = r->words[3];
  if (strcmp(keys, "-") != 0) {
    for (const char *p = keys; *p; p++) {
      if (*p == 'e') t->keys_read |= TICK_KEY_ESC;
      else if (*p == 'n') t->keys_read |= TICK_KEY_ENTER;
      else return refuse(r, "the tick's own keys: '%c' is neither e (Esc) nor n (Enter)", *p);
    }
  }
  for (int i = 0; i < cars; i++)
    if (!read_keys(r, 4 + i, i, t)) return 0;
  const char *checked = r->words[4 + cars];
  if (strcmp(checked, "f") != 0 && strcmp(checked, "-") != 0)
    return refuse(r, "end check: '%s' is neither f nor -", checked);
  t->checked = checked[0] == 'f' ? -1 : 0;
  return hex_field(r, 5 + cars, "sum", &t->sum);
}

static int read_end(DemoReader *r, long ticks, int cars, DemoEnd *e) {
  long long v = 0;
  if (!line_is(r, "the end line", "end", 3) || !number(r, 1, "end tick", 0, MAX_DEMO_TICKS, &v)) return 0;
  // The length is stated twice, in the ticks line and here, and the two must agree.
  if (v != ticks) return refuse(r, "end: the race ran %lld ticks, the demo holds %ld", v, ticks);
  e->ticks = (long)v;
  if (!int_field(r, 2, "race_over", -1, 1, &e->race_over) || !hex_field(r, 3, "sum", &e->sum)) return 0;
  for (int i = 0; i < cars; i++) {
    if (!indexed_line(r, "finish", i, 5) || !int_field(r, 2, "position", 0, MAX_CARS, &e->position[i]) ||
        !int_field(r, 3, "place", -FIELD_LIMIT, FIELD_LIMIT, &e->place[i]) ||
        !int_field(r, 4, "laps", -FIELD_LIMIT, FIELD_LIMIT, &e->laps[i]) ||
        !int_field(r, 5, "best lap", 0, FIELD_LIMIT, &e->best_lap[i]) ||
        !int_field(r, 6, "lap time", 0, FIELD_LIMIT, &e->lap_time[i]))
      return 0;
  }
  // After the last finish line the text must be used up to its final byte; even an empty extra
  // line is refused.
  if (r->at < r->stop) {
    r->line++;
    return refuse(r, "something follows the last finish line");
  }
  return 1;
}

// Returns 1 with demo filled, or 0 with the reason in why. A failure partway leaves demo holding
// what was read so far, so its contents count only after a 1.
int read_demo_text(const char *text, size_t size, Demo *demo, char *why, int why_size) {
  DemoReader r = {};
  r.at = text;
  r.stop = text + size;
  r.why = why;
  r.why_size = why_size;
  demo->start = DemoStart{};
  demo->end = DemoEnd{};
  demo->ticks.clear();
  if (memchr(text, '\0', size)) {
    snprintf(why, why_size, "byte %ld: a zero byte: not a demo", (long)((const char *)memchr(text, '\0', size) - text) + 1);
    return 0;
  }
  if (!read_start(&r, &demo->start)) return 0;
  long long count = 0;
  if (!line_is(&r, "the number of ticks", "ticks", 1) || !number(&r, 1, "ticks", 0, MAX_DEMO_TICKS, &count)) return 0;
  // Room for the ticks the rest of the file can hold (a line takes a dozen bytes or more), not for
  // whatever a damaged count asks.
  long room = (long)((r.stop - r.at) / 12);
  demo->ticks.reserve((size_t)(count < room ? count : room));
  // The number of racing cars comes from the start section and sets the width of each tick line,
  // so the start has to be read first.
  for (long n = 1; n <= count; n++) {
    DemoTick t;
    if (!read_tick(&r, n, demo->start.racing_cars, &t)) return 0;
    demo->ticks.push_back(t);
  }
  return read_end(&r, (long)count, demo->start.racing_cars, &demo->end);
}

// ---- recording ------------------------------------------------------------

static Demo recording;

// The sum of the race's constants, taken once set-up has made them: every tick's sum starts from
// it, as the online race's do.
static unsigned demo_constants_sum;

// Means something only once demo_constants_sum is set, by note_set_up when recording or
// play_demo_race when playing. Both take it from race_constants_checksum, so a recorded and a
// replayed tick can be compared.
unsigned demo_tick_checksum() { return race_moment_checksum(demo_constants_sum); }

// Takes the race as it stands before set-up. The map's sum and the number of racing cars stay
// zeroed here until note_set_up fills them in.
void record_race_demo_start(Demo *demo) {
  DemoStart &s = demo->start;
  s = DemoStart{};
  snprintf(s.game, sizeof s.game, "%s", GAME_VERSION);
  s.track = demo_mode == -1 ? 0 : settings[ITEM_TRACK];
  s.racer_count = racer_count;
  s.race_laps = race_laps;
  s.difficulty = settings[ITEM_DIFFICULTY];
  s.ai_tolerance = ai_tolerance;
  s.human_players = human_players;
  s.demo_mode = demo_mode;
  s.track_count = track_count;
  s.quit_requested = quit_requested;
  s.countdown_digit = countdown_digit;
  s.countdown_scale = countdown_scale;
  read_random_generator(s.random_generator);
  for (int i = 0; i < MAX_CARS; i++) {
    s.results[i] = results[i];
    s.controls[i] = controls[i];
    s.cars[i] = cars[i];
    // The copy would otherwise point at the live car's picture, which can be destroyed while the
    // demo is still kept.
    s.cars[i].bitmap = nullptr;
  }
  demo->ticks.clear();
}

// What set-up made of the race: its map and its number of cars.
static void note_set_up(Demo *demo) {
  demo->start.map_sum = track_map_checksum();
  demo_constants_sum = race_constants_checksum();
  demo->start.racing_cars = race_car_count();
}

void record_race_demo_ticks(Demo *demo) {
  note_set_up(demo);
  start_tick_inputs(TICKS_RECORD);
}

void record_race_demo_end(Demo *demo) {
  // Swapping moves the ticks over without copying them; the clear then drops whatever demo->ticks
  // held before.
  demo->ticks.swap(demo_ticks);
  demo_ticks.clear();
  stop_tick_inputs();
  DemoEnd &e = demo->end;
  e = DemoEnd{};
  e.ticks = (long)demo->ticks.size();
  e.race_over = race_over;
  e.sum = race_state_checksum();
  for (int i = 0; i < race_car_count(); i++) {
    e.position[i] = results[i].finish_position;
    e.place[i] = cars[i].place;
    e.laps[i] = laps_completed(&cars[i]);
    e.best_lap[i] = lap_hundredths(cars[i].best_lap);
    e.lap_time[i] = lap_hundredths(cars[i].lap_time);
  }
}

static int recording_now = 0;

void begin_race_demo() {
  // Without a receiver there is no use in recording, and when ticks are not live, as during
  // playback, the race is not recorded again. The later calls then do nothing, because
  // recording_now stays 0.
  if (!demo_recorded || tick_input_mode != TICKS_LIVE) return;
  recording_now = 1;
  record_race_demo_start(&recording);
  // What the timer adds from here on reaches the race at its next tick, and is kept for it.
  race_clocks_deferred++;
  deferred_hundredths = 0;
  deferred_seconds = 0;
}

// Call it after set-up, whose map and car count it notes. With by_tick it also switches the tick
// inputs to recording; without it the input mode is left alone and demo_ticks is only emptied.
void start_race_demo(int by_tick) {
  if (!recording_now) return;
  if (by_tick) {
    record_race_demo_ticks(&recording);
    return;
  }
  note_set_up(&recording);
  demo_ticks.clear();
}

int race_demo_recording() { return recording_now; }

// Replaces the track number that begin_race_demo took from the settings, for a race that runs on
// another one.
void name_race_demo_track(int track) {
  if (recording_now) recording.start.track = track;
}

void finish_race_demo() {
  if (!recording_now) return;
  recording_now = 0;
  record_race_demo_end(&recording);
  // Undoes the increment in begin_race_demo; without it the race clocks would stay deferred after
  // the recording.
  race_clocks_deferred--;
  // What the timer kept back after the last tick is the clocks' again, every car's.
  return_deferred_counters();
  // The receiver gets a pointer to the one static recording, which the next begin_race_demo
  // overwrites, so a demo that is to be kept must be copied or written out during this call.
  if (demo_recorded) demo_recorded(&recording);
}

// ---- playing --------------------------------------------------------------

int prepare_demo_race(const Demo *demo, const char *track_file, char *why, int why_size) {
  const DemoStart &s = demo->start;
  racer_count = s.racer_count;
  race_laps = s.race_laps;
  ai_tolerance = s.ai_tolerance;
  human_players = s.human_players;
  demo_mode = s.demo_mode;
  track_count = s.track_count;
  quit_requested = s.quit_requested;
  countdown_digit = s.countdown_digit;
  countdown_scale = s.countdown_scale;
  for (int i = 0; i < MAX_CARS; i++) {
    results[i] = s.results[i];
    controls[i] = s.controls[i];
    // The assignment below replaces the whole record, pointer included, so the old picture has to
    // be freed first or it would leak.
    if (cars[i].bitmap) destroy_bitmap(cars[i].bitmap);
    cars[i] = s.cars[i];
    cars[i].bitmap = nullptr;
  }
  if (s.demo_mode != -1 && s.track == 0 && !(track_file && *track_file)) {
    snprintf(why, why_size, "the demo names no track of the game: give its map");
    return 0;
  }
  // A given map file wins over the demo's track number. A demonstration without a file loads
  // nothing here.
  if (s.demo_mode != -1 || (track_file && *track_file)) {
    int loaded = track_file && *track_file ? load_track_map(track_file) : load_track_number(s.track);
    if (loaded != 1) {
      if (track_file && *track_file) snprintf(why, why_size, "cannot load the track %s", track_file);
      else snprintf(why, why_size, "cannot load the demo's track, track%d.map", s.track);
      return 0;
    }
  }
  // Done last, so that the race starts from the recorded state whatever the loading above did with
  // the generator.
  write_random_generator(s.random_generator);
  return 1;
}

// Call it once the race is set up. The map and the number of cars are compared before the ticks
// are handed over, so a refusal leaves the demo whole.
int play_demo_race(Demo *demo, char *why, int why_size) {
  unsigned map = track_map_checksum();
  if (map != demo->start.map_sum) {
    snprintf(why, why_size, "the demo was raced on another track (map sum %08x, this one %08x)", demo->start.map_sum, map);
    return 0;
  }
  if (race_car_count() != demo->start.racing_cars) {
    snprintf(why, why_size, "the demo's race had %d cars, its set-up here %d", demo->start.racing_cars, race_car_count());
    return 0;
  }
  demo_constants_sum = race_constants_checksum();
  // From here the demo no longer holds its ticks, which is why check_demo_end measures the length
  // against the end record and not against demo->ticks.
  demo_ticks.swap(demo->ticks);
  start_tick_inputs(TICKS_PLAY);
  return 1;
}

int check_demo_end(const Demo *demo, char *why, int why_size) {
  // Both values are read before the tick inputs are stopped, so the comparison does not depend on
  // what stopping does to them.
  long played = demo_play_at;
  long first = demo_went_another_way;
  stop_tick_inputs();
  const DemoEnd &e = demo->end;
  // Zero means no tick differed. A difference is reported before the results are compared, since
  // differing results would only be its consequence.
  if (first) {
    snprintf(why, why_size, "the race went another way from tick %ld", first);
    return 0;
  }
  if (played != e.ticks) {
    snprintf(why, why_size, "the race ended after %ld ticks, the demo's after %ld", played, e.ticks);
    return 0;
  }
  for (int i = 0; i < race_car_count(); i++) {
    int position = results[i].finish_position;
    int best = lap_hundredths(cars[i].best_lap);
    if (position != e.position[i] || best != e.best_lap[i] || cars[i].place != e.place[i] ||
        lap_hundredths(cars[i].lap_time) != e.lap_time[i]) {
      snprintf(why, why_size, "car %d ended in position %d, place %d, best lap %d hundredths; the demo says %d, %d, %d", i,
               position, cars[i].place, best, e.position[i], e.place[i], e.best_lap[i]);
      return 0;
    }
  }
  // Compared after the cars, so that a difference in a place or lap time is named for its car; the
  // sum is left to catch what those fields do not show.
  unsigned sum = race_state_checksum();
  if (race_over != e.race_over || sum != e.sum) {
    snprintf(why, why_size, "the race ended with race_over %d and sum %08x; the demo says %d and %08x", race_over, sum,
             e.race_over, e.sum);
    return 0;
  }
  return 1;
}
