// The track compiler on a tiny track: the exact bytes it writes, and a table of broken sources
// that it refuses with the rule broken and where.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "test_support.h"
#include "tools/trackc/trackc.h"
#include "track/track.h"

namespace {

// A straight road ten cells wide (cells 10 to 29) from row 10 to row 139 on grass. Each character
// is a block of 5 x 5 cells and a mark stands for the middle cell of its block, so S is cell
// (27, 67), checkpoint 0 cell (17, 27) and checkpoint 1 cell (27, 72). Cars start on S, aim down
// at checkpoint 1, pass it and head for the world origin, which takes them up through the start
// box (cells 17 to 28 across rows 66 to 68).
const char *const TINY_ROWS[30] = {
    "..............................", // 0
    "..............................", // 1
    "..####........................", // 2
    "..####........................", // 3
    "..####........................", // 4
    "..#0##........................", // 5
    "..####........................", // 6
    "..####........................", // 7
    "..####........................", // 8
    "..####........................", // 9
    "..####........................", // 10
    "..####........................", // 11
    "..####........................", // 12
    "..###S........................", // 13
    "..###1........................", // 14
    "..####........................", // 15
    "..####........................", // 16
    "..####........................", // 17
    "..####........................", // 18
    "..####........................", // 19
    "..####........................", // 20
    "..####........................", // 21
    "..####........................", // 22
    "..####........................", // 23
    "..####........................", // 24
    "..####........................", // 25
    "..####........................", // 26
    "..####........................", // 27
    "..............................", // 28
    "..............................", // 29
};
const int TINY_SCALE = 5;
const int TINY_BLOCKS = 30;

const char *const TINY_LEGEND =
    ". 10 grass\n"
    "# road\n"
    "X 29 barrier\n"
    "r 21 ramp\n"
    "b 25 boost\n"
    "o 0 nothing\n";

struct Edit {
  int x, y;    // grid column and row (cells, once the source is written at scale 1)
  char symbol; // '\0' cuts the row short there
};

// How a case changes the tiny source.
struct Changes {
  std::vector<Edit> edits;
  std::string legend_extra; // more legend lines
  const char *scale = "5";
  int rows_dropped = 0;      // rows left out at the end of the grid
  int rows_added = 0;        // copies of the last row added
  bool end_missing = false;
  std::string after_end;
  bool at_scale_1 = false; // the same track written cell by cell
};

// The tiny grid written at scale 1: every block spelled out, each mark on its block's middle cell.
std::vector<std::string> at_scale_1(const std::vector<std::string> &rows) {
  std::vector<std::string> cells(TINY_BLOCKS * TINY_SCALE, std::string(TINY_BLOCKS * TINY_SCALE, '.'));
  for (int gy = 0; gy < TINY_BLOCKS; gy++)
    for (int gx = 0; gx < TINY_BLOCKS; gx++) {
      char c = rows[gy][gx];
      bool mark = c == 'S' || (c >= '0' && c <= '9');
      for (int d = 0; d < TINY_SCALE * TINY_SCALE; d++)
        cells[gy * TINY_SCALE + d / TINY_SCALE][gx * TINY_SCALE + d % TINY_SCALE] = mark ? '#' : c;
      if (mark) cells[gy * TINY_SCALE + 2][gx * TINY_SCALE + 2] = c;
    }
  return cells;
}

std::string tiny_source(const Changes &changes) {
  std::vector<std::string> rows(TINY_ROWS, TINY_ROWS + TINY_BLOCKS);
  if (changes.at_scale_1) rows = at_scale_1(rows);
  for (const Edit &e : changes.edits) {
    if (e.symbol) rows[e.y][e.x] = e.symbol;
    else rows[e.y].resize(e.x);
  }
  std::string text = "; a tiny test track\ntitle Tiny\nscale ";
  text += changes.at_scale_1 ? "1" : changes.scale;
  text += "\nlegend\n";
  text += TINY_LEGEND + changes.legend_extra + "grid\n";
  for (size_t r = 0; r + changes.rows_dropped < rows.size(); r++) text += rows[r] + "\n";
  for (int r = 0; r < changes.rows_added; r++) text += rows.back() + "\n";
  if (!changes.end_missing) text += "end\n";
  return text + changes.after_end;
}

// The compiler sits at the top of the build folder.
std::string trackc_path() { return build_dir() + "/trackc"; }

struct CompileRun {
  int status;
  std::string errors;
  std::string map_path;
};

// Runs the real compiler on a source; its exit status and what it wrote to standard error.
CompileRun compile(const std::string &name, const std::string &source) {
  CompileRun run;
  std::string source_path = write_temp_file(name + ".txt", source.data(), source.size());
  run.map_path = source_path + ".map";
  std::string errors_path = source_path + ".err";
  std::string command = "'" + trackc_path() + "' '" + source_path + "' '" + run.map_path + "' 2>'" + errors_path + "'";
  int status = system(command.c_str());
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.errors = read_file(errors_path);
  return run;
}

// The kerb rule, every set of sides: a kerb on one side, an outer corner on two that meet, and no
// picture for two opposite sides (or three or four), which the compiler refuses as too narrow.
TEST(TrackCompiler, EachSetOfKerbsTakesItsPictureAndOppositeKerbsNone) {
  struct KerbCase {
    int n, e, s, w;
    int tile;
  };
  const KerbCase CASES[] = {
      {0, 0, 0, 0, ROAD_PLAIN},   {1, 0, 0, 0, ROAD_KERB_N},  {0, 1, 0, 0, ROAD_KERB_E},
      {0, 0, 1, 0, ROAD_KERB_S},  {0, 0, 0, 1, ROAD_KERB_W},  {1, 1, 0, 0, ROAD_KERB_NE},
      {0, 1, 1, 0, ROAD_KERB_SE}, {0, 0, 1, 1, ROAD_KERB_SW}, {1, 0, 0, 1, ROAD_KERB_NW},
      {1, 0, 1, 0, 0},            {0, 1, 0, 1, 0},            {1, 1, 1, 0, 0},
      {1, 1, 0, 1, 0},            {1, 0, 1, 1, 0},            {0, 1, 1, 1, 0},
      {1, 1, 1, 1, 0},
  };
  for (const KerbCase &c : CASES)
    EXPECT_EQ(road_tile_for_kerbs(c.n, c.e, c.s, c.w), c.tile)
        << "kerbs n " << c.n << " e " << c.e << " s " << c.s << " w " << c.w;
}

// The tiny track's map file, worked out from the picture above rather than from the compiler.
std::string expected_tiny_map() {
  std::string bytes("racer\0\1\0\0\0", MAP_HEADER_SIZE);
  for (int x = 0; x < MAP_CELLS; x++)
    for (int y = 0; y < MAP_CELLS; y++) {
      int code = 10;
      if (x >= 10 && x <= 29 && y >= 10 && y <= 139) code = road_tile_for_kerbs(y == 10, x == 29, y == 139, x == 10);
      if (x == 27 && y == 67) code = CELL_START;
      if (x == 17 && y == 27) code = 31;
      if (x == 27 && y == 72) code = 32;
      bytes += (char)code;
    }
  return bytes;
}

TEST(TrackCompiler, TinyTrackCompilesToExactlyTheExpectedBytes) {
  CompileRun run = compile("tiny", tiny_source(Changes()));
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  std::string map = read_file(run.map_path);
  std::string expected = expected_tiny_map();
  ASSERT_EQ(map.size(), (size_t)MAP_FILE_SIZE);
  EXPECT_EQ(map.substr(0, MAP_HEADER_SIZE), expected.substr(0, MAP_HEADER_SIZE)) << "signature and version";
  for (int i = MAP_HEADER_SIZE; i < MAP_FILE_SIZE; i++) {
    int cell = i - MAP_HEADER_SIZE;
    ASSERT_EQ((int)(unsigned char)map[i], (int)(unsigned char)expected[i])
        << "cell (" << cell / MAP_CELLS << ", " << cell % MAP_CELLS << ") at offset " << i;
  }
}

TEST(TrackCompiler, TheSameTrackAtScaleOneCompilesToTheSameBytes) {
  Changes changes;
  changes.at_scale_1 = true;
  CompileRun run = compile("tiny_scale_1", tiny_source(changes));
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(read_file(run.map_path) == expected_tiny_map());
}

struct BrokenCase {
  const char *why;
  Changes changes;
  const char *message; // what the refusal must say, place included where it is fixed
};

Changes edits(std::vector<Edit> e) {
  Changes c;
  c.edits = e;
  return c;
}
Changes legend(const char *extra) {
  Changes c;
  c.legend_extra = extra;
  return c;
}
Changes scale_1_edits(std::vector<Edit> e) {
  Changes c;
  c.at_scale_1 = true;
  c.edits = e;
  return c;
}

TEST(TrackCompiler, RefusesBrokenSourcesNamingTheRuleAndThePlace) {
  Changes no_end, short_grid, long_grid, after_end, bad_scale, huge_scale;
  no_end.end_missing = true;
  short_grid.rows_dropped = 1;
  long_grid.rows_added = 1;
  after_end.after_end = "scale 5\n";
  bad_scale.scale = "7";
  huge_scale.scale = "4294967297";
  const BrokenCase cases[] = {
      // Reading the source.
      {"a scale that does not divide the map", bad_scale, ":3: scale must divide 150"},
      {"a scale of 2^32 + 1, which cut to an int reads as 1", huge_scale, ":3: scale must divide 150"},
      {"road tiles are the compiler's to pick", legend("x 5\n"), ":11: codes 1 to 9 are road tiles the compiler picks"},
      {"the start line only comes from S", legend("x 20\n"), ":11: code 20 is the start line: mark it with S"},
      {"markers only come from labels", legend("x 40\n"), ":11: codes above 30 are checkpoint markers"},
      {"S is reserved", legend("S 10\n"), ":11: 'S' is reserved"},
      {"a digit is reserved", legend("7 10\n"), ":11: '7' is reserved"},
      {"a character given twice", legend(". 11\n"), ":11: '.' is already in the legend"},
      {"a word that is no code", legend("x grass\n"), ":11: 'grass' is neither 'road' nor a cell code"},
      {"a character not in the legend", edits({{7, 20, '?'}}), ":32: '?' (column 8) is not in the legend"},
      {"a grid row too short", edits({{29, 4, '\0'}}), ":16: a grid row has 29 characters, the grid needs 30"},
      {"a grid one row short", short_grid, ":41: the grid has 29 rows, it needs 30"},
      {"a grid one row long", long_grid, ":42: the grid has more than 30 rows"},
      {"a grid without its end", no_end, "the grid has no 'end' line"},
      {"a directive after the grid", after_end, ":43: nothing but comments may follow the grid's 'end'"},
      // Start and checkpoints.
      {"no start", edits({{5, 13, '#'}}), "tiny_broken.txt: has no start cell: mark one with S"},
      {"two starts", edits({{2, 20, 'S'}}), ":32: a second start S (the first is on line 25)"},
      {"checkpoint 0 missing", edits({{3, 5, '#'}}), ":26: checkpoint 1 is labelled but 0 is missing"},
      {"checkpoint 1 missing", edits({{5, 14, '#'}}), "needs checkpoints 0 and 1 at least (it has 1)"},
      {"a checkpoint labelled twice", edits({{2, 20, '1'}}), ":32: checkpoint 1 is labelled twice (first on line 26)"},
      {"a checkpoint past the last one a map can hold", edits({{2, 20, '6'}, {3, 20, '9'}}),
       ":32: checkpoint 69 is beyond the last a track may use (68)"},
      // Start grid.
      {"grid places over grass: S at the road's left edge puts cars 3 and 4 on cells 9 and 8",
       edits({{5, 13, '#'}, {2, 13, 'S'}}), "cell (9, 67): grid place of car 3 is not on road"},
      {"grass straight ahead of the grid", edits({{5, 12, '.'}}),
       "cell (25, 64): cars start facing up: the road must run straight up"},
      // Road and markers, cell by cell.
      {"a road one cell wide", scale_1_edits({{20, 140, '#'}, {20, 141, '#'}}),
       "cell (20, 140): road narrower than two cells"},
      {"a marker on the road's edge", scale_1_edits({{17, 27, '#'}, {10, 27, '0'}}),
       "cell (10, 27): checkpoint 0 must lie inside the road"},
      // Road in pieces: a block of road off the track's corner, as a diagonal line of blocks leaves it.
      {"road touching the track only at a corner", edits({{6, 1, '#'}}),
       "cell (30, 9): road falls apart here: this piece touches the rest only at cell corners"},
      // Driving lines.
      {"a barrier between the grid and checkpoint 1", edits({{4, 14, 'X'}}),
       "cell (24, 70): the driving line from the start grid to checkpoint 1 crosses a barrier"},
      {"a hole in the ground on the way to checkpoint 1", edits({{4, 14, 'o'}}),
       "cell (24, 70): the driving line from the start grid to checkpoint 1 runs over an empty cell"},
      {"a barrier beside the line: its centre 3 cells from the car's, with 3 cells and 15% of 5 needed",
       edits({{6, 14, 'X'}}), "cell (30, 70): barrier too close to the driving line from the start grid to checkpoint 1: "
                              "its middle is 3.0 cells from the line, where 3.8 are needed"},
      {"the last checkpoint so far below the start that the heading to the origin misses the box",
       edits({{5, 14, '#'}, {5, 20, '1'}}), "cell (27, 102): after the last checkpoint 1 computer cars head for the "
                                            "top-left corner of the world"},
      {"... and the message names where it would bring them in: where the valid source has it", edits({{5, 14, '#'}, {5, 20, '1'}}),
       "from here they can miss the start box; put it at cell (27, 72), 5 rows below the start"},
      // Ramps: a jump at 15 travels 21 ticks; 315 pixels plus two car lengths reach 11.8 cells.
      {"a barrier 11 cells beyond a ramp", edits({{3, 20, 'r'}, {3, 23, 'X'}}),
       "cell (15, 104): a jump from this ramp at speed 15 can land on the barrier at cell (15, 115)"},
      {"a boost before the ramp makes the jump reach 77 cells", edits({{3, 20, 'r'}, {3, 18, 'b'}, {15, 20, 'X'}}),
       "cell (15, 100): a jump from this ramp at speed 30 can land on the barrier at cell (75, 100)"},
  };
  for (const BrokenCase &c : cases) {
    SCOPED_TRACE(c.why);
    CompileRun run = compile("tiny_broken", tiny_source(c.changes));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("tiny_broken.txt"), std::string::npos) << "messages name the file";
    EXPECT_EQ(read_file(run.map_path), "") << "a refused source writes no map";
  }
}

// One race at each difficulty.
const int PROVE_DIFFICULTIES = 3;

struct ProveRun {
  int status;
  std::string output;
  std::string errors;
};

// Runs trackc --prove on sources written from `sources`; its exit status, output and messages.
ProveRun prove(const std::vector<std::pair<std::string, std::string>> &sources) {
  std::string command = "'" + trackc_path() + "' --prove";
  std::string first;
  for (const auto &named : sources) {
    std::string path = write_temp_file(named.first + ".txt", named.second.data(), named.second.size());
    if (first.empty()) first = path;
    command += " '" + path + "'";
  }
  command += " >'" + first + ".out' 2>'" + first + ".err'";
  int status = system(command.c_str());
  return ProveRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(first + ".out"), read_file(first + ".err")};
}

int count_of(const std::string &text, const std::string &what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

TEST(TrackCompiler, ProveRacesTheComputerCarsOnEverySourceThatPassesTheRules) {
  // The tiny track: a straight the cars run down and back up into the start box.
  ProveRun good = prove({{"tiny_proved", tiny_source(Changes{})}});
  EXPECT_EQ(good.status, 0) << good.errors;
  EXPECT_NE(good.output.find("tiny_proved.txt: every computer car finished"), std::string::npos) << good.output;
  // The verdict line, then the report: a race at each difficulty.
  EXPECT_EQ(count_of(good.output, "\nrace "), PROVE_DIFFICULTIES);
  EXPECT_EQ(good.output.find("race 1 difficulty 0 finished 1"), good.output.find('\n') + 1);
  EXPECT_NE(good.output.find("\ncheck done races 3 finished 1 "), std::string::npos);

  // A source without a start breaks a rule and is not raced; the good one after it still is.
  Changes no_start;
  no_start.edits = {{5, 13, '#'}};
  ProveRun mixed = prove({{"tiny_no_start", tiny_source(no_start)}, {"tiny_after", tiny_source(Changes{})}});
  EXPECT_EQ(mixed.status, 1);
  EXPECT_NE(mixed.errors.find("tiny_no_start.txt"), std::string::npos) << mixed.errors;
  EXPECT_EQ(mixed.output.find("tiny_no_start.txt"), std::string::npos) << "not raced";
  EXPECT_NE(mixed.output.find("tiny_after.txt: every computer car finished"), std::string::npos) << mixed.output;
  EXPECT_EQ(count_of(mixed.output, "check done"), 1);
}

TEST(TrackCompiler, ASourceThatCannotBeOpenedIsRefused) {
  std::string map = write_temp_file("never.map", "", 0) + ".missing";
  std::string command = "'" + trackc_path() + "' 'no-such-track.txt' '" + map + "' 2>'" + map + ".err'";
  int status = system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(read_file(map + ".err").find("no-such-track.txt: cannot be opened"), std::string::npos);
  EXPECT_EQ(read_file(map), "");
}

// Runs the real compiler with these arguments (each quoted); its status and standard error.
CompileRun run_trackc(const std::vector<std::string> &args, const std::string &errors_path) {
  std::string command = "'" + trackc_path() + "'";
  for (const std::string &a : args) command += " '" + a + "'";
  command += " 2>'" + errors_path + "'";
  int status = system(command.c_str());
  CompileRun run;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.errors = read_file(errors_path);
  return run;
}

std::string folder_of(const std::string &path) { return path.substr(0, path.rfind('/')); }

// A new empty folder of that name under the tests' temporary folder.
std::string fresh_folder(const std::string &name) {
  std::string folder = folder_of(write_temp_file(name + ".folder", "", 0)) + "/" + name;
  EXPECT_EQ(mkdir(folder.c_str(), 0700), 0) << folder;
  return folder;
}

std::string write_file(const std::string &path, const std::string &bytes) {
  FILE *f = fopen(path.c_str(), "wb");
  EXPECT_NE(f, nullptr) << path;
  if (f) {
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  return path;
}

// Names in a folder that the compiler's new files would leave behind.
int leftovers(const std::string &folder) {
  int found = 0;
  DIR *dir = opendir(folder.c_str());
  if (!dir) return -1;
  while (dirent *e = readdir(dir))
    if (strstr(e->d_name, ".new")) found++;
  closedir(dir);
  return found;
}

// An output that is the source is refused before anything is written, whatever name it goes by;
// when one output cannot be written, none is; a written output replaces the old file's name,
// not its bytes.
TEST(TrackCompiler, OutputsNeverDestroyTheSourceOrHalfReplaceTheOld) {
  const std::string source_text = tiny_source(Changes());
  std::string folder = fresh_folder("outputs");
  std::string source = write_file(folder + "/tiny.txt", source_text);
  std::string hard_link = folder + "/hard.txt", soft_link = folder + "/soft.txt";
  ASSERT_EQ(link(source.c_str(), hard_link.c_str()), 0);
  ASSERT_EQ(symlink(source.c_str(), soft_link.c_str()), 0);
  const std::string old_map = "the map of an earlier build";
  std::string map = write_file(folder + "/tiny.map", old_map);
  const struct {
    const char *why;
    std::vector<std::string> outputs;
    int status;
    const char *message;
  } refused[] = {
      {"the map is the source", {source}, 2, "the output " },
      {"the map is a hard link to the source", {hard_link}, 2, "is the source itself"},
      {"the map is a symbolic link to the source", {soft_link}, 2, "is the source itself"},
      {"the preview is the source", {map, source}, 2, "is the source itself"},
      {"map and preview are one file", {map, map}, 2, "the map and the preview are one file"},
      {"map and preview are one new file", {folder + "/new.map", folder + "/new.map"}, 2,
       "the map and the preview are one file"},
      {"the preview cannot be written", {map, folder + "/no-such-folder/tiny.bmp"}, 1,
       "cannot write in the folder of"},
      {"the map cannot be written", {folder + "/no-such-folder/tiny.map", folder + "/tiny.bmp"}, 1,
       "cannot write in the folder of"},
  };
  for (const auto &c : refused) {
    SCOPED_TRACE(c.why);
    std::vector<std::string> args = {source};
    args.insert(args.end(), c.outputs.begin(), c.outputs.end());
    CompileRun run = run_trackc(args, folder + "/errors");
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
    EXPECT_EQ(read_file(source), source_text) << "the source is whole";
    EXPECT_EQ(read_file(map), old_map) << "the old map is whole";
    EXPECT_EQ(read_file(folder + "/tiny.bmp"), "") << "no preview without its map";
    EXPECT_EQ(read_file(folder + "/new.map"), "");
    EXPECT_EQ(leftovers(folder), 0) << "no new file is left behind";
  }

  // An output that is no regular file is never written over, nor written into.
  ASSERT_EQ(mkfifo((folder + "/fifo.map").c_str(), 0644), 0);
  ASSERT_EQ(symlink("fifo.map", (folder + "/to-fifo.map").c_str()), 0);
  for (const char *name : {"fifo.map", "to-fifo.map"}) {
    SCOPED_TRACE(name);
    CompileRun run = run_trackc({source, folder + "/" + name}, folder + "/errors");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("fifo.map is not a regular file: it is never written over"), std::string::npos)
        << run.errors;
    struct stat info;
    ASSERT_EQ(stat((folder + "/" + name).c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "still the FIFO";
    EXPECT_EQ(leftovers(folder), 0);
  }

  // A symbolic link to the map stays a link; the file it leads to gets the new map.
  std::string linked = folder + "/linked.map";
  ASSERT_EQ(symlink("tiny.map", linked.c_str()), 0);
  {
    CompileRun run = run_trackc({source, linked}, folder + "/errors");
    ASSERT_EQ(run.status, 0) << run.errors;
    struct stat info;
    ASSERT_EQ(lstat(linked.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_TRUE(read_file(map) == expected_tiny_map());
    write_file(map, old_map);
  }

  std::string kept = folder + "/kept.map";
  ASSERT_EQ(link(map.c_str(), kept.c_str()), 0);
  CompileRun run = run_trackc({source, map, folder + "/tiny.bmp"}, folder + "/errors");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_TRUE(read_file(map) == expected_tiny_map());
  EXPECT_EQ(read_file(folder + "/tiny.bmp").substr(0, 2), "BM") << "the preview is a BMP picture";
  EXPECT_EQ(read_file(kept), old_map) << "the new map took the name; the old file was not written over";
  EXPECT_EQ(leftovers(folder), 0);
}

// Lines are read whole: long comments take one line each, a long grid row is measured as it is,
// and line numbers after them stay true.
TEST(TrackCompiler, LinesOfAnyLength) {
  const std::string comment = "; " + std::string(3000, 'c') + "\n";
  {
    SCOPED_TRACE("long comments before and after the grid");
    CompileRun run = compile("long_comments", comment + tiny_source(Changes()) + comment);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(read_file(run.map_path) == expected_tiny_map());
  }
  {
    SCOPED_TRACE("a grid row of 2,000 characters after a long comment");
    std::string text = comment + tiny_source(Changes());
    size_t row = text.find(TINY_ROWS[2]); // the first row of road
    text.replace(row, strlen(TINY_ROWS[2]), std::string(2000, '.'));
    CompileRun run = compile("long_row", text);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("long_row.txt:15: a grid row has 2000 characters, the grid needs 30"), std::string::npos)
        << run.errors;
  }
}

// What the compiler says about the source as it is, untouched by the sanitizers' objections:
// checkpoint numbers of any length, control bytes, and more faults than it prints.
TEST(TrackCompiler, MessagesAboutAnySource) {
  {
    SCOPED_TRACE("eleven digits in a row are one checkpoint number out of range");
    CompileRun run = compile("digits", tiny_source(edits({{2, 20, '1'}, {3, 20, '2'}, {4, 20, '3'}, {5, 20, '4'},
                                                          {6, 20, '5'}, {7, 20, '6'}, {8, 20, '7'}, {9, 20, '8'},
                                                          {10, 20, '9'}, {11, 20, '0'}, {12, 20, '1'}})));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find(":32: checkpoint 12345678901 is beyond the last a track may use (68)"),
              std::string::npos)
        << run.errors;
  }
  {
    SCOPED_TRACE("control bytes are echoed as '?'");
    Changes changes = edits({{7, 20, '\x1b'}});
    changes.legend_extra = "x gr\x07ss\n";
    CompileRun run = compile("control", tiny_source(changes));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find(":11: 'gr?ss' is neither 'road' nor a cell code"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(":33: '?' (column 8) is not in the legend"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find('\x1b'), std::string::npos) << "the escape byte reached the terminal";
    EXPECT_EQ(run.errors.find('\x07'), std::string::npos) << "the bell byte reached the terminal";
  }
  {
    SCOPED_TRACE("a zero byte in a line is a fault of that line");
    std::string text = tiny_source(Changes());
    text.insert(text.find("title"), std::string("; \0 hidden\n", 12));
    CompileRun run = compile("zero", text);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("zero.txt:2: a zero byte in the line"), std::string::npos) << run.errors;
  }
  {
    SCOPED_TRACE("past its limit the compiler counts what it leaves out");
    std::vector<Edit> faults;
    for (int k = 0; k < 55; k++) faults.push_back({k % 26, k / 26 + 16, '?'});
    CompileRun run = compile("many", tiny_source(edits(faults)));
    EXPECT_EQ(run.status, 1);
    int lines = 0;
    for (char c : run.errors) lines += c == '\n';
    EXPECT_EQ(lines, 41) << run.errors;
    EXPECT_NE(run.errors.find("many.txt: 15 more messages left out after the first 40\n"), std::string::npos)
        << run.errors;
  }
}

// A source must be a regular file: a folder or a device without end is refused at once.
TEST(TrackCompiler, OnlyRegularFilesAreSources) {
  std::string folder = fresh_folder("special");
  for (const std::string &source : {folder, std::string("/dev/zero")}) {
    SCOPED_TRACE(source);
    CompileRun run = run_trackc({source, folder + "/out.map"}, folder + "/errors");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find(source + ": is not a regular file"), std::string::npos) << run.errors;
    EXPECT_EQ(read_file(folder + "/out.map"), "");
  }
}

} // namespace
