// The editor's changes: what each tool paints, undo and redo of every kind of change, and the
// checkpoints renumbered in driving order as they are inserted, deleted and moved.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "edit_support.h"
#include "tools/edit/edit.h"

namespace {

// Blocks of the grid holding symbol c.
int count_symbol(int c) {
  int n = 0;
  for (int gy = 0; gy < doc.blocks; gy++)
    for (int gx = 0; gx < doc.blocks; gx++) n += ground_at(gx, gy) == c;
  return n;
}

// The grid row as the source writes it.
std::string row_text(int gy) {
  char row[MAP_CELLS + 1];
  written_row(gy, row);
  return row;
}

void fresh_document() {
  new_document();
  clear_history();
}

TEST(EditTools, EachToolPaintsTheBlocksItShould) {
  struct Case {
    const char *name;
    std::function<int()> paint;
    int blocks;                  // blocks changed, worked out by hand
    std::vector<int> inside;     // blocks (gx, gy pairs) that must be road
    std::vector<int> outside;    // blocks that must stay grass
  } cases[] = {
      {"brush 1", [] { return paint_brush(10, 10, 1, '#'); }, 1, {10, 10}, {11, 10, 9, 10}},
      {"brush 2 reaches right and down", [] { return paint_brush(10, 10, 2, '#'); }, 4, {10, 10, 11, 11}, {9, 9, 12, 10}},
      {"brush 3 centred", [] { return paint_brush(10, 10, 3, '#'); }, 9, {9, 9, 11, 11}, {8, 10, 12, 10}},
      {"brush 5 centred", [] { return paint_brush(10, 10, 5, '#'); }, 25, {8, 8, 12, 12}, {7, 10, 13, 10}},
      {"brush cut at the corner", [] { return paint_brush(0, 0, 5, '#'); }, 9, {0, 0, 2, 2}, {3, 0}},
      {"line across", [] { return paint_line(2, 5, 12, 5, 1, '#'); }, 11, {2, 5, 12, 5}, {1, 5, 13, 5, 7, 4}},
      // Each diagonal step of brush 1 goes sideways first, so that every block shares an edge with
      // the one before: (0,0) (1,0) (1,1) (2,1) (2,2) (3,2) (3,3).
      {"diagonal line, brush 1", [] { return paint_line(0, 0, 3, 3, 1, '#'); }, 7, {1, 0, 2, 1, 3, 2, 3, 3}, {0, 1, 1, 2, 2, 3}},
      // Two blocks across for each one down: (0,0) (1,0) (1,1) (2,1) (3,1) (3,2) (4,2).
      {"shallow line, brush 1", [] { return paint_line(0, 0, 4, 2, 1, '#'); }, 7, {1, 0, 3, 1, 4, 2}, {0, 1, 2, 0, 2, 2}},
      // Four 2 x 2 squares down the diagonal, each overlapping the last in one block: 4 + 3 * 3.
      {"diagonal line, brush 2", [] { return paint_line(0, 0, 3, 3, 2, '#'); }, 13, {0, 0, 4, 4, 1, 0}, {4, 0}},
      {"rectangle from any corner", [] { return paint_rectangle(8, 6, 3, 2, '#'); }, 30, {3, 2, 8, 6}, {2, 2, 9, 6, 3, 7}},
      {"fill takes the whole field", [] { return flood_fill(40, 40, '#'); }, 75 * 75, {0, 0, 74, 74}, {}},
      // Symbols that are no ground: the row would lose its end, or read as a mark.
      {"no symbol", [] { return paint_brush(10, 10, 5, 0); }, 0, {}, {10, 10}},
      {"a space", [] { return paint_rectangle(1, 1, 9, 9, ' '); }, 0, {}, {5, 5}},
      {"a digit", [] { return paint_line(1, 1, 9, 9, 1, '7'); }, 0, {}, {5, 5}},
      {"the start's S", [] { return flood_fill(1, 1, 'S'); }, 0, {}, {1, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh_document();
    EXPECT_EQ(c.paint(), c.blocks);
    EXPECT_EQ(count_symbol('#'), c.blocks);
    for (size_t i = 0; i < c.inside.size(); i += 2) EXPECT_EQ(ground_at(c.inside[i], c.inside[i + 1]), '#');
    for (size_t i = 0; i < c.outside.size(); i += 2) EXPECT_EQ(ground_at(c.outside[i], c.outside[i + 1]), '.');
  }
}

// A fill stops at other ground: the inside of a ring of road, and nothing beyond it.
TEST(EditTools, FillStopsAtOtherGroundAndPasteCopiesARectangle) {
  fresh_document();
  paint_rectangle(10, 10, 20, 20, '#');
  paint_rectangle(12, 12, 18, 18, '.');
  EXPECT_EQ(flood_fill(15, 15, 's'), 49);
  EXPECT_EQ(ground_at(11, 11), '#');
  EXPECT_EQ(ground_at(5, 5), '.');
  copy_rectangle(20, 20, 9, 9); // any two corners
  EXPECT_EQ(clip.width, 12);
  EXPECT_EQ(clip.height, 12);
  // Cut at the grid's edge to its top-left 5 x 5: grass along the top and left edges (9 blocks),
  // road and sand in the other 16.
  EXPECT_EQ(paste_clip(70, 70), 16);
  EXPECT_EQ(ground_at(70, 74), '.');
  EXPECT_EQ(ground_at(71, 71), '#');
  EXPECT_EQ(ground_at(73, 74), 's');
}

// Undo brings back the text before each change, redo the text after it, for every kind of change.
TEST(EditHistory, EveryChangeUndoesAndRedoesToTheSameText) {
  struct Case {
    const char *name;
    std::function<void()> change;
  } cases[] = {
      {"brush", [] { paint_brush(30, 30, 5, '#'); }},
      {"line", [] { paint_line(1, 1, 60, 40, 3, 's'); }},
      {"rectangle", [] { paint_rectangle(5, 5, 50, 9, 'X'); }},
      {"fill", [] { flood_fill(44, 44, '#'); }},
      {"fill inside the road", [] { flood_fill(20, 25, 's'); }},
      {"paste", [] { copy_rectangle(10, 10, 30, 30); paste_clip(50, 50); }},
      {"start", [] { place_start(20, 40); }},
      {"start removed", [] { remove_start(); }},
      {"checkpoint added", [] { add_checkpoint(20, 50); }},
      {"checkpoint inserted", [] { insert_checkpoint(1, 24, 30); }},
      {"checkpoint deleted", [] { delete_checkpoint(0); }},
      {"checkpoint moved", [] { move_checkpoint(1, 22, 14); }},
      {"checkpoint renumbered", [] { renumber_checkpoint(2, 0); }},
      {"code added to the legend", [] { paint_brush(3, 3, 1, symbol_for_code(CELL_CRAWL)); }},
      {"title", [] { set_document_title("Mud Pie"); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh_document();
    // A track with something of everything to change: a road, a start and three checkpoints.
    paint_rectangle(18, 10, 26, 60, '#');
    place_start(22, 45);
    add_checkpoint(22, 20);
    add_checkpoint(22, 55);
    add_checkpoint(19, 30);
    std::string before = text_of_document();
    begin_change();
    c.change();
    end_change();
    std::string after = text_of_document();
    ASSERT_NE(after, before) << "the change must change the track";
    ASSERT_EQ(can_undo(), 1);
    EXPECT_EQ(undo_change(), 1);
    EXPECT_EQ(text_of_document(), before);
    EXPECT_EQ(can_undo(), 0);
    EXPECT_EQ(redo_change(), 1);
    EXPECT_EQ(text_of_document(), after);
    EXPECT_EQ(redo_change(), 0) << "nothing more to redo";
  }
}

// Hundreds of steps go back one by one to the first text; a new change after an undo drops the
// steps that were undone; a change that changes nothing leaves no step.
TEST(EditHistory, LongHistoriesGoBackStepByStep) {
  fresh_document();
  std::vector<std::string> texts{text_of_document()};
  for (int i = 0; i < 600; i++) {
    begin_change();
    paint_brush(i % 75, (i * 7) % 75, 1 + i % 3, i % 2 ? '#' : 's');
    end_change();
    texts.push_back(text_of_document());
  }
  for (int i = 600; i > 0; i--) {
    ASSERT_EQ(text_of_document(), texts[i]);
    ASSERT_EQ(undo_change(), 1);
  }
  EXPECT_EQ(text_of_document(), texts[0]);
  EXPECT_EQ(undo_change(), 0);
  redo_change();
  EXPECT_EQ(text_of_document(), texts[1]);
  begin_change();
  paint_brush(70, 70, 1, 'X');
  end_change();
  EXPECT_EQ(can_redo(), 0);
  begin_change();
  paint_brush(70, 70, 1, 'X');
  end_change();
  undo_change();
  EXPECT_EQ(text_of_document(), texts[1]) << "the repeated stroke left no step of its own";
}

struct Block {
  int gx, gy;
};

std::vector<Block> checkpoint_blocks() {
  std::vector<Block> blocks;
  for (int k = 0; k < doc.checkpoint_count; k++) blocks.push_back({doc.checkpoint_gx[k], doc.checkpoint_gy[k]});
  return blocks;
}

void expect_blocks(const std::vector<Block> &expected) {
  std::vector<Block> got = checkpoint_blocks();
  ASSERT_EQ(got.size(), expected.size());
  for (size_t k = 0; k < got.size(); k++) {
    EXPECT_EQ(got[k].gx, expected[k].gx) << "checkpoint " << k;
    EXPECT_EQ(got[k].gy, expected[k].gy) << "checkpoint " << k;
  }
}

TEST(EditMarks, InsertAndDeleteRenumberTheRestInDrivingOrder) {
  fresh_document();
  for (int k = 0; k < 5; k++) ASSERT_EQ(add_checkpoint(10, 10 + 5 * k), 1);
  EXPECT_EQ(row_text(20).substr(9, 3), ".2.");
  ASSERT_EQ(insert_checkpoint(2, 30, 30), 1);
  expect_blocks({{10, 10}, {10, 15}, {30, 30}, {10, 20}, {10, 25}, {10, 30}});
  EXPECT_EQ(row_text(20).substr(9, 3), ".3.") << "the old 2 is written as 3";
  ASSERT_EQ(delete_checkpoint(0), 1);
  expect_blocks({{10, 15}, {30, 30}, {10, 20}, {10, 25}, {10, 30}});
  EXPECT_EQ(row_text(15).substr(9, 3), ".0.");
  ASSERT_EQ(renumber_checkpoint(4, 1), 1);
  expect_blocks({{10, 15}, {10, 30}, {30, 30}, {10, 20}, {10, 25}});
  ASSERT_EQ(move_checkpoint(2, 40, 40), 1);
  expect_blocks({{10, 15}, {10, 30}, {40, 40}, {10, 20}, {10, 25}});
  EXPECT_EQ(delete_checkpoint(5), 0) << "no checkpoint 5";
  EXPECT_EQ(renumber_checkpoint(0, 9), 0) << "no number 9 to take";
}

// Where an inserted checkpoint goes: the number that lengthens the route least.
TEST(EditMarks, BestInsertPositionFollowsTheRoute) {
  fresh_document();
  place_start(10, 60);
  add_checkpoint(10, 70); // 0, beside the start
  add_checkpoint(10, 20); // 1, up the straight
  add_checkpoint(60, 20); // 2, across the top
  add_checkpoint(60, 60); // 3, down the far side
  struct Case {
    const char *where;
    int gx, gy;
    int expected;
  } cases[] = {
      {"on the start straight", 10, 40, 1},
      {"along the top", 35, 18, 2},
      {"on the far side", 62, 40, 3},
      {"on the way back to the start", 35, 62, 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.where);
    EXPECT_EQ(best_insert_position(c.gx, c.gy), c.expected);
  }
}

// Marks keep apart so that the source always reads them back; a renumbering that would run two
// numbers together, or a mark with no room for two digits, is refused and changes nothing.
TEST(EditMarks, MarksThatWouldReadBackWronglyAreRefused) {
  fresh_document();
  ASSERT_EQ(place_start(20, 20), 1);
  struct Case {
    const char *why;
    int gx, gy;
  } refused[] = {
      {"on the start", 20, 20},
      {"right of the start, digits would touch it", 21, 20},
      {"two to the right, no block between", 22, 20},
      {"left of the start", 18, 20},
      {"no room for a second digit at the last column", 74, 3},
      {"outside the grid", -1, 3},
  };
  for (const Case &c : refused) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(add_checkpoint(c.gx, c.gy), 0);
    EXPECT_EQ(doc.checkpoint_count, 0);
  }
  EXPECT_EQ(add_checkpoint(23, 20), 1) << "one block between is enough";
  // A source may write a 9 with a 5 two blocks to its right; inserting a checkpoint before both
  // would make the 9 a 10 and the row read "105", so it is refused.
  std::string source = "title Close\nscale 10\nlegend\n# road\n. 10 grass\ngrid\n";
  for (int r = 0; r < 15; r++)
    source += std::string(r == 1 ? "#0##1##2##3##4#" : r == 5 ? "#6##7##8##9.5##" : "###############") + "\n";
  source += "end\n";
  char why[256] = "";
  ASSERT_EQ(document_from_text(source.c_str(), why, sizeof why), 1) << why;
  ASSERT_EQ(doc.checkpoint_count, 10);
  EXPECT_EQ(insert_checkpoint(0, 7, 10), 0);
  EXPECT_EQ(text_of_document(), source);
  EXPECT_EQ(add_checkpoint(7, 10), 1) << "a 10 of its own fits";
}

} // namespace
