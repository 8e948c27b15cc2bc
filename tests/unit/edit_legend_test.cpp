// A new track's scale and title, and legend entries renamed and removed: the source the document
// writes says what was asked, and a ground still painted on the grid is never taken out of it.
#include <gtest/gtest.h>

#include <string>

#include "edit_support.h"
#include "tools/edit/edit.h"

namespace {

TEST(EditLegend, NewTrackTakesTheScaleAndTitleAsked) {
  struct Case {
    int scale;
    const char *title;
    int done;
    int blocks;
  } cases[] = {{1, "Cell by Cell", 1, 150}, {3, "", 1, 50}, {5, "Fives", 1, 30}, {4, "Four", 0, 0}, {0, "None", 0, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.scale);
    new_document();
    EXPECT_EQ(new_document_at(c.scale, c.title), c.done);
    if (!c.done) {
      EXPECT_EQ(doc.scale, 2) << "a refused scale leaves the document as it was";
      continue;
    }
    EXPECT_EQ(doc.blocks, c.blocks);
    EXPECT_EQ(doc.modified, 0);
    char title[TITLE_SIZE];
    document_title(title, sizeof title);
    EXPECT_STREQ(title, c.title[0] ? c.title : "Untitled");
    // The text reads back as the same document.
    std::string text = text_of_document();
    char why[256] = "";
    ASSERT_EQ(document_from_text(text.c_str(), why, sizeof why), 1) << why;
    EXPECT_EQ(doc.scale, c.scale);
    EXPECT_EQ(text_of_document(), text);
  }
}

TEST(EditLegend, EntriesRenamedAndRemovedOnlyWhenUnused) {
  new_document();
  ASSERT_EQ(rename_symbol('s', "  golden sand  "), 1);
  char name[64];
  symbol_name('s', name, sizeof name);
  EXPECT_STREQ(name, "golden sand");
  EXPECT_NE(text_of_document().find("\ns 14 golden sand\n"), std::string::npos);
  ASSERT_EQ(rename_symbol('s', ""), 1);
  EXPECT_NE(text_of_document().find("\ns 14\n"), std::string::npos);
  EXPECT_EQ(rename_symbol('q', "no such"), 0);

  // Grass covers the whole new grid: it stays. Sand painted once stays until it is painted over.
  EXPECT_EQ(remove_symbol('.'), 0);
  paint_brush(5, 5, 1, 's');
  EXPECT_EQ(remove_symbol('s'), 0);
  paint_brush(5, 5, 1, '.');
  EXPECT_EQ(remove_symbol('s'), 1);
  EXPECT_EQ(symbol_meaning('s'), SYMBOL_UNKNOWN);
  EXPECT_EQ(text_of_document().find("\ns 14"), std::string::npos);
  EXPECT_EQ(remove_symbol('s'), 0) << "already gone";
  // The ground under a mark is the road's: road stays while the start stands on it.
  paint_brush(10, 10, 1, '#');
  ASSERT_EQ(place_start(10, 10), 1);
  EXPECT_EQ(remove_symbol('#'), 0);
  char symbols[16];
  EXPECT_EQ(legend_symbols(symbols, sizeof symbols), 3);
}

} // namespace
