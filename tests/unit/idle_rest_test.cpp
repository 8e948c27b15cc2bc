// How long the power-saving pacing loop rests between two logic ticks.
#include <gtest/gtest.h>

#include "shell/shell.h"

namespace {

struct RestCase {
  const char *why;
  double since_tick_ms; // since the loop last found a tick owed
  double rest_ms;       // worked out from a tick every 33.333 ms, woken a quarter of one early
};

const RestCase REST_CASES[] = {
    {"right after a tick: the whole period but the margin in one piece", 0.0, 33.0833},
    {"after a 5 ms frame", 5.0, 28.0833},
    {"a fraction of a millisecond is slept too", 20.9, 12.1833},
    {"just before the early-wake margin", 32.5, 0.5833},
    {"inside the early-wake margin: a quarter of a millisecond at a time", 33.2, 0.25},
    {"the tick is late", 40.0, 0.25},
    {"no tick seen for a long time (a screen just opened)", 1e12, 0.25},
    {"a clock that went back never sleeps past the next tick", -50.0, 33.0833},
};

TEST(IdleRest, NeverPastTheNextTickAndNeverLessThanAQuarterMillisecond) {
  for (const RestCase &c : REST_CASES) {
    SCOPED_TRACE(c.why);
    EXPECT_NEAR(idle_rest_ms(c.since_tick_ms), c.rest_ms, 0.0001);
  }
}

} // namespace
