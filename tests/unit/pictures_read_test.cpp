// Pictures a player cannot mistake, measured on the generated datafiles and the built maps: what
// a patch does shows in colours of its own, apart from every ground it may lie on and from the
// patch that does otherwise; and each track shows its own mix of grounds beside its road.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "shell/assets.h"
#include "track/track.h"
#include "test_support.h"

namespace {

// A picture's colours: the share of its pixels in each bin of red, green and blue cut into four
// levels each.
constexpr int LEVELS = 4;
constexpr int BINS = LEVELS * LEVELS * LEVELS;
typedef std::vector<double> Shares;

Shares colour_histogram(BITMAP *b, const RGB *pal) {
  Shares h(BINS, 0.0);
  for (int y = 0; y < b->h; y++)
    for (int x = 0; x < b->w; x++) {
      const RGB &c = pal[getpixel(b, x, y)];
      // The palette holds 6-bit levels: 16 to a level of four.
      h[(c.r / 16) * LEVELS * LEVELS + (c.g / 16) * LEVELS + c.b / 16] += 1.0 / (b->w * b->h);
    }
  return h;
}

// 1.0 for the same shares, 0 for nothing in common.
double overlap(const Shares &a, const Shares &b) {
  double sum = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); i++) sum += a[i] < b[i] ? a[i] : b[i];
  return sum;
}

constexpr double MOST_PICTURE_OVERLAP = 0.4;
constexpr double MOST_VERGE_OVERLAP = 0.6;

class PicturesReadTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(load_real_datafiles()) << "the generated datafiles must be in the game folder"; }
};

std::vector<int> codes_of(int cell_class) {
  std::vector<int> codes;
  for (int code = 0; code < CELL_KIND_COUNT; code++)
    if (cell_kind(code)->cell_class == cell_class) codes.push_back(code);
  return codes;
}

// A jump and a boost must not be taken for one another; a spin, a swerve or a crawl not for the
// ground beside the road, whichever ground that is.
TEST_F(PicturesReadTest, PatchesShowColoursOfTheirOwn) {
  const RGB *pal = game_palette();
  std::vector<int> grounds = codes_of(CLASS_SLOW), very_slow = codes_of(CLASS_VERY_SLOW);
  grounds.insert(grounds.end(), very_slow.begin(), very_slow.end());
  ASSERT_EQ(grounds.size(), 10u);
  struct Pair {
    std::vector<int> these, those;
  } pairs[] = {
      {codes_of(CLASS_RAMP), codes_of(CLASS_BOOST)},
      {codes_of(CLASS_SPIN), grounds},
      {codes_of(CLASS_SWERVE), grounds},
      {codes_of(CLASS_CRAWL), grounds},
  };
  for (const Pair &p : pairs) {
    ASSERT_FALSE(p.these.empty());
    for (int a : p.these)
      for (int b : p.those) {
        double o = overlap(colour_histogram(cell_picture(a), pal), colour_histogram(cell_picture(b), pal));
        EXPECT_LE(o, MOST_PICTURE_OVERLAP) << cell_kind(a)->name << " (" << a << ") against " << cell_kind(b)->name
                                           << " (" << b << ")";
      }
  }
}

// The codes a player sees beside the road: the share of each among the cells off the road within
// six cells of it.
constexpr int VERGE_REACH = 6;

Shares verge_shares() {
  static unsigned char near[MAP_CELLS][MAP_CELLS];
  for (int x = 0; x < MAP_CELLS; x++)
    for (int y = 0; y < MAP_CELLS; y++) near[x][y] = 0;
  for (int x = 0; x < MAP_CELLS; x++)
    for (int y = 0; y < MAP_CELLS; y++) {
      int kind = cell_class(map_cell(x, y));
      if (kind != CLASS_ROAD && kind != CLASS_START && kind != CLASS_MARKER) continue;
      for (int dx = -VERGE_REACH; dx <= VERGE_REACH; dx++)
        for (int dy = -VERGE_REACH; dy <= VERGE_REACH; dy++)
          if (x + dx >= 0 && y + dy >= 0 && x + dx < MAP_CELLS && y + dy < MAP_CELLS) near[x + dx][y + dy] = 1;
    }
  Shares shares(256, 0.0);
  int count = 0;
  for (int x = 0; x < MAP_CELLS; x++)
    for (int y = 0; y < MAP_CELLS; y++) {
      int code = map_cell(x, y), kind = cell_class(code);
      if (!near[x][y] || kind == CLASS_ROAD || kind == CLASS_START || kind == CLASS_MARKER) continue;
      shares[code] += 1;
      count++;
    }
  for (double &s : shares) s /= count ? count : 1;
  return shares;
}

TEST(TrackVerges, EveryPairOfTracksDiffersBesideTheRoad) {
  start_headless_allegro();
  std::vector<Shares> tracks;
  for (int n = 1; n <= TRACK_COUNT; n++) {
    ASSERT_EQ(load_track_number(n), 1) << "track " << n;
    tracks.push_back(verge_shares());
  }
  for (int a = 0; a < TRACK_COUNT; a++)
    for (int b = a + 1; b < TRACK_COUNT; b++)
      EXPECT_LE(overlap(tracks[a], tracks[b]), MOST_VERGE_OVERLAP) << "tracks " << a + 1 << " and " << b + 1;
}

} // namespace
