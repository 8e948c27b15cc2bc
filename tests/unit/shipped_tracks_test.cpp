// The twelve shipped tracks as the game loads them: one start cell with road around it, an unbroken
// run of checkpoint markers the scan finds in full, every cell class somewhere in the set, a rim of
// boost pads around each, hazards on every racing line, and a first track that only helps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>
#include <set>
#include <string>

#include "shell/shell.h"
#include "track/track.h"
#include "test_support.h"

namespace {

const int SHIPPED_TRACKS = 12;

struct MapCensus {
  int start_cells = 0;
  int start_x = -1, start_y = -1;
  int marker_cells[256] = {};
  int class_cells[CLASS_MARKER + 1] = {};
};

MapCensus take_census() {
  MapCensus c;
  for (int x = 0; x < MAP_CELLS; x++)
    for (int y = 0; y < MAP_CELLS; y++) {
      int code = map_cell(x, y);
      c.class_cells[cell_class(code)]++;
      if (code == CELL_START) {
        c.start_cells++;
        c.start_x = x;
        c.start_y = y;
      }
      if (code >= CELL_MARKER_FIRST) c.marker_cells[code]++;
    }
  return c;
}

class ShippedTracks : public ::testing::Test {
protected:
  void SetUp() override {
    start_headless_allegro();
    racer_count = MAX_RACERS;
  }
  void TearDown() override {
    clear_checkpoints();
    clear_track_map();
  }
};

TEST_F(ShippedTracks, EachLoadsWithOneStartCellAndAnUnbrokenRunOfCheckpoints) {
  for (int n = 1; n <= SHIPPED_TRACKS; n++) {
    SCOPED_TRACE("track " + std::to_string(n));
    clear_checkpoints();
    clear_track_map();
    ASSERT_EQ(load_track_number(n), 1);
    MapCensus c = take_census();
    EXPECT_EQ(c.start_cells, 1);
    // Markers run 31, 32, ... 30 + N with each code in one cell, and nothing after the run.
    int n_markers = 0;
    while (n_markers < MAX_TRACK_CHECKPOINTS && c.marker_cells[CELL_MARKER_FIRST + n_markers] == 1) n_markers++;
    EXPECT_GE(n_markers, 2);
    for (int code = CELL_MARKER_FIRST + n_markers; code <= CELL_CODE_LAST; code++)
      EXPECT_EQ(c.marker_cells[code], 0) << "marker code " << code << " outside the run";
    EXPECT_EQ(scan_checkpoints(), n_markers) << "the race's scan finds every checkpoint";
    // The five grid places, from the start cell leftwards, stand on road.
    for (int k = 0; k < MAX_RACERS; k++) {
      int cls = cell_class(map_cell(c.start_x - k, c.start_y));
      EXPECT_TRUE(cls == CLASS_ROAD || cls == CLASS_START) << "grid cell " << k << " to the left of the start";
    }
    // Nothing on any track is left empty: slow ground fills the surroundings.
    EXPECT_EQ(c.class_cells[CLASS_EMPTY], 0);
  }
}

TEST_F(ShippedTracks, TheSetUsesEveryCellCodeFromOneToThirty) {
  std::set<int> used;
  for (int n = 1; n <= SHIPPED_TRACKS; n++) {
    ASSERT_EQ(load_track_number(n), 1) << "track " << n;
    for (int x = 0; x < MAP_CELLS; x++)
      for (int y = 0; y < MAP_CELLS; y++) used.insert(map_cell(x, y));
  }
  for (int code = CELL_ROAD_FIRST; code < CELL_MARKER_FIRST; code++)
    EXPECT_TRUE(used.count(code)) << "no track uses cell code " << code;
}

// Every track rims the world with boost pads that send cars shoved out to its edge back in; the
// hazards that matter lie inside that rim.
const int RIM_CELLS = 4;

int hazard_cells_inside_rim(int cls) {
  int inside = 0;
  for (int x = RIM_CELLS; x < MAP_CELLS - RIM_CELLS; x++)
    for (int y = RIM_CELLS; y < MAP_CELLS - RIM_CELLS; y++) inside += cell_class(map_cell(x, y)) == cls;
  return inside;
}

// The track to learn on only ever helps: boost pads, and nothing that throws, spins, swerves,
// stops or bogs a car down.
TEST_F(ShippedTracks, TheFirstTracksOnlyHazardsAreBoosts) {
  ASSERT_EQ(load_track_number(1), 1);
  EXPECT_GT(hazard_cells_inside_rim(CLASS_BOOST), 0);
  const struct {
    int cls;
    const char *name;
  } harsh[] = {{CLASS_RAMP, "ramp"},       {CLASS_SPIN, "spin patch"},   {CLASS_SWERVE, "swerve patch"},
               {CLASS_BARRIER, "barrier"}, {CLASS_CRAWL, "crawl patch"}};
  for (const auto &h : harsh) EXPECT_EQ(hazard_cells_inside_rim(h.cls), 0) << h.name;
}

// Distance in pixels from the centre of cell (x, y) to the segment between two checkpoint points.
double distance_to_segment(int x, int y, const Checkpoint &a, const Checkpoint &b) {
  double px = x * CELL_SIZE + CELL_SIZE / 2.0, py = y * CELL_SIZE + CELL_SIZE / 2.0;
  double lx = b.x - a.x, ly = b.y - a.y, span = lx * lx + ly * ly;
  double t = span > 0 ? ((px - a.x) * lx + (py - a.y) * ly) / span : 0.0;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return std::hypot(px - (a.x + t * lx), py - (a.y + t * ly));
}

// A hazard is a choice on the racing line, not decoration beside the road: each track's hazards lie
// within a car's reach of the line its computer cars drive from one checkpoint to the next.
const double LINE_REACH = 3 * CELL_SIZE;

// Cells of class `cls` inside the rim within LINE_REACH of the driving line of the loaded track.
int cells_on_racing_line(int cls) {
  int count = scan_checkpoints(), on_line = 0;
  for (int x = RIM_CELLS; x < MAP_CELLS - RIM_CELLS; x++)
    for (int y = RIM_CELLS; y < MAP_CELLS - RIM_CELLS; y++) {
      if (cell_class(map_cell(x, y)) != cls) continue;
      for (int k = 1; k + 1 < count; k++)
        if (distance_to_segment(x, y, checkpoints[k], checkpoints[k + 1]) < LINE_REACH) {
          on_line++;
          break;
        }
    }
  return on_line;
}

TEST_F(ShippedTracks, EachTracksHazardsLieOnItsRacingLine) {
  const struct {
    int track;
    std::vector<int> hazards;
    const char *what;
  } tracks[] = {
      {1, {CLASS_BOOST}, "boost pads on the inside of two straights"},
      {2, {CLASS_RAMP, CLASS_BOOST}, "the ramp over the sand trap, the boost out of the chicane"},
      {3, {CLASS_SPIN, CLASS_BOOST}, "oil on the apex at the point of the delta, boosts on two straights"},
      {4, {CLASS_SPIN, CLASS_BOOST}, "oil on the apex of the left-hand hairpins, a boost on the south straight"},
      {5, {CLASS_RAMP, CLASS_SPIN, CLASS_BOOST}, "the ramp over the crossing, oil on an apex, a boost"},
      {6, {CLASS_SWERVE, CLASS_SPIN, CLASS_BOOST}, "ice at the turn, oil in the chicane, a boost"},
  };
  for (const auto &t : tracks) {
    SCOPED_TRACE("track " + std::to_string(t.track) + ": " + t.what);
    clear_checkpoints();
    ASSERT_EQ(load_track_number(t.track), 1);
    for (int cls : t.hazards) EXPECT_GT(cells_on_racing_line(cls), 0) << "cell class " << cls;
  }
}

TEST_F(ShippedTracks, EveryTrackIsRimmedWithBoostPads) {
  for (int n = 1; n <= SHIPPED_TRACKS; n++) {
    SCOPED_TRACE("track " + std::to_string(n));
    ASSERT_EQ(load_track_number(n), 1);
    for (int i = 0; i < MAP_CELLS; i++) {
      // The outermost cells of all four edges.
      EXPECT_EQ(cell_class(map_cell(i, 0)), CLASS_BOOST);
      EXPECT_EQ(cell_class(map_cell(i, MAP_CELLS - 1)), CLASS_BOOST);
      EXPECT_EQ(cell_class(map_cell(0, i)), CLASS_BOOST);
      EXPECT_EQ(cell_class(map_cell(MAP_CELLS - 1, i)), CLASS_BOOST);
    }
  }
}

} // namespace
