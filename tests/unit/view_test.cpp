// Views: set-up, the cell window, centring on a car, edge scrolling and clamping.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include "display/display.h"
#include "test_support.h"

namespace {

// Corners of a view in world pixels, with x2 and y2 one past the last visible pixel, so x2 - x1 is
// the view's width and y2 - y1 its height. The case tables keep to this, for example 1680 to 2320
// for a width of 640. view_at turns a Window into the View a test works on, and expect_window
// compares the result with another Window.
struct Window {
  int x1, y1, x2, y2;
};

// Starts from a zeroed View, so the bitmaps are null and the cell fields 0 until a test sets them.
// The size is passed apart from the corners and is not checked against them; callers must keep the
// two consistent.
View view_at(Window w, int width, int height) {
  View v = {};
  v.x1 = w.x1;
  v.y1 = w.y1;
  v.x2 = w.x2;
  v.y2 = w.y2;
  v.width = width;
  v.height = height;
  return v;
}

// The 32 x 32 size matters to the scrolling cases: right and down measure from the car's far side,
// x + 32 or y + 32, while left and up measure from x or y itself.
Car car_at(int x, int y, int x_vel, int y_vel) {
  Car c = {};
  c.x = x;
  c.y = y;
  c.width = 32;
  c.height = 32;
  c.x_vel = x_vel;
  c.y_vel = y_vel;
  return c;
}

// EXPECT rather than ASSERT lets one failing corner still report the other three. Width and height
// are not compared here.
void expect_window(const View &v, Window w) {
  EXPECT_EQ(v.x1, w.x1);
  EXPECT_EQ(v.y1, w.y1);
  EXPECT_EQ(v.x2, w.x2);
  EXPECT_EQ(v.y2, w.y2);
}

// ---- centring -------------------------------------------------------------

struct CentreCase {
  const char *why;
  int car_x, car_y;
  int width, height;
  // Half the view is taken off the car's corner, not its middle: 2000 - 320 = 1680 and 3000 - 240
  // = 2760. A negative start becomes 1, so car_x 319 gives -1 and then 1, while 320 gives exactly
  // 0 and keeps it. A far corner at 4800 or beyond gives 4800 minus the view size, 4160 for a
  // width of 640.
  Window expected;
};

const CentreCase CENTRE_CASES[] = {
    {"middle of the world: the car's corner lands mid-view", 2000, 3000, 640, 480, {1680, 2760, 2320, 3240}},
    {"past the left edge: one pixel in, not zero", 100, 3000, 640, 480, {1, 2760, 641, 3240}},
    {"past the right edge: flush with the world's end", 4700, 3000, 640, 480, {4160, 2760, 4800, 3240}},
    {"exactly at the left edge stays at 0", 320, 3000, 640, 480, {0, 2760, 640, 3240}},
    {"one pixel past the left edge moves to 1", 319, 3000, 640, 480, {1, 2760, 641, 3240}},
    {"right edge exactly reached counts as past it", 4480, 3000, 640, 480, {4160, 2760, 4800, 3240}},
    {"one pixel short of the right edge is kept", 4479, 3000, 640, 480, {4159, 2760, 4799, 3240}},
    {"past the top edge: one pixel in", 2000, 100, 640, 240, {1680, 1, 2320, 241}},
    {"past the bottom edge of a half-height view", 2000, 4700, 640, 240, {1680, 4560, 2320, 4800}},
    {"top-left corner start: both axes one pixel in", 0, 0, 640, 480, {1, 1, 641, 481}},
};

TEST(CentreViewOnCar, PlacesTheWindowAroundTheCar) {
  for (const CentreCase &c : CENTRE_CASES) {
    SCOPED_TRACE(c.why);
    // The window starts at the origin, so the expected corners must come from the car's position
    // and the view's size.
    View v = view_at({0, 0, c.width, c.height}, c.width, c.height);
    Car car = car_at(c.car_x, c.car_y, 0, 0);
    centre_view_on_car(&car, &v);
    expect_window(v, c.expected);
  }
}

// ---- cell window --------------------------------------------------------------

struct CellCase {
  const char *why;
  Window window;
  int width, height;
  Window after; // the window once update_view_cells has looked at it
  // Cells are 32 pixels a side and the world is 150 cells, or 4800 pixels, each way. The first
  // cell is the near corner divided by 32 and the offset is the remainder: 1680 gives 52 and 16.
  // The end cell is exclusive and rounds up: 2320 / 32 = 72.5 gives 73, while 2336 / 32 is exactly
  // 73 and stays 73.
  int first_cell_x, cell_offset_x, first_cell_y, cell_offset_y, end_cell_x, end_cell_y;
};

// The out-of-world rows show why clamping must come before the division: a right corner of 4810
// would round up to end cell 151, past the map's 150, but pulled back to 4800 it gives 150.
const CellCase CELL_CASES[] = {
    {"centred on (2000, 3000)", {1680, 2760, 2320, 3240}, 640, 480, {1680, 2760, 2320, 3240}, 52, 16, 86, 8, 73,
     102},
    {"a right edge on a cell boundary does not reach the next cell", {1696, 0, 2336, 480}, 640, 480,
     {1696, 0, 2336, 480}, 53, 0, 0, 0, 73, 15},
    {"one pixel past a boundary touches one more cell", {1697, 1, 2337, 481}, 640, 480, {1697, 1, 2337, 481}, 53,
     1, 0, 1, 74, 16},
    {"window scrolled past the left edge is clamped to 0 first", {-5, 100, 635, 580}, 640, 480,
     {0, 100, 640, 580}, 0, 0, 3, 4, 20, 19},
    {"window scrolled past the right edge is clamped to the end first", {4170, 100, 4810, 580}, 640, 480,
     {4160, 100, 4800, 580}, 130, 0, 3, 4, 150, 19},
    {"window past the top edge of a half view is clamped first", {100, -7, 740, 233}, 640, 240,
     {100, 0, 740, 240}, 3, 4, 0, 0, 24, 8},
    {"window past the bottom edge is clamped first", {100, 4570, 740, 4810}, 640, 240, {100, 4560, 740, 4800}, 3,
     4, 142, 16, 24, 150},
    {"a window flush with the far corner is inside and unchanged", {4160, 4320, 4800, 4800}, 640, 480,
     {4160, 4320, 4800, 4800}, 130, 0, 135, 0, 150, 150},
};

TEST(UpdateViewCells, DerivesTheCellFieldsFromTheCorners) {
  for (const CellCase &c : CELL_CASES) {
    SCOPED_TRACE(c.why);
    View v = view_at(c.window, c.width, c.height);
    update_view_cells(&v);
    // The corners are checked as well because update_view_cells writes a clamped window back into
    // the view, not just the cell fields.
    expect_window(v, c.after);
    EXPECT_EQ(v.first_cell_x, c.first_cell_x);
    EXPECT_EQ(v.cell_offset_x, c.cell_offset_x);
    EXPECT_EQ(v.first_cell_y, c.first_cell_y);
    EXPECT_EQ(v.cell_offset_y, c.cell_offset_y);
    EXPECT_EQ(v.end_cell_x, c.end_cell_x);
    EXPECT_EQ(v.end_cell_y, c.end_cell_y);
  }
}

TEST(UpdateViewCells, NeverNamesACellOffTheMapAfterTwoStepsWithoutAFrame) {
  // A car at the left edge drags its window out by its velocity each step.
  View v = view_at({5, 0, 645, 480}, 640, 480);
  Car car = car_at(20, 200, -10, 0);
  // The first pass scrolls the window from 5 to -5, the second has to clamp it to 0 before
  // deriving cells, and the third checks that it stays on the map. The car itself is never moved.
  for (int step = 0; step < 3; step++) {
    update_view_cells(&v);
    SCOPED_TRACE(step);
    EXPECT_GE(v.first_cell_x, 0);
    EXPECT_GE(v.cell_offset_x, 0);
    EXPECT_LE(v.end_cell_x, 150);
    // Scrolling comes after the checks, so the window it leaves outside the world is first seen by
    // the next pass's update_view_cells.
    scroll_view_left(&car, &v);
  }
}

// ---- edge scrolling -------------------------------------------------------------

enum Direction { UP, DOWN, LEFT, RIGHT };

struct ScrollCase {
  const char *why;
  Direction direction;
  Window window;
  // Right and down add the offset to the far corner, left and up to the near one, so it shifts the
  // point where scrolling begins. With offset 0 a car at 2000 is 2000 - 1680 = 320 from the left
  // corner and does not scroll; with 16 the distance is 304 and it does.
  int offset_x, offset_y; // cell offsets from the step's update_view_cells
  int car_x, car_y, x_vel, y_vel;
  Window expected;
};

// The corners lie 16 and 8 pixels into their cells (52 * 32 + 16 and 86 * 32 + 8), which is where
// the offsets 16 and 8 in the rows below come from.
const Window MID = {1680, 2760, 2320, 3240}; // 640 x 480 around (2000, 3000)

// Rows come in pairs one pixel either side of each threshold. For the car at 1985, 2336 - 2017 =
// 319 is below 320, so the signed velocity is added to both x corners. The row ending at -5 shows
// that scrolling does not clamp; that is left to update_view_cells.
const ScrollCase SCROLL_CASES[] = {
    // Right: (1680 + 640 + 16) - (x + 32) < 320 holds for x above 1984.
    {"right: car at 1984 is not yet in the leading half", RIGHT, MID, 16, 0, 1984, 3000, 7, 0, MID},
    {"right: car at 1985 pushes the window by its velocity", RIGHT, MID, 16, 0, 1985, 3000, 7, 0,
     {1687, 2760, 2327, 3240}},
    // Left: x - (1680 + 16) < 320 holds for x below 2016.
    {"left: car at 2016 is not yet in the leading half", LEFT, MID, 16, 0, 2016, 3000, -7, 0, MID},
    {"left: car at 2015 pulls the window by its velocity", LEFT, MID, 16, 0, 2015, 3000, -7, 0,
     {1673, 2760, 2313, 3240}},
    {"left: a just-centred car with no cell offset does not scroll", LEFT, MID, 0, 0, 2000, 3000, -7, 0, MID},
    {"left: a window at the world's left edge never scrolls", LEFT, {0, 2760, 640, 3240}, 0, 0, 10, 3000, -7, 0,
     {0, 2760, 640, 3240}},
    {"left: a window at 5 is carried past the edge by a fast car", LEFT, {5, 2760, 645, 3240}, 5, 0, 20, 3000,
     -10, 0, {-5, 2760, 635, 3240}},
    {"right: a window at the world's right edge never scrolls", RIGHT, {4160, 2760, 4800, 3240}, 0, 0, 4700,
     3000, 7, 0, {4160, 2760, 4800, 3240}},
    // Down: (2760 + 480 + 8) - (y + 32) < 240 holds for y above 2976.
    {"down: car at 2976 is not yet in the leading half", DOWN, MID, 0, 8, 2000, 2976, 0, 5, MID},
    {"down: car at 2977 pushes the window down", DOWN, MID, 0, 8, 2000, 2977, 0, 5, {1680, 2765, 2320, 3245}},
    {"down: a window at the world's bottom never scrolls", DOWN, {1680, 4320, 2320, 4800}, 0, 0, 2000, 4700, 0,
     5, {1680, 4320, 2320, 4800}},
    // Up: y - (2760 + 8) < 240 holds for y below 3008.
    {"up: car at 3008 is not yet in the leading half", UP, MID, 0, 8, 2000, 3008, 0, -5, MID},
    {"up: car at 3007 pulls the window up", UP, MID, 0, 8, 2000, 3007, 0, -5, {1680, 2755, 2320, 3235}},
    {"up: a window at the world's top never scrolls", UP, {1680, 0, 2320, 480}, 0, 0, 2000, 10, 0, -5,
     {1680, 0, 2320, 480}},
};

void scroll(Direction d, const Car *car, View *v) {
  switch (d) {
  case UP: scroll_view_up(car, v); break;
  case DOWN: scroll_view_down(car, v); break;
  case LEFT: scroll_view_left(car, v); break;
  case RIGHT: scroll_view_right(car, v); break;
  }
}

TEST(EdgeScroll, MovesTheWindowOnlyWhenTheCarNearsTheLeadingEdge) {
  for (const ScrollCase &c : SCROLL_CASES) {
    SCOPED_TRACE(c.why);
    View v = view_at(c.window, 640, 480);
    // The offsets are set by hand because update_view_cells is not run here; view_at leaves them
    // at 0.
    v.cell_offset_x = c.offset_x;
    v.cell_offset_y = c.offset_y;
    Car car = car_at(c.car_x, c.car_y, c.x_vel, c.y_vel);
    scroll(c.direction, &car, &v);
    expect_window(v, c.expected);
  }
}

TEST(EdgeScroll, ACarCaughtByTheEdgeKeepsItsPlaceOnTheScreen) {
  View v = view_at(MID, 640, 480);
  v.cell_offset_x = 16;
  // 1990 is already beyond the 1984 threshold, so the window moves from the first step. Car and
  // window each gain 9 a step, 45 in all, and the screen position stays at 1990 - 1680 = 310.
  Car car = car_at(1990, 3000, 9, 0);
  int screen_x = car.x - v.x1;
  for (int step = 0; step < 5; step++) {
    car.x += car.x_vel;
    scroll_view_right(&car, &v);
  }
  EXPECT_EQ(car.x - v.x1, screen_x);
}

// ---- clamping -------------------------------------------------------------------

struct ClampCase {
  const char *why;
  Window window;
  Window expected;
};

// Unlike centring, a negative corner goes to 0, not 1. The far limit is 4800 less the view size,
// so y 4330 with height 480 becomes 4320. Both corners of an axis shift together and the size is
// kept.
const ClampCase CLAMP_CASES[] = {
    {"inside the world: untouched", {1680, 2760, 2320, 3240}, {1680, 2760, 2320, 3240}},
    {"past the left edge goes to 0, not 1", {-5, 2760, 635, 3240}, {0, 2760, 640, 3240}},
    {"past the right edge goes flush with the end", {4165, 2760, 4805, 3240}, {4160, 2760, 4800, 3240}},
    {"flush with the right edge is left alone", {4160, 2760, 4800, 3240}, {4160, 2760, 4800, 3240}},
    {"past the top edge goes to 0", {1680, -3, 2320, 477}, {1680, 0, 2320, 480}},
    {"past the bottom edge goes flush with the end", {1680, 4330, 2320, 4810}, {1680, 4320, 2320, 4800}},
    {"both axes out: each pulled back on its own", {-9, 4325, 631, 4805}, {0, 4320, 640, 4800}},
};

TEST(ClampView, PullsAWindowBackIntoTheWorld) {
  for (const ClampCase &c : CLAMP_CASES) {
    SCOPED_TRACE(c.why);
    View v = view_at(c.window, 640, 480);
    clamp_view(&v);
    expect_window(v, c.expected);
  }
}

// ---- set-up ---------------------------------------------------------------------

TEST(SetupView, StartsAtTheOriginWithFreshClearedBitmaps) {
  start_headless_allegro();
  View v = {};
  v.active = -1;
  v.first_cell_x = 7; // set-up leaves the cell fields to update_view_cells
  setup_view(&v, 0, 0, 640, 480);
  ASSERT_NE(v.bitmap, nullptr);
  // Filling both bitmaps with 9 and moving x1 makes leftovers visible: the second set-up must
  // reset the corner and supply bitmaps that read 0.
  clear_to_color(v.bitmap, 9);
  clear_to_color(v.canvas, 9);
  v.x1 = 300;

  setup_view(&v, 0, 240, 640, 240);
  // The window starts at the world origin although the view sits at y 240 on the screen; screen
  // position and world corners are separate.
  expect_window(v, {0, 0, 640, 240});
  EXPECT_EQ(v.screen_x, 0);
  EXPECT_EQ(v.screen_y, 240);
  EXPECT_EQ(v.width, 640);
  EXPECT_EQ(v.height, 240);
  EXPECT_EQ(v.active, -1);
  EXPECT_EQ(v.first_cell_x, 7);
  ASSERT_NE(v.bitmap, nullptr);
  ASSERT_NE(v.canvas, nullptr);
  EXPECT_EQ(v.bitmap->w, 640);
  EXPECT_EQ(v.bitmap->h, 240);
  // The canvas is 64 pixels larger than the picture each way: 640 + 64 = 704 and 240 + 64 = 304.
  EXPECT_EQ(v.canvas->w, 704);
  EXPECT_EQ(v.canvas->h, 304);
  EXPECT_EQ(bitmap_color_depth(v.bitmap), 8);
  for (BITMAP *b : {v.bitmap, v.canvas})
    for (int y = 0; y < b->h; y += 7)
      for (int x = 0; x < b->w; x += 5) ASSERT_EQ(getpixel(b, x, y), 0) << x << "," << y;

  release_view(&v);
  EXPECT_EQ(v.bitmap, nullptr);
  EXPECT_EQ(v.canvas, nullptr);
  release_view(&v); // a second release finds nothing to free
}

// Caps the address space a little above what the process already uses, so that a large bitmap
// cannot be made; the old limit comes back when the guard ends.
struct AddressSpaceCap {
  // Read before the cap is set. Only the soft limit is lowered and the hard limit is kept, so an
  // unprivileged process may raise it again in the destructor.
  rlimit old;
  explicit AddressSpaceCap(long headroom) {
    getrlimit(RLIMIT_AS, &old);
    long pages = 0;
    FILE *f = fopen("/proc/self/statm", "r");
    if (f) {
      // The first number in statm is the process's total virtual size in pages. If it cannot be
      // read, pages stays 0 and the cap is the headroom alone.
      if (fscanf(f, "%ld", &pages) != 1) pages = 0;
      fclose(f);
    }
    rlimit capped = old;
    capped.rlim_cur = (rlim_t)(pages * sysconf(_SC_PAGESIZE) + headroom);
    setrlimit(RLIMIT_AS, &capped);
  }
  ~AddressSpaceCap() { setrlimit(RLIMIT_AS, &old); }
};

struct FailedSetupCase {
  const char *why;
  int width, height;
};

// One byte a pixel: 640 x 300000 is 192 MB and the canvas, 704 x 300064, is 211 MB. Either is
// below the 256 MiB headroom, but not both together, so this row reaches a failure after the first
// bitmap has been made.
const FailedSetupCase FAILED_SETUP_CASES[] = {
    {"neither bitmap fits", 40000, 40000},
    {"the picture fits (192 MB) but the larger canvas (211 MB) does not", 640, 300000},
};

TEST(SetupView, AViewWhoseBitmapsCannotBeMadeIsLeftInactive) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the cap allows";
#endif
  start_headless_allegro();
  for (const FailedSetupCase &c : FAILED_SETUP_CASES) {
    SCOPED_TRACE(c.why);
    View v = {};
    // A working set-up first gives the view real bitmaps, so the null checks below also prove that
    // a failed set-up does not keep the old ones.
    setup_view(&v, 0, 0, 64, 64);
    v.active = -1;
    {
      // The inner block ends the cap before the checks and the next set-up, which need normal
      // memory again.
      AddressSpaceCap cap(256L << 20);
      setup_view(&v, 0, 0, c.width, c.height);
    }
    EXPECT_EQ(v.active, 0);
    EXPECT_EQ(v.bitmap, nullptr);
    EXPECT_EQ(v.canvas, nullptr);
    clear_view_canvas(&v); // safe on a view without bitmaps
    // The view comes back at its next set-up.
    setup_view(&v, 0, 0, 64, 64);
    EXPECT_NE(v.bitmap, nullptr);
    release_view(&v);
  }
}

} // namespace
