// A drive: the game's own race and race display on the track being edited, in a 640 x 480 view in
// the middle of the editor's window; Esc ends it and the editor comes back with the track as it was.
#include <cstring>

#include "display/display.h"
#include "input/input.h"
#include "race/race_state.h"
#include "shell/assets.h"
#include "tools/edit/program.h"

// The game's standard race: three laps at medium difficulty.
constexpr int DRIVE_LAPS = 3;
constexpr int DRIVE_DIFFICULTY = 1;

// The run-wide values and control records as the options menu leaves them for one player on the
// arrow keys and the chosen number of computer cars.
static void configure_drive() {
  configure_race_values(1 + ed.computer_cars, DRIVE_LAPS, DRIVE_DIFFICULTY);
  human_players = 1;
  controls[0].type = controls[0].default_type = ArrowKeys;
}

static void lay_out_drive_view() {
  int x = (ed.width - SCREEN_W_PIXELS) / 2, y = (ed.height - SCREEN_H_PIXELS) / 2;
  clear_to_color(screen, colours.black);
  textout_centre_ex(screen, font, DRIVE_KEYS, ed.width / 2, y - 14, colours.text, -1);
  layout_views(0, x, y);
}

int track_can_race(const char *what) {
  compile_document();
  if (draft.start_count == 1 && draft.checkpoint_count >= 2) return 1;
  say("%s needs the start and checkpoints 0 and 1 at least", what);
  return 0;
}

void drive_track() {
  if (!track_can_race("A drive")) return;
  // The editor's own race state (its palette hook among it) comes back after the drive.
  static RaceState editor_state;
  save_race_state(&editor_state);
  memcpy(track_map, draft.cells, sizeof track_map);
  configure_drive();
  lay_out_drive_view();
  // On the screen the race fades in and out as it does in the game.
  race_fade = fade_race_screen;
  run_race();
  for (View &v : views) release_view(&v);
  restore_race_state(&editor_state);
  set_palette(game_palette());
  flush_input_events();
  ed.needs_compile = 1;
  ed.needs_redraw = 1;
  say("Drive over: the track is as it was");
}
