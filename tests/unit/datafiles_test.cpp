// The four generated datafiles as the game loads them: kinds at every catalogue index, the sizes
// the game depends on, fonts that fit their screens, and art that keeps the game's text readable.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/display.h"
#include "frontend/frontend.h"
#include "shell/assets.h"
#include "test_support.h"
#include "track/track.h"

namespace {

class DatafilesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(load_real_datafiles()); }
};

// ---- kinds at every index ---------------------------------------------------

struct FileCase {
  const char *name;
  DATAFILE **data;
  const int *kinds;
  int count;
};

TEST_F(DatafilesTest, EveryCatalogueIndexHoldsItsKind) {
  const FileCase files[] = {
      {"race.dat", &race_data, RACE_ENTRY_KINDS, RACE_ENTRY_COUNT},
      {"track.dat", &track_data, TRACK_ENTRY_KINDS, TRACK_ENTRY_COUNT},
      {"bigpics.dat", &bigpics_data, BIGPICS_ENTRY_KINDS, BIGPICS_ENTRY_COUNT},
      {"music.dat", &music_data, MUSIC_ENTRY_KINDS, SONG_COUNT},
  };
  for (const FileCase &f : files) {
    for (int i = 0; i < f.count; i++) {
      SCOPED_TRACE(std::string(f.name) + " entry " + std::to_string(i));
      const DATAFILE &entry = (*f.data)[i];
      ASSERT_NE(entry.type, DAT_END) << "the file ends before the catalogue does";
      EXPECT_NE(entry.dat, nullptr);
      if (f.kinds[i]) {
        EXPECT_EQ(entry.type, f.kinds[i]);
      }
    }
  }
}

// The catalogue's unused entries still hold a valid object, so later indices keep their place.
TEST_F(DatafilesTest, UnusedRaceEntriesHoldSmallData) {
  for (int entry : {RACE_UNUSED_18, RACE_UNUSED_19}) {
    SCOPED_TRACE(entry);
    EXPECT_EQ(race_data[entry].type, DAT_DATA);
    EXPECT_GT(race_data[entry].size, 0);
    EXPECT_LT(race_data[entry].size, 16);
  }
}

// ---- sizes --------------------------------------------------------------------

struct SizeCase {
  const char *what;
  BITMAP *picture;
  int w, h;
};

TEST_F(DatafilesTest, PicturesHaveTheSizesTheGameDrawsThemAt) {
  std::vector<SizeCase> cases;
  for (int i = 0; i <= CAR_PICTURE_LAST; i++) cases.push_back({"car frame (32 x 32 sprite)", race_bitmap(i), 32, 32});
  for (int code = CELL_PICTURE_FIRST; code <= CELL_PICTURE_LAST; code++)
    cases.push_back({"cell picture (one 32 x 32 cell)", cell_picture(code), CELL_SIZE, CELL_SIZE});
  cases.push_back({"menu background (whole screen)", bigpics_bitmap(MENU_BACKGROUND), 640, 480});
  cases.push_back({"records background (whole screen)", bigpics_bitmap(RECORDS_BACKGROUND), 640, 480});
  cases.push_back({"title background (whole screen)", bigpics_bitmap(TITLE_BACKGROUND), 640, 480});
  for (const SizeCase &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.picture->w, c.w);
    EXPECT_EQ(c.picture->h, c.h);
    EXPECT_EQ(bitmap_color_depth(c.picture), 8) << "art must keep its palette indices";
  }
}

// Badges are drawn with their left edge 32 pixels from the view's right edge.
TEST_F(DatafilesTest, BadgesFitInTheirCorner) {
  for (int place = 1; place <= 6; place++) {
    SCOPED_TRACE(place);
    BITMAP *badge = race_bitmap(place_icon_entry(place));
    EXPECT_LE(badge->w, 32);
    EXPECT_LE(10 + badge->h, 240) << "must fit the top of a split-screen view";
  }
}

// Each title piece stops at its own x and must end on the screen; the drop picture settles at
// x 106 and falls to y 335.
TEST_F(DatafilesTest, TitlePicturesStayOnScreen) {
  struct { int entry, x; } pieces[] = {
      {TITLE_PIECE_1, 10}, {TITLE_PIECE_2, 85}, {TITLE_PIECE_3, 185}, {TITLE_PIECE_4, 330}, {TITLE_PIECE_5, 455}};
  for (auto p : pieces) {
    SCOPED_TRACE(p.x);
    BITMAP *piece = bigpics_bitmap(p.entry);
    EXPECT_LE(p.x + piece->w, 640);
    EXPECT_GT(piece->w, 0);
  }
  BITMAP *drop = bigpics_bitmap(TITLE_DROP_PICTURE);
  EXPECT_LE(106 + drop->w, 640);
  EXPECT_LE(82 + drop->h, 400) << "the settled picture must leave the prompt at y 400 clear";
}

// Cells are copied edge to edge over a black canvas: a transparent pixel would show as a hole.
TEST_F(DatafilesTest, CellPicturesHaveNoTransparentPixel) {
  for (int code = CELL_PICTURE_FIRST; code <= CELL_PICTURE_LAST; code++) {
    SCOPED_TRACE(code);
    BITMAP *cell = cell_picture(code);
    int holes = 0;
    for (int y = 0; y < cell->h; y++)
      for (int x = 0; x < cell->w; x++) holes += getpixel(cell, x, y) == 0;
    EXPECT_EQ(holes, 0);
  }
}

// ---- cars and the computer cars' tint ----------------------------------------

// A car's own bitmap is never cleared between frames, so every frame of a design must cover
// exactly the same pixels, or a pixel of an earlier frame would linger.
TEST_F(DatafilesTest, AnimationFramesOfADesignCoverTheSamePixels) {
  for (int first : {CAR_FRAMES_ODD, CAR_FRAMES_EVEN}) {
    for (int f = 1; f < CAR_FRAME_COUNT; f++) {
      SCOPED_TRACE("design at " + std::to_string(first) + ", frame " + std::to_string(f));
      BITMAP *a = race_bitmap(first), *b = race_bitmap(first + f);
      int differing = 0, changed = 0;
      for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
          differing += (getpixel(a, x, y) == 0) != (getpixel(b, x, y) == 0);
          changed += getpixel(a, x, y) != getpixel(b, x, y);
        }
      EXPECT_EQ(differing, 0);
      EXPECT_GT(changed, 0) << "a frame identical to the first shows no animation";
    }
  }
}

int channel_distance(const RGB &a, const RGB &b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// Computer cars are drawn with each colour index moved up by 0 to 4. Every colour of a car picture
// is trim or paint. Trim: the four colours after it stay close to it, so tyres, glass and lamps
// read the same on every car. Paint: the four after it keep its lightness and are each clearly
// another colour, so a tinted car keeps its shading in another paint. Paint covers most of each
// picture, each paint colour a patch of it that shows whenever the tint moves that colour alone,
// and no car colour may be moved onto 255, which the tint table sends to transparent 0.
constexpr double SAME_LIGHTNESS = 3;     // of CIE L*'s 100
constexpr double CLEARLY_OTHER = 40;     // CIE76: red against orange is about 50
constexpr int PAINT_PATCH = 16;          // each paint colour covers a sixteenth of the car
TEST_F(DatafilesTest, TintStepsKeepTheTrimAndRepaintTheBody) {
  const RGB *pal = game_palette();
  const int CLOSE = 18; // of 63 per channel
  for (int i = 0; i <= CAR_PICTURE_LAST; i++) {
    BITMAP *car = race_bitmap(i);
    int opaque = 0, painted = 0;
    int pixels_of[PAL_SIZE] = {};
    for (int y = 0; y < 32; y++)
      for (int x = 0; x < 32; x++) {
        int p = getpixel(car, x, y);
        if (p == 0) continue;
        SCOPED_TRACE("car " + std::to_string(i) + " colour " + std::to_string(p));
        ASSERT_LE(p, 250);
        int trim = 1, paint = 1;
        for (int k = 1; k <= 4; k++) {
          trim = trim && channel_distance(pal[p], pal[p + k]) <= CLOSE;
          LabColour own = lab_of(pal[p]), tinted = lab_of(pal[p + k]);
          paint = paint && std::abs(own.l - tinted.l) <= SAME_LIGHTNESS && delta_e(own, tinted) >= CLEARLY_OTHER;
        }
        ASSERT_TRUE(trim || paint) << "a tint step turns it into noise";
        opaque++;
        painted += paint;
        if (paint) pixels_of[p]++;
      }
    EXPECT_GE(painted * 2, opaque) << "car " << i << ": paint covers at least half the car";
    for (int p = 0; p < PAL_SIZE; p++) {
      if (!pixels_of[p]) continue;
      EXPECT_GE(pixels_of[p] * PAINT_PATCH, opaque) << "car " << i << ", paint colour " << p;
    }
  }
}

// ---- palette --------------------------------------------------------------------

int luminance(const RGB &c) { return (299 * c.r + 587 * c.g + 114 * c.b) / 1000; }

TEST_F(DatafilesTest, PaletteKeepsTheFixedRoles) {
  const RGB *pal = game_palette();
  EXPECT_EQ(pal[0].r + pal[0].g + pal[0].b, 0) << "index 0 is black, the transparent colour";
  EXPECT_GE(luminance(pal[MENU_BRIGHT_COLOUR]), 60) << "255 is white";
  EXPECT_GE(luminance(pal[MENU_DIM_COLOUR]), 40) << "15 is bright enough for text on the dark panels";
  EXPECT_GE(luminance(pal[MENU_BRIGHT_COLOUR]) - luminance(pal[MENU_DIM_COLOUR]), 8)
      << "the highlighted menu row must stand out from the others";
  // Not only lighter: another colour, a channel apart by more than half its range.
  EXPECT_GE(channel_distance(pal[MENU_BRIGHT_COLOUR], pal[MENU_DIM_COLOUR]), 32)
      << "the highlighted menu row must be another colour than the others";
  // On the black minimap every drawn class must show.
  for (int code = CELL_SLOW_FIRST; code <= CELL_CRAWL; code++) {
    SCOPED_TRACE(code);
    EXPECT_GE(luminance(pal[minimap_colour(code)]), 20);
  }
}

// White race texts sit over whole fields of road and ground: each of those cells, taken as a
// whole, must stay well below white.
TEST_F(DatafilesTest, GroundCellsStayDarkerThanTheRaceTexts) {
  const RGB *pal = game_palette();
  int white = luminance(pal[HUD_TEXT_COLOUR]);
  for (int code = CELL_ROAD_FIRST; code <= CELL_VERY_SLOW_EXTRA; code++) {
    SCOPED_TRACE(code);
    BITMAP *cell = cell_picture(code);
    long sum = 0;
    for (int y = 0; y < cell->h; y++)
      for (int x = 0; x < cell->w; x++) sum += luminance(pal[getpixel(cell, x, y)]);
    EXPECT_LE(sum / (cell->w * cell->h) * 10, white * 6);
  }
}

// ---- fonts ------------------------------------------------------------------------

TEST_F(DatafilesTest, FontsAreMonoAndFitTheirLines) {
  EXPECT_TRUE(is_mono_font(menu_font())) << "the game picks the menu's colours";
  EXPECT_TRUE(is_mono_font(big_font())) << "the game picks the race and records colours";
  EXPECT_LE(text_height(big_font()), 20) << "split-screen lines are 20 pixels apart";
  EXPECT_LE(text_height(menu_font()), 25) << "menu rows are 25 pixels apart";
  for (int c = 32; c <= 126; c++) {
    char s[2] = {(char)c, 0};
    SCOPED_TRACE(s);
    EXPECT_GT(text_length(menu_font(), s), 0);
    EXPECT_GT(text_length(big_font(), s), 0);
  }
}

struct TextCase {
  const char *text;
  int font_entry;
  int x;
  int right_limit; // the text must end at or before this x
  const char *reason;
};

// The longest texts the game writes, where it writes them.
TEST_F(DatafilesTest, LongestTextsFitWhereTheyAreDrawn) {
  const TextCase cases[] = {
      {"Adjust the volume of the sound fx, button 1 turns off", MENU_FONT, MENU_X, 640, "longest help line"},
      {"Pick the music you want, button 1 starts it", MENU_FONT, MENU_X, 640, "help line"},
      {"PLAYER 1 CONTROLS", MENU_FONT, MENU_X, MENU_VALUE_X, "longest label, before the values"},
      {"Arrow keys, Enterto Go", MENU_FONT, MENU_VALUE_X, 640, "longest value"},
      {"Press Enter or Button 1", BIG_FONT, TITLE_PROMPT_X, 640, "title prompt"},
      {"P1 RECORD", BIG_FONT, 10, 210, "record heading, before the next block"},
      {"Car5 Ranking 5", BIG_FONT, RECORD_LINE_X, RECORD_LAP_X, "ranking, before the best lap"},
      {"Best Lap 9'59''99''", BIG_FONT, RECORD_LAP_X, 640, "best lap of a car with no lap"},
      {"car 5 Finished", BIG_FONT, 300, 608, "finished list, before the place badge"},
      {"9'59'99''", BIG_FONT, 5, 300, "lap time, before the finished list"},
  };
  for (const TextCase &c : cases) {
    SCOPED_TRACE(c.reason);
    FONT *f = (FONT *)bigpics_data[c.font_entry].dat;
    EXPECT_LE(c.x + text_length(f, c.text), c.right_limit) << c.text;
  }
}

// ---- backgrounds keep the text readable -----------------------------------------

struct ZoneCase {
  int picture;
  int x1, y1, x2, y2; // where text is drawn
  int text_colour;
  const char *reason;
};

// The menu's twelve rows reach this far down.
constexpr int MENU_ROW_BOTTOM = MENU_FIRST_ROW_Y + MENU_ROW_SPACING * 11 + 18;

// Where each text of the screens around the race is drawn, and in which colour.
const ZoneCase TEXT_ZONES[] = {
    {MENU_BACKGROUND, MENU_X, MENU_HELP_Y, 630, MENU_HELP_Y + 17, MENU_BRIGHT_COLOUR, "help line"},
    {MENU_BACKGROUND, MENU_X, MENU_HINT_Y, 560, MENU_HINT_Y + 7, MENU_BRIGHT_COLOUR, "navigation hint"},
    {MENU_BACKGROUND, MENU_X, MENU_FIRST_ROW_Y, MENU_VALUE_X - 5, MENU_ROW_BOTTOM, MENU_DIM_COLOUR, "labels"},
    {MENU_BACKGROUND, MENU_VALUE_X, MENU_FIRST_ROW_Y, 630, 318, MENU_BRIGHT_COLOUR, "values beside the rows"},
    {MENU_BACKGROUND, MENU_VALUE_X, 325, 480, 368, MENU_BRIGHT_COLOUR, "values left of the minimap"},
    {TITLE_BACKGROUND, TITLE_PROMPT_X, TITLE_PROMPT_Y, 460, TITLE_PROMPT_Y + 17, TITLE_PROMPT_COLOUR, "prompt"},
    {RECORDS_BACKGROUND, 10, 100, 140, 137, RECORD_HEADING_COLOUR, "first record block"},
    {RECORDS_BACKGROUND, 210, 100, 340, 137, RECORD_HEADING_COLOUR, "second record block"},
    {RECORDS_BACKGROUND, 410, 100, 540, 137, RECORD_HEADING_COLOUR, "third record block"},
    {RECORDS_BACKGROUND, 10, 210, 140, 257, RECORD_WINS_COLOUR, "lower record blocks"},
    {RECORDS_BACKGROUND, 410, 210, 540, 257, RECORD_WINS_COLOUR, "lower right record block"},
    {RECORDS_BACKGROUND, RECORD_LINE_X, RECORD_FIRST_LINE_Y, 620, RECORD_FIRST_LINE_Y + 4 * 32 + 17,
     RECORD_LINE_COLOUR, "ranking and best-lap lines"},
};

int brightest_in(BITMAP *b, const RGB *pal, int x1, int y1, int x2, int y2) {
  int best = 0;
  for (int y = y1; y <= y2; y++)
    for (int x = x1; x <= x2; x++) best = std::max(best, luminance(pal[getpixel(b, x, y)]));
  return best;
}

// Under every text the background stays at most half as bright as the text colour.
TEST_F(DatafilesTest, BackgroundsAreCalmWhereTextIsDrawn) {
  ASSERT_LE(10 + text_length(big_font(), "P1 RECORD"), 140) << "the zones must cover the headings";
  const RGB *pal = game_palette();
  for (const ZoneCase &z : TEXT_ZONES) {
    SCOPED_TRACE(z.reason);
    int text = luminance(pal[z.text_colour]);
    EXPECT_LE(brightest_in(bigpics_bitmap(z.picture), pal, z.x1, z.y1, z.x2, z.y2) * 2, text);
  }
}

// ---- contrast as accessibility guides measure it -------------------------------------

// The luminance of the lightest pixel of a rectangle: light text is hardest to read there.
double lightest_in(BITMAP *b, const RGB *pal, int x1, int y1, int x2, int y2) {
  double best = 0;
  for (int y = y1; y <= y2; y++)
    for (int x = x1; x <= x2; x++) best = std::max(best, relative_luminance(pal[getpixel(b, x, y)]));
  return best;
}

// The mean luminance of a cell picture: a ground as the eye takes it in under a passing text.
// The menu, title and records texts are small pixel faces, so each must reach the body text's
// contrast against the lightest pixel under it.

TEST_F(DatafilesTest, ScreenTextsReachBodyTextContrastAgainstTheLightestPixelUnderThem) {
  const RGB *pal = game_palette();
  for (const ZoneCase &z : TEXT_ZONES) {
    SCOPED_TRACE(z.reason);
    double background = lightest_in(bigpics_bitmap(z.picture), pal, z.x1, z.y1, z.x2, z.y2);
    double ratio = contrast_ratio(relative_luminance(pal[z.text_colour]), background);
    EXPECT_GE(ratio, SMALL_TEXT_CONTRAST);
  }
}

// The race texts are the big face over the moving ground: every ground a car drives on, taken
// as a whole, must leave them the large-text 3:1. The start line (one chequered row, half white)
// and the barriers (walls, never driven over) are left out.
TEST_F(DatafilesTest, RaceTextsReadOnEveryGround) {
  const RGB *pal = game_palette();
  double text = relative_luminance(pal[HUD_TEXT_COLOUR]);
  for (int code = CELL_PICTURE_FIRST; code <= CELL_PICTURE_LAST; code++) {
    if (code == CELL_START || code == CELL_BARRIER) continue;
    SCOPED_TRACE(code);
    EXPECT_GE(contrast_ratio(text, mean_luminance(cell_picture(code), pal)), LARGE_TEXT_CONTRAST);
  }
}

// ---- the off-road grounds ---------------------------------------------------------
//
// Each ground is judged by its mean colour: the average of its 1024 pixels' red, green and blue
// (0..255), the colour a field of it shows from a distance. Two grounds look apart when their mean
// colours lie at least GROUND_COLOUR_DISTANCE apart (straight-line distance in that RGB cube).

constexpr double GROUND_COLOUR_DISTANCE = 30;
// The very slow ground of a setting is the worse-looking one: darker than its slow partner by at
// least this fraction of the partner's mean relative luminance.
constexpr double WORSE_DARKER_BY = 0.1;
// How near the grounds table's colour (which previews and the minimap take) lies to the picture.
constexpr double TABLE_COLOUR_SLACK = 12;

struct MeanColour {
  double r, g, b;
};

MeanColour mean_colour(BITMAP *b, const RGB *pal) {
  MeanColour m = {0, 0, 0};
  for (int y = 0; y < b->h; y++)
    for (int x = 0; x < b->w; x++) {
      // Allegro keeps 6 bits a channel.
      const RGB &c = pal[getpixel(b, x, y)];
      m.r += c.r * 255.0 / 63, m.g += c.g * 255.0 / 63, m.b += c.b * 255.0 / 63;
    }
  double n = (double)b->w * b->h;
  return {m.r / n, m.g / n, m.b / n};
}

double colour_distance(MeanColour a, MeanColour b) {
  return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

// The grounds of the table of cell kinds: the kinds that belong to a setting.
static std::vector<const CellKind *> grounds() {
  std::vector<const CellKind *> found;
  for (const CellKind &k : CELL_KINDS)
    if (ground_of(k.code)) found.push_back(&k);
  return found;
}

TEST_F(DatafilesTest, EveryGroundShowsItsOwnColour) {
  const RGB *pal = game_palette();
  std::vector<const CellKind *> all = grounds();
  ASSERT_EQ(all.size(), 2u * SETTING_COUNT);
  for (size_t i = 0; i < all.size(); i++)
    for (size_t j = i + 1; j < all.size(); j++) {
      SCOPED_TRACE(std::string(all[i]->name) + " against " + all[j]->name);
      EXPECT_GE(colour_distance(mean_colour(cell_picture(all[i]->code), pal),
                                mean_colour(cell_picture(all[j]->code), pal)),
                GROUND_COLOUR_DISTANCE);
    }
}

TEST_F(DatafilesTest, EachSettingPairsASlowGroundWithADarkerVerySlowOne) {
  const RGB *pal = game_palette();
  for (int s = 0; s < SETTING_COUNT; s++) {
    const CellKind *slow = setting_ground(s, 0), *worse = setting_ground(s, 1);
    ASSERT_TRUE(slow && worse) << "setting " << s;
    SCOPED_TRACE(slow->name);
    EXPECT_EQ(cell_class(slow->code), CLASS_SLOW);
    EXPECT_EQ(cell_class(worse->code), CLASS_VERY_SLOW);
    EXPECT_EQ(slow->partner, worse->code);
    EXPECT_EQ(worse->partner, slow->code);
    EXPECT_EQ(cell_kind(slow->partner)->setting, s);
    double light = mean_luminance(cell_picture(slow->code), pal);
    EXPECT_LE(mean_luminance(cell_picture(worse->code), pal), light * (1 - WORSE_DARKER_BY));
  }
}

TEST_F(DatafilesTest, TheCellKindsColourEachGroundAsItsPictureShows) {
  const RGB *pal = game_palette();
  for (const CellKind *g : grounds()) {
    SCOPED_TRACE(g->name);
    MeanColour table = {(double)g->look.r, (double)g->look.g, (double)g->look.b};
    EXPECT_LE(colour_distance(table, mean_colour(cell_picture(g->code), pal)), TABLE_COLOUR_SLACK);
  }
}

// A field of one ground must not show its cells: the step in brightness from a cell's last column
// (row) to the next cell's first is, on average, no bigger than the steps between neighbouring
// pixels inside the cell, give or take SEAM_SLACK.
constexpr double SEAM_SLACK = 1.5;

TEST_F(DatafilesTest, GroundsTileWithoutSeams) {
  const RGB *pal = game_palette();
  for (const CellKind *g : grounds()) {
    SCOPED_TRACE(g->name);
    BITMAP *b = cell_picture(g->code);
    double inside = 0, across = 0;
    int inside_steps = 0, across_steps = 0;
    for (int y = 0; y < b->h; y++)
      for (int x = 0; x < b->w; x++) {
        int here = luminance(pal[getpixel(b, x, y)]);
        int right = luminance(pal[getpixel(b, (x + 1) % b->w, y)]);
        int below = luminance(pal[getpixel(b, x, (y + 1) % b->h)]);
        if (x == b->w - 1) across += std::abs(here - right), across_steps++;
        else inside += std::abs(here - right), inside_steps++;
        if (y == b->h - 1) across += std::abs(here - below), across_steps++;
        else inside += std::abs(here - below), inside_steps++;
      }
    EXPECT_LE(across / across_steps, inside / inside_steps * SEAM_SLACK + 1);
  }
}

} // namespace
