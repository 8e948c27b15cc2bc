// A race frame allocates nothing: every bitmap it draws into was made before the race.
#include <gtest/gtest.h>

#include <cstdlib>

#include "display/display.h"
#include "input/input.h"
#include "shell/assets.h"
#include "test_support.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FRAME_ALLOC_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define FRAME_ALLOC_SANITIZED 1
#endif

static int counting = 0;
static long allocations = 0;

#ifndef FRAME_ALLOC_SANITIZED
// Every allocation of the process passes through here, the library's included; only the count is
// added. The sanitizer brings its own allocator, so this is left out under it.
extern "C" void *__libc_malloc(size_t size);
extern "C" void *__libc_calloc(size_t count, size_t size);
extern "C" void *__libc_realloc(void *old, size_t size);
extern "C" void *malloc(size_t size) {
  if (counting) allocations++;
  return __libc_malloc(size);
}
extern "C" void *calloc(size_t count, size_t size) {
  if (counting) allocations++;
  return __libc_calloc(count, size);
}
extern "C" void *realloc(void *old, size_t size) {
  if (counting) allocations++;
  return __libc_realloc(old, size);
}
#endif

namespace {

TEST(RaceFrame, AllocatesNothingWithEveryPartOfTheDisplayShowing) {
#ifdef FRAME_ALLOC_SANITIZED
  GTEST_SKIP() << "the sanitizer's allocator cannot be counted here";
#endif
  ASSERT_TRUE(load_real_datafiles());
  headless_screen();
  ASSERT_EQ(load_track_map("track1.map"), 1);
  sound_on = 0;
  demo_mode = 0;
  human_players = 2;
  racer_count = 4;
  race_laps = 3;
  for (int i = 0; i < MAX_CARS; i++) controls[i].type = Computer;
  setup_view(&views[0], 0, 0, 640, 240);
  setup_view(&views[1], 0, 240, 640, 240);
  views[0].active = views[1].active = -1;
  setup_race();
  for (long n = 1; n <= 20; n++) {
    simulate_timer_tick(n);
    race_tick();
  }
  demo_mode = -1; // so the hint is drawn too
  blink_counter = 40;
  cars[0].finished = -1;
  cars[2].finished = -1;
  ASSERT_EQ(countdown_active, -1);
  ASSERT_GE(cars[0].place, 1);

  counting = 1;
  draw_race_frame();
  draw_race_frame();
  counting = 0;
  EXPECT_EQ(allocations, 0);

  demo_mode = 0;
  end_race();
  for (int v = 0; v < MAX_VIEWS; v++) release_view(&views[v]);
}

} // namespace
