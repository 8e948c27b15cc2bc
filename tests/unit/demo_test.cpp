// Demos: a recorded race reads back as it was written and replays to its own end, a race that goes
// another way is caught at its first tick, damaged demos are refused naming the line and the field,
// and --record is refused at start where it could never be written.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "race_fixture.h"

namespace {

const int TRACK = 3;
const long TICKS = 400; // past the countdown and well into the racing

// Car 0 is fed the throttle, and now and then a turn; a computer car races beside it.
int keys_at(long n) {
  int keys = n > 170 ? CONTROL_KEY_BUTTON1 : 0;
  if (n % 60 > 40) keys |= CONTROL_KEY_RIGHT;
  return keys;
}

// A race of three cars, one of them fed keys, recorded as the simulator records it.
std::string recorded_race() {
  static std::string text;
  if (!text.empty()) return text;
  reset_race_world();
  EXPECT_EQ(load_track_number(TRACK), 1);
  configure_race_values(3, 1, 1);
  human_players = 1;
  controls[0].type = Fed;
  settings[ITEM_TRACK] = TRACK;
  srand(5);
  static Demo demo;
  record_race_demo_start(&demo);
  setup_race();
  record_race_demo_ticks(&demo);
  long n = 0;
  run_simulated_ticks(&n, TICKS, [](long t) { feed_controls(0, keys_at(t)); return race_over == 0; },
                      [](long) { race_end_check(); });
  record_race_demo_end(&demo);
  end_race();
  write_demo_text(&demo, &text);
  return text;
}

// Plays `demo` from program start: 1 when it agrees with its end, else 0 with the reason.
int replay(Demo *demo, std::string *why) {
  char reason[400] = "";
  reset_race_world();
  if (!prepare_demo_race(demo, "", reason, sizeof reason)) {
    *why = reason;
    return -1;
  }
  setup_race();
  if (!play_demo_race(demo, reason, sizeof reason)) {
    *why = reason;
    stop_tick_inputs();
    end_race();
    return -1;
  }
  while (!demo_played_out()) race_tick();
  int agrees = check_demo_end(demo, reason, sizeof reason);
  end_race();
  *why = reason;
  return agrees;
}

class DemoTest : public RaceTest {};

TEST_F(DemoTest, ARecordedRaceReadsBackAsWrittenAndReplaysToItsEnd) {
  std::string text = recorded_race();
  Demo demo;
  char why[400] = "";
  ASSERT_EQ(read_demo_text(text.data(), text.size(), &demo, why, sizeof why), 1) << why;
  EXPECT_EQ(demo.ticks.size(), (size_t)TICKS);
  std::string again;
  write_demo_text(&demo, &again);
  EXPECT_EQ(again, text) << "a demo read back writes the same text";
  std::string reason;
  EXPECT_EQ(replay(&demo, &reason), 1) << reason;
}

TEST_F(DemoTest, ARaceThatGoesAnotherWayIsNamedAtItsFirstTick) {
  std::string text = recorded_race();
  const struct {
    long tick;       // the tick whose readings are changed
    const char *why;
  } cases[] = {
      {200, "car 0 fed another key"},
      {3, "the timer's hundredths of a countdown tick"},
      {TICKS - 1, "the next to last tick"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.why);
    Demo demo;
    char why[400] = "";
    ASSERT_EQ(read_demo_text(text.data(), text.size(), &demo, why, sizeof why), 1) << why;
    DemoTick &t = demo.ticks[c.tick - 1];
    if (c.tick == 3) t.hundredths += 7;
    else t.held[0] ^= CONTROL_KEY_LEFT | CONTROL_KEY_BUTTON1;
    std::string reason;
    EXPECT_EQ(replay(&demo, &reason), 0);
    EXPECT_EQ(reason, "the race went another way from tick " + std::to_string(c.tick));
  }
}

TEST_F(DemoTest, ADemoOfAnotherTrackIsRefused) {
  std::string text = recorded_race();
  Demo demo;
  char why[400] = "";
  ASSERT_EQ(read_demo_text(text.data(), text.size(), &demo, why, sizeof why), 1) << why;
  demo.start.track = TRACK + 1;
  std::string reason;
  EXPECT_EQ(replay(&demo, &reason), -1);
  EXPECT_NE(reason.find("raced on another track"), std::string::npos) << reason;
}

// The text with the first occurrence of `from` (after `after`) replaced by `to`.
std::string changed(const std::string &text, const std::string &after, const std::string &from, const std::string &to) {
  size_t at = text.find(from, text.find(after));
  if (at == std::string::npos) return "";
  return text.substr(0, at) + to + text.substr(at + from.size());
}

size_t line_start(const std::string &text, int line) {
  size_t at = 0;
  for (int i = 1; i < line; i++) at = text.find('\n', at) + 1;
  return at;
}

TEST_F(DemoTest, DamagedDemosAreRefusedNamingTheLineAndTheField) {
  std::string text = recorded_race();
  // Line 30 is the first tick's line (after the 29 lines of the start and the count).
  std::string tick1 = text.substr(line_start(text, 30), text.find('\n', line_start(text, 30)) - line_start(text, 30) + 1);
  ASSERT_EQ(tick1.substr(0, 2), "1 ") << "the first tick stands on line 30";
  std::string zero = text;
  zero[line_start(text, 31) + 2] = '\0';
  // The generator's first word: its kind, and where its rear stands in its table of 31 words.
  size_t first_word = text.find("\nrandom ") + 8;
  std::string far_rear = text, other_kind = text;
  far_rear.replace(first_word, 8, "08000003");
  other_kind.replace(first_word, 8, "00000004");
  const struct {
    std::string damaged;
    const char *message; // what the reason holds
    const char *why;
  } cases[] = {
      {"", "line 1: the file ends where the first line", "an empty file"},
      {"GRIDRUSH 1\n" + text, "line 1: not a demo", "another file"},
      {changed(text, "", "gridrush demo 1", "gridrush demo 2"), "line 1: format version 2: this game reads version 1",
       "a foreign format version"},
      {text.substr(0, line_start(text, 12) + 9), "line 12: the last line is cut short", "cut inside the results"},
      {text.substr(0, line_start(text, 30)), "line 30: the file ends where tick 1 was due", "cut before the ticks"},
      {text.substr(0, text.size() / 2), "the last line is cut short", "cut in the middle"},
      {text.substr(0, text.rfind("finish ")), "the file ends where the finish line of car", "cut before its last line"},
      {changed(text, "", "race cars 3", "race cars 9"), "line 5: cars: 9 lies outside 0 .. 5", "too many cars"},
      {changed(text, "", " laps 1 ", " laps x "), "line 5: laps: 'x' is not a whole number", "a letter for a number"},
      {changed(text, "", "map ", "map z"), "line 4: map: ", "a damaged map sum"},
      {changed(text, "\ncontrol 3", "control 3", "control 4"), "line 18: control: car 3 was due, not 4", "a car out of order"},
      {changed(text, "\nticks", "\n1 ", "\n2 "), "line 30: tick 1 was due, not 2", "a tick out of order"},
      {changed(text, "\n200 ", " . ", " Q "), "line 229: keys of car 1: 'Q' is no key letter", "a key that is none"},
      {changed(text, "\n200 ", "\n200 ", "\n200 -4 "), "line 229: tick 200: 10 fields, 9 due", "a field too many"},
      {changed(text, "\n7 ", " - ", " x "), "line 36: the tick's own keys: 'x' is neither e (Esc) nor n (Enter)",
       "a tick key that is none"},
      {changed(text, "\nticks", "\nticks 400", "\nticks 99999999"), "line 29: ticks: 99999999 lies outside",
       "a count no race comes near"},
      {changed(text, "\nticks", "\nticks 400", "\nticks 2000000"), "line 430: the ticks end after tick 400",
       "a count the file does not hold"},
      {changed(text, "\nend", "\nend 400", "\nend 401"), "end: the race ran 401 ticks, the demo holds 400",
       "an end that disagrees with the ticks"},
      {text + "more\n", "something follows the last finish line", "something after the end"},
      {zero, "a zero byte", "a zero byte"},
      {changed(text, "\n9 ", " - ", " \x01 "), "line 38: byte 1 of the line is not plain text", "a control byte"},
      {far_rear, "random: field 1 (08000003) is no state of this game's generator", "a rear outside the table"},
      {other_kind, "random: field 1 (00000004) is no state of this game's generator", "a generator of another kind"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_TRUE(!c.damaged.empty() || std::string(c.why) == "an empty file") << "the case changes nothing";
    Demo demo;
    char why[400] = "";
    EXPECT_EQ(read_demo_text(c.damaged.data(), c.damaged.size(), &demo, why, sizeof why), 0);
    EXPECT_NE(std::string(why).find(c.message), std::string::npos) << why;
  }
}

TEST(DemoRecordPath, OnlyARegularFileInAFolderThatCanBeWrittenIsTaken) {
  char folder[] = "/tmp/demo_record_XXXXXX";
  ASSERT_TRUE(mkdtemp(folder));
  std::string base = folder;
  std::string fifo = base + "/fifo.demo", dir = base + "/folder.demo", old = base + "/old.demo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  FILE *f = fopen(old.c_str(), "w");
  ASSERT_TRUE(f);
  fclose(f);
  const struct {
    std::string path;
    int taken;
    const char *message;
    const char *why;
  } cases[] = {
      {base + "/new.demo", 1, "", "a new file"},
      {old, 1, "", "a regular file, replaced"},
      {fifo, 0, "is not a regular file", "a FIFO, which would hang an open"},
      {dir, 0, "is not a regular file but a folder", "a folder"},
      {"/dev/full", 0, "is not a regular file", "a device that takes nothing"},
      {base + "/missing/race.demo", 0, "No such file or directory", "a folder that is not there"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.why);
    char why[8192] = "";
    EXPECT_EQ(check_record_path(c.path.c_str(), why, sizeof why), c.taken);
    EXPECT_NE(std::string(why).find(c.message), std::string::npos) << why;
  }
  // An immutable file may be neither written nor renamed over (where the file system lets it be made).
  std::string fixed = base + "/fixed.demo";
  f = fopen(fixed.c_str(), "w");
  ASSERT_TRUE(f);
  fclose(f);
  if (system(("chattr +i " + fixed + " 2>/dev/null").c_str()) == 0) {
    char why[8192] = "";
    EXPECT_EQ(check_record_path(fixed.c_str(), why, sizeof why), 0);
    EXPECT_NE(std::string(why).find("Operation not permitted"), std::string::npos) << why;
    EXPECT_EQ(system(("chattr -i " + fixed).c_str()), 0);
  }
  EXPECT_EQ(system(("rm -rf " + base).c_str()), 0);
}

TEST(DemoRecordPath, EveryRaceOfARunHasItsOwnName) {
  char out[64];
  const struct {
    int race;
    const char *name;
  } cases[] = {{1, "run.demo"}, {2, "run.demo.2"}, {12, "run.demo.12"}};
  for (const auto &c : cases) {
    ASSERT_EQ(recorded_race_path("run.demo", c.race, out, sizeof out), 1);
    EXPECT_STREQ(out, c.name);
  }
  EXPECT_EQ(recorded_race_path(std::string(70, 'a').c_str(), 2, out, sizeof out), 0) << "a name too long is none";
}

} // namespace
