// Checkpoints placed along the road: on every shipped track's road, its own checkpoints taken away,
// and on a ring drawn in the editor, the placed checkpoints give a track the rules accept, and the
// ground stays as it was painted.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "test_support.h"
#include "edit_support.h"
#include "tools/edit/edit.h"

namespace {

std::string first_problem() {
  if (!track_problem_count) return "";
  char place[64];
  describe_problem_place(&track_problems[0], place, sizeof place);
  return std::string(place) + ": " + track_problems[0].rule;
}

// Places the checkpoints on the open document and checks what the rules and the ground say.
void expect_placed_cleanly(int least) {
  static char ground_before[MAP_CELLS][MAP_CELLS + 1];
  memcpy(ground_before, doc.ground, sizeof ground_before);
  char why[256] = "";
  int placed = place_checkpoints_along_road(why, sizeof why);
  ASSERT_GE(placed, least) << why;
  EXPECT_EQ(placed, doc.checkpoint_count);
  EXPECT_EQ(compile_document(), 0) << first_problem();
  EXPECT_EQ(memcmp(ground_before, doc.ground, sizeof ground_before), 0) << "the ground changed";
}

TEST(EditAlong, EveryShippedRoadTakesPlacedCheckpoints) {
  start_rules();
  for (int n = 1; n <= TRACK_COUNT; n++) {
    SCOPED_TRACE("track " + std::to_string(n));
    ASSERT_EQ(open_shipped_source(n), "");
    int shipped = doc.checkpoint_count;
    doc.checkpoint_count = 0;
    // A lap of the track's length needs about as many as its author placed.
    expect_placed_cleanly(shipped / 3);
  }
}

// A ring of road five blocks wide drawn on a new track, the start on its left side.
void draw_ring() {
  new_document();
  clear_history();
  paint_rectangle(8, 10, 60, 55, '#');
  paint_rectangle(13, 15, 55, 50, '.');
  ASSERT_EQ(place_start(11, 40), 1);
}

TEST(EditAlong, ADrawnRingTakesCheckpointsInDrivingOrder) {
  start_rules();
  draw_ring();
  expect_placed_cleanly(12);
  // Up from the start first, then along the top to the right: a clockwise lap.
  EXPECT_LT(doc.checkpoint_gy[1], doc.start_gy);
  EXPECT_LE(doc.checkpoint_gx[1], 13);
  int top = 1;
  while (top < doc.checkpoint_count && doc.checkpoint_gy[top] > 15) top++;
  ASSERT_LT(top + 1, doc.checkpoint_count);
  EXPECT_GT(doc.checkpoint_gx[top + 1], doc.checkpoint_gx[top]);
  // The last one comes back up to the start from below.
  EXPECT_GT(doc.checkpoint_gy[doc.checkpoint_count - 1], doc.start_gy);
}

// The same ring on coarser and finer grids: a block of 3 x 3 cells, and one cell a block.
TEST(EditAlong, RingsAtOtherScalesTakeCheckpoints) {
  start_rules();
  struct Case {
    int scale;
    int outer[4], inner[4], start[2];
  } cases[] = {
      {3, {5, 6, 40, 38}, {9, 10, 36, 34}, {7, 28}},
      {1, {16, 20, 120, 110}, {26, 30, 110, 100}, {22, 80}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("scale " + std::to_string(c.scale));
    ASSERT_EQ(new_document_at(c.scale, "Ring"), 1);
    paint_rectangle(c.outer[0], c.outer[1], c.outer[2], c.outer[3], '#');
    paint_rectangle(c.inner[0], c.inner[1], c.inner[2], c.inner[3], '.');
    ASSERT_EQ(place_start(c.start[0], c.start[1]), 1);
    expect_placed_cleanly(12);
  }
}

TEST(EditAlong, RefusedWithoutAStartOrARoadRound) {
  start_rules();
  draw_ring();
  remove_start();
  char why[256] = "";
  EXPECT_EQ(place_checkpoints_along_road(why, sizeof why), 0);
  EXPECT_NE(std::string(why).find("start"), std::string::npos) << why;
  // A wall of barrier across the whole world: no way round the lap. The checkpoints there were
  // stay as they were.
  draw_ring();
  ASSERT_EQ(add_checkpoint(11, 30), 1);
  ASSERT_EQ(add_checkpoint(11, 20), 1);
  paint_rectangle(30, 0, 31, 74, 'X');
  EXPECT_EQ(place_checkpoints_along_road(why, sizeof why), 0);
  EXPECT_NE(std::string(why).find("round"), std::string::npos) << why;
  ASSERT_EQ(doc.checkpoint_count, 2);
  EXPECT_EQ(doc.checkpoint_gy[1], 20);
}

// A ring of road three blocks (six cells) wide, the start on its left side's right-hand block,
// where the grid has room. High up and far to the right no block below the start takes the last
// checkpoint's two digits where the cars' heading home brings them into the start box: Ctrl+K
// leaves that one problem, which names the fix; with the start moved down as it says, none.
TEST(EditAlong, ANarrowRingsLastProblemNamesItsFix) {
  start_rules();
  struct Case {
    int left, start_gy, moved_gy; // moved_gy 0: Ctrl+K needs no help
  } cases[] = {{4, 20, 0}, {22, 20, 30}, {34, 20, 40}, {34, 30, 40}};
  for (const Case &c : cases) {
    SCOPED_TRACE("ring from block " + std::to_string(c.left) + ", start row " + std::to_string(c.start_gy));
    new_document();
    clear_history();
    paint_rectangle(c.left, 8, c.left + 30, 60, '#');
    paint_rectangle(c.left + 3, 11, c.left + 27, 57, '.');
    ASSERT_EQ(place_start(c.left + 2, c.start_gy), 1);
    char why[256] = "";
    ASSERT_GT(place_checkpoints_along_road(why, sizeof why), 2) << why;
    if (c.moved_gy) {
      ASSERT_EQ(compile_document(), 1) << first_problem();
      EXPECT_NE(first_problem().find("move the start lower down the road"), std::string::npos) << first_problem();
      doc.checkpoint_count = 0; // Ctrl+K places them all again
      ASSERT_EQ(place_start(c.left + 2, c.moved_gy), 1);
    }
    expect_placed_cleanly(12);
  }
}

} // namespace
