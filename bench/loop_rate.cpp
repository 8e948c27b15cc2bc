// loop_rate: how many frames a second the game's own pacing loop draws on this display, for the
// screens that matter and for the floor beside them, measured side by side in one run.
//
//   loop_rate [--seconds S] [--rounds R]
//
// It starts the library as the game does (the 640 x 480 8-bit mode, the real datafiles from the
// working directory, the game's three timer callbacks) and runs run_paced_loop in the game's mode,
// S seconds (2 by default) for each scene, R rounds (5) in turn so that a change of the machine's
// load falls on every scene alike:
//   floor     a step that does nothing and a frame that is one full-screen blit: the library and
//             the X server alone, what no screen can go above
//   race      a one-player race on track 1, past its countdown, four computer cars
//   split     the same race in the two views of a two-player race
//   menu      the options menu on track 1
// It prints, per scene, the median of
// its rounds:
//   loop_rate SCENE frames_per_second F steps_per_second T
// Exit status: 0 measured, 1 failed, 2 bad use.
#include <allegro.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/display.h"
#include "frontend/frontend.h"
#include "race/race.h"
#include "scene.h"
#include "shell/assets.h"
#include "shell/shell.h"
#include "track/track.h"

static double seconds_per_round = 2;
static int rounds = 5;

static std::chrono::steady_clock::time_point round_end;
static long frames = 0;
static long steps = 0;
static int round_over() { return std::chrono::steady_clock::now() >= round_end ? -1 : 0; }

static BITMAP *floor_picture = nullptr;
static void floor_step() { steps++; }
static void floor_draw() {
  frames++;
  blit(floor_picture, screen, 0, 0, 0, 0, SCREEN_W_PIXELS, SCREEN_H_PIXELS);
}

static void race_step() {
  steps++;
  race_tick();
}
static void race_draw() {
  frames++;
  draw_race_frame();
}

static void menu_step_counted() {
  steps++;
  menu_step();
}
static void menu_draw() {
  frames++;
  draw_menu(menu_state.selected_item);
}

struct Scene {
  const char *name;
  void (*step)(void);
  void (*draw)(void);
  int race_views; // 0 for no race, else the views of the race set up for it
  std::vector<double> frame_rates, step_rates;
};

static Scene scenes[] = {
    {"floor", floor_step, floor_draw, 0, {}, {}},
    {"race", race_step, race_draw, 1, {}, {}},
    {"split", race_step, race_draw, 2, {}, {}},
    {"menu", menu_step_counted, menu_draw, 0, {}, {}},
};

// Each round of a race scene sets its race up afresh, past the countdown, and tears it down.
constexpr int RACE_TRACK = 1;
constexpr int RACE_CARS = 4;
constexpr long TICKS_PAST_THE_COUNTDOWN = 200;
static void no_alert(const char *, const char *) {}

static int enter_scene(const Scene *s) {
  if (s->race_views)
    return start_bench_race(RACE_TRACK, RACE_CARS, s->race_views, s->race_views == 2, TICKS_PAST_THE_COUNTDOWN);
  if (s->draw == menu_draw) menu_open();
  return 1;
}

static void leave_scene(const Scene *s) {
  if (s->race_views) stop_bench_race();
}

static double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

int main(int argc, char **argv) {
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds_per_round = atof(argv[++i]);
    else if (strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) rounds = atoi(argv[++i]);
    else {
      fprintf(stderr, "usage: loop_rate [--seconds S] [--rounds R]\n");
      return 2;
    }
  }
  if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0) return 1;
  install_timer();
  install_keyboard();
  set_color_depth(8);
  if (set_gfx_mode(GFX_AUTODETECT, SCREEN_W_PIXELS, SCREEN_H_PIXELS, 0, 0) != 0) return 1;
  if (!load_game_datafiles()) {
    fprintf(stderr, "cannot load the datafiles: run from the game folder\n");
    return 1;
  }
  set_palette(game_palette());
  install_tick_counters();
  invalid_map_alert = no_alert;
  race_sound = silent_race_sound;
  race_fade = no_race_fade;
  pacing = PACE_BY_TIMER;
  floor_picture = create_bitmap(SCREEN_W_PIXELS, SCREEN_H_PIXELS);
  clear_to_color(floor_picture, 15);
  ensure_frontend_buffer();
  ensure_minimap_bitmap();
  for (int round = 0; round < rounds; round++) {
    for (Scene &s : scenes) {
      if (!enter_scene(&s)) {
        fprintf(stderr, "cannot set up the %s scene\n", s.name);
        return 1;
      }
      frames = steps = 0;
      logic_ticks = 0;
      auto start = std::chrono::steady_clock::now();
      round_end = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(seconds_per_round));
      run_paced_loop(s.step, s.draw, round_over);
      double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      s.frame_rates.push_back(frames / took);
      s.step_rates.push_back(steps / took);
      leave_scene(&s);
    }
  }
  for (Scene &s : scenes)
    printf("loop_rate %s frames_per_second %.1f steps_per_second %.1f\n", s.name, median(s.frame_rates),
           median(s.step_rates));
  return 0;
}
END_OF_MAIN()
