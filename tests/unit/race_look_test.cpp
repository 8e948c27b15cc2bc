// How a race frame reads, measured on what the frame draws from the generated datafiles: the cars
// told apart where the frame draws them differently, and the countdown digit against the ground
// under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "display/display.h"
#include "input/input.h"
#include "race/race_state.h"
#include "shell/assets.h"
#include "track/track.h"
#include "test_support.h"

namespace {

// The measure between two cars: the share of the pixels that both cars' bitmaps cover, as the
// frame painted them, whose colours differ by at least CLEARLY_OTHER_COLOUR (CIE76, where red
// against orange is about 50 and 2 the least the eye tells apart). A car whose body shows another
// colour over a tenth of it and more reads as another car; trim moved by the tint stays far below.
constexpr double CLEARLY_OTHER_COLOUR = 40;
constexpr double CLEARLY_DIFFERENT_SHARE = 0.1;

double clearly_recoloured_share(BITMAP *a, BITMAP *b) {
  const RGB *pal = game_palette();
  int covered = 0, recoloured = 0;
  for (int y = 0; y < CAR_SIZE; y++)
    for (int x = 0; x < CAR_SIZE; x++) {
      int pa = getpixel(a, x, y), pb = getpixel(b, x, y);
      if (!pa || !pb) continue;
      covered++;
      recoloured += delta_e(lab_of(pal[pa]), lab_of(pal[pb])) >= CLEARLY_OTHER_COLOUR;
    }
  return covered ? (double)recoloured / covered : 0;
}

int differing_pixels(BITMAP *a, BITMAP *b) {
  int n = 0;
  for (int y = 0; y < CAR_SIZE; y++)
    for (int x = 0; x < CAR_SIZE; x++) n += getpixel(a, x, y) != getpixel(b, x, y);
  return n;
}

// The frame draws two cars alike when they share a design (odd and even slots) and both are drawn
// plain (slot up to human_players) or both through the one tint table (the slots after it).
int drawn_alike(int a, int b) { return a % 2 == b % 2 && (a > human_players) == (b > human_players); }

struct RaceCase {
  const char *why;
  int humans;
  int racers;
  int alike_pairs; // how many pairs of the field the frame draws alike
};

const RaceCase RACE_CASES[] = {
    {"one player against one computer car: two designs", 1, 2, 0},
    {"one player, three cars: the third tinted", 1, 3, 0},
    {"one player, four cars: cars 2 and 3 tinted", 1, 4, 0},
    {"one player, five cars: cars 2 and 4, tinted of one design, drawn alike", 1, 5, 1},
    {"two players alone", 2, 2, 0},
    {"two players and one computer car: the first rival drawn plain, like player 1", 2, 3, 1},
    {"two players, four cars: car 3 tinted", 2, 4, 1},
    {"two players, five cars: cars 3 and 4 tinted, of two designs", 2, 5, 1},
};

// Race seeds: each gives the computer cars another tint table.
constexpr int SEEDS = 12;
// Ticks run before a frame is drawn: every car has a picture.
constexpr long TICKS = 40;

class RaceLookTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(load_real_datafiles()) << "the generated datafiles must be in the game folder";
    headless_screen();
    sound_on = 0;
  }

  void TearDown() override {
    for (int v = 0; v < MAX_VIEWS; v++) release_view(&views[v]);
    clear_track_map();
  }

  void start_race(int track, int humans, int racers, int seed) {
    ASSERT_EQ(load_track_number(track), 1) << "track " << track << " must be built into the game folder";
    // The frame is drawn during the countdown: the difficulty plays no part.
    configure_race_values(racers, 3, 0);
    human_players = humans;
    layout_views(humans == 2);
    srand((unsigned)seed);
    setup_race();
  }
};

TEST_F(RaceLookTest, CarsDrawnDifferentlyDifferClearlyAndTheOthersAreDrawnAlike) {
  double closest = 1e9;
  for (const RaceCase &c : RACE_CASES)
    for (int seed = 1; seed <= SEEDS; seed++) {
      SCOPED_TRACE(testing::Message() << c.why << ", seed " << seed);
      start_race(1, c.humans, c.racers, seed);
      for (long n = 1; n <= TICKS; n++) simulated_race_tick(n);
      // Every car shows the first picture of its design, painted afresh by the frame.
      for (int i = 0; i < c.racers; i++) {
        cars[i].frame = i % 2 ? CAR_FRAMES_ODD : CAR_FRAMES_EVEN;
        clear_bitmap(cars[i].bitmap);
      }
      draw_race_frame();
      int alike = 0;
      for (int i = 0; i < c.racers; i++)
        for (int j = i + 1; j < c.racers; j++) {
          SCOPED_TRACE(testing::Message() << "cars " << i << " and " << j);
          if (drawn_alike(i, j)) {
            alike++;
            EXPECT_EQ(differing_pixels(cars[i].bitmap, cars[j].bitmap), 0);
            continue;
          }
          double d = clearly_recoloured_share(cars[i].bitmap, cars[j].bitmap);
          closest = std::min(closest, d);
          EXPECT_GE(d, CLEARLY_DIFFERENT_SHARE);
        }
      EXPECT_EQ(alike, c.alike_pairs);
      end_race();
    }
  RecordProperty("closest_pair_share_percent", (int)(closest * 100));
}

// ---- the countdown digit ------------------------------------------------------------

// The countdown's pixels on the screen: where the frame with the overlay differs from the same
// frame without it. Their box and how many there are.
struct Overlay {
  int x1, y1, x2, y2; // inclusive
  int pixels;
  int other_colours;  // overlay pixels not in the countdown colour
};

Overlay overlay_between(BITMAP *without, BITMAP *with) {
  Overlay o = {with->w, with->h, -1, -1, 0, 0};
  for (int y = 0; y < with->h; y++)
    for (int x = 0; x < with->w; x++) {
      if (with->line[y][x] == without->line[y][x]) continue;
      o.pixels++;
      o.other_colours += with->line[y][x] != COUNTDOWN_COLOUR;
      o.x1 = std::min(o.x1, x);
      o.y1 = std::min(o.y1, y);
      o.x2 = std::max(o.x2, x);
      o.y2 = std::max(o.y2, y);
    }
  return o;
}

// On the grid of every shipped track, each digit and "GO", small just after it is called and grown
// over some frames, stands out of what lies behind it on the screen by the large-text 3:1.
TEST_F(RaceLookTest, TheCountdownReadsOverTheGridOfEveryTrack) {
  BITMAP *scr = headless_screen();
  BITMAP *without = create_bitmap(scr->w, scr->h);
  const int DIGITS[] = {3, 2, 1, 0};
  const int GROWTH_FRAMES[] = {0, 12};
  int tracks = 0;
  double weakest = 1e9;
  invalid_map_alert = [](const char *, const char *) {};
  for (int track = 1; track <= TRACK_COUNT; track++) {
    if (load_track_number(track) != 1) continue;
    tracks++;
    start_race(track, 1, 5, 1);
    simulated_race_tick(1);
    for (int digit : DIGITS)
      for (int frames : GROWTH_FRAMES) {
        SCOPED_TRACE(testing::Message() << "track " << track << ", digit " << digit << ", grown " << frames);
        countdown_digit = digit;
        countdown_scale = 1.0f;
        countdown_active = -1;
        for (int f = 0; f < frames; f++) draw_race_frame();
        float scale = countdown_scale;
        countdown_active = 0;
        draw_race_frame();
        blit(scr, without, 0, 0, 0, 0, scr->w, scr->h);
        countdown_active = -1;
        countdown_scale = scale;
        draw_race_frame();
        Overlay o = overlay_between(without, scr);
        ASSERT_GT(o.pixels, 0) << "the countdown shows";
        EXPECT_EQ(o.other_colours, 0) << "the digit is one colour";
        // Against the ground behind the digit as the eye takes it in: its mean luminance.
        double ratio = contrast_ratio(relative_luminance(game_palette()[COUNTDOWN_COLOUR]),
                                      mean_luminance(without, game_palette(), o.x1, o.y1, o.x2, o.y2));
        weakest = std::min(weakest, ratio);
        EXPECT_GE(ratio, LARGE_TEXT_CONTRAST);
      }
    end_race();
  }
  destroy_bitmap(without);
  EXPECT_GT(tracks, 0) << "no shipped track map loads from the game folder";
  RecordProperty("weakest_contrast_tenths", (int)(weakest * 10));
}

} // namespace
