// The race frame, checked in the picture it leaves on a 640 x 480 memory-bitmap screen.
#include <gtest/gtest.h>

#include <algorithm>

#include "display/display.h"
#include "shell/assets.h"
#include "test_support.h"

namespace {

constexpr int ONE_VIEW = 0;
constexpr int TWO_VIEWS = 1;

struct Box {
  int x0, y0, x1, y1; // inclusive; x1 < x0 when empty
};

// Non-zero pixels of a rectangle of a bitmap: how many, and their bounding box.
struct Ink {
  int count;
  Box box;
};

Ink ink_in(BITMAP *b, int x, int y, int w, int h) {
  Ink ink = {0, {1 << 20, 1 << 20, -1, -1}};
  for (int py = y; py < y + h; py++)
    for (int px = x; px < x + w; px++) {
      if (px < 0 || py < 0 || px >= b->w || py >= b->h || getpixel(b, px, py) == 0) continue;
      ink.count++;
      ink.box.x0 = std::min(ink.box.x0, px);
      ink.box.y0 = std::min(ink.box.y0, py);
      ink.box.x1 = std::max(ink.box.x1, px);
      ink.box.y1 = std::max(ink.box.y1, py);
    }
  return ink;
}

// Pixels of `b` in the rectangle that differ from `want` at the same place.
int differences(BITMAP *b, BITMAP *want, int x, int y, int w, int h) {
  int bad = 0;
  for (int py = y; py < y + h; py++)
    for (int px = x; px < x + w; px++)
      if (getpixel(b, px, py) != getpixel(want, px, py)) bad++;
  return bad;
}

// Pixels of the rectangle at (x, y) that differ from `picture` drawn masked over colour 0 there;
// parts outside `b` are not compared.
int differences_from_picture(BITMAP *b, int x, int y, BITMAP *picture) {
  int bad = 0;
  for (int py = 0; py < picture->h; py++)
    for (int px = 0; px < picture->w; px++) {
      int sx = x + px, sy = y + py;
      if (sx < 0 || sy < 0 || sx >= b->w || sy >= b->h) continue;
      if (getpixel(b, sx, sy) != getpixel(picture, px, py)) bad++;
    }
  return bad;
}

int count_colour(BITMAP *b, int x, int y, int w, int h, int colour) {
  int n = 0;
  for (int py = y; py < y + h; py++)
    for (int px = x; px < x + w; px++)
      if (getpixel(b, px, py) == colour) n++;
  return n;
}

class RenderTest : public ::testing::Test {
protected:
  BITMAP *scr = nullptr;
  BITMAP *car_bitmaps[MAX_CARS] = {};
  BITMAP *expected = nullptr; // a full screen for pictures drawn by hand

  void SetUp() override {
    ASSERT_TRUE(load_real_datafiles()) << "the generated datafiles must be in the game folder";
    scr = headless_screen();
    clear_bitmap(scr);
    expected = create_bitmap(SCREEN_W_PIXELS, SCREEN_H_PIXELS);
    clear_bitmap(expected);
    clear_track_map();
    for (int c = 0; c < MAX_CARS; c++) {
      cars[c] = Car{};
      cars[c].frame = -1; // not a picture: drawn by nobody until a test says so
      car_bitmaps[c] = create_bitmap(CAR_SIZE, CAR_SIZE);
      clear_bitmap(car_bitmaps[c]);
      cars[c].bitmap = car_bitmaps[c];
      cars[c].width = CAR_SIZE;
      cars[c].height = CAR_SIZE;
      cars[c].z = 1.0f;
    }
    racer_count = 0;
    human_players = 1;
    race_laps = 3;
    demo_mode = 0;
    blink_counter = 0;
    countdown_active = 0;
    countdown_digit = 4;
    countdown_scale = 1.0f;
    countdown_bitmap = create_bitmap(20, 10);
    next_finish_position = 1;
    race_over = 0;
    seconds_counter = 0;
    for (int i = 0; i < 256; i++) tint_table[i] = (unsigned char)i;
    color_map = &race_colour_map;
    lay_out(ONE_VIEW);
  }

  void TearDown() override {
    for (int c = 0; c < MAX_CARS; c++) {
      cars[c].bitmap = nullptr;
      if (car_bitmaps[c]) destroy_bitmap(car_bitmaps[c]);
    }
    if (countdown_bitmap) destroy_bitmap(countdown_bitmap);
    countdown_bitmap = nullptr;
    if (expected) destroy_bitmap(expected);
    for (int v = 0; v < MAX_VIEWS; v++) release_view(&views[v]);
  }

  // The game's two layouts: one full-screen view, or two halves one above the other.
  static void lay_out(int two_views) {
    if (two_views) {
      setup_view(&views[0], 0, 0, 640, 240);
      setup_view(&views[1], 0, 240, 640, 240);
      views[1].active = -1;
    } else {
      setup_view(&views[0], 0, 0, 640, 480);
      setup_view(&views[1], 0, 0, 1, 1);
      views[1].active = 0;
    }
    views[0].active = -1;
  }

  static void look_at(int v, int x1, int y1) {
    View *view = &views[v];
    view->x1 = x1;
    view->y1 = y1;
    view->x2 = x1 + view->width;
    view->y2 = y1 + view->height;
    update_view_cells(view);
  }

  static void place_car(int c, int x, int y, int frame) {
    cars[c].x = x;
    cars[c].y = y;
    cars[c].frame = frame;
  }
};

// ---- cells ----------------------------------------------------------------------

struct CellPlaceCase {
  const char *why;
  int layout, view;
  int x1, y1;       // the view's window
  int column, row;  // the one cell on the map
  int code;
  int sx, sy;       // where its top-left corner lands on the screen, worked out by hand
};

const CellPlaceCase CELL_PLACE_CASES[] = {
    {"window off the cell grid by 16 and 8", ONE_VIEW, 0, 1680, 2760, 60, 92, ROAD_PLAIN, 240, 184},
    {"window on the cell grid", ONE_VIEW, 0, 1600, 2720, 60, 92, CELL_START, 320, 224},
    {"odd offsets of 17 and 9", ONE_VIEW, 0, 1681, 2761, 60, 92, CELL_BOOST_FIRST, 239, 183},
    {"the last, partly visible column of the window", ONE_VIEW, 0, 1680, 2760, 72, 95, CELL_BARRIER, 624, 280},
    {"window at the world's origin", ONE_VIEW, 0, 0, 0, 10, 5, CELL_CRAWL, 320, 160},
    {"top half of a split screen", TWO_VIEWS, 0, 1680, 2760, 60, 92, CELL_SPIN, 240, 184},
    {"bottom half: view 1 starts at screen row 240", TWO_VIEWS, 1, 1680, 2760, 60, 92, CELL_SWERVE, 240, 424},
    {"bottom half, first row of the view", TWO_VIEWS, 1, 1600, 2720, 60, 85, CELL_RAMP_FIRST, 320, 240},
};

TEST_F(RenderTest, ACellLandsWhereItsWindowAndOffsetPutIt) {
  for (const CellPlaceCase &c : CELL_PLACE_CASES) {
    SCOPED_TRACE(c.why);
    clear_track_map();
    clear_bitmap(scr);
    lay_out(c.layout);
    for (int v = 0; v < MAX_VIEWS; v++) look_at(v, c.x1, c.y1);
    set_map_cell(c.column, c.row, c.code);
    draw_race_frame();
    BITMAP *picture = cell_picture(c.code);
    EXPECT_EQ(differences_from_picture(scr, c.sx, c.sy, picture), 0);
    // Nothing but the cell: the two pixels around it on the left and above, inside its view, stay empty.
    EXPECT_EQ(ink_in(scr, c.sx - 2, c.sy + 1, 2, 30).count, 0);
    if (c.sy - 2 >= views[c.view].screen_y) {
      EXPECT_EQ(ink_in(scr, c.sx + 1, c.sy - 2, 30, 2).count, 0);
    }
  }
}

struct CodeCase {
  const char *why;
  int code;
  int drawn;
};

const CodeCase CODE_CASES[] = {
    {"code 0 is empty ground", CELL_EMPTY, 0},
    {"the first picture", CELL_PICTURE_FIRST, 1},
    {"the last picture", CELL_PICTURE_LAST, 1},
    {"the first checkpoint marker has no picture", CELL_MARKER_FIRST, 0},
    {"a marker in the middle of the range", 100, 0},
    {"the highest code", CELL_CODE_LAST, 0},
};

TEST_F(RenderTest, OnlyCodesOneToThirtyDrawAPicture) {
  look_at(0, 1600, 2720); // cell (60, 90) at screen (320, 160)
  for (const CodeCase &c : CODE_CASES) {
    SCOPED_TRACE(c.why);
    clear_track_map();
    // A column of the code between two road columns, three rows high.
    for (int row = 90; row < 93; row++) {
      set_map_cell(59, row, ROAD_PLAIN);
      set_map_cell(60, row, c.code);
      set_map_cell(61, row, ROAD_PLAIN);
    }
    draw_race_frame();
    for (int row = 0; row < 3; row++) {
      EXPECT_EQ(differences_from_picture(scr, 288, 160 + 32 * row, cell_picture(ROAD_PLAIN)), 0);
      EXPECT_EQ(differences_from_picture(scr, 352, 160 + 32 * row, cell_picture(ROAD_PLAIN)), 0);
      if (c.drawn)
        EXPECT_EQ(differences_from_picture(scr, 320, 160 + 32 * row, cell_picture(c.code)), 0);
      else
        EXPECT_EQ(ink_in(scr, 320, 160 + 32 * row, 32, 32).count, 0);
    }
  }
}

// One row of the map, from column 51: the start cell at 57 among road tiles, the road's edges
// past them, ground and a barrier beyond.
const int START_ROW_CODES[] = {ROAD_PLAIN, CELL_BARRIER, ROAD_KERB_W, ROAD_PLAIN, ROAD_PLAIN, ROAD_PLAIN,
                               CELL_START,  ROAD_PLAIN,   ROAD_KERB_E, CELL_SLOW_FIRST, ROAD_PLAIN};

// The start cell is one cell like any other: the road beside it shows its own pictures.
TEST_F(RenderTest, EveryCellOfTheStartRowShowsItsOwnPicture) {
  look_at(0, 1600, 2720); // cell (51, 88) at screen (32, 96)
  for (int i = 0; i < 11; i++) set_map_cell(51 + i, 88, START_ROW_CODES[i]);
  draw_race_frame();
  for (int i = 0; i < 11; i++) {
    SCOPED_TRACE(testing::Message() << "column " << 51 + i);
    EXPECT_EQ(differences_from_picture(scr, 32 + 32 * i, 96, cell_picture(START_ROW_CODES[i])), 0);
  }
}

// Whole frames against the same frames drawn the plain way, every cell masked into a canvas:
// frame_equivalence_test.cpp.

// ---- cars -----------------------------------------------------------------------

// A colour that none of the eight car pictures uses, so a tinted pixel cannot pass for a plain one.
int colour_no_car_uses() {
  for (int colour = 1; colour < 255; colour++) {
    int used = 0;
    for (int f = CAR_FRAMES_ODD; f <= CAR_PICTURE_LAST && !used; f++)
      used = count_colour(race_bitmap(f), 0, 0, race_bitmap(f)->w, race_bitmap(f)->h, colour) > 0;
    if (!used) return colour;
  }
  return -1;
}

struct TintCase {
  const char *why;
  int layout;
  int humans;
  int racers;
  int tinted[MAX_RACERS];
};

const TintCase TINT_CASES[] = {
    {"one player, four cars: the first computer car is plain", ONE_VIEW, 1, 4, {0, 0, 1, 1, 0}},
    {"two players, five cars: cars 0 to 2 plain", TWO_VIEWS, 2, 5, {0, 0, 0, 1, 1}},
    {"one player alone", ONE_VIEW, 1, 1, {0, 0, 0, 0, 0}},
    {"one player, five cars", ONE_VIEW, 1, 5, {0, 0, 1, 1, 1}},
};

// Cars after the human players' count go through the tint table (here it sends every colour to one
// mark); the others, the first computer car among them, show their picture as it is.
TEST_F(RenderTest, CarsAfterTheHumanPlayersCountAreTinted) {
  int mark = colour_no_car_uses();
  ASSERT_GT(mark, 0);
  for (int i = 1; i < 256; i++) tint_table[i] = (unsigned char)mark;
  BITMAP *picture = race_bitmap(CAR_FRAMES_EVEN);
  int picture_ink = ink_in(picture, 0, 0, picture->w, picture->h).count;
  for (const TintCase &c : TINT_CASES) {
    SCOPED_TRACE(c.why);
    lay_out(c.layout);
    human_players = c.humans;
    racer_count = c.racers;
    for (int car = 0; car < MAX_CARS; car++) {
      clear_bitmap(car_bitmaps[car]);
      place_car(car, 1600 + 64 + 80 * car, 2720 + 100, CAR_FRAMES_EVEN);
    }
    for (int v = 0; v < MAX_VIEWS; v++) look_at(v, 1600, 2720);
    clear_bitmap(scr);
    draw_race_frame();
    for (int v = 0; v < (c.layout == TWO_VIEWS ? 2 : 1); v++)
      for (int car = 0; car < c.racers; car++) {
        SCOPED_TRACE(testing::Message() << "view " << v << ", car " << car);
        int sx = 64 + 80 * car, sy = views[v].screen_y + 100;
        EXPECT_EQ(ink_in(scr, sx, sy, 32, 32).count, picture_ink);
        if (c.tinted[car]) {
          EXPECT_EQ(count_colour(scr, sx, sy, 32, 32, mark), picture_ink);
        } else {
          EXPECT_EQ(differences_from_picture(scr, sx, sy, picture), 0);
        }
      }
    // Slots past racer_count take no part.
    EXPECT_EQ(ink_in(scr, 64 + 80 * c.racers, 100, 32, 32).count, 0);
  }
}

TEST_F(RenderTest, ACarInTheAirGrowsRightAndDownFromItsCorner) {
  racer_count = 1;
  look_at(0, 1600, 2720);
  place_car(0, 1600 + 200, 2720 + 200, CAR_FRAMES_EVEN);
  BITMAP *picture = race_bitmap(CAR_FRAMES_EVEN);
  Ink own = ink_in(picture, 0, 0, picture->w, picture->h);
  draw_race_frame();
  Ink ground = ink_in(scr, 150, 150, 150, 150);
  cars[0].z = 1.5f;
  clear_bitmap(scr);
  draw_race_frame();
  Ink air = ink_in(scr, 150, 150, 150, 150);

  EXPECT_EQ(ground.box.x0, 200 + own.box.x0);
  EXPECT_EQ(ground.box.x1, 200 + own.box.x1);
  // Half as large again: 2.25 times the pixels, the box 1.5 times as far from the corner.
  EXPECT_GT(air.count, 2 * ground.count);
  EXPECT_LT(air.count, 5 * ground.count / 2);
  EXPECT_NEAR(air.box.x0, 200 + 1.5 * own.box.x0, 1.0);
  EXPECT_NEAR(air.box.y0, 200 + 1.5 * own.box.y0, 1.0);
  EXPECT_NEAR(air.box.x1, 200 + 1.5 * (own.box.x1 + 1) - 1, 1.0);
  EXPECT_NEAR(air.box.y1, 200 + 1.5 * (own.box.y1 + 1) - 1, 1.0);
}

struct TurnCase {
  const char *why;
  int angle;
  float z;
  int x, y; // world position; the window starts at (1600, 2720) on the cell grid
};

const TurnCase TURN_CASES[] = {
    {"a quarter turn right", 64, 1.0f, 1800, 2900},
    {"half a turn", 128, 1.0f, 1800, 2900},
    {"an odd angle in the air", 37, 1.7f, 1800, 2900},
    {"the last angle before a full turn", 255, 1.2f, 1900, 2800},
    {"at the window's far corner, clipped", 200, 1.5f, 1600 + 620, 2720 + 455},
};

// Screen rows between the lap texts and the divider, where only the car can be.
constexpr int CAR_ROWS_TOP = 90;
constexpr int CAR_ROWS_BOTTOM = 478;

TEST_F(RenderTest, ATurnedCarMatchesTheLibrarysRotation) {
  racer_count = 1;
  look_at(0, 1600, 2720); // on the cell grid: screen pixels are window pixels
  BITMAP *want = create_bitmap(SCREEN_W_PIXELS, SCREEN_H_PIXELS);
  BITMAP *own = create_bitmap(CAR_SIZE, CAR_SIZE);
  for (const TurnCase &c : TURN_CASES) {
    SCOPED_TRACE(c.why);
    place_car(0, c.x, c.y, CAR_FRAMES_EVEN);
    cars[0].angle = c.angle;
    cars[0].z = c.z;
    draw_race_frame();
    clear_bitmap(want);
    clear_bitmap(own);
    draw_sprite(own, race_bitmap(CAR_FRAMES_EVEN), 0, 0);
    rotate_scaled_sprite(want, own, c.x - 1600, c.y - 2720, itofix(c.angle), ftofix(c.z));
    EXPECT_GT(ink_in(want, 0, CAR_ROWS_TOP, want->w, CAR_ROWS_BOTTOM - CAR_ROWS_TOP).count, 0);
    EXPECT_EQ(differences(scr, want, 0, CAR_ROWS_TOP, want->w, CAR_ROWS_BOTTOM - CAR_ROWS_TOP), 0);
  }
  destroy_bitmap(own);
  destroy_bitmap(want);
}

struct EdgeCase {
  const char *why;
  int x, y;   // world position; the window starts at (1600, 2720) on the cell grid
  int sx, sy; // where the picture's corner lands on the screen, outside it in part
};

const EdgeCase EDGE_CASES[] = {
    {"ten pixels left of the window", 1590, 2920, -10, 200},
    {"above the window", 1800, 2700, 200, -20},
    {"past the first cell to the left", 1560, 2920, -40, 200},
};

TEST_F(RenderTest, ACarBesideTheWindowShowsOnlyItsVisiblePart) {
  racer_count = 1;
  look_at(0, 1600, 2720);
  for (const EdgeCase &c : EDGE_CASES) {
    SCOPED_TRACE(c.why);
    clear_bitmap(scr);
    place_car(0, c.x, c.y, CAR_FRAMES_EVEN);
    draw_race_frame();
    EXPECT_EQ(differences_from_picture(scr, c.sx, c.sy, race_bitmap(CAR_FRAMES_EVEN)), 0);
  }
}

struct FrameCase {
  const char *why;
  int frame;
};

const FrameCase SKIPPED_FRAME_CASES[] = {
    {"set-up's value before the first step", -1},
    {"the entry after the car pictures is a sound", CAR_PICTURE_LAST + 1},
    {"a badge is not a car picture", PLACE_ICON_1},
    {"past the end of the datafile", RACE_ENTRY_COUNT + 5},
};

TEST_F(RenderTest, ACarWhoseFrameIsNotACarPictureIsSkipped) {
  racer_count = 2;
  look_at(0, 1600, 2720);
  for (const FrameCase &c : SKIPPED_FRAME_CASES) {
    SCOPED_TRACE(c.why);
    clear_bitmap(scr);
    clear_bitmap(car_bitmaps[0]);
    place_car(0, 1600 + 100, 2720 + 200, c.frame);
    place_car(1, 1600 + 300, 2720 + 200, CAR_FRAMES_ODD); // drawn, so the frame did draw cars
    draw_race_frame();
    EXPECT_EQ(ink_in(scr, 100, 200, 32, 32).count, 0);
    EXPECT_EQ(ink_in(car_bitmaps[0], 0, 0, 32, 32).count, 0);
    EXPECT_EQ(differences_from_picture(scr, 300, 200, race_bitmap(CAR_FRAMES_ODD)), 0);
  }
}

// ---- heads-up display ------------------------------------------------------------

struct BadgeCase {
  const char *why;
  int place;
  int entry; // -1: no badge
};

const BadgeCase BADGE_CASES[] = {
    {"first", 1, PLACE_ICON_1}, {"second", 2, PLACE_ICON_2}, {"third", 3, PLACE_ICON_3},
    {"fourth", 4, PLACE_ICON_4}, {"fifth", 5, PLACE_ICON_5}, {"sixth", 6, PLACE_ICON_6},
    {"no place before the first ranking", 0, -1}, {"past the last badge", 7, -1},
    {"negative", -1, -1},
};

TEST_F(RenderTest, ThePlaceBadgeSitsAtTheTopRightOfTheCarsView) {
  lay_out(TWO_VIEWS);
  for (const BadgeCase &c : BADGE_CASES) {
    SCOPED_TRACE(c.why);
    clear_bitmap(scr);
    cars[0].place = c.place;
    cars[1].place = 0; // view 1 shows car 1's place, not car 0's
    draw_race_frame();
    if (c.entry >= 0)
      EXPECT_EQ(differences_from_picture(scr, 608, 10, race_bitmap(c.entry)), 0);
    else
      EXPECT_EQ(ink_in(scr, 576, 0, 64, 60).count, 0);
    EXPECT_EQ(ink_in(scr, 576, 240, 64, 60).count, 0);
  }
  cars[1].place = 2;
  draw_race_frame();
  EXPECT_EQ(differences_from_picture(scr, 608, 250, race_bitmap(PLACE_ICON_2)), 0);
}

struct DividerCase {
  const char *why;
  int layout;
  int lined[2];   // rows drawn all in the divider colour
  int unlined[4]; // rows that are not
};

const DividerCase DIVIDER_CASES[] = {
    {"one view: along the bottom of the screen", ONE_VIEW, {478, 479}, {477, 238, 239, 240}},
    {"two views: between the halves only", TWO_VIEWS, {238, 239}, {237, 240, 478, 479}},
};

TEST_F(RenderTest, TheDividerIsDrawnInViewZeroOnly) {
  for (const DividerCase &c : DIVIDER_CASES) {
    SCOPED_TRACE(c.why);
    lay_out(c.layout);
    clear_bitmap(scr);
    draw_race_frame();
    for (int row : c.lined) EXPECT_EQ(count_colour(scr, 0, row, 640, 1, DIVIDER_COLOUR), 640) << "row " << row;
    for (int row : c.unlined) EXPECT_EQ(count_colour(scr, 0, row, 640, 1, DIVIDER_COLOUR), 0) << "row " << row;
  }
}

struct DigitCase {
  const char *why;
  int digit;
  const char *shown;
};

const DigitCase DIGIT_CASES[] = {
    {"three", 3, "3"},
    {"one", 1, "1"},
    {"zero is the start", 0, "GO"},
    {"below zero still GO", -1, "GO"},
    {"the start value before any race", 4, "4"},
};

TEST_F(RenderTest, TheCountdownShowsItsDigitOrGo) {
  countdown_active = -1;
  BITMAP *want = create_bitmap(20, 10);
  for (const DigitCase &c : DIGIT_CASES) {
    SCOPED_TRACE(c.why);
    countdown_digit = c.digit;
    clear_to_color(countdown_bitmap, 3); // left over from the last frame
    draw_race_frame();
    clear_bitmap(want);
    textout_ex(want, font, c.shown, 0, 0, COUNTDOWN_COLOUR, -1);
    EXPECT_EQ(differences(countdown_bitmap, want, 0, 0, 20, 10), 0);
    // The overlay is near the middle of the view.
    EXPECT_GT(count_colour(scr, 300, 220, 40, 40, COUNTDOWN_COLOUR), 0);
  }
  destroy_bitmap(want);
}

TEST_F(RenderTest, EachViewThatDrawsTheCountdownGrowsItsZoom) {
  lay_out(TWO_VIEWS);
  countdown_active = -1;
  countdown_digit = 0;
  countdown_scale = 1.0f;
  draw_race_frame();
  // View 0 draws at 1.1 and leaves 2.1; view 1 draws at 2.2 and leaves 3.2.
  EXPECT_FLOAT_EQ(countdown_scale, 3.2f);
  Ink top = ink_in(scr, 250, 60, 140, 120);
  Ink bottom = ink_in(scr, 250, 300, 140, 120);
  // Placed at (320 - 2k, 120 - 2k) with k the new zoom truncated: 2 for view 0, 3 for view 1.
  // The turn moves the corner by a pixel at most.
  EXPECT_NEAR(top.box.x0, 316, 1);
  EXPECT_NEAR(top.box.y0, 116, 1);
  EXPECT_NEAR(bottom.box.x0, 314, 1);
  EXPECT_NEAR(bottom.box.y0, 240 + 114, 1);
  int top_width = top.box.x1 - top.box.x0 + 1;
  int bottom_width = bottom.box.x1 - bottom.box.x0 + 1;
  EXPECT_NEAR(bottom_width, 2 * top_width, 2);

  countdown_active = 0;
  clear_bitmap(scr);
  draw_race_frame();
  EXPECT_FLOAT_EQ(countdown_scale, 3.2f);
  EXPECT_EQ(count_colour(scr, 250, 60, 140, 120, COUNTDOWN_COLOUR), 0);
}

struct LapTextCase {
  const char *why;
  int layout;
  int lap_y, time_y; // screen rows of the two lines, worked out by hand
  const char *lap, *time;
};

// Car 0: lap index 1 of 3, 1 minute 2 seconds 34 hundredths. Car 1: lap index 4, 0'59'9''.
const LapTextCase LAP_TEXT_CASES[] = {
    {"full screen: rows 480/24 and 480/8", ONE_VIEW, 20, 60, "Lap 2/3", "1'2'34''"},
    {"top half: rows 240/24 and 240/8", TWO_VIEWS, 10, 30, "Lap 2/3", "1'2'34''"},
    {"bottom half follows car 1", TWO_VIEWS, 250, 270, "Lap 5/3", "0'59'9''"},
};

TEST_F(RenderTest, LapAndLapTimeTextsSitAtTheTopLeft) {
  cars[0].lap = 1;
  cars[0].lap_time[LAP_MINUTES] = 1;
  cars[0].lap_time[LAP_SECONDS] = 2;
  cars[0].lap_time[LAP_HUNDREDTHS] = 34;
  cars[1].lap = 4;
  cars[1].lap_time[LAP_SECONDS] = 59;
  cars[1].lap_time[LAP_HUNDREDTHS] = 9;
  int h = text_height(big_font());
  for (const LapTextCase &c : LAP_TEXT_CASES) {
    SCOPED_TRACE(c.why);
    lay_out(c.layout);
    clear_bitmap(scr);
    draw_race_frame();
    clear_bitmap(expected);
    textout_ex(expected, big_font(), c.lap, 5, c.lap_y, HUD_TEXT_COLOUR, -1);
    textout_ex(expected, big_font(), c.time, 5, c.time_y, HUD_TEXT_COLOUR, -1);
    EXPECT_GT(ink_in(expected, 0, c.time_y, 300, h).count, 0);
    EXPECT_EQ(differences(scr, expected, 0, c.lap_y, 300, c.time_y + h - c.lap_y), 0);
  }
}

TEST_F(RenderTest, FinishedCarsAreListedAtTheirOwnRows) {
  racer_count = 3;
  cars[0].finished = -1;
  cars[2].finished = -1;
  const int layouts[] = {ONE_VIEW, TWO_VIEWS};
  for (int layout : layouts) {
    SCOPED_TRACE(layout == ONE_VIEW ? "full screen: rows 20 and 70" : "halves: rows 10 and 60 in each");
    lay_out(layout);
    clear_bitmap(scr);
    draw_race_frame();
    // Both lines drawn by hand into each view's band, and nothing for car 2 between them.
    int step = 480 / (layout == ONE_VIEW ? 24 : 48);
    for (int v = 0; v < (layout == TWO_VIEWS ? 2 : 1); v++) {
      int top = views[v].screen_y + step;
      clear_bitmap(expected);
      textout_ex(expected, big_font(), "car 1 Finished", 300, top, HUD_TEXT_COLOUR, -1);
      textout_ex(expected, big_font(), "car 3 Finished", 300, top + 50, HUD_TEXT_COLOUR, -1);
      int h = text_height(big_font());
      EXPECT_GT(ink_in(expected, 300, top + 50, 300, h).count, 0);
      EXPECT_EQ(differences(scr, expected, 300, top, 300, 50 + h), 0) << "view " << v;
    }
  }
}

struct HintCase {
  const char *why;
  int demo;
  int blink;
  int shown;
};

const HintCase HINT_CASES[] = {
    {"demonstration, blink above 25", -1, 26, 1},
    {"demonstration, blink at 25 is the dark half", -1, 25, 0},
    {"demonstration, top of the cycle", -1, 50, 1},
    {"an ordinary race never shows it", 0, 40, 0},
};

TEST_F(RenderTest, TheDemonstrationHintBlinks) {
  for (const HintCase &c : HINT_CASES) {
    SCOPED_TRACE(c.why);
    demo_mode = c.demo;
    blink_counter = c.blink;
    clear_bitmap(scr);
    draw_race_frame();
    int w = text_length(big_font(), "Press Enter"), h = text_height(big_font());
    clear_bitmap(expected);
    if (c.shown) textout_ex(expected, big_font(), "Press Enter", 213, 160, HUD_TEXT_COLOUR, -1);
    EXPECT_EQ(differences(scr, expected, 200, 160, w + 26, h), 0);
  }
}

struct EndCase {
  const char *why;
  int racers, next_position, seconds;
  int race_over;
};

const EndCase END_CASES[] = {
    {"all three finished, four seconds since", 3, 4, 4, -1},
    {"all finished, only three seconds since", 3, 4, 3, 0},
    {"one car still driving", 3, 3, 10, 0},
};

// One frame for each case, from a race not yet over.
void expect_frames_end_races_as_the_cases_say() {
  for (const EndCase &c : END_CASES) {
    SCOPED_TRACE(c.why);
    racer_count = c.racers;
    next_finish_position = c.next_position;
    seconds_counter = c.seconds;
    race_over = 0;
    draw_race_frame();
    EXPECT_EQ(race_over, c.race_over);
  }
}

TEST_F(RenderTest, TheFrameEndsTheRaceSomeSecondsAfterTheLastFinisher) {
  expect_frames_end_races_as_the_cases_say();
}

// ---- views that are not drawn -------------------------------------------------------

TEST_F(RenderTest, InactiveOrBitmaplessViewsLeaveTheScreenAlone) {
  lay_out(TWO_VIEWS);
  views[1].active = 0;
  clear_to_color(scr, 7);
  draw_race_frame();
  EXPECT_EQ(count_colour(scr, 0, 240, 640, 240, 7), 640 * 240);
  EXPECT_LT(count_colour(scr, 0, 0, 640, 240, 7), 640 * 240);

  release_view(&views[0]); // as after a failed set-up, still marked active
  clear_to_color(scr, 7);
  draw_race_frame();
  EXPECT_EQ(count_colour(scr, 0, 0, 640, 480, 7), 640 * 480);
}

TEST_F(RenderTest, ARaceWithNoViewToDrawStillEnds) {
  lay_out(TWO_VIEWS);
  release_view(&views[0]);
  release_view(&views[1]);
  expect_frames_end_races_as_the_cases_say();
}

} // namespace
