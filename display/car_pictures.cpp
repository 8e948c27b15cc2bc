// The car pictures: each racing car's own bitmap painted from its current picture, plain or through
// the tint table, then turned and scaled into the view; and the small race.dat pictures drawn
// masked, run by run.
#include <cstring>

#include "display/frame_parts.h"
#include "shell/assets.h"
#include "shell/values.h"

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
void draw_race_picture(const View *view, int entry, int x, int y) {
  BITMAP *bmp = view_rows(view, y, y + race_bitmap(entry)->h);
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
void draw_view_cars(const View *view, int paint) {
  for (int c = 0; c < race_car_count(); c++) {
    Car *car = &cars[c];
    // Before a car's first step its frame names no picture yet.
    if (car->frame < CAR_FRAMES_ODD || car->frame > CAR_PICTURE_LAST || !car->bitmap) continue;
    if (paint) paint_car_bitmap(c);
    // The library's rotation moves with its target point, pixel for pixel, clipped or not, so the
    // car lands in the bitmap exactly as it would in the canvas and then the window copy.
    int x = car->x - window_left(view);
    int y = car->y - window_top(view);
    turn_and_scale(view, car->bitmap, x, y, itofix(car->angle), ftofix(car->z));
  }
}

