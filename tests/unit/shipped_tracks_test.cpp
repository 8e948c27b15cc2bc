// The twelve shipped tracks as the game loads them: one start cell with road around it, an unbroken
// run of checkpoint markers the scan finds in full, every cell class somewhere in the set, a rim of
// boost pads around each, each track's hazards on its racing line and a first track that only
// helps, a figure of eight whose lap crosses itself on plain road, a hardest track that narrows to
// a lane two cells wide, and laps that run both ways from starts spread over the map.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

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
      {2, {CLASS_RAMP, CLASS_BOOST}, "the ramp over the flooded strip, the boost out of the chicane"},
      {3, {CLASS_SPIN, CLASS_BOOST}, "oil on the north straight, boosts on two straights"},
      {4, {CLASS_SPIN, CLASS_BOOST}, "oil on the straights out of the left-hand hairpins, a boost on the south straight"},
      {5, {CLASS_BOOST, CLASS_SPIN, CLASS_SWERVE}, "the boost down the northern leaf, oil between two leaves, ice on a tip"},
      {6, {CLASS_SWERVE, CLASS_SPIN, CLASS_BOOST}, "ice at the turn, oil down the west side, a boost"},
      {7, {CLASS_RAMP, CLASS_SPIN, CLASS_BOOST}, "the jump over the marsh, oil on the west straight, the boost lane"},
      {8, {CLASS_RAMP, CLASS_SPIN, CLASS_BOOST, CLASS_CRAWL}, "the dune jump, oil on an apex, the boost strip, mud"},
      {9, {CLASS_RAMP, CLASS_SPIN, CLASS_BOOST}, "the jump over the dunes, oil on an apex, the diagonals' boosts"},
      {10, {CLASS_RAMP, CLASS_SWERVE, CLASS_BOOST}, "the jump over the drift, ice on the apexes, the boost lane"},
      {11, {CLASS_RAMP, CLASS_SPIN, CLASS_BOOST}, "the jump over the flooded strip, oil on an apex, the boost lane"},
      {12, {CLASS_RAMP, CLASS_SPIN, CLASS_SWERVE, CLASS_BOOST, CLASS_CRAWL}, "every hazard the country has"},
  };
  for (const auto &t : tracks) {
    SCOPED_TRACE("track " + std::to_string(t.track) + ": " + t.what);
    clear_checkpoints();
    ASSERT_EQ(load_track_number(t.track), 1);
    for (int cls : t.hazards) EXPECT_GT(cells_on_racing_line(cls), 0) << "cell class " << cls;
  }
}

// Off the road a track shows one setting: the slow ground and the very slow ground of one pair
// of the table of cell kinds, both of them, and no other ground.
// Each track pairs one slow ground with one very slow one, most of them the two of a setting.
TEST_F(ShippedTracks, EachTrackPairsASlowGroundWithAVerySlowOne) {
  int within_a_setting = 0;
  for (int n = 1; n <= SHIPPED_TRACKS; n++) {
    SCOPED_TRACE("track " + std::to_string(n));
    ASSERT_EQ(load_track_number(n), 1);
    std::set<int> grounds;
    for (int x = 0; x < MAP_CELLS; x++)
      for (int y = 0; y < MAP_CELLS; y++)
        if (ground_of(map_cell(x, y))) grounds.insert(map_cell(x, y));
    ASSERT_EQ(grounds.size(), 2u);
    int slow = *grounds.begin(), worse = *grounds.rbegin();
    if (cell_class(slow) != CLASS_SLOW) std::swap(slow, worse);
    EXPECT_EQ(cell_class(slow), CLASS_SLOW);
    EXPECT_EQ(cell_class(worse), CLASS_VERY_SLOW);
    within_a_setting += ground_of(slow)->partner == worse;
  }
  EXPECT_GT(within_a_setting, SHIPPED_TRACKS / 2);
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

namespace {

// The lap as the computer cars drive it: the points of checkpoints 1 to N - 1 of the loaded track,
// in order (checkpoint 0 is never aimed at).
std::vector<Checkpoint> driving_line() {
  int count = scan_checkpoints();
  return std::vector<Checkpoint>(checkpoints + 1, checkpoints + (count > 1 ? count : 1));
}

// Where the stretch a -> b crosses the stretch c -> d strictly inside both, in world pixels; false
// when they do not cross.
bool stretches_cross(const Checkpoint &a, const Checkpoint &b, const Checkpoint &c, const Checkpoint &d,
                     double *x, double *y) {
  double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
  double across = rx * sy - ry * sx;
  if (across == 0) return false;
  double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / across;
  double u = ((c.x - a.x) * ry - (c.y - a.y) * rx) / across;
  if (t <= 0 || t >= 1 || u <= 0 || u >= 1) return false;
  *x = a.x + t * rx;
  *y = a.y + t * ry;
  return true;
}

struct Crossing {
  int first, second; // indices into the driving line of the two stretches that cross
  double x, y;
};

// Every place where the lap's driving line crosses itself; stretches that follow each other only
// meet at their shared checkpoint and do not count.
std::vector<Crossing> self_crossings(const std::vector<Checkpoint> &line) {
  std::vector<Crossing> found;
  int n = (int)line.size();
  for (int i = 0; i + 1 < n; i++)
    for (int j = i + 2; j + 1 < n; j++) {
      Crossing c = {i, j, 0, 0};
      if (stretches_cross(line[i], line[i + 1], line[j], line[j + 1], &c.x, &c.y)) found.push_back(c);
    }
  return found;
}

const int FIGURE_OF_EIGHT = 9;
// Around the point where the two diagonals meet, this many cells each way are plain road: nothing
// there throws a car over the crossing traffic or stops it in the middle.
const int CROSSING_REACH = 2;

TEST_F(ShippedTracks, TheFigureOfEightCrossesItsOwnRoadOnTheFlat) {
  ASSERT_EQ(load_track_number(FIGURE_OF_EIGHT), 1);
  std::vector<Checkpoint> line = driving_line();
  std::vector<Crossing> crossings = self_crossings(line);
  ASSERT_EQ(crossings.size(), 1u) << "one crossing, driven through twice a lap";
  const Crossing &c = crossings[0];
  // The two passes through it lie far apart in the lap, one on each loop.
  EXPECT_GT(c.second - c.first, (int)line.size() / 4);
  int cx = (int)c.x / CELL_SIZE, cy = (int)c.y / CELL_SIZE;
  for (int x = cx - CROSSING_REACH; x <= cx + CROSSING_REACH; x++)
    for (int y = cy - CROSSING_REACH; y <= cy + CROSSING_REACH; y++) {
      int cls = cell_class(map_cell(x, y));
      EXPECT_TRUE(cls == CLASS_ROAD || cls == CLASS_MARKER) << "cell (" << x << ", " << y << ") class " << cls;
    }
}

// Plain road between ground off the road above and below: a lane of exactly `width` cells across.
bool lane_of_width(int x, int y, int width) {
  auto off_road = [](int cls) { return cls == CLASS_SLOW || cls == CLASS_VERY_SLOW; };
  if (!off_road(cell_class(map_cell(x, y - 1))) || !off_road(cell_class(map_cell(x, y + width)))) return false;
  for (int k = 0; k < width; k++)
    if (cell_class(map_cell(x, y + k)) != CLASS_ROAD) return false;
  return true;
}

const int HARDEST_TRACK = 12;
// The compiler lays kerbs on road two cells across and no narrower.
const int NARROWEST_ROAD = 2;
// A needle, not a pinch: the narrow lane runs on for this many columns.
const int NEEDLE_CELLS = 40;

TEST_F(ShippedTracks, TheHardestTrackThreadsALaneAsNarrowAsARoadMayBe) {
  ASSERT_EQ(load_track_number(HARDEST_TRACK), 1);
  int longest = 0;
  for (int y = 1; y + NARROWEST_ROAD < MAP_CELLS; y++) {
    int run = 0;
    for (int x = 0; x < MAP_CELLS; x++) {
      run = lane_of_width(x, y, NARROWEST_ROAD) ? run + 1 : 0;
      if (run > longest) longest = run;
    }
  }
  EXPECT_GE(longest, NEEDLE_CELLS);
}

// Twice the area the lap's driving line encloses, positive when it runs clockwise on the screen.
double enclosed_area(const std::vector<Checkpoint> &line) {
  double twice = 0;
  for (size_t i = 0; i < line.size(); i++) {
    const Checkpoint &a = line[i], &b = line[(i + 1) % line.size()];
    twice += (double)a.x * b.y - (double)b.x * a.y;
  }
  return twice;
}

// Laps go both ways round the set, and the twelve starts lie in different places of the map.
const int MIN_EACH_WAY = 4;
const int START_APART_CELLS = 15;

TEST_F(ShippedTracks, LapsRunBothWaysAndTheStartsLieApart) {
  int clockwise = 0, anticlockwise = 0;
  std::vector<MapCensus> census;
  for (int n = 1; n <= SHIPPED_TRACKS; n++) {
    SCOPED_TRACE("track " + std::to_string(n));
    clear_checkpoints();
    ASSERT_EQ(load_track_number(n), 1);
    census.push_back(take_census());
    std::vector<Checkpoint> line = driving_line();
    // A figure of eight encloses its two loops with opposite signs: it counts neither way.
    if (!self_crossings(line).empty()) continue;
    (enclosed_area(line) > 0 ? clockwise : anticlockwise)++;
  }
  EXPECT_GE(clockwise, MIN_EACH_WAY);
  EXPECT_GE(anticlockwise, MIN_EACH_WAY);
  for (int a = 0; a < SHIPPED_TRACKS; a++)
    for (int b = a + 1; b < SHIPPED_TRACKS; b++)
      EXPECT_GE(std::hypot(census[a].start_x - census[b].start_x, census[a].start_y - census[b].start_y),
                START_APART_CELLS)
          << "tracks " << a + 1 << " and " << b + 1 << " start close together";
}

} // namespace
