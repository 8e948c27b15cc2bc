// Saving never loses work: a source is written to a new file and renamed over the old one, so a
// folder that cannot be written, a full disk or a vanished file leaves the old file as it was, the
// document unsaved, no stray file behind, and a reason to show.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <csignal>
#include <dirent.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "test_support.h"
#include "edit_support.h"
#include "tools/edit/edit.h"

namespace {

void write_file(const std::string &path, const std::string &bytes) {
  FILE *f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
}

std::vector<std::string> folder_names(const std::string &folder) {
  std::vector<std::string> names;
  DIR *d = opendir(folder.c_str());
  if (!d) return names;
  while (dirent *e = readdir(d))
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

std::string fresh_folder() {
  char pattern[] = "/tmp/gridrush-edit-XXXXXX";
  return mkdtemp(pattern);
}

// A small memory file system of `size`, mounted on a fresh folder; "" where mounting is not allowed.
std::string mount_small_disk(const char *size) {
  std::string folder = fresh_folder();
  std::string command = std::string("mount -t tmpfs -o size=") + size + " tmpfs '" + folder + "' 2>/dev/null";
  if (system(command.c_str()) != 0) {
    rmdir(folder.c_str());
    return "";
  }
  return folder;
}

void unmount(const std::string &folder) {
  std::string command = "umount '" + folder + "'";
  EXPECT_EQ(system(command.c_str()), 0);
  rmdir(folder.c_str());
}

// The document painted, so that its text differs from the old file's.
void change_document() {
  begin_change();
  paint_rectangle(10, 10, 60, 60, '#');
  end_change();
}

int replace_always(const char *, const char *) { return 1; }

// What a failed save must leave: the old file, the document still unsaved, nothing else.
void expect_nothing_lost(const std::string &folder, const std::string &old_text, const char *why,
                         const char *reason) {
  EXPECT_EQ(read_file(folder + "/track.txt"), old_text);
  EXPECT_EQ(doc.modified, 1);
  EXPECT_NE(std::string(why).find(reason), std::string::npos) << why;
  EXPECT_EQ(folder_names(folder), std::vector<std::string>{"track.txt"});
}

const char OLD_TEXT[] = "the old file, which a failed save must leave as it was\n";

TEST(EditFiles, SavingIntoAFolderThatCannotBeWrittenKeepsTheOldFile) {
  std::string folder;
  bool mounted = geteuid() == 0;
  if (mounted) {
    // The superuser writes anywhere a mode allows nothing: only a file system mounted read-only stops it.
    folder = mount_small_disk("64k");
    if (folder.empty()) GTEST_SKIP() << "cannot mount a small file system here to make a read-only folder";
    write_file(folder + "/track.txt", OLD_TEXT);
    ASSERT_EQ(system(("mount -o remount,ro '" + folder + "'").c_str()), 0);
  } else {
    folder = fresh_folder();
    write_file(folder + "/track.txt", OLD_TEXT);
    chmod(folder.c_str(), 0555);
  }
  new_document();
  change_document();
  confirm_replace = replace_always;
  char why[512] = "";
  EXPECT_EQ(save_track((folder + "/track.txt").c_str(), why, sizeof why), 0);
  expect_nothing_lost(folder, OLD_TEXT, why, "cannot write in the folder");
  if (mounted) unmount(folder);
  else chmod(folder.c_str(), 0755);
}

TEST(EditFiles, SavingOntoAFullDiskKeepsTheOldFile) {
  // Three pages: the old file takes two, and the new track's text needs two more.
  std::string folder = mount_small_disk("12k");
  if (folder.empty()) GTEST_SKIP() << "cannot mount a small file system here to fill it";
  std::string old_text(6000, ';');
  write_file(folder + "/track.txt", old_text);
  new_document();
  change_document();
  confirm_replace = replace_always;
  char why[512] = "";
  EXPECT_EQ(save_track((folder + "/track.txt").c_str(), why, sizeof why), 0);
  expect_nothing_lost(folder, old_text, why, "No space left");
  unmount(folder);
}

// The opened file deleted behind the editor's back is written anew; a vanished folder is a
// failure with its reason, and the document stays unsaved.
TEST(EditFiles, AVanishedFileIsWrittenAgainAndAVanishedFolderSaysWhy) {
  std::string folder = fresh_folder();
  std::string path = folder + "/track.txt";
  new_document();
  char why[512] = "";
  ASSERT_EQ(save_track(path.c_str(), why, sizeof why), 1) << why;
  EXPECT_EQ(doc.modified, 0);
  change_document();
  ASSERT_EQ(remove(path.c_str()), 0);
  ASSERT_EQ(save_track(doc.path, why, sizeof why), 1) << why;
  EXPECT_EQ(read_file(path), text_of_document());
  EXPECT_EQ(doc.modified, 0);
  change_document();
  begin_change();
  paint_brush(1, 1, 1, 's');
  end_change();
  ASSERT_EQ(remove(path.c_str()), 0);
  ASSERT_EQ(rmdir(folder.c_str()), 0);
  EXPECT_EQ(save_track(doc.path, why, sizeof why), 0);
  EXPECT_NE(std::string(why).find("No such file or directory"), std::string::npos) << why;
  EXPECT_EQ(doc.modified, 1);
}

// ---- what is asked before a file is written over ------------------------------------------

// The questions asked, and the one answer given to all of them.
std::vector<std::string> questions;
int answer_given;

int answer(const char *question, const char *) {
  questions.push_back(question);
  return answer_given;
}

mode_t mode_of(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A track saved to `path` and opened from there, then changed: its own file, unsaved.
void own_file_changed(const std::string &path) {
  new_document();
  confirm_replace = nullptr;
  char why[512] = "";
  ASSERT_EQ(save_track(path.c_str(), why, sizeof why), 1) << why;
  ASSERT_EQ(open_track(path.c_str(), why, sizeof why), 1) << why;
  change_document();
}

enum Target {
  SAVE_AS_OVER_ANOTHER,
  SAVE_OWN,
  SAVE_OWN_CHANGED_ON_DISK,
  SAVE_OWN_REPLACED_ON_DISK,
  SAVE_OWN_READ_ONLY,
  SAVE_OWN_HARD_LINKED
};

TEST(EditFiles, ReplacingAFileIsAskedAndCancelKeepsIt) {
  const struct {
    const char *why;
    Target target;
    const char *question; // "" when nothing needs asking
  } cases[] = {
      {"Save As onto another file", SAVE_AS_OVER_ANOTHER, "other.txt already exists."},
      {"Save onto the file it was opened from", SAVE_OWN, ""},
      {"another program appended to the file since it was opened", SAVE_OWN_CHANGED_ON_DISK,
       "track.txt has changed on disk since it was opened."},
      {"a second editor saved the file by renaming a new one over it, of the same size", SAVE_OWN_REPLACED_ON_DISK,
       "track.txt has changed on disk since it was opened."},
      {"the file is read-only", SAVE_OWN_READ_ONLY, "track.txt is read-only."},
      {"the file has a second name", SAVE_OWN_HARD_LINKED, "track.txt has 1 other name (hard links)."},
  };
  for (const auto &c : cases)
    for (int replace : {0, 1}) {
      SCOPED_TRACE(std::string(c.why) + (replace ? ", answered Replace" : ", answered Cancel"));
      std::string folder = fresh_folder(), path = folder + "/track.txt", other = folder + "/other.txt";
      own_file_changed(path);
      std::string target = c.target == SAVE_AS_OVER_ANOTHER ? other : path;
      if (c.target == SAVE_AS_OVER_ANOTHER) write_file(other, OLD_TEXT);
      if (c.target == SAVE_OWN_CHANGED_ON_DISK) {
        FILE *f = fopen(path.c_str(), "ab");
        fputs("; a line another program added\n", f);
        fclose(f);
      }
      if (c.target == SAVE_OWN_REPLACED_ON_DISK) {
        write_file(folder + "/new.txt", read_file(path));
        ASSERT_EQ(rename((folder + "/new.txt").c_str(), path.c_str()), 0);
      }
      if (c.target == SAVE_OWN_READ_ONLY) chmod(path.c_str(), 0444);
      if (c.target == SAVE_OWN_HARD_LINKED) {
        ASSERT_EQ(link(path.c_str(), (folder + "/second.txt").c_str()), 0);
      }
      std::string before = read_file(target), text = text_of_document();
      questions.clear();
      answer_given = replace;
      confirm_replace = answer;
      char why[512] = "";
      int saved = save_track(target.c_str(), why, sizeof why);
      std::vector<std::string> asked;
      if (*c.question) asked.push_back(c.question);
      EXPECT_EQ(questions, asked);
      if (replace || !*c.question) {
        EXPECT_EQ(saved, 1) << why;
        EXPECT_EQ(read_file(target), text);
        EXPECT_EQ(doc.modified, 0);
      } else {
        EXPECT_EQ(saved, -1);
        EXPECT_EQ(std::string(why), c.question);
        EXPECT_EQ(read_file(target), before) << "Cancel keeps the file";
        EXPECT_EQ(doc.modified, 1);
      }
      if (c.target == SAVE_OWN_READ_ONLY) {
        EXPECT_EQ(mode_of(path), 0444u) << "a replaced file keeps its mode";
      }
      if (c.target == SAVE_OWN_HARD_LINKED) {
        EXPECT_EQ(read_file(folder + "/second.txt"), before) << "the other name keeps the old file";
      }
      EXPECT_EQ(system(("rm -rf '" + folder + "'").c_str()), 0);
    }
}

TEST(EditFiles, ExportOverAnExistingMapIsAskedAndCancelKeepsIt) {
  // The rules race the track before it is exported.
  start_rules();
  char why[512] = "";
  ASSERT_EQ(open_track((source_dir() + "/tracks/track3.txt").c_str(), why, sizeof why), 1) << why;
  std::string folder = fresh_folder(), map = folder + "/track3.map";
  write_file(map, OLD_TEXT);
  for (int replace : {0, 1}) {
    SCOPED_TRACE(replace ? "Replace" : "Cancel");
    questions.clear();
    answer_given = replace;
    confirm_replace = answer;
    EXPECT_EQ(export_track(map.c_str(), why, sizeof why), replace ? 1 : -1) << why;
    EXPECT_EQ(questions, std::vector<std::string>{"track3.map already exists."});
    if (replace) EXPECT_EQ(read_file(map), read_file(build_dir() + "/game/track3.map"));
    else EXPECT_EQ(read_file(map), OLD_TEXT);
  }
  EXPECT_EQ(folder_names(folder), std::vector<std::string>{"track3.map"});
}

// A symbolic link stays a link and its target gets the new text, written beside the target; a
// mode is kept, and a new file takes the umask.
TEST(EditFiles, LinksAreWrittenThroughAndModesKept) {
  std::string folder = fresh_folder(), real = folder + "/real";
  ASSERT_EQ(mkdir(real.c_str(), 0755), 0);
  write_file(real + "/track.txt", OLD_TEXT);
  chmod((real + "/track.txt").c_str(), 0600);
  ASSERT_EQ(symlink("real/track.txt", (folder + "/relative.txt").c_str()), 0);
  ASSERT_EQ(symlink((folder + "/relative.txt").c_str(), (folder + "/chain.txt").c_str()), 0);
  ASSERT_EQ(symlink("real/new.txt", (folder + "/dangling.txt").c_str()), 0);
  new_document();
  change_document();
  std::string text = text_of_document();
  confirm_replace = replace_always;
  char why[512] = "";
  for (const char *name : {"relative.txt", "chain.txt"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(save_track((folder + "/" + name).c_str(), why, sizeof why), 1) << why;
    struct stat info;
    ASSERT_EQ(lstat((folder + "/" + name).c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link is kept";
    EXPECT_EQ(read_file(real + "/track.txt"), text);
    EXPECT_EQ(mode_of(real + "/track.txt"), 0600u) << "a private file stays private";
  }
  mode_t old_mask = umask(027);
  ASSERT_EQ(save_track((folder + "/dangling.txt").c_str(), why, sizeof why), 1) << why;
  umask(old_mask);
  EXPECT_EQ(read_file(real + "/new.txt"), text) << "a link to no file yet makes its target";
  EXPECT_EQ(mode_of(real + "/new.txt"), 0640u) << "a new file: 0666 less the umask";
  EXPECT_EQ(folder_names(real), (std::vector<std::string>{"new.txt", "track.txt"}));
}

// What cannot be written over is refused without a question, and nothing is left behind.
TEST(EditFiles, WhatCannotBeWrittenOverIsRefused) {
  std::string folder = fresh_folder();
  ASSERT_EQ(mkfifo((folder + "/fifo.txt").c_str(), 0644), 0);
  ASSERT_EQ(mkdir((folder + "/folder.txt").c_str(), 0755), 0);
  ASSERT_EQ(symlink("fifo.txt", (folder + "/to-fifo.txt").c_str()), 0);
  ASSERT_EQ(symlink("loop.txt", (folder + "/loop.txt").c_str()), 0);
  std::string long_name = folder + "/" + std::string(300, 'n') + "/" + std::string(4000, 'm');
  const struct {
    const char *why;
    std::string path;
    const char *reason;
  } cases[] = {
      {"a FIFO", folder + "/fifo.txt", "is not a regular file"},
      {"a link to a FIFO", folder + "/to-fifo.txt", "is not a regular file"},
      {"a folder", folder + "/folder.txt", "is not a regular file but a folder"},
      {"a link to itself", folder + "/loop.txt", "Too many levels of symbolic links"},
      {"a path longer than the system takes", long_name, "longer than the 4047 bytes a track's path may have"},
  };
  new_document();
  change_document();
  confirm_replace = answer;
  answer_given = 1;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.why);
    questions.clear();
    char why[512] = "";
    EXPECT_EQ(save_track(c.path.c_str(), why, sizeof why), 0);
    EXPECT_NE(std::string(why).find(c.reason), std::string::npos) << why;
    EXPECT_TRUE(questions.empty());
    EXPECT_EQ(doc.modified, 1);
  }
  char why[512] = "";
  EXPECT_EQ(open_track(long_name.c_str(), why, sizeof why), 0);
  EXPECT_NE(std::string(why).find("longer than the 4047 bytes"), std::string::npos) << why;
  EXPECT_EQ(folder_names(folder), (std::vector<std::string>{"fifo.txt", "folder.txt", "loop.txt", "to-fifo.txt"}));
}

// A file size limit cuts the write short after its first 1000 bytes: a failure, the old file whole.
TEST(EditFiles, AShortWriteIsAFailure) {
  std::string folder = fresh_folder();
  write_file(folder + "/track.txt", OLD_TEXT);
  new_document();
  change_document();
  confirm_replace = replace_always;
  struct rlimit old_limit, limit;
  getrlimit(RLIMIT_FSIZE, &old_limit);
  limit = old_limit;
  limit.rlim_cur = 1000;
  void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  char why[512] = "";
  int saved = save_track((folder + "/track.txt").c_str(), why, sizeof why);
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);
  EXPECT_EQ(saved, 0);
  expect_nothing_lost(folder, OLD_TEXT, why, "File too large");
}

// Undoing back to the text last saved is no unsaved change; one step further is.
TEST(EditFiles, UndoingBackToTheSavedTextIsSaved) {
  std::string folder = fresh_folder(), path = folder + "/track.txt";
  own_file_changed(path);
  EXPECT_EQ(doc.modified, 1);
  ASSERT_EQ(undo_change(), 1);
  EXPECT_EQ(doc.modified, 0);
  ASSERT_EQ(redo_change(), 1);
  EXPECT_EQ(doc.modified, 1);
}

// ---- recovery copies ------------------------------------------------------------------

TEST(EditFiles, ARecoveryCopyKeepsUnsavedWorkBesideItsFile) {
  std::string folder = fresh_folder(), path = folder + "/track.txt";
  own_file_changed(path);
  std::string saved = read_file(path), unsaved = text_of_document();
  char written[4096], why[512] = "";
  ASSERT_EQ(write_recovery_copy(written, sizeof written, why, sizeof why), 1) << why;
  EXPECT_EQ(std::string(written), path + "~recovered");
  EXPECT_EQ(read_file(written), unsaved);
  EXPECT_EQ(read_file(path), saved) << "the file itself is not touched";
  char found[4096];
  ASSERT_EQ(recovery_copy_of(path.c_str(), found, sizeof found), 1);
  EXPECT_EQ(std::string(found), path + "~recovered");
  // Opened next time: the recovered work, belonging to the file, unsaved.
  new_document();
  ASSERT_EQ(open_recovery_copy(path.c_str(), why, sizeof why), 1) << why;
  EXPECT_EQ(std::string(doc.path), path);
  EXPECT_EQ(doc.modified, 1);
  EXPECT_EQ(text_of_document(), unsaved);
  // Saved, the copy has done its work; saving over its own file asks nothing.
  questions.clear();
  confirm_replace = answer;
  ASSERT_EQ(save_track(doc.path, why, sizeof why), 1) << why;
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(recovery_copy_of(path.c_str(), found, sizeof found), 0);
  EXPECT_EQ(folder_names(folder), std::vector<std::string>{"track.txt"});
}

// Where each copy went: beside the track, or in the user's data folder.
struct RecoveryRun {
  std::string folder, track, data_home, written;
  int result;
  char why[8192];
};

// The track saved in a fresh folder with a fresh data folder of the user's, `plant` run on the
// folder, then one change left unsaved and the copy written.
void recover_after(RecoveryRun *run, void (*plant)(const std::string &folder, const std::string &track)) {
  run->folder = fresh_folder();
  run->track = run->folder + "/t.txt";
  run->data_home = fresh_folder();
  setenv("XDG_DATA_HOME", run->data_home.c_str(), 1);
  own_file_changed(run->track);
  if (plant) plant(run->folder, run->track);
  char written[8192] = "";
  run->why[0] = '\0';
  run->result = write_recovery_copy(written, sizeof written, run->why, sizeof run->why);
  run->written = written;
}

const char ELSEWHERE_TEXT[] = "another user's file\n";

// Another user plants names in a shared folder; a copy is made new, never through a link nor
// over a file, under the next free name, then in the user's own data folder.
TEST(EditFiles, ARecoveryCopyIsMadeNewUnderAFreeName) {
  static std::string elsewhere;
  elsewhere = fresh_folder() + "/victim.txt";
  const struct {
    const char *fault;
    void (*plant)(const std::string &folder, const std::string &track);
    const char *written; // relative to the track's folder, or the data folder's recovery folder
    int in_data_folder;
    int planted_kept; // what was planted at t.txt~recovered stays once the track is saved
  } cases[] = {
      {"a link planted at the name", [](const std::string &, const std::string &t) {
         write_file(elsewhere, ELSEWHERE_TEXT);
         ASSERT_EQ(symlink(elsewhere.c_str(), (t + "~recovered").c_str()), 0);
       }, "t.txt~recovered-2", 0, 1},
      {"a dangling link planted at the name", [](const std::string &, const std::string &t) {
         unlink(elsewhere.c_str());
         ASSERT_EQ(symlink(elsewhere.c_str(), (t + "~recovered").c_str()), 0);
       }, "t.txt~recovered-2", 0, 1},
      {"a folder at the name", [](const std::string &, const std::string &t) {
         ASSERT_EQ(mkdir((t + "~recovered").c_str(), 0755), 0);
       }, "t.txt~recovered-2", 0, 1},
      {"a file already at the name", [](const std::string &, const std::string &t) {
         write_file(t + "~recovered", ELSEWHERE_TEXT);
       }, "t.txt~recovered-2", 0, 0},
      {"every name beside the track taken", [](const std::string &, const std::string &t) {
         ASSERT_EQ(mkdir((t + "~recovered").c_str(), 0755), 0);
         for (int k = 2; k <= 9; k++) ASSERT_EQ(mkdir((t + "~recovered-" + std::to_string(k)).c_str(), 0755), 0);
       }, "t.txt~recovered-in-", 1, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fault);
    RecoveryRun run;
    recover_after(&run, c.plant);
    ASSERT_EQ(run.result, 1) << run.why;
    std::string place = c.in_data_folder ? run.data_home + "/gridrush/recovered/" : run.folder + "/";
    EXPECT_EQ(run.written.substr(0, place.size() + strlen(c.written)), place + c.written);
    EXPECT_EQ(read_file(run.written), text_of_document());
    struct stat info;
    ASSERT_EQ(lstat(run.written.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(read_file(elsewhere), access(elsewhere.c_str(), F_OK) == 0 ? ELSEWHERE_TEXT : "") << "written through the link";
    if (S_ISREG(info.st_mode) && !c.planted_kept) {
      EXPECT_EQ(read_file(run.track + "~recovered"), ELSEWHERE_TEXT) << "written over";
    }
    // Offered next time (the newest copy), and removed once the track is saved; what was planted
    // stays unless it is a copy of the user's own.
    char found[8192];
    ASSERT_EQ(recovery_copy_of(run.track.c_str(), found, sizeof found), 1);
    EXPECT_EQ(std::string(found), run.written);
    char why[512];
    ASSERT_EQ(save_track(run.track.c_str(), why, sizeof why), 1) << why;
    EXPECT_NE(access(run.written.c_str(), F_OK), 0) << "the copy is left after the save";
    EXPECT_EQ(lstat((run.track + "~recovered").c_str(), &info) == 0, c.planted_kept == 1);
  }
  unsetenv("XDG_DATA_HOME");
}

// A copy another user owns is neither offered nor removed.
TEST(EditFiles, ACopyOfAnotherUsersIsNeverTaken) {
  RecoveryRun run;
  recover_after(&run, [](const std::string &, const std::string &t) {
    write_file(t + "~recovered", ELSEWHERE_TEXT);
    ASSERT_EQ(chown((t + "~recovered").c_str(), 4242, 4242), 0);
  });
  ASSERT_EQ(run.result, 1) << run.why;
  EXPECT_EQ(run.written, run.track + "~recovered-2");
  ASSERT_EQ(unlink(run.written.c_str()), 0);
  char found[8192];
  EXPECT_EQ(recovery_copy_of(run.track.c_str(), found, sizeof found), 0) << found;
  EXPECT_EQ(remove_recovery_copy((run.track + "~recovered").c_str()), 0);
  EXPECT_EQ(read_file(run.track + "~recovered"), ELSEWHERE_TEXT);
  unsetenv("XDG_DATA_HOME");
}

// A folder the copy cannot be written in (here a full disk) leaves nothing half written there,
// and the work goes to the user's data folder.
TEST(EditFiles, ARecoveryCopyThatCannotBeWrittenBesideGoesToTheDataFolder) {
  std::string disk = mount_small_disk("8k");
  if (disk.empty()) GTEST_SKIP() << "no small disk can be mounted here";
  std::string track = disk + "/t.txt";
  std::string data_home = fresh_folder();
  setenv("XDG_DATA_HOME", data_home.c_str(), 1);
  own_file_changed(track);
  // The disk filled up to its last byte.
  std::string filler = disk + "/filler";
  FILE *f = fopen(filler.c_str(), "wb");
  std::string block(1024, 'x');
  while (fwrite(block.data(), 1, block.size(), f) == block.size() && fflush(f) == 0) {
  }
  fclose(f);
  char written[8192], why[8192] = "";
  ASSERT_EQ(write_recovery_copy(written, sizeof written, why, sizeof why), 1) << why;
  EXPECT_EQ(std::string(written).substr(0, data_home.size() + 1), data_home + "/");
  EXPECT_EQ(read_file(written), text_of_document());
  EXPECT_EQ(folder_names(disk), (std::vector<std::string>{"filler", "t.txt"}));
  unlink(filler.c_str());
  unmount(disk);
  unsetenv("XDG_DATA_HOME");
}

// Nowhere to write: the editor says where it tried, and fails.
TEST(EditFiles, ARecoveryCopyWithNowhereToGoSaysWhy) {
  RecoveryRun run;
  recover_after(&run, [](const std::string &, const std::string &t) {
    for (int k = 1; k <= 9; k++)
      ASSERT_EQ(mkdir((t + "~recovered" + (k > 1 ? "-" + std::to_string(k) : "")).c_str(), 0755), 0);
    setenv("XDG_DATA_HOME", "/proc/no-such-folder", 1);
  });
  EXPECT_EQ(run.result, 0);
  EXPECT_NE(std::string(run.why).find("every name for it in"), std::string::npos) << run.why;
  EXPECT_NE(std::string(run.why).find("/proc/no-such-folder/gridrush/recovered"), std::string::npos) << run.why;
  unsetenv("XDG_DATA_HOME");
}

// Two new tracks ended in one working folder each keep their own copy.
TEST(EditFiles, TwoUntitledEditorsInOneFolderKeepTwoCopies) {
  std::string folder = fresh_folder();
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(folder.c_str()), 0);
  std::string texts[2], written[2];
  for (int editor = 0; editor < 2; editor++) {
    new_document();
    begin_change();
    paint_rectangle(10, 10, 20 + 10 * editor, 20, '#');
    end_change();
    texts[editor] = text_of_document();
    char name[4096], why[8192] = "";
    ASSERT_EQ(write_recovery_copy(name, sizeof name, why, sizeof why), 1) << why;
    written[editor] = name;
  }
  EXPECT_EQ(written[0], "untitled.txt~recovered");
  EXPECT_EQ(written[1], "untitled.txt~recovered-2");
  EXPECT_NE(texts[0], texts[1]);
  EXPECT_EQ(read_file(folder + "/" + written[0]), texts[0]);
  EXPECT_EQ(read_file(folder + "/" + written[1]), texts[1]);
  ASSERT_EQ(chdir(here), 0);
}

// A folder `depth` names of 200 bytes deep under a fresh one, made one step at a time from within
// (the whole path is longer than the system takes at once).
std::string deep_folder(int total) {
  std::string path = fresh_folder();
  while ((int)path.size() + 201 < total) {
    path += "/" + std::string(200, 'd');
    if (mkdir(path.c_str(), 0755) != 0) return "";
  }
  int last = total - (int)path.size() - 1;
  path += "/" + std::string(last, 'e');
  return mkdir(path.c_str(), 0755) == 0 ? path : "";
}

// Long paths: a track the editor opens it can save and recover; a path with no room beside it for
// a save's new file is refused when it is opened, with the reason, not when the work is at stake.
TEST(EditFiles, ATrackAtALongPathIsSavedAndRecoveredOrRefusedAtOnce) {
  std::string folder = deep_folder(4030);
  ASSERT_FALSE(folder.empty());
  std::string track = folder + "/track.txt"; // 4,040 bytes
  char why[8192] = "";
  own_file_changed(track);
  ASSERT_EQ(save_track(track.c_str(), why, sizeof why), 1) << why;
  change_document();
  char written[8192];
  ASSERT_EQ(write_recovery_copy(written, sizeof written, why, sizeof why), 1) << why;
  EXPECT_EQ(std::string(written), track + "~recovered");
  std::string unsaved = text_of_document();
  new_document();
  ASSERT_EQ(open_recovery_copy(track.c_str(), why, sizeof why), 1) << why;
  EXPECT_EQ(text_of_document(), unsaved);
  EXPECT_EQ(std::string(doc.path), track);
  for (int length : {4070, 4085, 4095}) {
    SCOPED_TRACE(length);
    std::string longer = deep_folder(length - 6) + "/t.txt";
    ASSERT_EQ((int)longer.size(), length);
    why[0] = '\0';
    EXPECT_EQ(open_track(longer.c_str(), why, sizeof why), 0);
    EXPECT_NE(std::string(why).find("longer than the"), std::string::npos) << why;
    EXPECT_EQ(save_track(longer.c_str(), why, sizeof why), 0);
    EXPECT_EQ(track_path_fits(longer.c_str(), why, sizeof why), 0);
  }
}

// A save cut short (SIGKILL) leaves its new file; the next save of the track clears it, but not the
// new file of a save that is still running.
TEST(EditFiles, TheNextSaveRemovesANewFileLeftByADeadSave) {
  std::string folder = fresh_folder(), track = folder + "/t.txt";
  own_file_changed(track);
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  ASSERT_GT(dead, 0);
  ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
  std::string stale = folder + "/.t.txt-" + std::to_string(dead) + "-0.new.txt";
  std::string running = folder + "/.t.txt-" + std::to_string(getppid()) + "-3.new.txt";
  std::string other = folder + "/.u.txt-" + std::to_string(dead) + "-0.new.txt";
  write_file(stale, "half");
  write_file(running, "half");
  write_file(other, "half");
  char why[512];
  ASSERT_EQ(save_track(track.c_str(), why, sizeof why), 1) << why;
  EXPECT_NE(access(stale.c_str(), F_OK), 0) << "a dead save's new file is left";
  EXPECT_EQ(access(running.c_str(), F_OK), 0) << "a running save's new file is gone";
  EXPECT_EQ(access(other.c_str(), F_OK), 0) << "another track's new file is gone";
}

} // namespace
