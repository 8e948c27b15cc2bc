// Every car of a race can be told from every other: real races set up on a shipped track, the
// frame drawn, and the pictures the cars were painted in compared colour by colour.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "display/display.h"
#include "input/input.h"
#include "shell/assets.h"
#include "test_support.h"

namespace {

struct Colour {
  double r, g, b; // 0..255
};

// The palette's 6-bit channels on the 0..255 scale the measure is stated in.
Colour palette_colour(int index) {
  const RGB &c = game_palette()[index];
  return {c.r * 255.0 / 63, c.g * 255.0 / 63, c.b * 255.0 / 63};
}

double distance(Colour a, Colour b) {
  return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

int is_body(BITMAP *design, int x, int y) {
  int p = getpixel(design, x, y);
  return p >= CAR_BODY_FIRST && p <= CAR_BODY_LAST;
}

// The measure: over the pixels that both cars' designs paint in a body colour, whatever each slot
// makes of them, the mean RGB distance between the two cars' own bitmaps as drawn.
double body_distance(const Car *a, const Car *b) {
  BITMAP *design_a = race_bitmap(a->frame), *design_b = race_bitmap(b->frame);
  double sum = 0;
  int n = 0;
  for (int y = 0; y < CAR_SIZE; y++)
    for (int x = 0; x < CAR_SIZE; x++) {
      if (!is_body(design_a, x, y) || !is_body(design_b, x, y)) continue;
      sum += distance(palette_colour(getpixel(a->bitmap, x, y)), palette_colour(getpixel(b->bitmap, x, y)));
      n++;
    }
  return n ? sum / n : 0;
}

// Two cars read as different cars at a glance when their bodies lie at least this far apart, on
// the 0..255 scale of each channel: pure red against orange (255, 100, 0). Closer colours read as
// one paint in different light.
constexpr double CLEARLY_DIFFERENT = 100;

struct RaceCase {
  const char *why;
  int humans;
  int racers;
};

const RaceCase RACE_CASES[] = {
    {"one player against one computer car", 1, 2},
    {"one player, three cars", 1, 3},
    {"one player, four cars", 1, 4},
    {"one player, the full field of five", 1, 5},
    {"two players alone", 2, 2},
    {"two players and one computer car: the first rival is drawn untinted", 2, 3},
    {"two players, four cars", 2, 4},
    {"two players, the full field of five", 2, 5},
};

// Race seeds: each gives the computer cars another tint table.
constexpr int SEEDS = 12;
// Ticks run before a frame is drawn: every car has a picture, the animation under way.
constexpr long TICKS = 40;

class CarLiveriesTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(load_real_datafiles()) << "the generated datafiles must be in the game folder";
    headless_screen();
    sound_on = 0;
    demo_mode = 0;
    quit_requested = 0;
    race_laps = 3;
  }

  void TearDown() override {
    for (int v = 0; v < MAX_VIEWS; v++) release_view(&views[v]);
    clear_track_map();
  }

  void run_race_frame(const RaceCase &c, int seed) {
    ASSERT_EQ(load_track_number(1), 1) << "track 1 must be built into the game folder";
    racer_count = c.racers;
    human_players = c.humans;
    for (int i = 0; i < MAX_CARS; i++) {
      controls[i] = ControlRecord{};
      controls[i].type = Computer;
    }
    layout_views(c.humans == 2);
    srand((unsigned)seed);
    setup_race();
    for (long n = 1; n <= TICKS; n++) simulated_race_tick(n);
    draw_race_frame();
  }
};

TEST_F(CarLiveriesTest, EveryPairOfCarsInARaceDiffersClearlyInColour) {
  double closest = 1e9;
  for (const RaceCase &c : RACE_CASES)
    for (int seed = 1; seed <= SEEDS; seed++) {
      SCOPED_TRACE(testing::Message() << c.why << ", seed " << seed);
      run_race_frame(c, seed);
      for (int i = 0; i < c.racers; i++) {
        ASSERT_GE(cars[i].frame, CAR_FRAMES_ODD);
        ASSERT_LE(cars[i].frame, CAR_PICTURE_LAST);
      }
      for (int i = 0; i < c.racers; i++)
        for (int j = i + 1; j < c.racers; j++) {
          double d = body_distance(&cars[i], &cars[j]);
          closest = std::min(closest, d);
          EXPECT_GE(d, CLEARLY_DIFFERENT) << "cars " << i << " and " << j;
        }
      end_race();
    }
  RecordProperty("closest_pair_distance", (int)closest);
}

} // namespace
