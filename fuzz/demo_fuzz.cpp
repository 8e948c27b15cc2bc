// Fuzz target: any bytes as a demo file. The reader takes a demo or refuses it; a demo it takes is
// written again and must read back the same text, and is then played into a race on the game's
// tracks (GRIDRUSH_GAME_DIR), its every carried value and tick as the file gives them.
#include <allegro.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "race/race_state.h"
#include "shell/shell.h"

// Enough of a race to pass the countdown and meet the carried values; more adds little.
static const long PLAYED_TICKS = 700;

static void no_alert(const char *, const char *) {}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) abort();
  set_color_depth(8);
  invalid_map_alert = no_alert;
  const char *dir = getenv("GRIDRUSH_GAME_DIR");
  if (dir) snprintf(data_folder, sizeof data_folder, "%s", dir);
  return 0;
}

static void release_pictures() {
  for (Car &car : cars) {
    if (car.bitmap) destroy_bitmap(car.bitmap);
    car.bitmap = nullptr;
  }
  if (countdown_bitmap) destroy_bitmap(countdown_bitmap);
  countdown_bitmap = nullptr;
}

static void play(Demo *demo) {
  char why[512];
  release_pictures();
  reset_race_state();
  restore_default_settings();
  race_sound = silent_race_sound;
  race_fade = no_race_fade;
  if (!prepare_demo_race(demo, "", why, sizeof why)) return;
  if (demo->ticks.size() > (size_t)PLAYED_TICKS) demo->ticks.resize(PLAYED_TICKS);
  setup_race();
  if (play_demo_race(demo, why, sizeof why)) {
    while (!demo_played_out()) race_tick();
    check_demo_end(demo, why, sizeof why);
  }
  stop_tick_inputs();
  end_race();
  release_pictures();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static Demo demo, again;
  char why[512];
  if (!read_demo_text((const char *)data, size, &demo, why, sizeof why)) {
    // A refusal always says where.
    if (strncmp(why, "line ", 5) != 0 && strncmp(why, "byte ", 5) != 0) __builtin_trap();
    return 0;
  }
  std::string text, text_again;
  write_demo_text(&demo, &text);
  if (!read_demo_text(text.data(), text.size(), &again, why, sizeof why)) __builtin_trap();
  write_demo_text(&again, &text_again);
  if (text != text_again) __builtin_trap();
  play(&demo);
  return 0;
}
