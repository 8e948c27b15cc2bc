// The editor's document: sources and maps read and written back exactly, and files it cannot hold
// refused with a reason while the open track stays as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "test_support.h"
#include "edit_support.h"
#include "tools/edit/edit.h"

namespace {

// A name in the test's folder with no file behind it: writing there asks nothing.
std::string new_temp_path(const std::string &name) {
  std::string path = write_temp_file(name, "", 0);
  remove(path.c_str());
  return path;
}

std::string shipped_source(int n) { return source_dir() + "/tracks/track" + std::to_string(n) + ".txt"; }
std::string shipped_map(int n) { return build_dir() + "/game/track" + std::to_string(n) + ".map"; }

// Every shipped source opens, saves to the same bytes, and exports the map the build's compiler
// wrote from it.
TEST(EditDocument, ShippedSourcesRoundTripAndExportTheBuildsMaps) {
  start_rules();
  for (int n = 1; n <= TRACK_COUNT; n++) {
    SCOPED_TRACE("track " + std::to_string(n));
    char why[512] = "";
    ASSERT_EQ(open_track(shipped_source(n).c_str(), why, sizeof why), 1) << why;
    EXPECT_EQ(doc.modified, 0);
    EXPECT_GE(doc.checkpoint_count, 2);
    EXPECT_NE(doc.start_gx, NO_BLOCK);
    std::string saved = new_temp_path("saved.txt");
    ASSERT_EQ(save_track(saved.c_str(), why, sizeof why), 1) << why;
    EXPECT_EQ(read_file(saved), read_file(shipped_source(n)));
    std::string exported = new_temp_path("saved.map");
    ASSERT_EQ(export_track(exported.c_str(), why, sizeof why), 1) << why;
    EXPECT_EQ(read_file(exported), read_file(shipped_map(n)));
    // Opened again, the saved file gives the same document text.
    std::string first = text_of_document();
    ASSERT_EQ(open_track(saved.c_str(), why, sizeof why), 1) << why;
    EXPECT_EQ(text_of_document(), first);
  }
}

std::string repeated(const std::string &line, int times) {
  std::string text;
  for (int i = 0; i < times; i++) text += line;
  return text;
}

// Line ends, a missing last line end, comments anywhere, spaces and odd names all come back as
// they were written.
TEST(EditDocument, HandWrittenDetailsRoundTrip) {
  std::string grid;
  for (int r = 0; r < 3; r++) grid += std::string(r == 1 ? "#S#" : "###") + "\r\n";
  const std::vector<std::string> sources = {
      "; comment first\r\ntitle  Two  Spaces \r\nscale 50\r\nlegend\r\n; inside the legend\r\n# road  asphalt here\r\n"
      ". 10\r\ngrid\r\n" + grid + "end\r\n; after the end\r\n",
      "title No last line end\nscale 50\nlegend\n# road\ngrid\n###\n#0#\n#1#\nend",
      // A run of digits far past any checkpoint number is no mark and stays ground as written.
      "title Digits\nscale 15\nlegend\n# road\ngrid\n##########\n9999999999\n0#1#######\n" + repeated("##########\n", 7) +
          "end\n",
  };
  for (const std::string &source : sources) {
    SCOPED_TRACE(source);
    char why[256] = "";
    ASSERT_EQ(document_from_text(source.c_str(), why, sizeof why), 1) << why;
    EXPECT_EQ(text_of_document(), source);
  }
}

// A map opens as a source at scale 1 whose export is the same map, marks included.
TEST(EditDocument, AMapOpensAtScaleOneAndExportsToItself) {
  start_rules();
  for (int n : {1, 7, 12}) {
    SCOPED_TRACE("track " + std::to_string(n));
    char why[512] = "";
    ASSERT_EQ(open_track(shipped_map(n).c_str(), why, sizeof why), 1) << why;
    EXPECT_EQ(doc.scale, 1);
    EXPECT_EQ(doc.path[0], '\0') << "a map is saved as a new source";
    EXPECT_EQ(doc.modified, 0) << "a map just opened holds nothing unsaved";
    std::string exported = new_temp_path("from-map.map");
    ASSERT_EQ(export_track(exported.c_str(), why, sizeof why), 1) << why;
    EXPECT_EQ(read_file(exported), read_file(shipped_map(n)));
    // Its source text reads back to the same document.
    std::string text = text_of_document();
    ASSERT_EQ(document_from_text(text.c_str(), why, sizeof why), 1) << why;
    EXPECT_EQ(text_of_document(), text);
  }
}

// Files the editor cannot hold: each is refused with its reason and the open track is kept.
TEST(EditDocument, DamagedAndForeignFilesAreRefusedAndLoseNothing) {
  start_rules();
  std::string map = read_file(shipped_map(2));
  std::string wrong_version = map;
  wrong_version[MAP_SIGNATURE_SIZE] = 9;
  std::string source = read_file(shipped_source(2));
  std::string short_grid = source.substr(0, source.find("\nend")) ;
  short_grid = short_grid.substr(0, short_grid.rfind('\n')) + "\nend\n";
  // The compiler names the line of the short grid's "end", its last line.
  std::string short_grid_place =
      "wrong number of rows: line " + std::to_string(std::count(short_grid.begin(), short_grid.end(), '\n')) + ": the grid has";
  std::string no_scale = source;
  no_scale.replace(no_scale.find("scale"), 5, "scarf");
  struct Case {
    const char *name;
    std::string bytes;
    const char *reason; // part of the message
  } cases[] = {
      {"empty.txt", "", "no 'grid' line"},
      {"picture.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "neither a track source nor a track map"},
      {"notes.txt", "shopping: eggs, milk\n", "no 'grid' line"},
      {"cut.map", map.substr(0, MAP_FILE_SIZE / 2), "of its 22500 cells"},
      {"version.map", wrong_version, "version 9, not 1"},
      {"short.txt", short_grid, short_grid_place.c_str()},
      {"noscale.txt", no_scale, "scale"},
      // 2^32 + 1 cut to an int would be scale 1.
      {"hugescale.txt", "title Huge\nscale 4294967297\nlegend\n# road\ngrid\n###\n#S#\n###\nend\n", "usable 'scale'"},
  };
  char why[512] = "";
  ASSERT_EQ(open_track(shipped_source(5).c_str(), why, sizeof why), 1) << why;
  begin_change();
  paint_brush(3, 3, 1, 'X');
  end_change();
  std::string before = text_of_document();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = write_temp_file(c.name, c.bytes.data(), c.bytes.size());
    why[0] = '\0';
    EXPECT_EQ(open_track(path.c_str(), why, sizeof why), 0);
    EXPECT_NE(std::string(why).find(c.reason), std::string::npos) << why;
    EXPECT_EQ(text_of_document(), before);
    EXPECT_EQ(doc.modified, 1);
    EXPECT_EQ(can_undo(), 1) << "the history of the open track is kept";
  }
  EXPECT_EQ(open_track("no/such/file.txt", why, sizeof why), 0);
  EXPECT_NE(std::string(why).find("cannot open"), std::string::npos) << why;
}

// Export refuses a track that breaks a rule and names it; nothing is written.
TEST(EditDocument, ExportRefusesATrackWithAProblem) {
  start_rules();
  new_document();
  std::string path = new_temp_path("never.map");
  char why[512] = "";
  EXPECT_EQ(export_track(path.c_str(), why, sizeof why), 0);
  EXPECT_NE(std::string(why).find("has no start cell"), std::string::npos) << why;
  EXPECT_EQ(fopen(path.c_str(), "rb"), nullptr);
}

// A line of road drawn with brush 1 on a diagonal from a road's corner stays one road with it; road
// that touches the rest only at a corner is named by the rules.
TEST(EditDocument, ADiagonalLineOfRoadStaysOneRoad) {
  start_rules();
  char why[512] = "";
  ASSERT_EQ(open_track(shipped_source(1).c_str(), why, sizeof why), 1) << why;
  // A road block whose right and lower neighbours are off the road: the line leaves it down and right.
  int road = road_symbol(), from_x = -1, from_y = -1;
  for (int gy = 10; gy < doc.blocks - 20 && from_x < 0; gy++)
    for (int gx = 10; gx < doc.blocks - 20 && from_x < 0; gx++)
      if (ground_at(gx, gy) == road && ground_at(gx + 1, gy) != road && ground_at(gx, gy + 1) != road &&
          ground_at(gx + 1, gy + 1) != road && ground_at(gx + 2, gy + 2) != road)
        from_x = gx, from_y = gy;
  ASSERT_GE(from_x, 0) << "no corner of road on track 1";
  auto falls_apart = [] {
    compile_document();
    for (int i = 0; i < track_problem_count; i++)
      if (strstr(track_problems[i].rule, "road falls apart")) return true;
    return false;
  };
  EXPECT_FALSE(falls_apart()) << "track 1 as shipped";
  int grass = ground_at(from_x + 1, from_y);
  begin_change();
  paint_line(from_x, from_y, from_x + 6, from_y + 6, 1, road);
  end_change();
  EXPECT_FALSE(falls_apart()) << "the line is joined to the road along edges";
  // The same blocks with the steps between them taken away touch only at their corners.
  for (int k = 0; k < 6; k++) paint_brush(from_x + k + 1, from_y + k, 1, grass);
  EXPECT_TRUE(falls_apart()) << "blocks touching only at corners";
}

} // namespace
