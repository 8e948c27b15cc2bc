// Asset generator: paints every picture, palette and font of the game as 8-bit files in the game
// palette, the same bytes on every run, and makes contact sheets of the finished datafiles.
#pragma once

#include <allegro.h>

#include <string>

#include "shell/assets.h"

// ---- palette.cpp --------------------------------------------------------

// Ramps and colours of the game palette that the art paints with. Indices the game code itself
// draws with (text colours, minimap colours) are named in the headers of the code that uses them.
enum PaletteIndex {
  PAL_TRANSPARENT = 0,
  PAL_OUTLINE = 1,        // the darkest opaque colour: outlines and checks
  PAL_SHADOW = 4,         // deep shadow under panels
  PAL_NAVY = 10,          // 10-14: dark panel blues, darkest first
  PAL_NAVY_COUNT = 5,
  PAL_ASPHALT = 16,       // 16-24: road greys, darkest first
  PAL_ASPHALT_COUNT = 9,
  PAL_LIGHT_GREY = 26,    // 26-31: light greys up to near white
  PAL_LIGHT_GREY_COUNT = 6,
  PAL_OIL = 33,           // 33-37: oil sheen
  PAL_OIL_COUNT = 5,
  PAL_GRASS = 38,         // 38-47: greens, darkest first
  PAL_GRASS_COUNT = 10,
  PAL_SAND = 48,          // 48-53: sand, darkest first
  PAL_SAND_COUNT = 6,
  PAL_GRAVEL = 55,        // 55-60: gravel greys with a warm cast
  PAL_GRAVEL_COUNT = 6,
  PAL_MUD = 61,           // 61-66: mud browns
  PAL_MUD_COUNT = 6,
  PAL_RED = 67,           // 67-72: kerb and barrier reds
  PAL_RED_COUNT = 6,
  PAL_YELLOW = 73,        // 73-78: orange up to pale yellow
  PAL_YELLOW_COUNT = 6,
  PAL_ICE = 79,           // 79-84: deep water blue up to ice white
  PAL_ICE_COUNT = 6,
  PAL_BRONZE = 85,        // 85-87: bronze
  PAL_BRONZE_COUNT = 3,
  // Car colours: groups of five. The group's first entry is the colour the car art paints with;
  // a computer car's tint moves each colour up by 0 to 4, onto one of the four after it. Car art
  // uses only group starts.
  PAL_CAR_FIRST = 88,
  PAL_CAR_GROUP = 5,
  // Trim: the four after each stay close to it, so tyres stay rubber and glass stays glass.
  PAL_TYRE = 88,
  PAL_TREAD = 93,
  PAL_GLASS_DARK = 98,
  PAL_GLASS_LIGHT = 103,
  PAL_LAMP = 108,
  PAL_FLAME = 113,
  PAL_CAR_OUTLINE = 118,
  // Paint: each design's four body shades and its stripe, a group each. The four after a paint
  // colour are other hues of the same lightness, each clearly another colour: a tinted car keeps
  // its light and shade in other paint.
  PAL_PAINT_FIRST = 123,
  PAL_PAINT_SHADES = 4,                       // lit side to shaded side
  PAL_PAINT_LEVELS = PAL_PAINT_SHADES + 1,    // and the stripe
  PAL_PAINT_LAST = PAL_PAINT_FIRST + 2 * PAL_PAINT_LEVELS * PAL_CAR_GROUP - 1, // 172
  PAL_CAR_SPARE = 173,                        // 173-174: not painted with yet
  PAL_CAR_LAST = 174,
  PAL_SNOW = 175,         // 175-180: snow in the shade to sunlit crests, darkest first
  PAL_SNOW_COUNT = 6,
  PAL_CLAY = 181,         // 181-184: the crawl patch's wet red clay, darkest first
  PAL_CLAY_COUNT = 4,
  PAL_SHEEN = 185,        // 185-187: the rainbow on an oil slick: gold, rose, green
  PAL_SHEEN_COUNT = 3,
  PAL_CHROME_RAMP = 188,  // 188-207: title chrome, top to bottom
  PAL_CHROME_RAMP_COUNT = 20,
  PAL_SKY = 208,          // 208-223: night sky to sunset
  PAL_SKY_COUNT = 16,
  PAL_NEON = 224,         // 224-231: grid glow, magenta to cyan
  PAL_NEON_COUNT = 8,
  PAL_PANEL = 232,        // 232-251: blue panels and frames, darkest first
  PAL_PANEL_COUNT = 20,
  PAL_SUN = 252,          // 252-254: sun glow
  PAL_SUN_COUNT = 3,
  PAL_WHITE = 255
};

// The 256 colours, from the palette table.
void build_game_palette(PALETTE pal);

// The paint colour of car design 0 (even slots) or 1 (odd slots) at `level`: a body shade
// (0, the lit side, to PAL_PAINT_SHADES - 1) or the stripe (PAL_PAINT_SHADES).
constexpr int car_paint(int design, int level) {
  return PAL_PAINT_FIRST + (design * PAL_PAINT_LEVELS + level) * PAL_CAR_GROUP;
}


// ---- paint.cpp ----------------------------------------------------------

// Deterministic hash noise: the same inputs give the same value in 0..65535 on every run.
unsigned hash3(int x, int y, int seed);
// Smooth value noise in 0..1 that repeats every `period` pixels in both directions.
float tile_noise(int x, int y, int cell, int period, int seed);
// Picks from a ramp by a 0..1 value, clamped.
int ramp_pick(int first, int count, float value);
// Picks from a ramp by a 0..1 value with ordered dithering between neighbouring entries.
int ramp_dither(int first, int count, float value, int x, int y);
// Writes an 8-bit picture as PCX; exits with a message on failure.
void save_picture(BITMAP *bmp, const std::string &path, const PALETTE pal);
// Fills a disc; pixels outside the bitmap are skipped.
void fill_disc(BITMAP *bmp, float cx, float cy, float r, int colour);
// Distance from (px, py) to the segment (ax, ay)-(bx, by).
float segment_distance(float px, float py, float ax, float ay, float bx, float by);

// ---- fonts.cpp ----------------------------------------------------------

// A glyph set read from a text file of '#' and '.' rows.
constexpr int GLYPH_FIRST = FONT_FIRST_CHAR;
constexpr int GLYPH_LAST = FONT_LAST_CHAR;
constexpr int GLYPH_COUNT = GLYPH_LAST - GLYPH_FIRST + 1;
constexpr int GLYPH_MAX_ROWS = 24;
constexpr int GLYPH_MAX_WIDTH = 24;

struct Glyph {
  int width;
  unsigned char pixels[GLYPH_MAX_ROWS][GLYPH_MAX_WIDTH];
};

struct GlyphSet {
  int height;  // rows of every glyph
  int spacing; // blank columns after each glyph
  Glyph glyphs[GLYPH_COUNT];
};

// Reads a glyph file; exits with the file, line and fault when it is malformed.
void read_glyph_set(const std::string &path, GlyphSet *set);
// The design at double size both ways, its diagonals rounded.
void double_glyph_set(const GlyphSet *design, GlyphSet *out);
// The design at double height, the same width: a tall condensed face.
void stretch_glyph_set(const GlyphSet *design, GlyphSet *out);
// Allegro's font grid: every glyph in a box bordered by colour 255, glyph pixels in one colour.
BITMAP *font_grid(const GlyphSet *set);
// Width of a text in pixels, spacing included.
int glyph_text_width(const GlyphSet *set, const char *text);
// Draws a text in one colour; returns the x after it.
int draw_glyph_text(BITMAP *bmp, const GlyphSet *set, const char *text, int x, int y, int colour);

// The one glyph design at its three sizes.
struct ArtFonts {
  GlyphSet small; // as designed
  GlyphSet menu;  // double height
  GlyphSet big;   // double size
};

// ---- cells.cpp ----------------------------------------------------------

// The picture of cell code `code` (1 to 30), 32 x 32, with no transparent pixel.
BITMAP *paint_cell(int code);

// ---- cars.cpp -----------------------------------------------------------

// Car design 0 (even slots) or 1 (odd slots), animation frame 0 to 3; 32 x 32 facing up.
BITMAP *paint_car(int design, int frame);
// The badge of place 1 to 6.
BITMAP *paint_badge(int place, const ArtFonts *fonts);

// ---- pictures.cpp -------------------------------------------------------

BITMAP *paint_title_piece(int piece, const ArtFonts *fonts);
BITMAP *paint_title_drop_picture(const ArtFonts *fonts);
BITMAP *paint_title_background(const ArtFonts *fonts);
BITMAP *paint_menu_background(const ArtFonts *fonts);
BITMAP *paint_records_background(const ArtFonts *fonts);

// ---- sheets.cpp ---------------------------------------------------------

// Composes contact sheets from the datafiles in `game_dir` into `out_dir`; 0 on success.
int make_contact_sheets(const std::string &game_dir, const std::string &out_dir);

// Loads the datafile `name` of the folder `dir`; NULL, with a message, when it cannot.
DATAFILE *load_from(const std::string &dir, const char *name);

// ---- icons.cpp ----------------------------------------------------------

// Draws the desktop icon from the datafiles in game_dir at each of the `count` sizes (pixels a
// side), as out_dir/gridrush-SIZE.png; 0 on success.
int make_icons(const std::string &game_dir, const std::string &out_dir, const int *sizes, int count);

// ---- datafix.cpp --------------------------------------------------------

// Clears the padding byte of every palette entry of an uncompressed datafile; 0 on success.
int zero_palette_padding(const char *path);
