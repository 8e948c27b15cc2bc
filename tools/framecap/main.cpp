// framecap: draws race frames with no display and saves them as 8-bit BMP pictures.
//
//   framecap [--track FILE] [--out FOLDER]
//
// Run from the game folder (the datafiles are read from the working directory). For each shot the
// race is set up on the track, every car driven by the computer, and run tick by tick with one
// frame drawn after each tick, as the game does; the frame after the shot's last tick is saved as
// FOLDER/NAME.bmp in the game palette (the folder is made when missing). The counters advance as the timer would.
// Exit status: 0 when every picture was written, 1 otherwise, 2 for bad arguments.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "display/display.h"
#include "input/input.h"
#include "race/race.h"
#include "shell/assets.h"
#include "shell/shell.h"
#include "track/track.h"

struct Shot {
  const char *name;
  int humans; // decides the layout and which cars are tinted; the computer drives them all
  int racers;
  long ticks;
};

// The countdown ends after 5.5 seconds (165 ticks); later shots catch the cars spread out.
static const Shot SHOTS[] = {
    {"race-1p-countdown", 1, 4, 50},
    {"race-1p", 1, 4, 400},
    {"race-1p-later", 1, 5, 900},
    {"race-2p-countdown", 2, 4, 80},
    {"race-2p", 2, 4, 400},
    {"race-2p-later", 2, 5, 900},
};

static const int EXIT_WRITTEN = 0;
static const int EXIT_FAILED = 1;
static const int EXIT_BAD_ARGUMENTS = 2;

static int usage(const char *why) {
  fprintf(stderr, "framecap: %s\nusage: framecap [--track FILE] [--out FOLDER]\n", why);
  return EXIT_BAD_ARGUMENTS;
}

static void configure(const Shot &shot) {
  sound_on = 0;
  demo_mode = 0;
  quit_requested = 0;
  human_players = shot.humans;
  racer_count = shot.racers;
  race_laps = 3;
  for (int i = 0; i < MAX_CARS; i++) controls[i].type = Computer;
}

// One shot from set-up to teardown; 1 when its picture was written.
static int take_shot(const Shot &shot, const std::string &track, const std::string &folder) {
  if (load_track_map(track.c_str()) != 1) {
    fprintf(stderr, "framecap: cannot load %s\n", track.c_str());
    return 0;
  }
  configure(shot);
  layout_views(shot.humans == 2);
  setup_race();
  for (long n = 1; n <= shot.ticks; n++) {
    simulated_race_tick(n);
    draw_race_frame();
  }
  std::string path = folder + "/" + shot.name + ".bmp";
  int written = save_bitmap(path.c_str(), screen, game_palette()) == 0;
  if (!written) fprintf(stderr, "framecap: cannot write %s\n", path.c_str());
  end_race();
  logic_ticks = 0;
  return written;
}

int main(int argc, char **argv) {
  std::string track = "track1.map";
  std::string folder = ".";
  for (int i = 1; i < argc; i++) {
    if (i + 1 < argc && strcmp(argv[i], "--track") == 0)
      track = argv[++i];
    else if (i + 1 < argc && strcmp(argv[i], "--out") == 0)
      folder = argv[++i];
    else
      return usage("unknown argument");
  }
  if (install_library(SYSTEM_NONE) != 0) return usage("cannot start the library");
  set_color_depth(8);
  if (!load_game_datafiles()) return usage("cannot load the datafiles from the working directory");
  // The race draws to the screen; without a display a memory bitmap stands in for it.
  screen = create_bitmap(SCREEN_W_PIXELS, SCREEN_H_PIXELS);
  clear_bitmap(screen);
  mkdir(folder.c_str(), 0755); // an existing folder is fine; a real failure shows at the first save
  srand(1);
  int failed = 0;
  for (const Shot &shot : SHOTS) failed += !take_shot(shot, track, folder);
  for (int v = 0; v < MAX_VIEWS; v++) release_view(&views[v]);
  return failed ? EXIT_FAILED : EXIT_WRITTEN;
}
END_OF_MAIN()
