// The editor's command line: --help answers, and a window size or a file name it cannot honour is
// refused before any window opens.
#include <gtest/gtest.h>

#include <string>
#include <sys/wait.h>

#include "test_support.h"

namespace {

struct EditorRun {
  int status;
  std::string out, err;
};

// The real editor with `arguments` (shell words) and no display to open a window on.
EditorRun run_editor(const std::string &arguments) {
  std::string out = write_temp_file("editor.out", "", 0), err = write_temp_file("editor.err", "", 0);
  std::string command = "env -u DISPLAY '" + build_dir() + "/game/gridrush-edit' " + arguments + " >'" + out +
                        "' 2>'" + err + "' </dev/null";
  int status = system(command.c_str());
  return EditorRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(out), read_file(err)};
}

TEST(EditCommandLine, HelpPrintsTheUsageAndSucceeds) {
  EditorRun run = run_editor("--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("usage: gridrush-edit [--size WIDTHxHEIGHT]", 0), 0u) << run.out;
  EXPECT_EQ(run.err, "");
}

TEST(EditCommandLine, SizesAndNamesItCannotHonourAreRefused) {
  const std::string long_name(5000, 'n');
  const struct {
    const char *why;
    std::string arguments;
    const char *message;
  } cases[] = {
      {"a window of 2.35 GB", "--size 20000x20000", "the window size is WIDTHxHEIGHT, from 800x600 to 7680x4320"},
      {"one pixel over the widest", "--size 7681x600", "the window size"},
      {"one pixel under the narrowest", "--size 799x600", "the window size"},
      {"letters after the height", "--size 800x600junk", "the window size"},
      {"a third number", "--size 900x700x5", "the window size"},
      {"a space before the width", "--size ' 900x700'", "the window size"},
      {"a sign", "--size +900x700", "the window size"},
      {"digits enough to overflow an int", "--size 99999999999x700", "the window size"},
      {"no size at all", "--size", "usage: gridrush-edit"},
      {"an unknown option", "--colour", "usage: gridrush-edit"},
      {"two files", "a.txt b.txt", "usage: gridrush-edit"},
      {"a path longer than the system takes", long_name, "longer than the 4047 bytes a track's path may have"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.why);
    EditorRun run = run_editor(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // The limits themselves are sizes it takes: it goes on to look for a display.
  for (const char *size : {"800x600", "7680x4320"}) {
    SCOPED_TRACE(size);
    EditorRun run = run_editor(std::string("--size ") + size);
    EXPECT_NE(run.status, 2);
    EXPECT_EQ(run.err.find("the window size"), std::string::npos) << run.err;
  }
}

// With no display the library starts nothing and gives no reason; the editor says which.
TEST(EditCommandLine, NoDisplayIsNamedAsTheReason) {
  EditorRun run = run_editor("");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "gridrush-edit: cannot start the graphics library: no display: DISPLAY is not set\n");
}

} // namespace
