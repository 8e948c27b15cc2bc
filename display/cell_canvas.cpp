// The cell canvas: the pictures of the window's cells, kept from one frame to the next, the rows of
// the view's bitmap that something is drawn over, and the view's copy onto the screen.
#include <cmath>
#include <cstring>

#include "display/frame_parts.h"
#include "shell/assets.h"
#include "shell/values.h"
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
  return cell_kind(code)->picture ? cell_picture(code)->line[0] : BLANK_TILE;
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
// pixels, one copy fewer. Everything a frame draws into the bitmap takes it from view_rows, naming
// the rows it may reach.
constexpr int MAX_VIEW_ROWS = SCREEN_H_PIXELS;

struct BitmapRows {
  const View *view;       // the view being drawn
  const CellCache *cache; // null when every row of the bitmap holds its cells already
  WindowInCanvas window;
  unsigned char filled[MAX_VIEW_ROWS];
};

static BitmapRows bitmap_rows;

BITMAP *view_rows(const View *view, int y0, int y1) {
  BitmapRows &r = bitmap_rows;
  BITMAP *bmp = view->bitmap;
  if (!r.cache || view != r.view) return bmp;
  if (y0 < 0) y0 = 0;
  if (y1 > bmp->h) y1 = bmp->h;
  for (int y = y0; y < y1; y++)
    if (!r.filled[y]) {
      copy_window_row(r.view, r.cache, r.window, y);
      r.filled[y] = 1;
    }
  return bmp;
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
void show_view(const View *view) {
  BitmapRows &r = bitmap_rows;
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
  // The view is done: later drawing into its bitmap goes to the bitmap alone.
  r.cache = nullptr;
}

// Pictures of other sizes may spill over their neighbours: every cell in drawing order over a
// cleared bitmap, opaque ones copied whole and the others masked, the library clipping them.
static void draw_view_cells_in_order(const View *view) {
  clear_bitmap(view->bitmap);
  for (int cx = view->first_cell_x; cx < view->end_cell_x; cx++) {
    int px = (cx - view->first_cell_x) * CELL_SIZE - view->cell_offset_x;
    for (int cy = view->first_cell_y; cy < view->end_cell_y; cy++) {
      int code = map_cell(cx, cy);
      if (!cell_kind(code)->picture) continue;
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
void draw_view_cells(const View *view) {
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

// What rotate_scaled_sprite draws, the same pixels: the picture scaled with its top-left corner at
// (x, y) and turned about its centre. The library's inline form shifts the position left, which
// C++ leaves undefined for the negative positions of cars beside the window; this multiplies.
void turn_and_scale(const View *view, BITMAP *sprite, int x, int y, fixed angle, fixed scale) {
  BITMAP *bmp = view->bitmap;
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
  bmp = view_rows(view, (int)std::floor(middle - reach), (int)std::ceil(middle + reach) + 1);
  bmp->vtable->pivot_scaled_sprite_flip(bmp, sprite, centre_x, centre_y, sprite->w * FIXED_ONE / 2,
                                        sprite->h * FIXED_ONE / 2, angle, scale, FALSE);
}

