// Finding the game's files from the executable's path: the build tree's folder, an installation's
// data folder under any prefix, and the files read from there whatever the working directory.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "shell/assets.h"
#include "shell/shell.h"
#include "test_support.h"
#include "track/track.h"

namespace {

std::string fresh_folder() {
  char pattern[] = "/tmp/gridrush-data-XXXXXX";
  return mkdtemp(pattern);
}

void make_folders(const std::string &path) {
  for (size_t i = 1; i <= path.size(); i++)
    if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
}

void make_file(const std::string &path) {
  FILE *f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  fputc(0, f);
  fclose(f);
}

std::string real(const std::string &path) {
  char r[PATH_MAX];
  return realpath(path.c_str(), r) ? r : "(missing: " + path + ")";
}

// Keeps the working directory and the data folder of the process as the test found them.
class DataFolderTest : public ::testing::Test {
protected:
  char old_dir[PATH_MAX];
  std::string old_data;
  void SetUp() override {
    ASSERT_NE(getcwd(old_dir, sizeof old_dir), nullptr);
    old_data = data_folder;
  }
  void TearDown() override {
    ASSERT_EQ(chdir(old_dir), 0);
    snprintf(data_folder, sizeof data_folder, "%s", old_data.c_str());
  }
};

TEST_F(DataFolderTest, FolderOfEachLayout) {
  const struct {
    std::vector<std::string> folders, files; // made under a fresh root
    std::string executable;                  // relative to the root
    std::string expected;                    // the folder found, relative to the root
    const char *why;
  } cases[] = {
      {{"build/game"}, {}, "build/game/gridrush", "build/game", "build tree: the executable's folder"},
      {{"usr/games", "usr/share/games/gridrush"}, {}, "usr/games/gridrush", "usr/share/games/gridrush",
       "installed under /usr: Debian's layout for games"},
      {{"opt/x/games", "opt/x/share/games/gridrush"}, {}, "opt/x/games/gridrush", "opt/x/share/games/gridrush",
       "any prefix, and a package unpacked anywhere"},
      {{"a/games", "a/share/games"}, {"a/share/games/gridrush"}, "a/games/gridrush", "a/games",
       "a file where the data folder would be is no data folder"},
      {{"b/games", "share/games/gridrush"}, {}, "b/games/gridrush", "b/games",
       "another prefix's data folder is not this one's"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.why);
    std::string root = fresh_folder();
    for (const auto &f : c.folders) make_folders(root + "/" + f);
    for (const auto &f : c.files) make_file(root + "/" + f);
    char out[DATA_PATH_MAX];
    ASSERT_EQ(data_folder_of((root + "/" + c.executable).c_str(), out, sizeof out), 1);
    EXPECT_EQ(real(out), real(root + "/" + c.expected));
  }
}

TEST_F(DataFolderTest, RelativeAndRootExecutables) {
  std::string root = fresh_folder();
  make_folders(root + "/games");
  make_folders(root + "/share/games/gridrush");
  ASSERT_EQ(chdir((root + "/games").c_str()), 0);
  char out[DATA_PATH_MAX];
  {
    SCOPED_TRACE("started as ./gridrush from the games folder");
    ASSERT_EQ(data_folder_of("./gridrush", out, sizeof out), 1);
    EXPECT_EQ(real(out), real(root + "/share/games/gridrush"));
  }
  {
    SCOPED_TRACE("a bare name is in the working directory");
    ASSERT_EQ(data_folder_of("gridrush", out, sizeof out), 1);
    EXPECT_EQ(real(out), real(root + "/share/games/gridrush"));
  }
  ASSERT_EQ(chdir(root.c_str()), 0);
  {
    SCOPED_TRACE("a bare name in a folder without an installation beside it");
    ASSERT_EQ(data_folder_of("gridrush", out, sizeof out), 1);
    EXPECT_STREQ(out, ".");
  }
  {
    SCOPED_TRACE("the root folder keeps its slash");
    ASSERT_EQ(data_folder_of("/gridrush", out, sizeof out), 1);
    EXPECT_EQ(real(out), "/");
  }
}

TEST_F(DataFolderTest, PathsThatDoNotFitAreRefused) {
  char small[8];
  EXPECT_EQ(data_folder_of("/a/very/long/folder/gridrush", small, sizeof small), 0);
  snprintf(data_folder, sizeof data_folder, "%s", "/some/folder");
  EXPECT_EQ(data_file_path("race.dat", small, sizeof small), 0);
  char fits[32];
  ASSERT_EQ(data_file_path("race.dat", fits, sizeof fits), 1);
  EXPECT_STREQ(fits, "/some/folder/race.dat");
  data_folder[0] = '\0';
  ASSERT_EQ(data_file_path("race.dat", fits, sizeof fits), 1);
  EXPECT_STREQ(fits, "race.dat") << "no data folder: the working directory";
}

// The tests run in the game folder of the build, which holds the generated files.
TEST_F(DataFolderTest, GameFilesComeFromTheDataFolderWhateverTheWorkingDirectory) {
  start_headless_allegro();
  std::string game = real(old_dir);
  std::string elsewhere = fresh_folder();
  ASSERT_EQ(chdir(elsewhere.c_str()), 0);
  data_folder[0] = '\0';
  {
    SCOPED_TRACE("the working directory has no tracks");
    EXPECT_EQ(load_track_number(1), 0);
  }
  snprintf(data_folder, sizeof data_folder, "%s", game.c_str());
  clear_track_map();
  EXPECT_EQ(load_track_number(1), 1);
  int road = 0;
  for (int i = 0; i < MAP_BYTES; i++) road += track_map[i] != CELL_EMPTY;
  EXPECT_GT(road, 0) << "track 1 came in empty";
  clear_track_map();
  ASSERT_EQ(load_game_datafiles(), -1);
  EXPECT_NE(race_data, nullptr);
  EXPECT_NE(music_data, nullptr);
  unload_game_datafiles();
}

TEST_F(DataFolderTest, SynthesiserIsPointedAtThePatchesOfTheDataFolder) {
  start_headless_allegro();
  const char *before = get_config_string("sound", "patches", nullptr);
  std::string unchanged = before ? before : "(none)";
  std::string empty = fresh_folder();
  snprintf(data_folder, sizeof data_folder, "%s", empty.c_str());
  use_data_folder_patches();
  const char *after = get_config_string("sound", "patches", nullptr);
  EXPECT_EQ(after ? after : "(none)", unchanged) << "no patches there, none named";
  std::string game = real(old_dir);
  struct stat s;
  ASSERT_EQ(stat((game + "/" + PATCHES_FILE).c_str(), &s), 0) << "the build makes the patches";
  snprintf(data_folder, sizeof data_folder, "%s", game.c_str());
  use_data_folder_patches();
  const char *named = get_config_string("sound", "patches", nullptr);
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(real(named), real(game + "/" + PATCHES_FILE));
}

} // namespace
