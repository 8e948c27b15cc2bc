// The checkpoint scan: marker order, catch boxes, passed flags and maps that break the marker rule.
#include <gtest/gtest.h>

#include <cstring>

#include "track/track.h"
#include "test_support.h"

namespace {

struct Marker {
  int column, row, code;
};

class CheckpointsTest : public ::testing::Test {
protected:
  void SetUp() override {
    restore_default_settings();
    racer_count = 4;
    clear_track_map();
    clear_checkpoints();
  }
  void place(std::initializer_list<Marker> markers) {
    for (const Marker &m : markers) set_map_cell(m.column, m.row, m.code);
  }
  static bool all_zero(const Checkpoint &cp) {
    static const Checkpoint zero{};
    return memcmp(&cp, &zero, sizeof cp) == 0;
  }
};

TEST_F(CheckpointsTest, NoMarkersFindsNothing) {
  set_map_cell(10, 10, CELL_START);
  EXPECT_EQ(scan_checkpoints(), 0);
  EXPECT_TRUE(all_zero(checkpoints[0]));
}

TEST_F(CheckpointsTest, RecordsHoldTheMarkerCornerAndItsBox) {
  place({{10, 20, 31}});
  ASSERT_EQ(scan_checkpoints(), 1);
  const Checkpoint &cp = checkpoints[0];
  EXPECT_EQ(cp.x, 320);
  EXPECT_EQ(cp.y, 640);
  EXPECT_EQ(cp.x1, 64);
  EXPECT_EQ(cp.x2, 576);
  EXPECT_EQ(cp.y1, 384);
  EXPECT_EQ(cp.y2, 896);
}

TEST_F(CheckpointsTest, OrderComesFromTheCodesNotTheirPlaces) {
  // 33 lies first in storage order, then 31, then 32: two passes.
  place({{2, 5, 33}, {4, 1, 31}, {9, 0, 32}});
  ASSERT_EQ(scan_checkpoints(), 3);
  EXPECT_EQ(checkpoints[0].x, 4 * 32);
  EXPECT_EQ(checkpoints[1].x, 9 * 32);
  EXPECT_EQ(checkpoints[2].x, 2 * 32);
  EXPECT_EQ(checkpoints[2].y, 5 * 32);
  EXPECT_TRUE(all_zero(checkpoints[3]));
}

TEST_F(CheckpointsTest, ReverseStorageOrderNeedsOnePassPerMarker) {
  // Markers 31..40 placed so each lies before its predecessor: the scan must still find all ten.
  for (int i = 0; i < 10; i++) set_map_cell(100 - i * 5, 7, 31 + i);
  ASSERT_EQ(scan_checkpoints(), 10);
  for (int i = 0; i < 10; i++) EXPECT_EQ(checkpoints[i].x, (100 - i * 5) * 32) << i;
}

TEST_F(CheckpointsTest, ClearsPassedOnlyForTheRacingCars) {
  for (int car = 0; car < MAX_CARS; car++) checkpoints[0].passed[car] = -1;
  place({{1, 1, 31}});
  scan_checkpoints();
  for (int car = 0; car < MAX_CARS; car++) EXPECT_EQ(checkpoints[0].passed[car], car < 4 ? 0 : -1) << car;
}

struct BrokenCase {
  const char *why;
  int markers;  // markers 31.. placed along the map, one per cell
  int skip;     // a code left out of the run (0 for none)
  int repeat;   // a code placed a second time (0 for none)
  int expected; // checkpoints found
};

TEST_F(CheckpointsTest, BrokenMapsEndWithAUsableTable) {
  const BrokenCase cases[] = {
      {"a gap after 33: the run stops before it", 6, 34, 0, 3},
      {"a repeated code: the first in storage order counts", 5, 0, 33, 5},
      {"exactly 69 markers fit", 69, 0, 0, 69},
      {"70 markers: the 70th is ignored", 70, 0, 0, 69},
      {"every code from 31 to 255", 225, 0, 0, 69},
  };
  for (const BrokenCase &c : cases) {
    SCOPED_TRACE(c.why);
    SetUp();
    for (int i = 0; i < c.markers; i++) {
      int code = 31 + i;
      if (code != c.skip) set_map_cell(i % 150, 3 + i / 150, code);
    }
    if (c.repeat) set_map_cell(140, 140, c.repeat);
    int found = scan_checkpoints();
    EXPECT_EQ(found, c.expected);
    ASSERT_LE(found, MAX_TRACK_CHECKPOINTS);
    EXPECT_TRUE(all_zero(checkpoints[found])) << "the record after the last must be zeros";
    for (int i = 0; i < found; i++) EXPECT_EQ(checkpoints[i].x, (i % 150) * 32) << i;
  }
}

TEST_F(CheckpointsTest, EveryMarkerCellEndsTheScan) {
  // The worst map: all 22,500 cells markers of one code beyond the first.
  memset(track_map, 32, sizeof track_map);
  EXPECT_EQ(scan_checkpoints(), 0);
  memset(track_map, 31, sizeof track_map);
  EXPECT_EQ(scan_checkpoints(), 1);
  EXPECT_TRUE(all_zero(checkpoints[1]));
}

TEST_F(CheckpointsTest, TeardownWipesAllRecords) {
  place({{1, 1, 31}, {2, 2, 32}});
  scan_checkpoints();
  clear_checkpoints();
  for (const Checkpoint &cp : checkpoints) EXPECT_TRUE(all_zero(cp));
}

} // namespace
