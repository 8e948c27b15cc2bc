// Rollback: a race whose remote controls arrive late and out of order confirms, tick by tick, the
// very states of the same race run once in order; replays make no sound.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "net/net.h"
#include "race_fixture.h"
#include "shell/assets.h"

namespace {

const long RACE_TICKS = 900; // the countdown and 25 seconds of racing
const unsigned SEED = 77;
const RaceChoice CHOICE = {1, 3, 1, 4}; // track 1, 3 laps, medium, 4 cars

// Keys that change often, so that guesses go wrong: each player's keys by tick (none in the
// ticks the input delay leaves empty).
int script_keys(int car, long tick) {
  if (tick <= INPUT_DELAY) return 0;
  const int patterns[2][4] = {{16, 16 | 8, 16, 16 | 4}, {16 | 4, 16, 16 | 8, 0}};
  long phase = (tick / (car == 0 ? 7 : 11)) % 4;
  return patterns[car][phase];
}

struct Snapshot {
  unsigned sum;
  Car cars[MAX_CARS];
};

void snapshot(Snapshot *s) {
  // What the machines compare every tick: the moment's sum from the constants' sum.
  s->sum = race_moment_checksum(race_constants_checksum());
  memcpy(s->cars, cars, sizeof cars);
  for (Car &c : s->cars) c.bitmap = nullptr;
}

class OnlineRollbackTest : public RaceTest {
protected:
  void SetUp() override {
    RaceTest::SetUp();
    invalid_map_alert = [](const char *, const char *) {};
    ASSERT_EQ(load_track_number(CHOICE.track), 1);
    memcpy(map, track_map, sizeof map);
  }
  // As each machine starts an online race: from the state before any race.
  void start_race() {
    reset_race_state();
    race_sound = record_race_sound;
    memcpy(track_map, map, sizeof map);
    setup_online_race(&CHOICE, SEED);
  }
  // The race run once, in order, with both players' real keys: the states to agree with.
  void run_reference() {
    start_race();
    reference.resize(RACE_TICKS + 1);
    for (long t = 1; t <= RACE_TICKS; t++) {
      online_race_tick(t, script_keys(0, t), script_keys(1, t));
      snapshot(&reference[t]);
    }
    reference_pitches = times_heard(ENGINE_PITCH, ENGINE_SOUND_0) + times_heard(ENGINE_PITCH, ENGINE_SOUND_1);
    end_race();
    heard_sounds().clear();
  }
  unsigned char map[MAP_BYTES];
  std::vector<Snapshot> reference;
  int reference_pitches = 0;
};

// When the remote keys of tick t reach this machine: a step number (one step a tick).
typedef long (*Arrival)(long t);

long in_order_and_on_time(long t) { return t - INPUT_DELAY; }
// Up to seven ticks late, by a pattern that puts later ticks before earlier ones.
long late_and_shuffled(long t) { return t - INPUT_DELAY + (t * 5) % 8; }
// Everything arrives in bursts of nine ticks, newest first within a burst.
long in_bursts(long t) { return (t / 9) * 9 + 9 - t % 9; }

struct ArrivalCase {
  const char *why;
  Arrival arrival;
  int expect_replays;
};

TEST_F(OnlineRollbackTest, LateAndShuffledControlsConfirmTheInOrderRace) {
  run_reference();
  const ArrivalCase cases[] = {
      {"on time: no guess is ever needed", in_order_and_on_time, 0},
      {"late and out of order", late_and_shuffled, 1},
      {"in bursts, newest first", in_bursts, 1},
  };
  for (const ArrivalCase &c : cases) {
    SCOPED_TRACE(c.why);
    start_race();
    rollback_start(HOST_CAR);
    long checked = 0;
    long step = 0;
    while (rollback.confirmed < RACE_TICKS) {
      step++;
      ASSERT_LT(step, 4 * RACE_TICKS) << "the race stopped confirming at tick " << rollback.confirmed;
      for (long t = INPUT_DELAY + 1; t <= RACE_TICKS; t++)
        if (c.arrival(t) == step) {
          ASSERT_EQ(rollback_add_remote(t, script_keys(1, t)), 1) << "tick " << t;
        }
      rollback_reconcile();
      for (long t = checked + 1; t <= rollback.confirmed; t++) {
        int known = 0;
        EXPECT_EQ(confirmed_sum(t, &known), reference[t].sum) << "tick " << t;
        EXPECT_EQ(known, 1);
      }
      checked = rollback.confirmed;
      if (rollback.now < RACE_TICKS && rollback_can_advance()) {
        rollback_set_local(script_keys(0, rollback.local_known + 1));
        rollback_advance();
      }
    }
    ASSERT_EQ(rollback.now, RACE_TICKS);
    EXPECT_EQ(race_moment_checksum(race_constants_checksum()), reference[RACE_TICKS].sum);
    for (int i = 0; i < MAX_CARS; i++) {
      SCOPED_TRACE(i);
      const Car &want = reference[RACE_TICKS].cars[i];
      EXPECT_EQ(cars[i].x, want.x);
      EXPECT_EQ(cars[i].y, want.y);
      EXPECT_EQ(cars[i].angle, want.angle);
      EXPECT_EQ(cars[i].speed, want.speed);
      EXPECT_EQ(cars[i].lap, want.lap);
      EXPECT_EQ(cars[i].check_point_counter, want.check_point_counter);
      EXPECT_EQ(cars[i].place, want.place);
    }
    if (c.expect_replays) EXPECT_GT(rollback.replayed, 0);
    else EXPECT_EQ(rollback.replayed, 0);
    // Every tick pitched both engines once, replays never.
    EXPECT_EQ(reference_pitches, 2 * RACE_TICKS);
    EXPECT_EQ(times_heard(ENGINE_PITCH, ENGINE_SOUND_0) + times_heard(ENGINE_PITCH, ENGINE_SOUND_1),
              reference_pitches);
    end_race();
    heard_sounds().clear();
  }
}

// The other machine's checksum for a tick can arrive long after it (behind a lost packet): a
// checksum given for a tick must be that tick's, or none, while the race guesses as far ahead as
// it may and the ring holds the ticks back from the newest guessed one.
TEST_F(OnlineRollbackTest, AChecksumIsGivenOnlyForATickTheRingStillHolds) {
  run_reference();
  start_race();
  rollback_start(HOST_CAR);
  long given = 0;
  while (rollback.now < RACE_TICKS) {
    // The remote keys of each tick come as late as the race may go on guessing without them.
    for (long t = rollback.remote_known + 1; t <= rollback.now + 1 - MAX_PREDICTED_TICKS; t++)
      ASSERT_EQ(rollback_add_remote(t, script_keys(1, t)), 1) << "tick " << t;
    rollback_reconcile();
    for (long t = rollback.confirmed - 2 * ROLLBACK_RING; t <= rollback.now; t++) {
      if (t < 1) continue;
      int known = 0;
      unsigned sum = confirmed_sum(t, &known);
      if (!known) continue;
      given++;
      ASSERT_EQ(sum, reference[t].sum) << "tick " << t << " with " << rollback.confirmed << " confirmed and "
                                       << rollback.now << " simulated";
    }
    ASSERT_EQ(rollback_can_advance(), 1) << "tick " << rollback.now;
    rollback_set_local(script_keys(0, rollback.local_known + 1));
    rollback_advance();
  }
  EXPECT_GT(given, RACE_TICKS);
  end_race();
}

// The countdown's fade on the online race's hook ends on the whole palette, as the local race's
// blocking fade does, and starts from black.
TEST_F(OnlineRollbackTest, TheCountdownFadesInToTheWholePalette) {
  ASSERT_TRUE(load_real_datafiles());
  start_race();
  race_fade = online_race_fade;
  PALETTE seen;
  online_race_tick(1, 0, 0);
  get_palette(seen);
  const RGB *whole = game_palette();
  int darker = 0;
  for (int i = 0; i < PAL_SIZE; i++) darker += seen[i].r < whole[i].r || seen[i].g < whole[i].g || seen[i].b < whole[i].b;
  EXPECT_GT(darker, PAL_SIZE / 2) << "the first tick shows the palette near black";
  for (long t = 2; race_clocks[0] <= FADE_IN_LAST + 10; t++) online_race_tick(t, 0, 0);
  get_palette(seen);
  for (int i = 0; i < PAL_SIZE; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].r, whole[i].r);
    EXPECT_EQ(seen[i].g, whole[i].g);
    EXPECT_EQ(seen[i].b, whole[i].b);
  }
  end_race();
}

// A starved game runs every step it owes in one pass before it looks at the outcome: a step after
// the outcome was decided (here with no other game left, which alone would read as a lost link)
// leaves that outcome, the tick of a disagreement and the race as they were.
TEST_F(OnlineRollbackTest, AnOutcomeOnceDecidedStaysForTheStepsStillOwed) {
  const struct {
    int outcome;
    long desync_tick;
  } decided[] = {{RACE_DESYNC, 357}, {RACE_FINISHED, 0}, {RACE_LEFT, 0}, {RACE_PEER_LEFT, 0}, {RACE_STALLED, 0}};
  start_race();
  rollback_start(HOST_CAR);
  for (const auto &d : decided) {
    SCOPED_TRACE(d.outcome);
    online_race.outcome = d.outcome;
    online_race.desync_tick = d.desync_tick;
    long now = rollback.now;
    for (int step = 0; step < 4; step++) online_race_step();
    EXPECT_EQ(online_race.outcome, d.outcome);
    EXPECT_EQ(online_race.desync_tick, d.desync_tick);
    EXPECT_EQ(rollback.now, now);
  }
  online_race.outcome = RACE_RUNNING;
  end_race();
}

TEST_F(OnlineRollbackTest, GuessesRunNoFurtherThanTheLimitAndBadTicksAreRefused) {
  start_race();
  rollback_start(GUEST_CAR);
  int advanced = 0;
  for (int step = 0; step < 3 * MAX_PREDICTED_TICKS; step++) {
    if (!rollback_can_advance()) break;
    rollback_set_local(0);
    rollback_advance();
    advanced++;
  }
  // The first INPUT_DELAY ticks are known to hold no keys; beyond them, MAX_PREDICTED_TICKS guesses.
  EXPECT_EQ(advanced, INPUT_DELAY + MAX_PREDICTED_TICKS);
  EXPECT_EQ(rollback_add_remote(INPUT_DELAY, 0), 1);       // known already, the same
  EXPECT_EQ(rollback_add_remote(INPUT_DELAY, 16), 0);      // known already, contradicted
  EXPECT_EQ(rollback_add_remote(rollback.now + ROLLBACK_RING, 0), 0); // beyond the window
  EXPECT_EQ(rollback_add_remote(INPUT_DELAY + 1, 8), 1);
  EXPECT_EQ(rollback_add_remote(INPUT_DELAY + 1, 4), 0);   // the same tick, other keys
  EXPECT_EQ(rollback_can_advance(), 1);                     // one more tick may be guessed now
  end_race();
}

} // namespace
