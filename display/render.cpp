// The race frame: cells and cars under each view's window, the heads-up display, the screen copy.
#include "display/display.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "shell/assets.h"
#include "shell/shell.h"
#include "track/track.h"

// Whether each cell picture may be copied whole instead of drawn masked, and the picture that
// answer belongs to (so a reloaded datafile is looked at again).
struct CellCopyRule {
  BITMAP *picture;
  int whole_copy;
};

static CellCopyRule cell_copy_rules[CELL_PICTURE_LAST + 1];

static int has_transparent_pixel(BITMAP *picture) {
  for (int y = 0; y < picture->h; y++)
    for (int x = 0; x < picture->w; x++)
      if (_getpixel(picture, x, y) == 0) return -1;
  return 0;
}

// A whole copy leaves the same pixels as a masked draw when the picture has no transparent pixel.
// (One with holes might sit over the spill of a larger neighbour, so it stays masked.)
static int cell_copies_whole(int code) {
  BITMAP *picture = cell_picture(code);
  CellCopyRule *rule = &cell_copy_rules[code];
  if (rule->picture != picture) {
    rule->picture = picture;
    rule->whole_copy = has_transparent_pixel(picture) ? 0 : -1;
  }
  return rule->whole_copy;
}

// The window's top-left corner in world pixels, as update_view_cells last saw it: the cells and
// cars are drawn straight into the view's bitmap from there, with the canvas's pixels at the same
// places.
static int window_left(const View *view) { return view->first_cell_x * CELL_SIZE + view->cell_offset_x; }
static int window_top(const View *view) { return view->first_cell_y * CELL_SIZE + view->cell_offset_y; }

static int is_8bit_memory(BITMAP *b) { return is_memory_bitmap(b) && bitmap_color_depth(b) == 8; }

// -1 when the picture is one cell of 8-bit pixels, its rows one after another in memory.
static int is_tile(BITMAP *picture) {
  if (picture->w != CELL_SIZE || picture->h != CELL_SIZE || !is_8bit_memory(picture)) return 0;
  for (int py = 0; py < CELL_SIZE; py++)
    if (picture->line[py] != picture->line[0] + py * CELL_SIZE) return 0;
  return -1;
}

// Whether every cell picture is a tile, and the pictures that answer belongs to.
struct TileSet {
  BITMAP *pictures[CELL_PICTURE_LAST + 1];
  int all_tiles;
};

static TileSet tile_set;

// Squares of a canvas: a screen's width and height of cells and a partly covered one at each end.
constexpr int MAX_SQUARES = (SCREEN_W_PIXELS / CELL_SIZE + 2) * (SCREEN_H_PIXELS / CELL_SIZE + 2);

// Each view's canvas keeps the pictures of the cells it showed: cell (cx, cy) in the square
// (cx mod columns, cy mod rows). A window that moves on finds most of its cells laid already and
// lays only those that came into it; the window is then one copy out of the canvas. A square's
// pixels are those of its code's picture, whichever cell it was laid for.
struct CellCache {
  BITMAP *canvas;    // the canvas the squares describe; null when nothing in it can be trusted
  int columns, rows; // squares across and down
  int code[MAX_SQUARES]; // the code whose picture the square holds; -1 for none yet
};

static CellCache cell_caches[MAX_VIEWS];

void forget_view_cells(const View *view) {
  int v = (int)(view - views);
  if (v >= 0 && v < MAX_VIEWS) cell_caches[v].canvas = nullptr;
}

static void forget_all_view_cells() {
  for (CellCache &cache : cell_caches) cache.canvas = nullptr;
}

// -1 when every picture covers exactly its own cell, so that cells can be laid square by square.
static int cells_are_tiles() {
  int same = -1;
  for (int code = CELL_PICTURE_FIRST; code <= CELL_PICTURE_LAST && same; code++)
    same = tile_set.pictures[code] == cell_picture(code);
  if (same) return tile_set.all_tiles;
  // Other pictures: what the canvases hold is of the old ones.
  forget_all_view_cells();
  tile_set.all_tiles = -1;
  for (int code = CELL_PICTURE_FIRST; code <= CELL_PICTURE_LAST; code++) {
    tile_set.pictures[code] = cell_picture(code);
    if (!is_tile(cell_picture(code))) tile_set.all_tiles = 0;
  }
  return tile_set.all_tiles;
}

// The view's cache, taking its canvas on when it is new; null when the canvas cannot hold the
// window's cells as squares.
static CellCache *view_cache(const View *view) {
  int v = (int)(view - views);
  if (v < 0 || v >= MAX_VIEWS || !is_8bit_memory(view->bitmap) || !is_8bit_memory(view->canvas)) return nullptr;
  CellCache *cache = &cell_caches[v];
  if (cache->canvas != view->canvas) {
    cache->canvas = view->canvas;
    cache->columns = view->canvas->w / CELL_SIZE;
    cache->rows = view->canvas->h / CELL_SIZE;
    for (int i = 0; i < MAX_SQUARES; i++) cache->code[i] = -1;
  }
  int fits = cache->columns * cache->rows <= MAX_SQUARES && view->first_cell_x >= 0 && view->first_cell_y >= 0 &&
             view->end_cell_x - view->first_cell_x <= cache->columns &&
             view->end_cell_y - view->first_cell_y <= cache->rows;
  return fits ? cache : nullptr;
}

// A cell of colour 0, standing in for the picture of a cell that has none.
static const unsigned char BLANK_TILE[CELL_SIZE * CELL_SIZE] = {};

// The tile of a cell code: its picture, or colour 0 for codes that have none.
static const unsigned char *tile_of(int code) {
  return code >= CELL_PICTURE_FIRST && code <= CELL_PICTURE_LAST ? cell_picture(code)->line[0] : BLANK_TILE;
}

// Lays every cell of the window that its square does not hold yet. No picture reaches past its
// own square, so one copied whole is what a masked draw over the cleared canvas leaves: its
// transparent pixels are colour 0 either way.
static void lay_new_cells(const View *view, CellCache *cache) {
  for (int cy = view->first_cell_y; cy < view->end_cell_y; cy++) {
    int sy = cy % cache->rows;
    for (int cx = view->first_cell_x; cx < view->end_cell_x; cx++) {
      int sx = cx % cache->columns;
      int i = sy * cache->columns + sx;
      int code = map_cell(cx, cy);
      if (cache->code[i] == code) continue;
      const unsigned char *tile = tile_of(code);
      for (int py = 0; py < CELL_SIZE; py++)
        memcpy(cache->canvas->line[sy * CELL_SIZE + py] + sx * CELL_SIZE, tile + py * CELL_SIZE, CELL_SIZE);
      cache->code[i] = code;
    }
  }
}

// Where the window lies in a view's canvas: its rows wrap round the canvas's bottom edge, and each
// row, from column `sx`, round its right edge after `before_wrap` pixels.
struct WindowInCanvas {
  int span_w, span_h; // the canvas's squares, in pixels
  int top;            // world row of the window's first row
  int sx;
  int before_wrap;
  int covered_w, covered_h; // pixels of the bitmap that have cells; colour 0 beyond
};

static WindowInCanvas window_in_canvas(const View *view, const CellCache *cache) {
  WindowInCanvas w;
  w.span_w = cache->columns * CELL_SIZE;
  w.span_h = cache->rows * CELL_SIZE;
  int left = window_left(view);
  w.top = window_top(view);
  w.covered_w = view->end_cell_x * CELL_SIZE - left;
  w.covered_h = view->end_cell_y * CELL_SIZE - w.top;
  if (w.covered_w > view->bitmap->w) w.covered_w = view->bitmap->w;
  if (w.covered_w < 0) w.covered_w = 0;
  w.sx = left % w.span_w;
  w.before_wrap = w.span_w - w.sx < w.covered_w ? w.span_w - w.sx : w.covered_w;
  return w;
}

// Row y of the window out of the squares; colour 0 past the window's last cells, as on a cleared
// canvas.
static void copy_window_row(const View *view, const CellCache *cache, const WindowInCanvas &w, int y) {
  BITMAP *b = view->bitmap;
  unsigned char *row = b->line[y];
  if (y >= w.covered_h) {
    memset(row, 0, b->w);
    return;
  }
  const unsigned char *source = cache->canvas->line[(w.top + y) % w.span_h];
  memcpy(row, source + w.sx, w.before_wrap);
  if (w.covered_w > w.before_wrap) memcpy(row + w.before_wrap, source, w.covered_w - w.before_wrap);
  if (w.covered_w < b->w) memset(row + w.covered_w, 0, b->w - w.covered_w);
}

// ---- rows of the view's bitmap --------------------------------------------------

// With the cells kept in the canvas, a row of the view's bitmap is filled with its cells only when
// something is drawn over it; the others go to the screen straight from the canvas: the same
// pixels, one copy fewer. Everything a frame draws into the bitmap first touches the rows it may
// reach.
constexpr int MAX_VIEW_ROWS = SCREEN_H_PIXELS;

struct BitmapRows {
  const View *view;       // the view being drawn
  const CellCache *cache; // null when every row of the bitmap holds its cells already
  WindowInCanvas window;
  unsigned char filled[MAX_VIEW_ROWS];
};

static BitmapRows bitmap_rows;

// Rows y0 .. y1 - 1 of `bmp` are about to be drawn over: those of the view's bitmap get their cells.
static void touch_rows(BITMAP *bmp, int y0, int y1) {
  BitmapRows &r = bitmap_rows;
  if (!r.cache || bmp != r.view->bitmap) return;
  if (y0 < 0) y0 = 0;
  if (y1 > bmp->h) y1 = bmp->h;
  for (int y = y0; y < y1; y++)
    if (!r.filled[y]) {
      copy_window_row(r.view, r.cache, r.window, y);
      r.filled[y] = 1;
    }
}

// Rows y .. y + n - 1 of the window straight from the canvas to the screen, in the pieces the
// canvas's edges cut them into.
static void show_canvas_rows(const View *view, const BitmapRows &r, int y, int n) {
  const WindowInCanvas &w = r.window;
  BITMAP *canvas = r.cache->canvas;
  while (n > 0) {
    int from = (w.top + y) % w.span_h;
    int piece = w.span_h - from < n ? w.span_h - from : n;
    blit(canvas, screen, w.sx, from, view->screen_x, view->screen_y + y, w.before_wrap, piece);
    if (view->width > w.before_wrap)
      blit(canvas, screen, 0, from, view->screen_x + w.before_wrap, view->screen_y + y, view->width - w.before_wrap,
           piece);
    y += piece;
    n -= piece;
  }
}

// The view's picture onto the screen: drawn-over rows from the bitmap, the others from the canvas.
static void show_view(const View *view) {
  const BitmapRows &r = bitmap_rows;
  if (!r.cache) {
    blit(view->bitmap, screen, 0, 0, view->screen_x, view->screen_y, view->width, view->height);
    return;
  }
  for (int y = 0; y < view->height;) {
    int n = 1;
    while (y + n < view->height && r.filled[y + n] == r.filled[y]) n++;
    if (r.filled[y])
      blit(view->bitmap, screen, 0, y, view->screen_x, view->screen_y + y, view->width, n);
    else
      show_canvas_rows(view, r, y, n);
    y += n;
  }
}

// Pictures of other sizes may spill over their neighbours: every cell in drawing order over a
// cleared bitmap, opaque ones copied whole and the others masked, the library clipping them.
static void draw_view_cells_in_order(const View *view) {
  clear_bitmap(view->bitmap);
  for (int cx = view->first_cell_x; cx < view->end_cell_x; cx++) {
    int px = (cx - view->first_cell_x) * CELL_SIZE - view->cell_offset_x;
    for (int cy = view->first_cell_y; cy < view->end_cell_y; cy++) {
      int code = map_cell(cx, cy);
      if (code < CELL_PICTURE_FIRST || code > CELL_PICTURE_LAST) continue;
      int py = (cy - view->first_cell_y) * CELL_SIZE - view->cell_offset_y;
      BITMAP *picture = cell_picture(code);
      if (cell_copies_whole(code))
        blit(picture, view->bitmap, 0, 0, px, py, picture->w, picture->h);
      else
        draw_sprite(view->bitmap, picture, px, py);
    }
  }
}

// The view's bitmap shows the part of the window's cells that the canvas-to-bitmap copy would: the
// cells drawn whole at multiples of 32 from the first cell, shifted by the window's cell offset.
// Kept in the canvas, they reach the bitmap row by row as the frame draws over them.
static void draw_view_cells(const View *view) {
  BitmapRows &r = bitmap_rows;
  CellCache *cache = cells_are_tiles() ? view_cache(view) : nullptr;
  r.view = view;
  r.cache = cache;
  if (!cache) {
    draw_view_cells_in_order(view);
    return;
  }
  lay_new_cells(view, cache);
  r.window = window_in_canvas(view, cache);
  memset(r.filled, 0, sizeof r.filled);
  // A bitmap taller than the rows kept track of, or wider or taller than the window's cells (a
  // window left narrower than its view), simply gets every row at once.
  if (view->height > MAX_VIEW_ROWS || r.window.covered_w < view->width || r.window.covered_h < view->height) {
    for (int y = 0; y < view->height; y++) copy_window_row(view, r.cache, r.window, y);
    r.cache = nullptr;
  }
}

// 1.0 in the library's 16.16 fixed point.
constexpr long long FIXED_ONE = 0x10000;

// Heads-up layout, view pixels.
constexpr int HUD_LEFT = 5;
constexpr int BADGE_TOP = 10;
constexpr int BADGE_INSET = 32; // from the right edge
constexpr int FINISHED_LIST_X = 300;
constexpr int FINISHED_LINE_STEP = 25;

// What rotate_scaled_sprite draws, the same pixels: the picture scaled with its top-left corner at
// (x, y) and turned about its centre. The library's inline form shifts the position left, which
// C++ leaves undefined for the negative positions of cars beside the window; this multiplies.
static void turn_and_scale(BITMAP *bmp, BITMAP *sprite, int x, int y, fixed angle, fixed scale) {
  long long half_w = (long long)sprite->w * scale / 2;
  long long half_h = (long long)sprite->h * scale / 2;
  fixed centre_x = (fixed)((long long)x * FIXED_ONE + half_w);
  fixed centre_y = (fixed)((long long)y * FIXED_ONE + half_h);
  // However it is turned, the picture stays within half its diagonal of its centre: one wholly
  // beyond the clipping rectangle would draw nothing.
  double reach = std::sqrt((double)sprite->w * sprite->w + (double)sprite->h * sprite->h) / 2 * fixtof(scale) + 2;
  double middle_x = (double)centre_x / FIXED_ONE;
  double middle = (double)centre_y / FIXED_ONE;
  if (bmp->clip && (middle_x + reach < bmp->cl || middle_x - reach >= bmp->cr || middle + reach < bmp->ct ||
                    middle - reach >= bmp->cb))
    return;
  touch_rows(bmp, (int)std::floor(middle - reach), (int)std::ceil(middle + reach) + 1);
  bmp->vtable->pivot_scaled_sprite_flip(bmp, sprite, centre_x, centre_y, sprite->w * FIXED_ONE / 2,
                                        sprite->h * FIXED_ONE / 2, angle, scale, FALSE);
}

static int racers_drawn() { return racer_count < MAX_CARS ? racer_count : MAX_CARS; }

// One horizontal run of pixels of a picture or a character, from its top-left corner.
struct InkRun {
  unsigned char dy, dx, length;
};

// ---- small pictures drawn masked ------------------------------------------------

// The car pictures and place badges are a cell in size.
constexpr int MAX_RUN_PICTURE = CELL_SIZE;
constexpr int MAX_PICTURE_RUNS = MAX_RUN_PICTURE * MAX_RUN_PICTURE / 2;

// A race.dat picture's opaque pixels as runs, and the pixels they were taken from, to tell when the
// picture is another one.
struct PictureRuns {
  BITMAP *picture;
  int w, h;
  unsigned char pixels[MAX_RUN_PICTURE * MAX_RUN_PICTURE];
  int count;
  InkRun runs[MAX_PICTURE_RUNS];
};

static PictureRuns race_picture_runs[RACE_ENTRY_COUNT];

static int same_pixels(const PictureRuns *r, BITMAP *picture) {
  if (r->picture != picture || r->w != picture->w || r->h != picture->h) return 0;
  for (int y = 0; y < r->h; y++)
    if (memcmp(picture->line[y], r->pixels + y * r->w, r->w) != 0) return 0;
  return -1;
}

static void take_runs(PictureRuns *r, BITMAP *picture) {
  r->picture = picture;
  r->w = picture->w;
  r->h = picture->h;
  r->count = 0;
  for (int y = 0; y < r->h; y++) {
    const unsigned char *row = picture->line[y];
    memcpy(r->pixels + y * r->w, row, r->w);
    for (int x = 0; x < r->w; x++) {
      if (!row[x]) continue;
      int length = 1;
      while (x + length < r->w && row[x + length]) length++;
      r->runs[r->count++] = InkRun{(unsigned char)y, (unsigned char)x, (unsigned char)length};
      x += length - 1;
    }
  }
}

// The runs of race.dat entry `entry`, or null when it is no small 8-bit picture.
static const PictureRuns *race_picture_runs_of(int entry) {
  if (entry < 0 || entry >= RACE_ENTRY_COUNT) return nullptr;
  BITMAP *picture = race_bitmap(entry);
  if (!is_8bit_memory(picture) || picture->w > MAX_RUN_PICTURE || picture->h > MAX_RUN_PICTURE) return nullptr;
  PictureRuns *r = &race_picture_runs[entry];
  if (!same_pixels(r, picture)) take_runs(r, picture);
  return r;
}

// -1 when the whole picture lands inside the clipping rectangle of an 8-bit memory bitmap.
static int lands_inside(BITMAP *bmp, const PictureRuns *r, int x, int y) {
  return is_8bit_memory(bmp) && bmp->clip && x >= bmp->cl && y >= bmp->ct && x + r->w <= bmp->cr &&
         y + r->h <= bmp->cb;
}

// draw_sprite of race.dat entry `entry`: its opaque pixels over the bitmap, run by run.
static void draw_race_picture(BITMAP *bmp, int entry, int x, int y) {
  touch_rows(bmp, y, y + race_bitmap(entry)->h);
  const PictureRuns *r = race_picture_runs_of(entry);
  if (!r || !lands_inside(bmp, r, x, y)) {
    draw_sprite(bmp, race_bitmap(entry), x, y);
    return;
  }
  for (int i = 0; i < r->count; i++) {
    const InkRun &run = r->runs[i];
    memcpy(bmp->line[y + run.dy] + x + run.dx, r->pixels + run.dy * r->w + run.dx, run.length);
  }
}

// ---- car pictures ---------------------------------------------------------------

// Car c's current picture into its own bitmap at (0, 0): cars after the human players' count
// through the tint table (what draw_lit_sprite with colour 0 does), the others as they are. The
// bitmap is never cleared, so transparent pixels keep older pictures.
static void paint_car_bitmap(int c) {
  Car *car = &cars[c];
  // Strictly greater: the first computer car is drawn plain, like the players' cars. With no
  // colour map installed there is nothing to tint through.
  const unsigned char *tint = c > human_players && color_map ? color_map->data[0] : nullptr;
  BITMAP *picture = race_bitmap(car->frame);
  const PictureRuns *r = race_picture_runs_of(car->frame);
  if (!r || !lands_inside(car->bitmap, r, 0, 0)) {
    if (tint)
      draw_lit_sprite(car->bitmap, picture, 0, 0, 0);
    else
      draw_sprite(car->bitmap, picture, 0, 0);
    return;
  }
  for (int i = 0; i < r->count; i++) {
    const InkRun &run = r->runs[i];
    unsigned char *to = car->bitmap->line[run.dy] + run.dx;
    const unsigned char *from = r->pixels + run.dy * r->w + run.dx;
    if (tint)
      for (int k = 0; k < run.length; k++) to[k] = tint[from[k]];
    else
      memcpy(to, from, run.length);
  }
}

// Every racing car, later slots over earlier ones, rotated by its angle and scaled by its height.
// Painting a car's picture again into its bitmap changes nothing, so the second view of a frame
// leaves it out.
static void draw_view_cars(const View *view, int paint) {
  for (int c = 0; c < racers_drawn(); c++) {
    Car *car = &cars[c];
    // Before a car's first step its frame names no picture yet.
    if (car->frame < CAR_FRAMES_ODD || car->frame > CAR_PICTURE_LAST || !car->bitmap) continue;
    if (paint) paint_car_bitmap(c);
    // The library's rotation moves with its target point, pixel for pixel, clipped or not, so the
    // car lands in the bitmap exactly as it would in the canvas and then the window copy.
    int x = car->x - window_left(view);
    int y = car->y - window_top(view);
    turn_and_scale(view->bitmap, car->bitmap, x, y, itofix(car->angle), ftofix(car->z));
  }
}

// ---- heads-up text -------------------------------------------------------------

// The characters a learnt font keeps: all the font holds, and all the heads-up display writes.
constexpr int FIRST_TEXT_CHAR = FONT_FIRST_CHAR;
constexpr int LAST_TEXT_CHAR = FONT_LAST_CHAR;
constexpr int TEXT_CHARS = LAST_TEXT_CHAR - FIRST_TEXT_CHAR + 1;
// Room around a character when it is learnt, to catch ink outside its own box.
constexpr int LEARN_MARGIN = 8;
// Ample for big_font: about twenty rows of a few runs each, for every character.
constexpr int MAX_TEXT_RUNS = 16384;

// A font's characters as the library draws them, run by run. A line of text is its characters
// side by side, each advanced by its width, so writing the runs leaves the library's pixels.
struct LearntFont {
  FONT *font; // null until learnt, or when the font cannot be learnt
  int height;
  int advance[TEXT_CHARS];
  int first_run[TEXT_CHARS + 1];
  InkRun runs[MAX_TEXT_RUNS];
};

static LearntFont learnt;

// Character c drawn by the library at (LEARN_MARGIN, LEARN_MARGIN) into the cleared scratch, as
// runs appended from `runs`; the new count of runs, or -1 when ink falls outside its box.
static int learn_character(BITMAP *scratch, FONT *f, int c, int runs) {
  char text[2] = {(char)c, '\0'};
  int w = learnt.advance[c - FIRST_TEXT_CHAR] = text_length(f, text);
  clear_bitmap(scratch);
  textout_ex(scratch, f, text, LEARN_MARGIN, LEARN_MARGIN, 1, -1);
  for (int y = 0; y < learnt.height + 2 * LEARN_MARGIN; y++) {
    const unsigned char *row = scratch->line[y];
    for (int x = 0; x < w + 2 * LEARN_MARGIN; x++) {
      if (!row[x]) continue;
      int dx = x - LEARN_MARGIN, dy = y - LEARN_MARGIN;
      if (dx < 0 || dx >= w || dy < 0 || dy >= learnt.height || runs >= MAX_TEXT_RUNS) return -1;
      int length = 1;
      while (x + length < w + LEARN_MARGIN && row[x + length]) length++;
      learnt.runs[runs++] = InkRun{(unsigned char)dy, (unsigned char)dx, (unsigned char)length};
      x += length - 1;
    }
  }
  return runs;
}

void learn_hud_font(BITMAP *scratch) {
  if (!bigpics_data || !scratch || !is_8bit_memory(scratch)) return;
  FONT *f = big_font();
  if (learnt.font == f) return;
  learnt.font = nullptr;
  learnt.height = text_height(f);
  if (learnt.height + 2 * LEARN_MARGIN > scratch->h || learnt.height > 255) return;
  int runs = 0;
  for (int c = FIRST_TEXT_CHAR; c <= LAST_TEXT_CHAR; c++) {
    char text[2] = {(char)c, '\0'};
    if (text_length(f, text) + 2 * LEARN_MARGIN > scratch->w || text_length(f, text) > 255) return;
    learnt.first_run[c - FIRST_TEXT_CHAR] = runs;
    runs = learn_character(scratch, f, c, runs);
    if (runs < 0) return;
  }
  learnt.first_run[TEXT_CHARS] = runs;
  learnt.font = f;
  clear_bitmap(scratch);
}

// -1 when the learnt runs can write the line: the font learnt, every character printable ASCII,
// the whole line inside the clipping rectangle of an 8-bit memory bitmap.
static int writes_learnt(BITMAP *bmp, FONT *f, const char *text, int x, int y) {
  if (learnt.font != f || !is_8bit_memory(bmp) || !bmp->clip) return 0;
  int right = x;
  for (const char *p = text; *p; p++) {
    int c = (unsigned char)*p;
    if (c < FIRST_TEXT_CHAR || c > LAST_TEXT_CHAR) return 0;
    right += learnt.advance[c - FIRST_TEXT_CHAR];
  }
  return x >= bmp->cl && y >= bmp->ct && right <= bmp->cr && y + learnt.height <= bmp->cb ? -1 : 0;
}

// textout_ex with a transparent background: the library's own pixels, written run by run when
// the font is learnt (the library tests every pixel of every character).
static void hud_text(BITMAP *bmp, FONT *f, const char *text, int x, int y, int colour) {
  touch_rows(bmp, y - 1, y + text_height(f) + 1);
  if (!writes_learnt(bmp, f, text, x, y)) {
    textout_ex(bmp, f, text, x, y, colour, -1);
    return;
  }
  for (const char *p = text; *p; p++) {
    int c = (unsigned char)*p - FIRST_TEXT_CHAR;
    for (int r = learnt.first_run[c]; r < learnt.first_run[c + 1]; r++) {
      const InkRun &run = learnt.runs[r];
      memset(bmp->line[y + run.dy] + x + run.dx, colour, run.length);
    }
    x += learnt.advance[c];
  }
}

// Longest heads-up line, with room to spare.
constexpr int HUD_LINE_SIZE = 64;

// Formatted text with a transparent background. Formats on the stack: the library's own printf
// allocates, and a frame must not.
__attribute__((format(printf, 6, 7))) static void hud_printf(BITMAP *bmp, FONT *f, int x, int y, int colour,
                                                             const char *format, ...) {
  char line[HUD_LINE_SIZE];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  hud_text(bmp, f, line, x, y, colour);
}

// Lap count and the running lap time of the view's car, top left.
static void draw_lap_texts(const View *view, const Car *car) {
  BITMAP *bmp = view->bitmap;
  hud_printf(bmp, big_font(), HUD_LEFT, view->height / 24, HUD_TEXT_COLOUR, "Lap %d/%d", car->lap + 1,
             race_laps);
  hud_printf(bmp, big_font(), HUD_LEFT, view->height / 8, HUD_TEXT_COLOUR, "%d'%d'%d''",
             car->lap_time[LAP_MINUTES], car->lap_time[LAP_SECONDS], car->lap_time[LAP_HUNDREDTHS]);
}

// The countdown digit, or "GO", turned and zoomed; every drawing grows the zoom by 1.1.
static void draw_countdown(const View *view) {
  if (countdown_active != -1 || !countdown_bitmap) return;
  clear_bitmap(countdown_bitmap);
  if (countdown_digit > 0)
    hud_printf(countdown_bitmap, font, 0, 0, COUNTDOWN_COLOUR, "%d", countdown_digit);
  else
    hud_text(countdown_bitmap, font, "GO", 0, 0, COUNTDOWN_COLOUR);
  float s = countdown_scale + 0.1f;
  countdown_scale = s + 1.0f;
  int k = (int)countdown_scale;
  // One number serves as both the turn (256ths) and the zoom.
  turn_and_scale(view->bitmap, countdown_bitmap, view->width / 2 - 2 * k, view->height / 2 - 2 * k, ftofix(s),
                 ftofix(s));
}

static void draw_place_badge(const View *view, const Car *car) {
  int entry = place_icon_entry(car->place);
  if (entry >= 0) draw_race_picture(view->bitmap, entry, view->width - BADGE_INSET, BADGE_TOP);
}

// The blink counter runs 0 to 50 and back; the hint shows in the upper half of the cycle.
constexpr int HINT_SHOWN_ABOVE = 25;

static void draw_demo_hint(const View *view) {
  if (demo_mode == -1 && blink_counter > HINT_SHOWN_ABOVE)
    hud_text(view->bitmap, big_font(), "Press Enter", view->width / 3, view->height / 3, HUD_TEXT_COLOUR);
}

// One line per finished car, at that car's own row, so gaps show who is still driving.
static void draw_finished_list(const View *view) {
  for (int c = 0; c < racers_drawn(); c++)
    if (cars[c].finished)
      hud_printf(view->bitmap, big_font(), FINISHED_LIST_X, view->height / 24 + FINISHED_LINE_STEP * c,
                 HUD_TEXT_COLOUR, "car %d Finished", c + 1);
}

// Two lines along the bottom of view 0: the split between the halves in a two-view race.
static void draw_divider(const View *view) {
  touch_rows(view->bitmap, view->height - 2, view->height);
  hline(view->bitmap, 0, view->height - 1, view->width, DIVIDER_COLOUR);
  hline(view->bitmap, 0, view->height - 2, view->width, DIVIDER_COLOUR);
}

// The whole picture of view v, from the clamp of its window to its copy on the screen.
// `paint`: the cars' own bitmaps still need this frame's pictures.
static void draw_view(int v, int paint) {
  View *view = &views[v];
  const Car *car = &cars[v];
  clamp_view(view);
  draw_view_cells(view);
  draw_view_cars(view, paint);
  draw_lap_texts(view, car);
  draw_countdown(view);
  race_end_check();
  draw_place_badge(view, car);
  draw_demo_hint(view);
  draw_finished_list(view);
  if (v == 0) draw_divider(view);
  show_view(view);
  bitmap_rows.cache = nullptr;
}

void draw_race_frame() {
  int drawn = 0;
  for (int v = 0; v < MAX_VIEWS; v++)
    if (views[v].active == -1 && views[v].bitmap && views[v].canvas) {
      draw_view(v, drawn == 0);
      drawn++;
    }
  // With no view to draw (their bitmaps could not be made) the race must still end.
  if (!drawn) race_end_check();
}
