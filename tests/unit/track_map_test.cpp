// The track map file loader on a table of small files, the bounds-checked lookup and cell classes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "track/track.h"
#include "test_support.h"

namespace {

int alerts_raised = 0;
std::string alert_file, alert_reason;
void count_alert(const char *filename, const char *reason) {
  alerts_raised++;
  alert_file = filename;
  alert_reason = reason;
}

// A map file image: header with the given signature and version, then `cells` cell bytes whose
// value is (offset * 7 + 3) mod 251, so a misplaced byte shows.
std::vector<unsigned char> map_file(const char *signature, int version, int cells, int extra = 0) {
  std::vector<unsigned char> bytes(MAP_HEADER_SIZE + cells + extra);
  memcpy(bytes.data(), signature, MAP_SIGNATURE_SIZE);
  for (int b = 0; b < 4; b++) bytes[MAP_SIGNATURE_SIZE + b] = (unsigned char)((unsigned)version >> (8 * b));
  for (int i = 0; i < cells + extra; i++) bytes[MAP_HEADER_SIZE + i] = (unsigned char)((i * 7 + 3) % 251);
  return bytes;
}

unsigned char cell_byte(int offset) { return (unsigned char)((offset * 7 + 3) % 251); }

class TrackMapTest : public ::testing::Test {
protected:
  void SetUp() override {
    start_headless_allegro();
    invalid_map_alert = count_alert;
    alerts_raised = 0;
    alert_file.clear();
    alert_reason.clear();
    memset(track_map, 0xEE, sizeof track_map); // the previous track, to see what a load keeps
  }
};

struct LoadCase {
  const char *why;
  std::vector<unsigned char> bytes;
  int result;
  const char *reason; // what the alert says is wrong; null when no alert is raised
};

// Every file that is not a whole valid map is refused with the alert and leaves the old map; a
// whole one replaces every cell.
TEST_F(TrackMapTest, LoaderOnATableOfFiles) {
  const char good[6] = {'r', 'a', 'c', 'e', 'r', 0};
  const char upper[6] = {'R', 'a', 'c', 'e', 'r', 0};
  const char no_zero[6] = {'r', 'a', 'c', 'e', 'r', 's'};
  std::vector<unsigned char> short_header = map_file(good, 1, 0);
  short_header.resize(9);
  const LoadCase cases[] = {
      {"a whole map", map_file(good, 1, MAP_BYTES), 1, nullptr},
      {"bytes after the cells are never read", map_file(good, 1, MAP_BYTES, 500), 1, nullptr},
      {"about half the cells", map_file(good, 1, 11000 - MAP_HEADER_SIZE), -1, "10990 of its 22500 cells"},
      {"one cell short", map_file(good, 1, MAP_BYTES - 1), -1, "22499 of its 22500 cells"},
      {"a header and no cells", map_file(good, 1, 0), -1, "0 of its 22500 cells"},
      {"version 2", map_file(good, 2, MAP_BYTES), -1, "version 2, not 1"},
      {"version 0", map_file(good, 0, MAP_BYTES), -1, "version 0, not 1"},
      {"version 1 in big-endian order is 16777216", map_file(good, 0x01000000, MAP_BYTES), -1,
       "version 16777216, not 1"},
      {"upper-case signature", map_file(upper, 1, MAP_BYTES), -1, "the signature is not \"racer\""},
      {"signature without its zero byte", map_file(no_zero, 1, MAP_BYTES), -1, "the signature is not \"racer\""},
      {"wrong signature and cells ending early", map_file(upper, 1, 100), -1, "the signature is not \"racer\""},
      {"too short for the header", short_header, -1, "9 bytes, too short for the 10-byte header"},
      {"an empty file", {}, -1, "0 bytes, too short for the 10-byte header"},
  };
  int n = 0;
  for (const LoadCase &c : cases) {
    SCOPED_TRACE(c.why);
    SetUp();
    std::string path = write_temp_file("case" + std::to_string(n++) + ".map", c.bytes.data(), c.bytes.size());
    EXPECT_EQ(load_track_map(path.c_str()), c.result);
    EXPECT_EQ(alerts_raised, c.reason ? 1 : 0);
    if (c.reason) {
      EXPECT_EQ(alert_file, path);
      EXPECT_EQ(alert_reason, c.reason);
    }
    int wrong = 0;
    for (int i = 0; i < MAP_BYTES; i++) {
      unsigned char want = c.result == 1 ? cell_byte(i) : 0xEE;
      if (track_map[i] != want) wrong++;
    }
    EXPECT_EQ(wrong, 0) << "cells not as expected";
  }
}

// What cannot be read as a file, a FIFO without a writer (which would block the menu), a folder
// or a device without end, counts as missing: no alert, the map kept, and at once.
TEST_F(TrackMapTest, OnlyRegularFilesAreRead) {
  std::vector<unsigned char> whole = map_file(MAP_SIGNATURE, 1, MAP_BYTES);
  std::string folder = write_temp_file("regular.map", whole.data(), whole.size());
  folder = folder.substr(0, folder.rfind('/'));
  std::string fifo = folder + "/fifo.map";
  unlink(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string link = folder + "/link.map";
  unlink(link.c_str());
  ASSERT_EQ(symlink((folder + "/regular.map").c_str(), link.c_str()), 0);
  const struct {
    std::string path;
    int result;
    const char *fault; // why the loader says it left the map
  } cases[] = {
      {fifo, 0, "cannot open: not a regular file"},
      {folder, 0, "cannot open: not a regular file"},
      {"/dev/zero", 0, "cannot open: not a regular file"},
      {"/dev/null", 0, "cannot open: not a regular file"},
      {link, 1, ""},
      {"no-such-track.map", 0, "missing"},
      {folder + "/regular.map/track1.map", 0, "missing"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path);
    SetUp();
    EXPECT_EQ(load_track_map(c.path.c_str()), c.result);
    EXPECT_EQ(alerts_raised, 0);
    EXPECT_EQ(track_map[0], c.result == 1 ? cell_byte(0) : 0xEE);
    EXPECT_STREQ(track_map_fault, c.fault);
  }
}

TEST_F(TrackMapTest, MissingFileIsSilentAndKeepsTheMap) {
  EXPECT_EQ(load_track_map("no-such-track.map"), 0);
  EXPECT_EQ(alerts_raised, 0);
  EXPECT_EQ(track_map[0], 0xEE);
  EXPECT_EQ(track_map[MAP_BYTES - 1], 0xEE);
}

TEST_F(TrackMapTest, FileOrderIsColumnMajor) {
  std::vector<unsigned char> bytes = map_file(MAP_SIGNATURE, 1, MAP_BYTES);
  bytes[MAP_HEADER_SIZE + 1] = 201;                 // column 0, row 1
  bytes[MAP_HEADER_SIZE + 150] = 202;               // column 1, row 0
  bytes[MAP_HEADER_SIZE + 149 * 150 + 149] = 203;   // bottom-right cell
  std::string path = write_temp_file("order.map", bytes.data(), bytes.size());
  ASSERT_EQ(load_track_map(path.c_str()), 1);
  EXPECT_EQ(map_cell(0, 1), 201);
  EXPECT_EQ(map_cell(1, 0), 202);
  EXPECT_EQ(map_cell(149, 149), 203);
}

TEST_F(TrackMapTest, LookupOutsideTheMapReadsEmpty) {
  memset(track_map, CELL_BARRIER, sizeof track_map);
  const int outside[][2] = {{-1, 0}, {0, -1}, {150, 0}, {0, 150}, {151, 151}, {-1000, 5}, {5, 100000}};
  for (const auto &p : outside) EXPECT_EQ(map_cell(p[0], p[1]), CELL_EMPTY) << p[0] << "," << p[1];
  EXPECT_EQ(map_cell(149, 149), CELL_BARRIER);
  EXPECT_EQ(map_cell(0, 0), CELL_BARRIER);
  set_map_cell(150, 3, 7); // ignored, not written past the array
  set_map_cell(-1, 3, 7);
  EXPECT_EQ(map_cell(149, 3), CELL_BARRIER);
}

TEST(CellCodes, ClassesAndMinimapColours) {
  struct {
    int code, cls, colour;
  } cases[] = {
      {0, CLASS_EMPTY, -1},      {1, CLASS_ROAD, 0},         {9, CLASS_ROAD, 0},
      {10, CLASS_SLOW, 5},       {13, CLASS_SLOW, 5},        {14, CLASS_VERY_SLOW, 8},
      {17, CLASS_VERY_SLOW, 8},  {18, CLASS_SLOW, 2},        {19, CLASS_VERY_SLOW, 9},
      {20, CLASS_START, 7},      {21, CLASS_RAMP, 15},       {22, CLASS_RAMP, 15},
      {23, CLASS_SPIN, 32},      {24, CLASS_SWERVE, 54},     {25, CLASS_BOOST, 54},
      {28, CLASS_BOOST, 54},     {29, CLASS_BARRIER, 255},   {30, CLASS_CRAWL, 255},
      {31, CLASS_MARKER, -1},    {255, CLASS_MARKER, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(cell_class(c.code), c.cls);
    EXPECT_EQ(minimap_colour(c.code), c.colour);
  }
}

TEST(CellCodes, MarkersBecomeRoadAndTheMapClears) {
  memset(track_map, 0, sizeof track_map);
  set_map_cell(3, 4, 31);
  set_map_cell(5, 6, 255);
  set_map_cell(7, 8, CELL_CRAWL);
  erase_markers();
  EXPECT_EQ(map_cell(3, 4), ROAD_PLAIN);
  EXPECT_EQ(map_cell(5, 6), ROAD_PLAIN);
  EXPECT_EQ(map_cell(7, 8), CELL_CRAWL);
  clear_track_map();
  EXPECT_EQ(map_cell(7, 8), 0);
}

} // namespace
