// Full-screen pictures and the title: chrome lettering, the falling emblem, three backgrounds.
#include "assetgen.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "frontend/frontend.h"
#include "shell/shell.h"

constexpr int PIC_W = SCREEN_W_PIXELS;
constexpr int PIC_H = SCREEN_H_PIXELS;

// ---- lettering ----------------------------------------------------------

// Coverage of large letters, in screen pixels.
struct Mask {
  int w, h;
  std::vector<unsigned char> on;
};

static Mask make_mask(int w, int h) { return Mask{w, h, std::vector<unsigned char>((size_t)w * h, 0)}; }
static int mask_at(const Mask *m, int x, int y) {
  if (x < 0 || y < 0 || x >= m->w || y >= m->h) return 0;
  return m->on[(size_t)y * m->w + x];
}

// How a word of big letters is set: size of one design pixel, lean, and where it stands.
struct Lettering {
  float pixel_w, pixel_h; // screen pixels per design pixel
  float lean;             // horizontal shift per pixel of height, toward the top right
  float x, y;             // top left of the first letter
};

// Glyphs as the logo wants them: the design's I has serifs too wide for big letters.
static const Glyph *letter_glyph(const GlyphSet *design, char c) {
  static Glyph bare_i;
  if (c == 'I') {
    bare_i.width = 2;
    for (int y = 0; y < 7; y++) bare_i.pixels[y][0] = bare_i.pixels[y][1] = 1;
    return &bare_i;
  }
  return &design->glyphs[c - GLYPH_FIRST];
}

static float design_value(const Glyph *g, int u, int v) {
  if (u < 0 || v < 0 || u >= g->width || v >= 7) return 0;
  return g->pixels[v][u];
}

// A letter blown up smoothly: the design sampled between its pixels, cut at half.
static void mask_letter(Mask *m, const Glyph *g, const Lettering *l, float left) {
  float height = 7 * l->pixel_h;
  for (int y = (int)l->y; y < (int)(l->y + height) + 1 && y < m->h; y++)
    for (int x = (int)left; x < (int)(left + g->width * l->pixel_w + height * l->lean) + 2 && x < m->w; x++) {
      float py = y + 0.5f - l->y;
      float u = (x + 0.5f - left - (height - py) * l->lean) / l->pixel_w - 0.5f;
      float v = py / l->pixel_h - 0.5f;
      int u0 = (int)floorf(u), v0 = (int)floorf(v);
      float fu = u - u0, fv = v - v0;
      float top = design_value(g, u0, v0) * (1 - fu) + design_value(g, u0 + 1, v0) * fu;
      float bottom = design_value(g, u0, v0 + 1) * (1 - fu) + design_value(g, u0 + 1, v0 + 1) * fu;
      if (x >= 0 && y >= 0 && top * (1 - fv) + bottom * fv >= 0.5f) m->on[(size_t)y * m->w + x] = 1;
    }
}

// Left edge of letter `i` of `word`: each letter's width plus one design pixel of air.
static float letter_left(const GlyphSet *design, const char *word, int i, const Lettering *l) {
  float x = l->x;
  for (int k = 0; k < i; k++) x += (letter_glyph(design, word[k])->width + 1) * l->pixel_w;
  return x;
}

// Masks the letters first..last of `word`.
static void mask_word(Mask *m, const GlyphSet *design, const char *word, int first, int last, const Lettering *l) {
  for (int i = first; i <= last; i++) mask_letter(m, letter_glyph(design, word[i]), l, letter_left(design, word, i, l));
}

static int near_mask(const Mask *m, int x, int y, int r) {
  for (int dy = -r; dy <= r; dy++)
    for (int dx = -r; dx <= r; dx++)
      if (dx * dx + dy * dy <= r * r + 1 && mask_at(m, x + dx, y + dy)) return 1;
  return 0;
}

// Chrome: a dark-to-white sky half, a hard horizon, a brown-to-gold ground half.
static int chrome_colour(float t) {
  if (t < 0.55f) return ramp_pick(PAL_CHROME_RAMP, 10, t / 0.55f);
  return ramp_pick(PAL_CHROME_RAMP + 10, 10, (t - 0.55f) / 0.45f);
}

// Paints masked letters into `b` at an offset: a deep extrusion, a dark outline, chrome faces
// with a bright rim along their upper edges.
static void paint_chrome(BITMAP *b, const Mask *m, const Lettering *l, int ox, int oy, int depth) {
  float height = 7 * l->pixel_h;
  for (int y = 0; y < m->h; y++)
    for (int x = 0; x < m->w; x++) {
      int colour = -1;
      for (int k = depth; k >= 1 && colour < 0; k--)
        if (mask_at(m, x - k, y - k)) colour = k == depth ? PAL_NEON + 1 : PAL_NEON + 2;
      if (near_mask(m, x, y, 2)) colour = PAL_OUTLINE;
      if (mask_at(m, x, y)) {
        colour = chrome_colour((y + 0.5f - l->y) / height);
        if (!mask_at(m, x, y - 1) || !mask_at(m, x - 1, y)) colour = PAL_CHROME_RAMP + 8;
      }
      if (colour >= 0) putpixel(b, x + ox, y + oy, colour);
    }
}

// Chrome letters of `word` from (x, top); a negative x centres the word on the screen.
static void paint_chrome_word(BITMAP *b, const GlyphSet *design, const char *word, float x, int top, float pixel) {
  Lettering l = {pixel, pixel, 0.2f, 0, (float)top};
  int n = (int)strlen(word);
  float width = letter_left(design, word, n, &l) - pixel;
  l.x = x < 0 ? (PIC_W - width) / 2 : x;
  Mask m = make_mask(PIC_W, top + (int)(7 * pixel) + 8);
  mask_word(&m, design, word, 0, n - 1, &l);
  paint_chrome(b, &m, &l, 0, 0, pixel > 4 ? 3 : 2);
}

// ---- the title ----------------------------------------------------------

static const char TITLE_WORD[] = "GRIDRUSH";
constexpr int TITLE_TOP = 36;         // where the pieces stop
constexpr int TITLE_LETTER_AREA = 72; // rows of a piece: letters, outline and extrusion
constexpr int TITLE_DEPTH = 5;

// Where each piece stops on screen, and the letters it carries. The letters are spaced evenly
// across the screen and each piece takes those that start at or after its own x.
static const int PIECE_X[5] = {10, 85, 185, 330, 455};
static const int PIECE_LETTERS[5][2] = {{0, 0}, {1, 1}, {2, 4}, {5, 5}, {6, 7}};

static Lettering title_lettering() { return Lettering{10.5f, 8.5f, 0.22f, 62.0f, 2.0f}; }

// The letters of pieces first..last at their final screen x, in a strip TITLE_LETTER_AREA tall.
static BITMAP *title_strip(const ArtFonts *fonts, int first, int last) {
  Lettering l = title_lettering();
  Mask m = make_mask(PIC_W, TITLE_LETTER_AREA);
  mask_word(&m, &fonts->small, TITLE_WORD, PIECE_LETTERS[first][0], PIECE_LETTERS[last][1], &l);
  BITMAP *strip = create_bitmap(PIC_W, TITLE_LETTER_AREA);
  clear_bitmap(strip);
  paint_chrome(strip, &m, &l, 0, 0, TITLE_DEPTH);
  return strip;
}

static int last_used_column(BITMAP *b) {
  for (int x = b->w - 1; x >= 0; x--)
    for (int y = 0; y < b->h; y++)
      if (getpixel(b, x, y)) return x;
  return 0;
}

BITMAP *paint_title_piece(int piece, const ArtFonts *fonts) {
  BITMAP *strip = title_strip(fonts, piece - 1, piece - 1);
  int x0 = PIECE_X[piece - 1];
  BITMAP *b = create_bitmap(last_used_column(strip) - x0 + 1, TITLE_LETTER_AREA);
  blit(strip, b, x0, 0, 0, 0, b->w, b->h);
  destroy_bitmap(strip);
  return b;
}

// ---- the falling emblem -------------------------------------------------

constexpr int DROP_W = 428;
constexpr int DROP_H = 140;
constexpr int DROP_TOP = 26; // clear rows, so the settled emblem sits below the title letters

static void paint_rounded_panel(BITMAP *b, int x1, int y1, int x2, int y2, int r, int colour) {
  rectfill(b, x1 + r, y1, x2 - r, y2, colour);
  rectfill(b, x1, y1 + r, x2, y2 - r, colour);
  fill_disc(b, x1 + r, y1 + r, r, colour);
  fill_disc(b, x2 - r + 1, y1 + r, r, colour);
  fill_disc(b, x1 + r, y2 - r + 1, r, colour);
  fill_disc(b, x2 - r + 1, y2 - r + 1, r, colour);
}

static void paint_chequers(BITMAP *b, int x1, int y1, int x2, int y2, int size) {
  for (int y = y1; y <= y2; y++)
    for (int x = x1; x <= x2; x++)
      if (getpixel(b, x, y) != 0)
        putpixel(b, x, y, ((x - x1) / size + (y - y1) / size) % 2 ? PAL_OUTLINE : PAL_LIGHT_GREY + 5);
}

// The even car, turned to face right and drawn three times its size, with speed streaks behind.
static void paint_emblem_car(BITMAP *b, int x, int y) {
  BITMAP *car = paint_car(0, 0);
  for (int k = 0; k < 5; k++) hline(b, x - 60 + k * 9, y + 30 + k * 9, x + 8, k % 2 ? PAL_NEON + 3 : PAL_NEON + 7);
  for (int py = 0; py < 96; py++)
    for (int px = 0; px < 96; px++) {
      // Facing right: the car's top (its nose) goes to the right.
      int c = getpixel(car, py / 3, 31 - px / 3);
      if (c) putpixel(b, x + px, y + py, c);
    }
  destroy_bitmap(car);
}

BITMAP *paint_title_drop_picture(const ArtFonts *fonts) {
  BITMAP *b = create_bitmap(DROP_W, DROP_H);
  clear_bitmap(b);
  int top = DROP_TOP, bottom = DROP_H - 1;
  paint_rounded_panel(b, 0, top, DROP_W - 1, bottom, 18, PAL_OUTLINE);
  paint_rounded_panel(b, 3, top + 3, DROP_W - 4, bottom - 3, 15, PAL_PANEL + 17);
  paint_rounded_panel(b, 6, top + 6, DROP_W - 7, bottom - 6, 12, PAL_PANEL + 3);
  for (int y = top + 8; y < bottom - 8; y++)
    for (int x = 12; x < DROP_W - 12; x++)
      putpixel(b, x, y, ramp_dither(PAL_PANEL + 2, 6, (float)(y - top) / (bottom - top), x, y));
  paint_chequers(b, 12, bottom - 22, DROP_W - 13, bottom - 10, 6);
  paint_emblem_car(b, 70, top + 2);
  static const char *const WORDS[2] = {"ARCADE", "RACING"};
  for (int i = 0; i < 2; i++) {
    Lettering l = {4.6f, 3.4f, 0.2f, 192.0f, (float)(top + 12 + i * 34)};
    Mask m = make_mask(DROP_W, DROP_H);
    mask_word(&m, &fonts->small, WORDS[i], 0, 5, &l);
    paint_chrome(b, &m, &l, 0, 0, 2);
  }
  return b;
}

// ---- backgrounds --------------------------------------------------------

static void paint_stars(BITMAP *b, int bottom) {
  for (int i = 0; i < 140; i++) {
    int x = hash3(i, 1, 300) % PIC_W, y = hash3(i, 2, 300) % bottom;
    putpixel(b, x, y, i % 7 == 0 ? PAL_WHITE : (i % 2 ? PAL_PANEL + 16 : PAL_PANEL + 12));
  }
}

// A striped sun sitting on the horizon.
static void paint_sun(BITMAP *b, int cx, int horizon, int r) {
  for (int y = horizon - r; y < horizon; y++) {
    float t = (float)(y - (horizon - r)) / r;
    // Slits widen toward the horizon.
    int slit = (int)(t * 10) >= 4 && (y % 9) < (int)(t * 5);
    if (slit) continue;
    float half = sqrtf((float)(r * r - (horizon - y) * (horizon - y)));
    hline(b, (int)(cx - half), y, (int)(cx + half), ramp_pick(PAL_SUN, PAL_SUN_COUNT, t));
  }
}

// A glowing floor grid in perspective from the horizon down.
static void paint_floor_grid(BITMAP *b, int horizon, int vanish_x) {
  for (int y = horizon; y < PIC_H; y++) hline(b, 0, y, PIC_W - 1, y < horizon + 3 ? PAL_SKY + 9 : PAL_SKY + 1);
  for (int k = 1; k < 40; k++) {
    int y = horizon + (int)(k * k * 0.9f);
    if (y >= PIC_H) break;
    hline(b, 0, y, PIC_W - 1, k < 4 ? PAL_NEON + 1 : (k < 8 ? PAL_NEON + 2 : PAL_NEON + 3));
  }
  for (int k = -20; k <= 20; k++) {
    float bottom_x = vanish_x + k * 70.0f;
    for (int y = horizon + 1; y < PIC_H; y++) {
      float t = (float)(y - horizon) / (PIC_H - horizon);
      int x = (int)(vanish_x + (bottom_x - vanish_x) * t);
      if (x >= 0 && x < PIC_W) putpixel(b, x, y, t < 0.2f ? PAL_NEON + 1 : PAL_NEON + 3);
    }
  }
}

// Dark hills along the horizon, cut from smooth noise.
static void paint_hills(BITMAP *b, int horizon) {
  for (int x = 0; x < PIC_W; x++) {
    float h = 14 + 22 * tile_noise(x, 0, 64, 640, 310) + 8 * tile_noise(x, 0, 16, 640, 311);
    vline(b, x, horizon - (int)h, horizon - 1, PAL_SKY + 2);
    putpixel(b, x, horizon - (int)h, PAL_SKY + 7);
  }
}

// A dark plate with a bright frame, where text sits.
static void paint_text_plate(BITMAP *b, int x1, int y1, int x2, int y2, int fill, int frame) {
  rectfill(b, x1 + 3, y1 + 3, x2 + 3, y2 + 3, PAL_SHADOW);
  rectfill(b, x1, y1, x2, y2, frame);
  rectfill(b, x1 + 2, y1 + 2, x2 - 2, y2 - 2, fill);
}

BITMAP *paint_title_background(const ArtFonts *fonts) {
  constexpr int HORIZON = 300;
  BITMAP *b = create_bitmap(PIC_W, PIC_H);
  for (int y = 0; y < HORIZON; y++)
    for (int x = 0; x < PIC_W; x++) putpixel(b, x, y, ramp_dither(PAL_SKY, PAL_SKY_COUNT, (float)y / HORIZON, x, y));
  paint_stars(b, 150);
  paint_sun(b, PIC_W / 2, HORIZON, 92);
  paint_hills(b, HORIZON);
  paint_floor_grid(b, HORIZON, PIC_W / 2);
  paint_text_plate(b, TITLE_PROMPT_X - 24, TITLE_PROMPT_Y - 10, PIC_W - TITLE_PROMPT_X + 24, TITLE_PROMPT_Y + 27,
                   PAL_NAVY, PAL_NEON + 3);
  BITMAP *strip = title_strip(fonts, 0, 4);
  draw_sprite(b, strip, 0, TITLE_TOP);
  destroy_bitmap(strip);
  return b;
}

// Calm blue backdrop with faint diagonal speed lines.
static void paint_backdrop(BITMAP *b) {
  for (int y = 0; y < PIC_H; y++)
    for (int x = 0; x < PIC_W; x++) {
      int colour = ramp_dither(PAL_PANEL + 1, 4, (float)y / PIC_H, x, y);
      if ((x + 2 * y) % 48 < 2) colour++;
      putpixel(b, x, y, colour);
    }
}

// A kerb of red and white blocks along a band of the screen.
static void paint_kerb_band(BITMAP *b, int y1, int y2) {
  for (int y = y1; y <= y2; y++)
    for (int x = 0; x < PIC_W; x++) {
      int red = ((x + (y - y1)) / 16) % 2;
      int colour = red ? PAL_RED + 3 : PAL_LIGHT_GREY + 4;
      if (y == y1) colour = PAL_OUTLINE;
      putpixel(b, x, y, colour);
    }
}

// Rows of the menu as alternate bands, so the eye follows a label to its value.
static void paint_menu_rows(BITMAP *b, int x1, int x2, int first_row, int last_row) {
  for (int row = first_row; row <= last_row; row++) {
    int y = MENU_FIRST_ROW_Y + MENU_ROW_SPACING * row - 4;
    rectfill(b, x1, y, x2, y + MENU_ROW_SPACING - 1, row % 2 ? PAL_NAVY + 1 : PAL_NAVY + 2);
  }
}

// A strip of road running down the screen: asphalt, kerbs on both sides, a dashed middle line.
static void paint_road_strip(BITMAP *b, int x1, int x2) {
  BITMAP *road = paint_cell(1);
  for (int y = 0; y < PIC_H; y++)
    for (int x = x1; x <= x2; x++) {
      int colour = getpixel(road, x % 32, y % 32);
      int from_edge = x - x1 < x2 - x ? x - x1 : x2 - x;
      if (from_edge < 6) colour = (y / 8) % 2 ? PAL_RED + 3 : PAL_LIGHT_GREY + 4;
      if (from_edge == 0) colour = PAL_OUTLINE;
      if (from_edge == 6 || from_edge == 7) colour = PAL_LIGHT_GREY + 4;
      if (abs(x - (x1 + x2) / 2) < 2 && y % 40 < 20) colour = PAL_LIGHT_GREY + 5;
      putpixel(b, x, y, colour);
    }
  destroy_bitmap(road);
}

// A strip of road across the screen, with the two cars racing along it to the right.
static void paint_road_band(BITMAP *b, int y1, int y2) {
  BITMAP *road = paint_cell(1);
  for (int y = y1; y <= y2; y++)
    for (int x = 0; x < PIC_W; x++) {
      int colour = getpixel(road, x % 32, y % 32);
      int from_edge = y - y1 < y2 - y ? y - y1 : y2 - y;
      if (from_edge < 4) colour = (x / 8) % 2 ? PAL_RED + 3 : PAL_LIGHT_GREY + 4;
      if (from_edge == 0) colour = PAL_OUTLINE;
      if (from_edge == 4) colour = PAL_LIGHT_GREY + 4;
      putpixel(b, x, y, colour);
    }
  destroy_bitmap(road);
  for (int design = 0; design < 2; design++) {
    BITMAP *car = paint_car(design, 0);
    rotate_sprite(b, car, 260 + design * 70, (y1 + y2) / 2 - 16, itofix(64));
    destroy_bitmap(car);
  }
}

// A car picture at twice its size.
static void paint_big_car(BITMAP *b, int design, int x, int y) {
  BITMAP *car = paint_car(design, 0);
  for (int py = 0; py < 64; py++)
    for (int px = 0; px < 64; px++) {
      int c = getpixel(car, px / 2, py / 2);
      if (c) putpixel(b, x + px, y + py, c);
    }
  destroy_bitmap(car);
}

// The menu's left margin: a road coming down the screen with the two cars racing on it.
static void paint_menu_margin(BITMAP *b) {
  paint_road_strip(b, 30, 130);
  vline(b, 131, 0, PIC_H - 1, PAL_SHADOW);
  paint_big_car(b, 0, 30, 150);
  paint_big_car(b, 1, 68, 236);
}

BITMAP *paint_menu_background(const ArtFonts *fonts) {
  BITMAP *b = create_bitmap(PIC_W, PIC_H);
  paint_backdrop(b);
  paint_menu_margin(b);
  int right = PIC_W - 8;
  paint_text_plate(b, MENU_X - 12, MENU_HELP_Y - 10, right, MENU_HINT_Y + 16, PAL_NAVY, PAL_PANEL + 15);
  int rows_bottom = MENU_FIRST_ROW_Y + MENU_ROW_SPACING * (MENU_ITEM_COUNT) - 2;
  paint_text_plate(b, MENU_X - 12, MENU_FIRST_ROW_Y - 10, right, rows_bottom, PAL_NAVY, PAL_PANEL + 15);
  paint_menu_rows(b, MENU_X - 10, right - 2, 0, MENU_ITEM_COUNT - 1);
  // The minimap's frame: it is copied over the corner below the rows.
  int map_x = PIC_W - MINIMAP_SIZE;
  rectfill(b, map_x - 6, MINIMAP_Y - 6, PIC_W - 1, PIC_H - 1, PAL_PANEL + 17);
  rectfill(b, map_x - 2, MINIMAP_Y - 2, PIC_W - 1, PIC_H - 1, PAL_OUTLINE);
  paint_kerb_band(b, PIC_H - 10, PIC_H - 1);
  paint_chrome_word(b, &fonts->small, TITLE_WORD, 176, 418, 4.0f);
  draw_glyph_text(b, &fonts->small, "TRACK", map_x - 6 - glyph_text_width(&fonts->small, "TRACK") - 8,
                  PIC_H - 24, PAL_PANEL + 16);
  return b;
}

// A gold cup with two handles on a dark plinth.
static void paint_trophy(BITMAP *b, int cx, int top) {
  for (int y = 0; y < 14; y++) {
    float half = 7 - y * 0.35f;
    for (int x = (int)(cx - half); x <= (int)(cx + half); x++)
      putpixel(b, x, top + y, x < cx - half / 2 ? PAL_YELLOW + 5 : (x < cx + half / 2 ? PAL_YELLOW + 3 : PAL_YELLOW + 1));
  }
  for (int side = -1; side <= 1; side += 2) {
    vline(b, cx + side * 9, top + 2, top + 7, PAL_YELLOW + 2);
    putpixel(b, cx + side * 8, top + 1, PAL_YELLOW + 2);
    putpixel(b, cx + side * 8, top + 8, PAL_YELLOW + 2);
  }
  rectfill(b, cx - 1, top + 14, cx + 1, top + 18, PAL_YELLOW + 2);
  rectfill(b, cx - 6, top + 19, cx + 6, top + 22, PAL_OUTLINE);
  hline(b, cx - 5, top + 20, cx + 5, PAL_YELLOW + 4);
}


BITMAP *paint_records_background(const ArtFonts *fonts) {
  static const int BLOCK_X[3] = {10, 210, 410};
  BITMAP *b = create_bitmap(PIC_W, PIC_H);
  paint_backdrop(b);
  paint_chrome_word(b, &fonts->small, "RACE RECORDS", -1, 28, 6.0f);
  paint_road_band(b, 160, 188);
  for (int i = 0; i < RECORD_BLOCKS; i++) {
    int x = BLOCK_X[i % 3] - 6, y = i < 3 ? 92 : 202, h = i < 3 ? 52 : 62;
    int right = i % 3 == 2 ? PIC_W - 8 : x + 190;
    paint_text_plate(b, x, y, right, y + h, PAL_NAVY, PAL_PANEL + 15);
    paint_trophy(b, right - 24, y + h / 2 - 10);
  }
  int table_top = RECORD_FIRST_LINE_Y - 8, rows = 5;
  paint_text_plate(b, 0, table_top, PIC_W - 8, table_top + rows * RECORD_LINE_SPACING + 4, PAL_NAVY, PAL_PANEL + 15);
  for (int i = 0; i < rows; i++)
    rectfill(b, 2, table_top + 4 + i * RECORD_LINE_SPACING, PIC_W - 10, table_top + 3 + (i + 1) * RECORD_LINE_SPACING,
             i % 2 ? PAL_NAVY + 1 : PAL_NAVY + 2);
  paint_chequers(b, 0, PIC_H - 24, PIC_W - 1, PIC_H - 1, 8);
  return b;
}
