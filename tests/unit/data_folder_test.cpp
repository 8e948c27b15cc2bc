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
      {{"josé/préfix/games", "josé/préfix/share/games/gridrush"}, {}, "josé/préfix/games/gridrush",
       "josé/préfix/share/games/gridrush", "a prefix and a home named beyond ASCII"},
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

// What the library's get_executable_name gives for an executable's path (each byte above 127 read
// as a character of its own and written in UTF-8), and the path's own bytes.
TEST_F(DataFolderTest, ExecutablePathsComeBackAsTheFileSystemHoldsThem) {
  start_headless_allegro();
  const struct {
    const char *library_name, *bytes, *why;
  } cases[] = {
      {"/usr/games/gridrush", "/usr/games/gridrush", "plain ASCII stays as it is"},
      {"/opt/pr\xc3\x83\xc2\xa9" "fix/games/gridrush", "/opt/pr\xc3\xa9" "fix/games/gridrush", "a prefix named pr\xc3\xa9" "fix"},
      {"/home/jos\xc3\x83\xc2\xa9/.local/games/gridrush", "/home/jos\xc3\xa9/.local/games/gridrush",
       "a home named jos\xc3\xa9"},
      {"/srv/lat\xc3\xa9/games/gridrush", "/srv/lat\xe9/games/gridrush", "a folder named in Latin-1, not UTF-8"},
      {"/d/\xc3\xa6\xc3\x83\xc2\xbc/x", "/d/\xe6\xc3\xbc/x", "one byte and one character of two bytes"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.why);
    char out[DATA_PATH_MAX];
    ASSERT_EQ(path_bytes_of_library_name(c.library_name, out, sizeof out), 1);
    EXPECT_STREQ(out, c.bytes);
  }
  char small[8];
  EXPECT_EQ(path_bytes_of_library_name("/a/long/path", small, sizeof small), 0) << "too long is refused";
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
  // From a working directory without the file.
  ASSERT_EQ(chdir(fresh_folder().c_str()), 0);
  snprintf(data_folder, sizeof data_folder, "%s", "/some/folder");
  EXPECT_EQ(data_file_path("race.dat", small, sizeof small), 0);
  char fits[32];
  ASSERT_EQ(data_file_path("race.dat", fits, sizeof fits), 1);
  EXPECT_STREQ(fits, "/some/folder/race.dat");
  data_folder[0] = '\0';
  ASSERT_EQ(data_file_path("race.dat", fits, sizeof fits), 1);
  EXPECT_STREQ(fits, "race.dat") << "no data folder: the working directory";
}

// Every file is read from the working directory when it holds it, from the data folder when not.
// The tests run in the game folder of the build, which holds the generated files.
TEST_F(DataFolderTest, EachFileComesFromTheWorkingDirectoryFirstThenTheDataFolder) {
  start_headless_allegro();
  const std::string game = real(old_dir);
  const char *const ALL[] = {"race.dat", "track.dat", "bigpics.dat", "music.dat", PATCHES_FILE, "track1.map", "track2.map"};
  const struct {
    const char *why;
    std::vector<std::pair<std::string, std::string>> here; // name in the working directory, the game file it is
    int data_folder_is_game;                               // else an empty folder
    const char *track1_is;                                 // the game file track 1 races
  } cases[] = {
      {"all from the working directory", {{"race.dat", "race.dat"}, {"track.dat", "track.dat"},
        {"bigpics.dat", "bigpics.dat"}, {"music.dat", "music.dat"}, {PATCHES_FILE, PATCHES_FILE},
        {"track1.map", "track1.map"}, {"track2.map", "track2.map"}}, 0, "track1.map"},
      {"all from the data folder", {}, 1, "track1.map"},
      {"one track map from the working directory, the rest from the data folder", {{"track1.map", "track2.map"}}, 1,
       "track2.map"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.why);
    std::string here = fresh_folder(), empty = fresh_folder();
    for (const auto &f : c.here) ASSERT_EQ(symlink((game + "/" + f.second).c_str(), (here + "/" + f.first).c_str()), 0);
    // A folder of a file's name is not that file.
    mkdir((here + "/music.dat").c_str(), 0755);
    ASSERT_EQ(chdir(here.c_str()), 0);
    snprintf(data_folder, sizeof data_folder, "%s", (c.data_folder_is_game ? game : empty).c_str());
    for (const char *name : ALL) {
      SCOPED_TRACE(name);
      int held = 0;
      for (const auto &f : c.here) held = held || f.first == name;
      char path[DATA_PATH_MAX];
      ASSERT_EQ(data_file_path(name, path, sizeof path), 1);
      EXPECT_EQ(std::string(path), held ? std::string(name) : std::string(data_folder) + "/" + name);
    }
    ASSERT_EQ(load_game_datafiles(), -1);
    unload_game_datafiles();
    clear_track_map();
    ASSERT_EQ(load_track_number(1), 1);
    EXPECT_EQ(std::string((const char *)track_map, MAP_BYTES), read_file(game + "/" + c.track1_is).substr(MAP_HEADER_SIZE))
        << "track 1 races " << c.track1_is;
    clear_track_map();
    ASSERT_EQ(chdir(old_dir), 0);
  }
}

TEST_F(DataFolderTest, SynthesiserIsPointedAtThePatchesOfTheWorkingDirectoryOrTheDataFolder) {
  start_headless_allegro();
  const char *before = get_config_string("sound", "patches", nullptr);
  std::string unchanged = before ? before : "(none)";
  std::string game = real(old_dir);
  struct stat s;
  ASSERT_EQ(stat((game + "/" + PATCHES_FILE).c_str(), &s), 0) << "the build makes the patches";
  std::string elsewhere = fresh_folder(), empty = fresh_folder();
  ASSERT_EQ(chdir(elsewhere.c_str()), 0);
  snprintf(data_folder, sizeof data_folder, "%s", empty.c_str());
  use_data_folder_patches();
  const char *after = get_config_string("sound", "patches", nullptr);
  EXPECT_EQ(after ? after : "(none)", unchanged) << "no patches anywhere, none named";
  snprintf(data_folder, sizeof data_folder, "%s", game.c_str());
  use_data_folder_patches();
  const char *named = get_config_string("sound", "patches", nullptr);
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(real(named), real(game + "/" + PATCHES_FILE)) << "the data folder's";
  // Patches of the working directory come first, named from the root: the synthesiser would look
  // for a relative name beside the executable.
  ASSERT_EQ(symlink((game + "/" + PATCHES_FILE).c_str(), (elsewhere + "/" + PATCHES_FILE).c_str()), 0);
  snprintf(data_folder, sizeof data_folder, "%s", empty.c_str());
  use_data_folder_patches();
  named = get_config_string("sound", "patches", nullptr);
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(std::string(named), elsewhere + "/" + PATCHES_FILE);
}

} // namespace

namespace {

// The synthesiser opens whatever patches file it finds, even to see whether it is there: a FIFO
// named patches.dat held start-up in open() for ever, deaf to the end signals. Anything but a
// regular file, in the working directory or the data folder, keeps the synthesiser off (0) and
// names nothing for it.
TEST_F(DataFolderTest, PatchesThatAreNotARegularFileNeverReachTheSynthesiser) {
  start_headless_allegro();
  const char *before = get_config_string("sound", "patches", nullptr);
  std::string unchanged = before ? before : "(none)";
  const struct {
    const char *name;
    int (*make)(const char *path);
  } specials[] = {
      {"fifo", [](const char *p) { return mkfifo(p, 0600); }},
      {"link to /dev/zero", [](const char *p) { return symlink("/dev/zero", p); }},
  };
  for (const auto &special : specials)
    for (int in_data_folder = 0; in_data_folder <= 1; in_data_folder++) {
      SCOPED_TRACE(std::string(special.name) + (in_data_folder ? " in the data folder" : " in the working directory"));
      std::string here = fresh_folder(), data = fresh_folder();
      ASSERT_EQ(chdir(here.c_str()), 0);
      snprintf(data_folder, sizeof data_folder, "%s", data.c_str());
      std::string path = (in_data_folder ? data : here) + "/" + PATCHES_FILE;
      ASSERT_EQ(special.make(path.c_str()), 0);
      EXPECT_EQ(use_data_folder_patches(), 0);
      const char *after = get_config_string("sound", "patches", nullptr);
      EXPECT_EQ(after ? after : "(none)", unchanged);
    }
}

} // namespace
