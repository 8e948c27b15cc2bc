// racesim's command line and the held-keys script of a human car.
#pragma once

#include <string>
#include <vector>

#include "input/input.h"

// One line of the script: these keys (CONTROL_KEY bits, by their letters) are held from `tick`
// (counted from 1) until the next line.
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
  std::string demo;       // a demo to replay and check against its end
  std::string record;     // a demo of the race to write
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
