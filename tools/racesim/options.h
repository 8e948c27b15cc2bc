// racesim's command line and the held-keys script of a human car.
#pragma once

#include <string>
#include <vector>

#include "net/net.h"

// Letters of a held-keys line, as bits: those an online race sends, so that a recorded race
// replays as it was played.
enum HeldKey {
  HELD_UP = NET_KEY_UP,
  HELD_DOWN = NET_KEY_DOWN,
  HELD_LEFT = NET_KEY_LEFT,
  HELD_RIGHT = NET_KEY_RIGHT,
  HELD_BUTTON1 = NET_KEY_BUTTON1,
  HELD_BUTTON2 = NET_KEY_BUTTON2
};

// One line of the script: these keys are held from `tick` (counted from 1) until the next line.
struct HeldKeys {
  long tick;
  int keys;
};

struct SimOptions {
  std::string track;
  int cars = 4;
  int laps = 3;
  int difficulty = 0;
  unsigned seed = 1;
  long max_ticks = 54000; // 30 minutes at 30 ticks a second
  std::string human;      // empty: every car is a computer car
  std::string human2;     // car 1's script (with --online only)
  bool online = false;    // replays an online race: cars 0 and 1 from --human and --human2
  bool trace = false;
  bool prove = false; // the check with computer cars, which sets its own race
  bool race_options = false; // any option that sets the race, which --prove refuses
  bool field_options = false; // --cars or --seed, which --prove takes for its own races
};

// Fills `options` from the command line; false with a message in `error` for a bad argument.
bool parse_options(int argc, char **argv, SimOptions *options, std::string *error);

// Reads a held-keys script; false with a message in `error` when it cannot be read or is malformed.
bool load_held_keys(const std::string &path, std::vector<HeldKeys> *script, std::string *error);
