// The settings block the options menu edits, and the run-wide values derived from it.
#include <allegro.h>

#include "input/input.h"
#include "shell/shell.h"

static const int SETTINGS_DEFAULTS[MENU_ITEM_COUNT] = {
    0,                // ITEM_START, unused
    230,              // ITEM_SOUND_VOLUME, the start value of sound_volume
    255,              // ITEM_MUSIC_VOLUME, the start value of music_volume
    0,                // ITEM_PLAYERS: one player
    CHOICE_JOYSTICK1, // ITEM_P1_CONTROLS
    CHOICE_JOYSTICK1, // ITEM_P2_CONTROLS
    1,                // ITEM_TRACK
    0,                // ITEM_MUSIC: the title theme
    3,                // ITEM_LAPS
    0,                // ITEM_DIFFICULTY: easy
    2,                // ITEM_RACERS
    0,                // ITEM_EXIT, unused
};

int settings[MENU_ITEM_COUNT];

int sound_on;
int sound_volume;
int music_volume;
int human_players;
int racer_count;
int race_laps;
int ai_tolerance;
int track_count;
int fade_speed;
int demo_mode;
int quit_requested;
int blink_counter;

void restore_default_race_values() {
  sound_on = START_SOUND_ON;
  human_players = START_HUMAN_PLAYERS;
  racer_count = 0;
  race_laps = 0;
  ai_tolerance = 0;
  track_count = TRACK_COUNT;
  demo_mode = 0;
  quit_requested = 0;
  blink_counter = 0;
}

void restore_default_settings() {
  for (int i = 0; i < MENU_ITEM_COUNT; i++) settings[i] = SETTINGS_DEFAULTS[i];
  sound_volume = SETTINGS_DEFAULTS[ITEM_SOUND_VOLUME];
  music_volume = SETTINGS_DEFAULTS[ITEM_MUSIC_VOLUME];
  fade_speed = 9;
  restore_default_race_values();
}

// The settings hold their defaults before game_main starts.
static const bool DEFAULTS_FILLED = (restore_default_settings(), true);

const char *const DIFFICULTY_NAMES[DIFFICULTY_COUNT] = {"EASY", "MEDIUM", "HARD"};

int tolerance_for_difficulty(int difficulty) {
  static const int TOLERANCES[DIFFICULTY_COUNT] = {16, 10, 4}; // easy, medium, hard
  if (difficulty < 0 || difficulty >= DIFFICULTY_COUNT) return ai_tolerance;
  return TOLERANCES[difficulty];
}

static int clamp_int(int value, int low, int high) {
  if (value > high) return high;
  if (value < low) return low;
  return value;
}

void clamp_settings() {
  settings[ITEM_SOUND_VOLUME] = clamp_int(settings[ITEM_SOUND_VOLUME], 0, MAX_VOLUME);
  settings[ITEM_MUSIC_VOLUME] = clamp_int(settings[ITEM_MUSIC_VOLUME], 0, MAX_VOLUME);
  settings[ITEM_TRACK] = clamp_int(settings[ITEM_TRACK], 1, track_count);
  if (settings[ITEM_MUSIC] > MAX_SONG) settings[ITEM_MUSIC] = MAX_SONG;
  if (settings[ITEM_MUSIC] < 0) settings[ITEM_MUSIC] = SONG_OFF;
  settings[ITEM_LAPS] = clamp_int(settings[ITEM_LAPS], MIN_LAPS, MAX_LAPS);
  ai_tolerance = tolerance_for_difficulty(settings[ITEM_DIFFICULTY]);
  settings[ITEM_RACERS] = clamp_int(settings[ITEM_RACERS], MIN_RACERS, MAX_RACERS);
  if (settings[ITEM_PLAYERS] == 1 && settings[ITEM_RACERS] < 2) settings[ITEM_RACERS] = 2;
  racer_count = settings[ITEM_RACERS];
}

// Control records first..racer_count-1 become computer cars; later records are left as they are.
static void make_computer_cars(int first) {
  for (int i = first; i < racer_count && i < MAX_CARS; i++) controls[i].type = Computer;
}

void apply_settings() {
  if (settings[ITEM_PLAYERS] == 0) {
    human_players = 1;
    make_computer_cars(1);
  } else {
    human_players = 2;
    controls[1].type = controls[1].default_type;
    make_computer_cars(2);
  }
  controls[0].type = device_for_choice(settings[ITEM_P1_CONTROLS], num_joysticks, controls[0].type);
  if (settings[ITEM_PLAYERS] == 1)
    controls[1].type = device_for_choice(settings[ITEM_P2_CONTROLS], num_joysticks, controls[1].type);
  sound_volume = settings[ITEM_SOUND_VOLUME];
  music_volume = settings[ITEM_MUSIC_VOLUME];
  race_laps = settings[ITEM_LAPS];
  set_volume(sound_volume, music_volume);
}
