// Stand-in for the race's state operations until the real ones land on main (delete at merge).
#pragma once

#include "display/display.h"
#include "input/input.h"
#include "race/race.h"
#include "track/track.h"

struct RaceState {
  Car cars[MAX_CARS];
  ControlRecord controls[MAX_CARS];
  View views[MAX_VIEWS];
  unsigned char track_map[MAP_BYTES];
  Checkpoint checkpoints[MAX_CHECKPOINTS];
  int checkpoint_count;
  int race_over;
  int countdown_active;
  int countdown_digit;
  int next_finish_position;
  StartBox start_box;
  unsigned char tint[256];
  RaceResult results[MAX_CARS];
  int race_clocks[MAX_CARS];
  int seconds_counter;
  int blink_counter;
  int racer_count;
  int race_laps;
  int human_players;
  int ai_tolerance;
  char rand_state[128];
};

void save_race_state(RaceState *state);
void restore_race_state(const RaceState *state);
void reset_race_state();
unsigned int race_state_checksum();
