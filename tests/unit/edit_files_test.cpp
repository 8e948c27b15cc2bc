// Saving never loses work: a source is written to a new file and renamed over the old one, so a
// folder that cannot be written, a full disk or a vanished file leaves the old file as it was, the
// document unsaved, no stray file behind, and a reason to show.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "test_support.h"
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
  static char text[MAX_DOCUMENT_TEXT];
  int n = document_text(text, sizeof text);
  EXPECT_EQ(read_file(path), std::string(text, n));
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

} // namespace
