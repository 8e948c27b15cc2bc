// heading_to answers each question afresh: calls that change one coordinate at a time, so an
// answer kept from the call before would show.
#include <gtest/gtest.h>

#include "race/race.h"

namespace {

struct Question {
  const char *why;
  int x1, y1, x2, y2;
  int expected; // 256ths of a turn from +x toward +y, worked out by hand
};

const Question QUESTIONS[] = {
    {"the first question of all asks from the origin to itself: up", 0, 0, 0, 0, 192},
    {"right", 100, 100, 200, 100, 0},
    {"the same question again", 100, 100, 200, 100, 0},
    {"x1 moves past x2: left", 300, 100, 200, 100, 128},
    {"x2 under x1, y1 below: straight up", 200, 200, 200, 100, 192},
    {"y2 moves below y1: straight down", 200, 200, 200, 300, 64},
    {"x2 moves right: down-right", 200, 200, 300, 300, 32},
    {"y1 moves up: slope 2, atan 45.11 rounds to 45", 200, 100, 300, 300, 45},
    {"x1 moves right of x2: slope -2, -45 - 128 + 256", 400, 100, 300, 300, 83},
    {"back to the first question", 100, 100, 200, 100, 0},
};

TEST(HeadingTo, EveryCoordinateCountsFromOneCallToTheNext) {
  for (const Question &q : QUESTIONS) {
    SCOPED_TRACE(q.why);
    EXPECT_EQ(heading_to(q.x1, q.y1, q.x2, q.y2), q.expected);
  }
}

} // namespace
