// What a frame costs: the floor of one full-screen copy, the race frame in both layouts, the menu.
#include <benchmark/benchmark.h>

#include "display/display.h"
#include "frontend/frontend.h"
#include "input/input.h"
#include "scene.h"
#include "shell/shell.h"
#include "track/track.h"

// Ticks before the frames are measured: the countdown (about 165 ticks) and some racing, so the
// cars have spread out along the track.
constexpr long SPREAD_TICKS = 400;
// Frames before the race starts over, so that they stay frames of cars racing rather than of a
// finished race's list (twenty seconds of racing).
constexpr long FRAMES_PER_RACE = 600;
constexpr int FRAME_RACERS = 5;

// One 640 x 480 copy between 8-bit memory bitmaps: no frame can cost less.
static void blit_floor(benchmark::State &state) {
  BITMAP *from = create_bitmap(SCREEN_W_PIXELS, SCREEN_H_PIXELS);
  BITMAP *to = create_bitmap(SCREEN_W_PIXELS, SCREEN_H_PIXELS);
  clear_to_color(from, 7);
  for (auto _ : state) {
    blit(from, to, 0, 0, 0, 0, SCREEN_W_PIXELS, SCREEN_H_PIXELS);
    benchmark::DoNotOptimize(to->line[0][0]);
    benchmark::ClobberMemory();
  }
  destroy_bitmap(to);
  destroy_bitmap(from);
}
BENCHMARK(blit_floor);

// draw_race_frame with five cars on the largest track, one player or two. The race goes on by one
// tick between frames, not timed, as in the game: the cars move and the windows scroll.
static void race_frame(benchmark::State &state, int two_views) {
  int track = largest_track();
  int humans = two_views ? 2 : 1;
  if (!start_bench_race(track, FRAME_RACERS, humans, two_views, SPREAD_TICKS)) {
    state.SkipWithError("the largest track does not load");
    return;
  }
  long frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (++frames % FRAMES_PER_RACE == 0) {
      stop_bench_race();
      start_bench_race(track, FRAME_RACERS, humans, two_views, SPREAD_TICKS);
    }
    bench_race_tick();
    state.ResumeTiming();
    draw_race_frame();
    benchmark::ClobberMemory();
  }
  state.SetLabel("track " + std::to_string(track));
  stop_bench_race();
}

static void race_frame_one_view(benchmark::State &state) { race_frame(state, 0); }
static void race_frame_split(benchmark::State &state) { race_frame(state, 1); }
BENCHMARK(race_frame_one_view);
BENCHMARK(race_frame_split);

// One draw_menu pass with the minimap of the default track, as the menu shows it when it opens.
static void menu_frame(benchmark::State &state) {
  restore_default_settings();
  controls[0].type = WasdKeys;
  if (load_track_number(settings[ITEM_TRACK]) != 1) {
    state.SkipWithError("the menu's track does not load");
    return;
  }
  ensure_frontend_buffer();
  ensure_minimap_bitmap();
  for (auto _ : state) {
    draw_menu(ITEM_SOUND_VOLUME);
    benchmark::ClobberMemory();
  }
  state.SetLabel("track " + std::to_string(settings[ITEM_TRACK]));
  release_frontend_buffer();
  clear_track_map();
}
BENCHMARK(menu_frame);
