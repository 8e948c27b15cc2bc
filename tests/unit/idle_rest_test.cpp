// How long the pacing loop's idle hook rests between two logic ticks.
#include <gtest/gtest.h>

#include "shell/shell.h"

namespace {

struct RestCase {
  const char *why;
  double since_tick_ms; // since the loop last found a tick owed
  int rest_ms;          // worked out from a tick every 33.3 ms, woken 2 ms early
};

const RestCase REST_CASES[] = {
    {"right after a tick: most of the period in one piece", 0.0, 31},
    {"after a 5 ms frame", 5.0, 26},
    {"a fraction of a millisecond is not slept away", 20.9, 10},
    {"just over 2 ms before the tick", 31.2, 1},
    {"inside the early-wake margin: a millisecond at a time", 32.0, 1},
    {"the tick is late", 40.0, 1},
    {"no tick seen for a long time (a screen just opened)", 1e12, 1},
    {"a clock that went back never sleeps past the next tick", -50.0, 31},
};

TEST(IdleRest, NeverPastTheNextTickAndNeverLessThanAMillisecond) {
  for (const RestCase &c : REST_CASES) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(idle_rest_ms(c.since_tick_ms), c.rest_ms);
  }
}

} // namespace
