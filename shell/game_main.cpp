// Start-up, the game-state loop over title, play and shut-down, and the view layout.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <allegro.h>

#include "display/display.h"
#include "frontend/frontend.h"
#include "input/input.h"
#include "net/net.h"
#include "race/race.h"
#include "shell/assets.h"
#include "shell/shell.h"

int game_state = STATE_TITLE;

// Fatal start-up failures end the program here with exit status -1. The library is shut down
// first, in its own order, as the shut-down state does: left to exit(), its threads would still run
// while the C library tears the process down around them.
static void fail_start_up(const char *message) {
  show_start_up_message(message);
  allegro_exit();
  exit(-1);
}

static void fail_graphics() {
  char message[512];
  snprintf(message, sizeof message, "Unable initialize graphics module\n%s\n", allegro_error);
  fail_start_up(message);
}

static void start_joysticks() {
  if (install_joystick(JOY_TYPE_AUTODETECT) != 0) {
    char message[512];
    snprintf(message, sizeof message, "Error initialising joystick\n%s\n", allegro_error);
    show_start_up_message(message);
  }
  // One run for each human control record; the result does not stop start-up.
  calibrate_joystick_device(num_joysticks);
  calibrate_joystick_device(num_joysticks);
}

static void start_sound(int patches_usable) {
  if (install_sound(DIGI_AUTODETECT, patches_usable ? MIDI_AUTODETECT : MIDI_NONE, NULL) != 0) {
    printf("Error setting up Sound, so the game will be silent!\n%s\n", allegro_error);
    fflush(stdout);
    sound_on = 0;
  }
}

static void start_graphics() {
  set_color_depth(8);
  if (set_gfx_mode(screen_driver(screen_choice), SCREEN_W_PIXELS, SCREEN_H_PIXELS, 0, 0) != 0)
    fail_graphics();
  // Black until the game's palette is loaded, so that the new window does not flash whatever the
  // library's default palette makes of its first contents while the datafiles load.
  set_palette(black_palette);
}

static void start_up() {
  // With no display to open (none named, or no server behind the name) the library has no system
  // driver, and nothing of it may be used: the graphics mode has failed.
  if (install_library(SYSTEM_AUTODETECT) != 0) {
    explain_library_failure();
    fail_graphics();
  }
  install_close_requests();
  set_window_title(WINDOW_TITLE);
  find_data_folder();
  int patches_usable = use_data_folder_patches();
  install_timer();
  install_keyboard();
  start_joysticks();
  start_sound(patches_usable);
  start_graphics();
  if (!load_game_datafiles()) fail_start_up("Error loading data file.\n");
  clear_bitmap(screen);
  set_palette(game_palette());
  install_tick_counters();
  choose_default_devices(num_joysticks);
}

void layout_views(int two_views, int screen_x, int screen_y) {
  int half = SCREEN_H_PIXELS / 2;
  if (two_views) {
    setup_view(&views[0], screen_x, screen_y, SCREEN_W_PIXELS, half);
    setup_view(&views[1], screen_x, screen_y + half, SCREEN_W_PIXELS, half);
    views[1].active = views[1].bitmap ? -1 : 0;
  } else {
    setup_view(&views[0], screen_x, screen_y, SCREEN_W_PIXELS, SCREEN_H_PIXELS);
    setup_view(&views[1], 0, 0, 1, 1);
    views[1].active = 0;
  }
  views[0].active = views[0].bitmap ? -1 : 0;
}

static void run_title_state() {
  controls[0].type = controls[0].default_type;
  play_song(0);
  run_title();
  if (demo_mode == -1) {
    layout_views(1);
    run_race();
    demo_mode = 0;
  }
}

static void run_play_state() {
  demo_mode = 0;
  fade_in_game_palette();
  if (online_options.role == ONLINE_OFF)
    run_options_menu();
  else if (run_online_play_state())
    return;
  layout_views(human_players == 2);
  fade_in_game_palette();
  run_race();
  if (quit_requested == 0) run_records();
}

static void run_shutdown_state() {
  leave_online();
  stop_midi();
  unload_game_datafiles();
  for (int v = 0; v < MAX_VIEWS; v++) release_view(&views[v]);
  allegro_exit();
  // Shutting the library down gives the signals it handled their default action again: a late
  // signal must not kill the game on its way out.
  install_end_signal_handlers();
  quit_requested = -1;
}

int game_main() {
  start_up();
  start_recording_races();
  if (demo_run != DEMO_RUN_NONE) {
    int status = run_demo_state();
    run_shutdown_state();
    return status;
  }
  for (;;) {
    // A close asked for on one screen ends the game before the next state begins.
    honour_close_request();
    switch (game_state) {
    case STATE_TITLE:
      // A guest's game has no title: it waits for the host's race.
      if (online_options.role == ONLINE_GUEST) game_state = STATE_PLAY;
      else run_title_state();
      break;
    case STATE_PLAY: run_play_state(); break;
    default: run_shutdown_state(); return 0;
    }
  }
}
