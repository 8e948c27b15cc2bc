// The race's state: reset is program start, a restore gives back every byte and the generator, a
// rolled-back race replays itself, the checksum sums what two machines share, and no global of the
// race is missing from the list.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "race_fixture.h"
#include "tools/prove/prove.h"

static std::unique_ptr<RaceState> saved_now() {
  std::unique_ptr<RaceState> state(new RaceState);
  save_race_state(state.get());
  return state;
}

static int same_bytes(const RaceState *a, const RaceState *b) { return memcmp(a, b, sizeof *a) == 0; }

static void release_race_pictures() {
  release_race_bitmaps();
  for (View &v : views) release_view(&v);
}

// First in the file: the whole binary run at once reaches it before any other test changes a thing.
TEST(RaceStateStart, ResetGivesTheStateOfProgramStart) {
  std::unique_ptr<RaceState> at_start = saved_now();
  start_headless_allegro();
  ASSERT_EQ(load_track_number(3), 1);
  configure_race_values(4, 2, 2);
  race_sound = record_race_sound;
  race_fade = no_race_fade;
  setup_race();
  for (long n = 1; n <= 700; n++) simulated_race_tick(n);
  end_race();
  blink_counter = 9;
  release_race_pictures();
  reset_race_state();
  std::unique_ptr<RaceState> after_reset = saved_now();
  EXPECT_TRUE(same_bytes(at_start.get(), after_reset.get()));
  // The generator too: srand(1) draws as a generator nobody seeded.
  EXPECT_EQ(memcmp(at_start->random_generator, after_reset->random_generator,
                   sizeof at_start->random_generator),
            0);
}

class RaceStateTest : public RaceTest {
protected:
  unsigned char track_cells[MAP_BYTES];
  void SetUp() override {
    RaceTest::SetUp();
    ASSERT_EQ(load_track_number(3), 1);
    memcpy(track_cells, track_map, MAP_BYTES);
    configure_race_values(4, 2, 2);
    srand(5);
    setup_race();
  }
  void TearDown() override {
    end_race();
    RaceTest::TearDown();
    for (View &v : views) release_view(&v);
  }
};

TEST_F(RaceStateTest, TheCheckLeavesEveryByteOfTheStateAsItWas) {
  for (long n = 1; n <= 900; n++) simulated_race_tick(n);
  setup_view(&views[0], 0, 0, 64, 48);
  std::unique_ptr<RaceState> before = saved_now();
  ASSERT_EQ(prove_track(track_cells, nullptr), 1);
  std::unique_ptr<RaceState> after = saved_now();
  EXPECT_TRUE(same_bytes(before.get(), after.get()));
}

TEST_F(RaceStateTest, ARestoreGivesBackTheGeneratorsSequence) {
  std::unique_ptr<RaceState> state = saved_now();
  int first[8], again[8];
  for (int &r : first) r = rand();
  restore_race_state(state.get());
  for (int &r : again) r = rand();
  EXPECT_EQ(memcmp(first, again, sizeof first), 0);
  // Saving moves nothing on: a restore and two saves give the same bytes.
  restore_race_state(state.get());
  std::unique_ptr<RaceState> once = saved_now();
  EXPECT_TRUE(same_bytes(state.get(), once.get()));
  EXPECT_TRUE(same_bytes(once.get(), saved_now().get()));
}

// A race rolled back to a tick and run on again goes the same way, tick by tick, to the end.
TEST_F(RaceStateTest, ARolledBackRaceReplaysItself) {
  const long ROLLBACK_TICK = 600;
  const long LAST_TICK = 9000;
  long n = 0;
  while (n < ROLLBACK_TICK) simulated_race_tick(++n);
  std::unique_ptr<RaceState> rolled = saved_now();
  std::vector<unsigned int> sums;
  run_simulated_ticks(&n, LAST_TICK - n, [](long) { return next_finish_position <= racer_count; },
                      [&](long) { sums.push_back(race_state_checksum()); });
  ASSERT_GT(next_finish_position, racer_count) << "every car finished";
  std::unique_ptr<RaceState> finished = saved_now();

  restore_race_state(rolled.get());
  n = ROLLBACK_TICK;
  for (size_t t = 0; t < sums.size(); t++) {
    simulated_race_tick(++n);
    ASSERT_EQ(race_state_checksum(), sums[t]) << "tick " << n;
  }
  // The pictures are the same ones: only the bytes behind them could differ.
  EXPECT_TRUE(same_bytes(finished.get(), saved_now().get()));
}

// What each change does to the checksum: the SHARED values count, this machine's own do not.
TEST_F(RaceStateTest, TheChecksumSumsWhatTwoMachinesShare) {
  struct Change {
    const char *what;
    void (*make)();
    int counts;
  };
  static BITMAP *other_picture = nullptr;
  const Change CHANGES[] = {
      {"a car's angle", [] { cars[2].angle++; }, 1},
      {"a car's speed", [] { cars[1].speed += 0.5f; }, 1},
      {"a cell", [] { track_map[MAP_BYTES - 1] ^= 1; }, 1},
      {"a control", [] { controls[3].left = 1; }, 1},
      {"a race clock", [] { race_clocks[4]++; }, 1},
      {"the tint table", [] { tint_table[17]++; }, 1},
      {"a checkpoint passed", [] { checkpoints[1].passed[2] = ~checkpoints[1].passed[2]; }, 1},
      {"the countdown's zoom, which frames grow", [] { countdown_scale *= 2; }, 0},
      {"whether sound plays", [] { sound_on = ~sound_on; }, 0},
      {"the generator", [] { rand(); }, 1},
      {"a view", [] { views[0].x1 += 32; }, 0},
      {"the pacing count", [] { logic_ticks++; }, 0},
      {"a car's picture", [] { cars[0].bitmap = other_picture; }, 0},
      {"the colour map pointer", [] { color_map = nullptr; }, 0},
      {"the sound hook", [] { race_sound = play_race_sound; }, 0},
  };
  for (long n = 1; n <= 300; n++) simulated_race_tick(n);
  other_picture = create_bitmap(CAR_SIZE, CAR_SIZE);
  std::unique_ptr<RaceState> state = saved_now();
  unsigned int sum = race_state_checksum();
  EXPECT_EQ(race_state_checksum(), sum) << "summing moves nothing on";
  for (const Change &c : CHANGES) {
    c.make();
    EXPECT_EQ(race_state_checksum() != sum, c.counts != 0) << c.what;
    restore_race_state(state.get());
    EXPECT_EQ(race_state_checksum(), sum) << c.what << ", restored";
  }
  destroy_bitmap(other_picture);
}

// ---- the guard: every global of the race's folders is in the list ----------

// Globals of race/, track/ and input/ that are no part of a race's state, and why.
static const std::map<std::string, std::string> NOT_RACE_STATE = {
    {"tint_table", "a constant pointer into race_colour_map"},
    {"RACE_STATE_NAMES", "the list's own names"},
    {"last_heading", "the driver's memo of its last arc tangent, asked again with every argument"},
    {"invalid_map_alert", "how the loader reports a file that is not a map"},
    {"track_map_fault", "why the loader last refused a file, for the box that says a track cannot be raced"},
    {"load_track_map(char const*)::last_reported", "the loader's last reason said, said once while it stays the same"},
    {"demonstration_track_loaded", "whether the demonstration's set-up found a track it could load, read by run_race right after"},
    {"load_track_map(char const*)::cells", "the loader's scratch copy of a file's cells"},
    {"spare_generator", "where the generator is parked while its state is read or written"},
    {"spare_made", "whether the parking place has been made"},
    {"fed_keys", "a tick's input, fed before every tick by whoever drives a Fed record"},
    {"tick_input_mode", "whether a demo is recorded or played: set around a race, never by a tick"},
    {"demo_ticks", "the demo's ticks: a race's readings from outside it, kept or played"},
    {"demo_play_at", "how far a demo has played"},
    {"demo_went_another_way", "the first tick a played demo's sum differed"},
    {"clock_after_tick", "the recorder's memo of the counters, to tell the timer's share of the next tick"},
    {"seconds_after_tick", "the recorder's memo of the counters, to tell the timer's share of the next tick"},
    {"CAR_FIELDS", "the names a demo gives the car's fields"},
    {"CONTROL_FIELDS", "the names a demo gives the control record's fields"},
    {"recording_now", "whether the race running is recorded"},
    {"recording", "the demo of the race running"},
    {"demo_recorded", "who takes each recorded demo"},
};

// The object files of the race's folders, as the game's library names its members.
static std::set<std::string> race_objects() {
  std::set<std::string> objects;
  for (const char *folder : {"race", "track", "input"}) {
    DIR *dir = opendir((source_dir() + "/" + folder).c_str());
    if (!dir) continue;
    while (dirent *e = readdir(dir)) {
      std::string name = e->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".cpp") == 0) objects.insert(name + ".o");
    }
    closedir(dir);
  }
  return objects;
}

// The data symbols (initialised or not, global or file-local) each of those objects defines.
static std::vector<std::string> race_data_symbols(int *objects_seen) {
  std::set<std::string> objects = race_objects();
  std::string command = "nm -C --defined-only " + build_dir() + "/libgridrush_core.a 2>/dev/null";
  std::vector<std::string> symbols;
  FILE *nm = popen(command.c_str(), "r");
  if (!nm) return symbols;
  char line[1024];
  std::string member;
  while (fgets(line, sizeof line, nm)) {
    std::string s = line;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    if (!s.empty() && s.back() == ':') {
      member = s.substr(0, s.size() - 1);
      if (objects.count(member)) (*objects_seen)++;
      continue;
    }
    if (!objects.count(member)) continue;
    size_t type_at = s.find(' ');
    if (type_at == std::string::npos || type_at + 3 > s.size()) continue;
    char type = s[type_at + 1];
    std::string name = s.substr(type_at + 3);
    if (std::string("BbDdGgSs").find(type) == std::string::npos) continue;
    // The compiler's own: guards of local statics, and a sanitizer's markers (__odr_asan.*).
    if (name.rfind("guard variable", 0) == 0 || name.rfind("__", 0) == 0 || name[0] == '.') continue;
    symbols.push_back(name);
  }
  pclose(nm);
  return symbols;
}

TEST(RaceStateGuard, EveryGlobalOfTheRaceIsInTheList) {
  int objects_seen = 0;
  std::vector<std::string> symbols = race_data_symbols(&objects_seen);
  ASSERT_EQ(objects_seen, (int)race_objects().size()) << "every object of the race's folders read";
  std::set<std::string> listed(RACE_STATE_NAMES, RACE_STATE_NAMES + RACE_STATE_NAME_COUNT);
  for (const std::string &name : symbols)
    EXPECT_TRUE(listed.count(name) || NOT_RACE_STATE.count(name))
        << name << " is a global of the race left out of RACE_STATE_LIST in race/race_state.h";
  // The guard sees the globals it is there for.
  for (const char *name : {"cars", "checkpoints", "track_map", "controls", "race_over"})
    EXPECT_NE(std::find(symbols.begin(), symbols.end(), name), symbols.end()) << name;
}
