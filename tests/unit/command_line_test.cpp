// The command line: the screen mode options, the usage, the version, and what is refused.
#include <gtest/gtest.h>

#include <allegro.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

#include "net/net.h"
#include "shell/shell.h"

namespace {

// Returns everything written to the stream so far. The rewind makes the order of calls unimportant
// and is also the repositioning that C requires between writing and reading one update stream. The
// stream is left at its end.
std::string contents(FILE *f) {
  std::string s;
  rewind(f);
  // An int, not a char, so that EOF stays distinct from a byte of value 255.
  int c;
  while ((c = fgetc(f)) != EOF) s += (char)c;
  return s;
}

// Only the synopsis, compared as a prefix, so the option descriptions printed below it can change
// without touching the tables here.
const char USAGE_START[] =
    "usage: gridrush [--windowed | --fullscreen] [--host [PORT] | --join HOST[:PORT]] [--record FILE]\n"
    "                [--playdemo FILE | --timedemo FILE] [--power-save] [--verbose]\n"
    "                [--help] [--version]\n";

// Each row is one whole command line, parsed from freshly reset globals into two temporary files,
// then judged by the return value, the screen mode and both texts.
TEST(CommandLineTest, OptionsAnswersAndRefusals) {
  const struct {
    std::vector<const char *> args; // after the program's name
    // 0 means the line was answered by --help or --version, 2 that it was refused with a message
    // on standard errors.
    int status;                     // -1: the game starts
    // Checked for lines that start no game as well: --windowed followed by --help returns 0 yet
    // leaves SCREEN_WINDOWED, because options take effect in the order they are read.
    int choice;                     // screen_choice afterwards (it starts at SCREEN_AUTO)
    std::string out, err;           // what standard output and errors begin with
    const char *why;
  } cases[] = {
      {{}, -1, SCREEN_AUTO, "", "", "no option: the library chooses the mode, as always"},
      {{"--windowed"}, -1, SCREEN_WINDOWED, "", "", "a window"},
      {{"--fullscreen"}, -1, SCREEN_FULLSCREEN, "", "", "the whole screen"},
      {{"--windowed", "--fullscreen"}, -1, SCREEN_FULLSCREEN, "", "", "the last mode asked for counts"},
      {{"--help"}, 0, SCREEN_AUTO, USAGE_START, "", "the usage, on standard output"},
      {{"--version"}, 0, SCREEN_AUTO, "gridrush " + std::string(GAME_VERSION) + "\n", "", "the version"},
      {{"--windowed", "--help"}, 0, SCREEN_WINDOWED, USAGE_START, "", "help wins over starting"},
      {{"--bogus"}, 2, SCREEN_AUTO, "", "gridrush: unknown option '--bogus'\n" + std::string(USAGE_START),
       "an unknown option: the usage on standard errors"},
      {{"--help", "--bogus"}, 0, SCREEN_AUTO, USAGE_START, "", "answered before the rest is read"},
      {{"track1.map"}, 2, SCREEN_AUTO, "", "gridrush: unknown option 'track1.map'", "the game takes no file"},
      {{"-w"}, 2, SCREEN_AUTO, "", "gridrush: unknown option '-w'", "no short forms"},
      {{"--window"}, 2, SCREEN_AUTO, "", "gridrush: unknown option '--window'", "no abbreviations"},
      {{"--record"}, 2, SCREEN_AUTO, "", "gridrush: --record needs a file name", "--record without its file"},
      {{"--record", "/dev/full"}, 2, SCREEN_AUTO, "", "gridrush: --record: /dev/full is not a regular file",
       "a demo is never written to a device: said at start"},
      {{"--record", "/nonexistent-folder/race.demo"}, 2, SCREEN_AUTO, "",
       "gridrush: --record: cannot write /nonexistent-folder/race.demo: its folder /nonexistent-folder: No such file",
       "a folder that is not there: said at start"},
      {{"--playdemo", "/nonexistent-folder/race.demo"}, 2, SCREEN_AUTO, "",
       "gridrush: the demo is refused: cannot open /nonexistent-folder/race.demo", "a demo that is not there"},
      {{"--timedemo", "/dev/null"}, 2, SCREEN_AUTO, "",
       "gridrush: the demo is refused: cannot open /dev/null: not a regular file", "a demo that is no file"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.why);
    // The casts only drop const to fit the char ** parameter; the strings are still literals and
    // must not be written to.
    std::vector<char *> argv{(char *)"gridrush"};
    for (const char *a : c.args) argv.push_back((char *)a);
    // The closing null that main's argv also has. It is not an argument, hence size() - 1 below:
    // for --windowed --help the vector holds 4 entries and the count passed is 3.
    argv.push_back(nullptr);
    FILE *out = tmpfile(), *err = tmpfile();
    ASSERT_TRUE(out && err);
    // The parser leaves its results in globals, so without this reset a row would inherit the one
    // before: the --help row expects SCREEN_AUTO right after a row that ends in SCREEN_FULLSCREEN.
    screen_choice = SCREEN_AUTO;
    record_path[0] = demo_path[0] = '\0';
    demo_run = DEMO_RUN_NONE;
    EXPECT_EQ(read_command_line((int)argv.size() - 1, argv.data(), out, err), c.status);
    EXPECT_EQ(screen_choice, c.choice);
    std::string o = contents(out), e = contents(err);
    // substr shortens quietly when the output is shorter than expected, so a cut-off text shows as
    // a mismatch and not as an exception.
    EXPECT_EQ(o.substr(0, c.out.size()), c.out);
    EXPECT_EQ(e.substr(0, c.err.size()), c.err);
    // Every text begins with an empty prefix, so a row that expects silence needs this check of
    // its own.
    if (c.out.empty()) {
      EXPECT_EQ(o, "");
    }
    if (c.err.empty()) {
      EXPECT_EQ(e, "");
    }
    fclose(out);
    fclose(err);
  }
  // The tests of one process share these globals; the last row must not leak into the next test.
  screen_choice = SCREEN_AUTO;
  record_path[0] = demo_path[0] = '\0';
  demo_run = DEMO_RUN_NONE;
}

// The online options: what a game hosts or joins, and what would start a game that does neither
// as asked.
TEST(CommandLineTest, OnlineOptions) {
  const struct {
    std::vector<const char *> args;
    int status;
    // The role is compared in every row: a refused port still leaves ONLINE_HOST, and when both
    // options are given the first one's role stands. The port is compared only in rows whose game
    // starts.
    int role, port;
    const char *host;
    std::string err; // what standard errors begin with
  } cases[] = {
      {{"--host"}, -1, ONLINE_HOST, NET_DEFAULT_PORT, "", ""},
      {{"--host", "3000"}, -1, ONLINE_HOST, 3000, "", ""},
      {{"--host", "--windowed"}, -1, ONLINE_HOST, NET_DEFAULT_PORT, "", ""},
      {{"--join", "192.0.2.7:4000"}, -1, ONLINE_GUEST, 4000, "192.0.2.7", ""},
      {{"--host", "+80"}, 2, ONLINE_HOST, 0, "", "gridrush: --host needs a port from 1 to 65535, not '+80'\n"},
      {{"--host", " 80"}, 2, ONLINE_HOST, 0, "", "gridrush: --host needs a port from 1 to 65535, not ' 80'\n"},
      {{"--host", "0x50"}, 2, ONLINE_HOST, 0, "", "gridrush: --host needs a port from 1 to 65535"},
      {{"--join", "h:+80"}, 2, ONLINE_GUEST, 0, "", "gridrush: --join needs HOST or HOST:PORT"},
      {{"--host", "--join", "h"}, 2, ONLINE_HOST, NET_DEFAULT_PORT, "",
       "gridrush: --host and --join cannot be given together\n"},
      {{"--join", "h", "--host"}, 2, ONLINE_GUEST, NET_DEFAULT_PORT, "h",
       "gridrush: --host and --join cannot be given together\n"},
      {{"--host", "--host", "5000"}, -1, ONLINE_HOST, 5000, "", ""},
  };
  for (const auto &c : cases) {
    // The rows carry no description, so the arguments themselves label a failure.
    std::string why;
    for (const char *a : c.args) why += std::string(a) + " ";
    SCOPED_TRACE(why);
    std::vector<char *> argv{(char *)"gridrush"};
    for (const char *a : c.args) argv.push_back((char *)a);
    argv.push_back(nullptr);
    FILE *out = tmpfile(), *err = tmpfile();
    ASSERT_TRUE(out && err);
    // The last row expects an empty host just after a row that joined "h", which holds only if
    // each row starts from this state.
    online_options = OnlineOptions{ONLINE_OFF, NET_DEFAULT_PORT, ""};
    EXPECT_EQ(read_command_line((int)argv.size() - 1, argv.data(), out, err), c.status);
    EXPECT_EQ(online_options.role, c.role);
    // After a refusal no game will use the port or host, so the values in those rows are
    // placeholders.
    if (c.status < 0) {
      EXPECT_EQ(online_options.port, c.port);
      EXPECT_STREQ(online_options.host, c.host);
    }
    std::string e = contents(err);
    EXPECT_EQ(e.substr(0, c.err.size()), c.err);
    if (c.err.empty()) {
      EXPECT_EQ(e, "");
    }
    fclose(out);
    fclose(err);
  }
  online_options = OnlineOptions{ONLINE_OFF, NET_DEFAULT_PORT, ""};
  // One row passes --windowed, which this test does not compare but must still undo.
  screen_choice = SCREEN_AUTO;
}

TEST(CommandLineTest, PowerSavingAndVerboseAreSwitchedOnByTheirOptions) {
  const struct {
    std::vector<const char *> args;
    // Switched on is -1 and off is 0, compared exactly, so a parser that stored 1 would fail here.
    int pacing, verbose;
    const char *why;
  } cases[] = {
      {{}, PACE_BY_TIMER, 0, "by default a frame every pass, and no reasons said"},
      {{"--power-save"}, PACE_POWER_SAVE, 0, "the resting loop"},
      {{"--verbose"}, PACE_BY_TIMER, -1, "the reasons behind a refused file"},
      {{"--windowed", "--verbose", "--power-save"}, PACE_POWER_SAVE, -1, "both, among the others"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.why);
    std::vector<char *> argv{(char *)"gridrush"};
    for (const char *a : c.args) argv.push_back((char *)a);
    argv.push_back(nullptr);
    pacing = PACE_BY_TIMER;
    verbose_reasons = 0;
    // The real streams will do, since every row starts the game and no text is examined.
    EXPECT_EQ(read_command_line((int)argv.size() - 1, argv.data(), stdout, stderr), -1);
    EXPECT_EQ(pacing, c.pacing);
    EXPECT_EQ(verbose_reasons, c.verbose);
  }
  pacing = PACE_BY_TIMER;
  verbose_reasons = 0;
  screen_choice = SCREEN_AUTO;
}

TEST(CommandLineTest, UsageNamesEveryOption) {
  FILE *out = tmpfile();
  char *argv[] = {(char *)"gridrush", (char *)"--help", nullptr};
  ASSERT_EQ(read_command_line(2, argv, out, stderr), 0);
  std::string usage = contents(out);
  fclose(out);
  // The list is written by hand: a new option is looked for only once it is added here.
  for (const char *option : {"--windowed", "--fullscreen", "--power-save", "--verbose", "--help", "--version"}) {
    SCOPED_TRACE(option);
    // The newline and two spaces match an option's own description line and not its mention in the
    // synopsis, where a bracket or a bar comes before it. The trailing space keeps a longer name
    // from matching.
    EXPECT_NE(usage.find(std::string("\n  ") + option + " "), std::string::npos);
  }
}

// regex_match must cover the whole string: 1.0 and 1.2.3 pass, while 1 and 1.0-beta fail.
TEST(CommandLineTest, VersionIsTheBuildsNumber) {
  // The build names the version: numbers and dots, as the package's version needs.
  EXPECT_TRUE(std::regex_match(GAME_VERSION, std::regex("[0-9]+(\\.[0-9]+)+"))) << GAME_VERSION;
}

// What each program asks of standard output before it ends: a report that was lost is reported.
TEST(CommandLineTest, LostOutputIsSaidAndCounted) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  // Closed before anything is written, so the write end has no reader from the start.
  close(pipe_ends[0]);
  // A pipe with no reader fails the write with EPIPE once the signal is ignored, as a shell does
  // for a reader that went away.
  void (*old_pipe)(int) = signal(SIGPIPE, SIG_IGN);
  const struct {
    // Opened while the table is built, so the pipe must be ready by then. Each pass of the loop
    // closes its own stream, and for the pipe that closes the write end too.
    FILE *stream;
    int written;
    const char *says; // what standard error begins with
    const char *why;
  } cases[] = {
      {tmpfile(), 1, "", "a file with room"},
      {fopen("/dev/full", "w"), 0, "gridrush: cannot write the output: No space left on device\n",
       "a full disk"},
      {fdopen(pipe_ends[1], "w"), 0, "gridrush: cannot write the output: Broken pipe\n",
       "a reader that went away"},
      {fopen("/dev/null", "r"), 0, "gridrush: cannot write the output: ", "a stream opened for reading"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.why);
    // A stream that could not be opened shows up here, before it is written to.
    ASSERT_NE(c.stream, nullptr);
    // Capturing flushes every stream: the report is written after it, and held in the stream's
    // buffer until the flush, as a short report is.
    testing::internal::CaptureStderr();
    // The result is deliberately not used. On the read-only stream this call fails at once, while
    // on the full device and the pipe the text is merely buffered and fails at the flush;
    // output_written is expected to report both kinds.
    fputs("race 1 difficulty 0 finished 1\n", c.stream);
    EXPECT_EQ(output_written(c.stream, "gridrush"), c.written);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said.substr(0, strlen(c.says)), c.says);
    if (c.written) {
      EXPECT_EQ(said, "");
    }
    fclose(c.stream);
  }
  // Signal handling belongs to the whole process, so the old handler comes back, but only after
  // the pipe's stream is closed: a write still attempted on it would otherwise raise SIGPIPE.
  signal(SIGPIPE, old_pipe);
}

} // namespace
