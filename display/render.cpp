// The race frame: cells and cars under each view's window, the heads-up display, the screen copy.
#include "display/display.h"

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

// Cells a window row can touch: a full screen width and a partly covered cell at each end.
constexpr int MAX_WINDOW_COLUMNS = SCREEN_W_PIXELS / CELL_SIZE + 2;

static int is_8bit_memory(BITMAP *b) { return is_memory_bitmap(b) && bitmap_color_depth(b) == 8; }

// -1 when every picture covers exactly its own cell, so that the window can be laid row by row.
static int cells_are_tiles(const View *view) {
  if (!is_8bit_memory(view->bitmap) || view->end_cell_x - view->first_cell_x > MAX_WINDOW_COLUMNS) return 0;
  for (int code = CELL_PICTURE_FIRST; code <= CELL_PICTURE_LAST; code++) {
    BITMAP *picture = cell_picture(code);
    if (picture->w != CELL_SIZE || picture->h != CELL_SIZE || !is_8bit_memory(picture)) return 0;
  }
  return -1;
}

// Rows of colour 0, standing in for the picture of a cell that has none.
static unsigned char blank_row[CELL_SIZE];
static unsigned char *blank_lines[CELL_SIZE];

// The picture rows of every cell in row `band` of the window (counted from first_cell_y): blank
// where there is no picture-bearing code, or below the window's last row of cells.
static void pick_band_rows(const View *view, int band, unsigned char **rows[]) {
  if (!blank_lines[0])
    for (int py = 0; py < CELL_SIZE; py++) blank_lines[py] = blank_row;
  int cy = view->first_cell_y + band;
  for (int c = 0; c < view->end_cell_x - view->first_cell_x; c++) {
    int code = cy < view->end_cell_y ? map_cell(view->first_cell_x + c, cy) : CELL_EMPTY;
    rows[c] = code >= CELL_PICTURE_FIRST && code <= CELL_PICTURE_LAST ? cell_picture(code)->line : blank_lines;
  }
}

// Bytes of a cell row starting at x that fall inside 0 .. width.
static void copy_clipped(unsigned char *row, int width, const unsigned char *source, int x) {
  int from = x < 0 ? 0 : x;
  int to = x + CELL_SIZE < width ? x + CELL_SIZE : width;
  if (to > from) memcpy(row + from, source + (from - x), to - from);
}

// One bitmap row across a band of cells: picture row `py` of each cell, and colour 0 right of the
// window's last column. Only the two end cells can be cut, so the ones between are copied whole.
static void lay_band_row(unsigned char *row, int width, unsigned char **const rows[], int columns, int offset_x,
                         int py) {
  int x = -offset_x;
  int c = 0;
  if (x < 0 && c < columns) {
    copy_clipped(row, width, rows[c++][py], x);
    x += CELL_SIZE;
  }
  // A constant length lets the compiler copy each cell row in a couple of moves.
  for (; c < columns && x + CELL_SIZE <= width; c++, x += CELL_SIZE) memcpy(row + x, rows[c][py], CELL_SIZE);
  if (c < columns && x < width) {
    copy_clipped(row, width, rows[c][py], x);
    x += CELL_SIZE;
  }
  if (x < width) memset(row + (x < 0 ? 0 : x), 0, width - (x < 0 ? 0 : x));
}

// Tiles laid row by row. No picture reaches past its own square, so each one copied whole is what
// a masked draw over the cleared canvas leaves: its transparent pixels are colour 0 either way.
static void lay_view_tiles(const View *view) {
  BITMAP *b = view->bitmap;
  unsigned char **rows[MAX_WINDOW_COLUMNS];
  int columns = view->end_cell_x - view->first_cell_x;
  int band = -1;
  for (int y = 0; y < b->h; y++) {
    int grid_y = y + view->cell_offset_y;
    if (grid_y / CELL_SIZE != band) {
      band = grid_y / CELL_SIZE;
      pick_band_rows(view, band, rows);
    }
    lay_band_row(b->line[y], b->w, rows, columns, view->cell_offset_x, grid_y % CELL_SIZE);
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
static void draw_view_cells(const View *view) {
  if (cells_are_tiles(view))
    lay_view_tiles(view);
  else
    draw_view_cells_in_order(view);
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
  bmp->vtable->pivot_scaled_sprite_flip(bmp, sprite, centre_x, centre_y, sprite->w * FIXED_ONE / 2,
                                        sprite->h * FIXED_ONE / 2, angle, scale, FALSE);
}

static int racers_drawn() { return racer_count < MAX_CARS ? racer_count : MAX_CARS; }

// Car c's current picture into its own bitmap; cars after the human players' count come out
// through the tint table. The bitmap is never cleared, so transparent pixels keep older pictures.
static void paint_car_bitmap(int c) {
  Car *car = &cars[c];
  BITMAP *picture = race_bitmap(car->frame);
  // Strictly greater: the first computer car looks like the players' cars. With no colour map
  // installed there is nothing to tint through.
  if (c > human_players && color_map)
    draw_lit_sprite(car->bitmap, picture, 0, 0, 0);
  else
    draw_sprite(car->bitmap, picture, 0, 0);
}

// Every racing car, later slots over earlier ones, rotated by its angle and scaled by its height.
static void draw_view_cars(const View *view) {
  for (int c = 0; c < racers_drawn(); c++) {
    Car *car = &cars[c];
    // Before a car's first step its frame names no picture yet.
    if (car->frame < CAR_FRAMES_ODD || car->frame > CAR_PICTURE_LAST || !car->bitmap) continue;
    paint_car_bitmap(c);
    // The library's rotation moves with its target point, pixel for pixel, clipped or not, so the
    // car lands in the bitmap exactly as it would in the canvas and then the window copy.
    int x = car->x - window_left(view);
    int y = car->y - window_top(view);
    turn_and_scale(view->bitmap, car->bitmap, x, y, itofix(car->angle), ftofix(car->z));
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
  textout_ex(bmp, f, line, x, y, colour, -1);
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
    textout_ex(countdown_bitmap, font, "GO", 0, 0, COUNTDOWN_COLOUR, -1);
  float s = countdown_scale + 0.1f;
  countdown_scale = s + 1.0f;
  int k = (int)countdown_scale;
  // One number serves as both the turn (256ths) and the zoom.
  turn_and_scale(view->bitmap, countdown_bitmap, view->width / 2 - 2 * k, view->height / 2 - 2 * k, ftofix(s),
                 ftofix(s));
}

static void draw_place_badge(const View *view, const Car *car) {
  int entry = place_icon_entry(car->place);
  if (entry >= 0) draw_sprite(view->bitmap, race_bitmap(entry), view->width - BADGE_INSET, BADGE_TOP);
}

// The blink counter runs 0 to 50 and back; the hint shows in the upper half of the cycle.
constexpr int HINT_SHOWN_ABOVE = 25;

static void draw_demo_hint(const View *view) {
  if (demo_mode == -1 && blink_counter > HINT_SHOWN_ABOVE)
    textout_ex(view->bitmap, big_font(), "Press Enter", view->width / 3, view->height / 3, HUD_TEXT_COLOUR,
               -1);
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
  hline(view->bitmap, 0, view->height - 1, view->width, DIVIDER_COLOUR);
  hline(view->bitmap, 0, view->height - 2, view->width, DIVIDER_COLOUR);
}

// The whole picture of view v, from the clamp of its window to its copy on the screen.
static void draw_view(int v) {
  View *view = &views[v];
  const Car *car = &cars[v];
  clamp_view(view);
  draw_view_cells(view);
  draw_view_cars(view);
  draw_lap_texts(view, car);
  draw_countdown(view);
  race_end_check();
  draw_place_badge(view, car);
  draw_demo_hint(view);
  draw_finished_list(view);
  if (v == 0) draw_divider(view);
  blit(view->bitmap, screen, 0, 0, view->screen_x, view->screen_y, view->width, view->height);
}

void draw_race_frame() {
  int drawn = 0;
  for (int v = 0; v < MAX_VIEWS; v++)
    if (views[v].active == -1 && views[v].bitmap && views[v].canvas) {
      draw_view(v);
      drawn++;
    }
  // With no view to draw (their bitmaps could not be made) the race must still end.
  if (!drawn) race_end_check();
}
