// racesim's command line and held-keys script parsing.
#include "options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "track/track.h"

// A whole decimal integer within [low, high], nothing else in the text.
static bool parse_number(const char *text, long long low, long long high, long long *value) {
  if (!text || !*text) return false;
  char *end = nullptr;
  errno = 0;
  long long v = strtoll(text, &end, 10);
  if (errno != 0 || *end != '\0' || v < low || v > high) return false;
  *value = v;
  return true;
}

struct NumberOption {
  const char *name;
  long long low;
  long long high;
};

static const NumberOption CARS_OPTION = {"--cars", 1, 5};
static const NumberOption LAPS_OPTION = {"--laps", 1, 99};
static const NumberOption DIFFICULTY_OPTION = {"--difficulty", 0, 2};
static const NumberOption SEED_OPTION = {"--seed", 0, 4294967295LL};
static const NumberOption MAX_TICKS_OPTION = {"--max-ticks", 1, 1000000000LL};

// The value after option `at`, checked against the option's range.
static bool take_number(int argc, char **argv, int *at, const NumberOption &option, long long *value,
                        std::string *error) {
  const char *text = (*at + 1 < argc) ? argv[*at + 1] : nullptr;
  if (!parse_number(text, option.low, option.high, value)) {
    *error = std::string(option.name) + " needs a whole number from " + std::to_string(option.low) +
             " to " + std::to_string(option.high);
    return false;
  }
  *at += 1;
  return true;
}

static bool take_text(int argc, char **argv, int *at, std::string *value, std::string *error) {
  if (*at + 1 >= argc || argv[*at + 1][0] == '\0') {
    *error = std::string(argv[*at]) + " needs a file name";
    return false;
  }
  *value = argv[*at + 1];
  *at += 1;
  return true;
}

// One option at argv[*at] and its value; false with a message for anything unknown or bad.
static bool take_option(int argc, char **argv, int *at, SimOptions *options, std::string *error) {
  const char *arg = argv[*at];
  long long n = 0;
  if (strcmp(arg, "--track") == 0) return take_text(argc, argv, at, &options->track, error);
  if (strcmp(arg, "--demo") == 0) return take_text(argc, argv, at, &options->demo, error);
  // The trace serves every race but the check's.
  if (strcmp(arg, "--trace") == 0) {
    options->trace = true;
    return true;
  }
  if (strcmp(arg, "--prove") == 0) {
    options->prove = true;
    return true;
  }
  // The field and the seed serve the check too.
  if (strcmp(arg, CARS_OPTION.name) == 0) {
    if (!take_number(argc, argv, at, CARS_OPTION, &n, error)) return false;
    options->cars = (int)n;
    options->field_options = true;
    return true;
  }
  if (strcmp(arg, SEED_OPTION.name) == 0) {
    if (!take_number(argc, argv, at, SEED_OPTION, &n, error)) return false;
    options->seed = (unsigned)n;
    options->field_options = true;
    return true;
  }
  // Everything else sets the race.
  options->race_options = true;
  if (strcmp(arg, "--human") == 0) return take_text(argc, argv, at, &options->human, error);
  if (strcmp(arg, "--human2") == 0) return take_text(argc, argv, at, &options->human2, error);
  if (strcmp(arg, "--record") == 0) return take_text(argc, argv, at, &options->record, error);
  if (strcmp(arg, "--online") == 0) {
    options->online = true;
    return true;
  }
  if (strcmp(arg, LAPS_OPTION.name) == 0) {
    if (!take_number(argc, argv, at, LAPS_OPTION, &n, error)) return false;
    options->laps = (int)n;
  } else if (strcmp(arg, DIFFICULTY_OPTION.name) == 0) {
    if (!take_number(argc, argv, at, DIFFICULTY_OPTION, &n, error)) return false;
    options->difficulty = (int)n;
  } else if (strcmp(arg, MAX_TICKS_OPTION.name) == 0) {
    if (!take_number(argc, argv, at, MAX_TICKS_OPTION, &n, error)) return false;
    options->max_ticks = (long)n;
  } else {
    *error = std::string("unknown argument ") + arg;
    return false;
  }
  return true;
}

bool parse_options(int argc, char **argv, SimOptions *options, std::string *error) {
  for (int at = 1; at < argc; at++)
    if (!take_option(argc, argv, &at, options, error)) return false;
  if (!options->demo.empty()) {
    // The demo holds the race: only the track may be named, and the trace asked for.
    if (options->race_options || options->field_options || options->prove) {
      *error = "--demo holds its own race: give it only --track and --trace";
      return false;
    }
    return true;
  }
  if (options->track.empty()) {
    *error = "--track FILE is required";
    return false;
  }
  if (!options->record.empty() && options->prove) {
    *error = "--record writes the demo of one race, not the check's";
    return false;
  }
  if (!options->human2.empty() && !options->online) {
    *error = "--human2 drives car 1 of an online race: give --online too";
    return false;
  }
  if (options->online && options->cars < 2) {
    *error = "--online races both players' cars: --cars must be 2 or more";
    return false;
  }
  if (options->prove && (options->race_options || options->trace)) {
    *error = "--prove sets its own race: give it only --track, --cars and --seed";
    return false;
  }
  return true;
}

// The bit of a key letter, or 0 for any other character.
static int key_bit(char c) {
  const char *letter = c ? strchr(CONTROL_KEY_LETTERS, c) : nullptr;
  return letter ? 1 << (letter - CONTROL_KEY_LETTERS) : 0;
}

// "-" for none, or a set of distinct key letters.
static bool parse_key_set(const char *text, int *keys) {
  if (strcmp(text, "-") == 0) {
    *keys = 0;
    return true;
  }
  int set = 0;
  for (const char *c = text; *c; c++) {
    int bit = key_bit(*c);
    if (bit == 0 || (set & bit)) return false;
    set |= bit;
  }
  *keys = set;
  return *text != '\0';
}

static bool is_blank_or_comment(const char *line) {
  while (*line == ' ' || *line == '\t') line++;
  return *line == '\0' || *line == '#';
}

// "TICK KEYS" with ticks from 1 rising strictly after `previous`.
static bool parse_held_line(char *line, long previous, HeldKeys *held) {
  char *tick_text = strtok(line, " \t");
  char *keys_text = strtok(nullptr, " \t");
  if (!tick_text || !keys_text || strtok(nullptr, " \t")) return false;
  long long tick = 0;
  if (!parse_number(tick_text, 1, 1000000000LL, &tick) || tick <= previous) return false;
  held->tick = (long)tick;
  return parse_key_set(keys_text, &held->keys);
}

static void strip_line_end(char *line, size_t *n) {
  while (*n > 0 && (line[*n - 1] == '\n' || line[*n - 1] == '\r')) line[--*n] = '\0';
}

// Only a regular file is a script: a folder would read as an empty script and a device such as
// /dev/zero would never end.
static FILE *open_script(const std::string &path, std::string *error) {
  int not_regular = 0;
  FILE *file = open_regular_file(path.c_str(), &not_regular);
  if (!file)
    *error = not_regular ? "the --human file " + path + " is not a regular file"
                         : "cannot open the --human file " + path + ": " + strerror(errno);
  return file;
}

bool load_held_keys(const std::string &path, std::vector<HeldKeys> *script, std::string *error) {
  FILE *file = open_script(path, error);
  if (!file) return false;
  // Whole lines, however long: a long comment is one line, and later line numbers stay true.
  char *line = nullptr;
  size_t capacity = 0;
  ssize_t got;
  int number = 0;
  bool ok = true;
  while (ok && (got = getline(&line, &capacity, file)) >= 0) {
    number++;
    size_t length = (size_t)got;
    strip_line_end(line, &length);
    // A zero byte inside a line would cut it short unseen.
    if (strlen(line) != length) {
      ok = false;
      break;
    }
    if (is_blank_or_comment(line)) continue;
    HeldKeys held = {0, 0};
    ok = parse_held_line(line, script->empty() ? 0 : script->back().tick, &held);
    if (ok) script->push_back(held);
  }
  bool read_error = ferror(file) != 0;
  free(line);
  fclose(file);
  if (read_error) {
    *error = "cannot read the --human file " + path;
    return false;
  }
  if (!ok)
    *error = path + " line " + std::to_string(number) +
             ": expected \"TICK KEYS\", ticks rising from 1, KEYS letters of UDLR12 or -";
  return ok;
}
