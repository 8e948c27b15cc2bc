// What the editor's problem list says: the rules' advice in the editor's words, with the start
// judged as soon as it stands, the driving line a rule measured from kept for the map to draw, and
// warnings of road narrower than the guide's width, each with its place.
#include <gtest/gtest.h>

#include <string>

#include "edit_support.h"
#include "tools/edit/edit.h"

namespace {

// The problems' texts, one a line.
std::string problem_texts() {
  std::string all;
  for (int p = 0; p < track_problem_count; p++) all += std::string(track_problems[p].rule) + "\n";
  return all;
}

// A ring of road five blocks wide on a new track, ground inside it.
void draw_ring() {
  new_document();
  clear_history();
  paint_rectangle(8, 10, 60, 55, '#');
  paint_rectangle(13, 15, 55, 50, '.');
}

TEST(EditAdvice, TheStartsAdviceIsWhatToDoInTheEditor) {
  start_rules();
  struct Case {
    const char *why;
    int start_gx, start_gy; // NO_BLOCK: no start
    const char *said;
  } cases[] = {
      {"no start", NO_BLOCK, NO_BLOCK, "has no start cell: choose Start (S) and click on a stretch that runs upwards"},
      // On the top row of the ring's top the road runs across: said at once, before any checkpoint
      // stands; a row lower there is road enough above the grid, and the warning says it.
      {"a start on the top edge of a stretch that runs across", 30, 10,
       "the road must run straight up from the start grid: choose Start (S) and click on a stretch that runs upwards"},
      {"a start on a stretch that runs across", 30, 13,
       "the road runs across at the start: cars start facing up, so choose Start (S) and click on a stretch that runs "
       "upwards"},
      {"a start whose grid runs off the road to its left", 8, 40,
       "is not on road: the cars stand in a row to the left of the start, so choose Start (S) and click further right"},
      {"no checkpoints yet", 11, 40, "needs checkpoints 0 and 1 at least: choose Checkpoint (K) and click on the road"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    draw_ring();
    if (c.start_gx != NO_BLOCK) {
      ASSERT_EQ(place_start(c.start_gx, c.start_gy), 1);
    }
    EXPECT_GT(compile_document(), 0);
    std::string texts = problem_texts();
    for (int w = 0; w < track_warning_count; w++) texts += std::string(track_warnings[w].rule) + "\n";
    EXPECT_NE(texts.find(c.said), std::string::npos) << texts;
    EXPECT_EQ(texts.find(" in the grid"), std::string::npos) << "the source's words: " << texts;
  }
}

// A barrier beside the road up from the start: the message gives the distance found and the one
// needed, and the problem keeps the driving line it was measured from.
TEST(EditAdvice, ABarrierTooCloseSaysHowCloseAndKeepsTheLineMeasured) {
  start_rules();
  draw_ring();
  ASSERT_EQ(place_start(11, 40), 1);
  char why[256] = "";
  ASSERT_GT(place_checkpoints_along_road(why, sizeof why), 2) << why;
  ASSERT_EQ(compile_document(), 0);
  begin_change();
  ASSERT_GT(paint_rectangle(12, 30, 12, 30, 'X'), 0); // on the inner edge of the ring's left side
  end_change();
  ASSERT_GT(compile_document(), 0);
  const TrackProblem *close = nullptr;
  for (int p = 0; p < track_problem_count; p++)
    if (std::string(track_problems[p].rule).find("barrier too close") != std::string::npos) close = &track_problems[p];
  ASSERT_NE(close, nullptr) << problem_texts();
  std::string rule = close->rule;
  EXPECT_NE(rule.find(" cells from the line, where "), std::string::npos) << rule;
  EXPECT_NE(rule.find(" are needed"), std::string::npos) << rule;
  EXPECT_GE(close->line_x0, 0);
  EXPECT_GE(close->line_y1, 0);
  EXPECT_NE(close->line_x0 * 100000 + close->line_y0, close->line_x1 * 100000 + close->line_y1) << "a line, not a point";
}

// A ring three blocks (six cells) wide takes its checkpoints with no problem, and the list warns
// that its road is narrower than the guide's eight cells, naming the place; rings of eight cells
// and more have no such warning.
TEST(EditAdvice, RoadNarrowerThanTheGuidesWidthIsWarnedOf) {
  start_rules();
  struct Case {
    int inset; // blocks of road on each side of the ring
    int warned;
  } cases[] = {{3, 1}, {4, 0}, {6, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE("road " + std::to_string(2 * c.inset) + " cells wide");
    new_document();
    clear_history();
    paint_rectangle(4, 8, 34, 60, '#');
    paint_rectangle(4 + c.inset, 8 + c.inset, 34 - c.inset, 60 - c.inset, '.');
    ASSERT_EQ(place_start(4 + c.inset - 1, 40), 1);
    char why[256] = "";
    ASSERT_GT(place_checkpoints_along_road(why, sizeof why), 2) << why;
    ASSERT_EQ(compile_document(), 0) << problem_texts();
    if (!c.warned) {
      EXPECT_EQ(track_warning_count, 0) << (track_warning_count ? track_warnings[0].rule : "");
      continue;
    }
    ASSERT_GT(track_warning_count, 0);
    const TrackProblem *w = &track_warnings[0];
    EXPECT_NE(std::string(w->rule).find("cells wide here, under the 8 the guide asks for"), std::string::npos)
        << w->rule;
    EXPECT_TRUE(is_road_surface(draft_cell(w->x, w->y)));
  }
}

// The shipped tracks start on long straights up: no warning about the start.
TEST(EditAdvice, NoShippedTrackStartsAcrossTheRoad) {
  start_rules();
  for (int n = 1; n <= TRACK_COUNT; n++) {
    SCOPED_TRACE("track " + std::to_string(n));
    ASSERT_EQ(open_shipped_source(n), "");
    EXPECT_EQ(compile_document(), 0);
    for (int w = 0; w < track_warning_count; w++)
      EXPECT_EQ(std::string(track_warnings[w].rule).find("at the start"), std::string::npos) << track_warnings[w].rule;
  }
}

} // namespace
