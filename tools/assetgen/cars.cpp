// The two car designs with their four animation frames, and the six place badges.
#include "assetgen.h"

#include <cmath>
#include <cstdio>

#include "race/race.h"


constexpr float CAR_AXIS = 15.5f; // the cars are mirror images about the middle column
constexpr int FRAMES = 4;
constexpr int STRIPE_LEVEL = PAL_PAINT_SHADES;

// One design: the body's half width on each row, its wheels, glass and trim.
struct CarDesign {
  int design;                  // 0 even slots, 1 odd slots: the paint it wears
  float half_width[CAR_SIZE];  // 0: no body on that row
  int wheel_rows[2][2];        // front and rear: first and last row
  int wheel_x[2][2];           // front and rear: left wheel's first and last column
  int glass_rows[2];           // windscreen
  int rear_glass_rows[2];
  int stripe_x[2];             // left racing stripe's columns (mirrored on the right)
  int exhaust_x;               // left exhaust column (mirrored)
  int wings[2][2];             // rows of the front and rear wings; first > last for none
};

// Even slots: a wide red coupe with gold stripes, a cabin and a rear wing.
static const CarDesign COUPE = {
    0,
    {0, 0, 3, 5, 6.5f, 7.5f, 8, 8.5f, 8.5f, 8.5f, 8.5f, 8.5f, 8, 7.5f, 7.5f, 7.5f, 7.5f, 7.5f, 7.5f, 8, 9, 9,
     9, 9, 9, 9, 9.5f, 9.5f, 9.5f, 6, 0, 0},
    {{6, 11}, {20, 25}},
    {{6, 7}, {5, 6}},
    {9, 12},
    {19, 22},
    {13, 14},
    13,
    {{1, 0}, {26, 28}},
};

// Odd slots: an open-wheeled blue racer with an orange stripe: needle nose, front and rear wings, bare wheels.
static const CarDesign RACER = {
    1,
    {0, 12, 12, 12, 3, 3, 3, 3, 3.5f, 3.5f, 4, 4.5f, 5, 6, 7, 7, 7, 7, 7, 7, 6.5f, 6, 5, 4.5f, 4.5f,
     4, 11, 11, 11, 4, 0, 0},
    {{5, 11}, {18, 25}},
    {{3, 6}, {2, 6}},
    {12, 14},
    {0, -1},
    {14, 14},
    14,
    {{1, 3}, {26, 28}},
};

static int mirrored(int x) { return CAR_SIZE - 1 - x; }

static int in_body(const CarDesign *d, int x, int y) {
  if (y < 0 || y >= CAR_SIZE) return 0;
  return fabsf(x + 0.5f - (CAR_AXIS + 0.5f)) <= d->half_width[y];
}

static int in_wheel(const CarDesign *d, int x, int y, int axle) {
  int lx = x <= CAR_AXIS ? x : mirrored(x);
  return y >= d->wheel_rows[axle][0] && y <= d->wheel_rows[axle][1] && lx >= d->wheel_x[axle][0] &&
         lx <= d->wheel_x[axle][1];
}

// Body shade from the light at the left: three bands of about equal width from the lit side to
// the shaded one, inside an edge of the darkest shade. Each shade and the stripe is a paint
// colour of its own covering a good share of the car, so a computer car's tint repaints the body
// part by part and a clear patch of it changes whenever any part does.
static int body_colour(const CarDesign *d, int x, int y) {
  float t = (x + 0.5f - (CAR_AXIS + 0.5f)) / d->half_width[y];
  int level = t < -0.33f ? 0 : (t < 0.33f ? 1 : 2);
  return car_paint(d->design, level);
}

static int in_rows(const int *rows, int y) { return y >= rows[0] && y <= rows[1]; }

// Wings: dark blades with a lit leading edge.
static int wing_colour(const CarDesign *d, int y) {
  for (int w = 0; w < 2; w++)
    if (in_rows(d->wings[w], y)) return car_paint(d->design, y == d->wings[w][0] ? 1 : 3);
  return -1;
}

static int is_edge(const CarDesign *d, int x, int y) {
  return !in_body(d, x - 1, y) || !in_body(d, x + 1, y) || !in_body(d, x, y - 1) || !in_body(d, x, y + 1);
}

static void paint_body(BITMAP *b, const CarDesign *d) {
  for (int y = 0; y < CAR_SIZE; y++)
    for (int x = 0; x < CAR_SIZE; x++) {
      if (!in_body(d, x, y)) continue;
      int colour = body_colour(d, x, y);
      int lx = x <= CAR_AXIS ? x : mirrored(x);
      if (lx >= d->stripe_x[0] && lx <= d->stripe_x[1]) colour = car_paint(d->design, STRIPE_LEVEL);
      if (wing_colour(d, y) >= 0) colour = wing_colour(d, y);
      if (is_edge(d, x, y)) colour = car_paint(d->design, PAL_PAINT_SHADES - 1);
      putpixel(b, x, y, colour);
    }
}

// Glass: a trapezoid inside the body, narrowing toward the roof, dark with one light streak.
static void paint_glass(BITMAP *b, const CarDesign *d, const int *rows, int narrows_down) {
  for (int y = rows[0]; y <= rows[1]; y++) {
    int k = narrows_down ? y - rows[0] : rows[1] - y;
    float hw = d->half_width[y] - 2.0f - k * 0.4f;
    for (int x = 0; x < CAR_SIZE; x++) {
      float dx = x + 0.5f - (CAR_AXIS + 0.5f);
      if (fabsf(dx) > hw) continue;
      int streak = (int)floorf(dx) + k == -3 || (int)floorf(dx) + k == -2;
      putpixel(b, x, y, streak ? PAL_GLASS_LIGHT : PAL_GLASS_DARK);
    }
  }
}

// Side windows along the roof between the windscreen and the rear window.
static void paint_side_windows(BITMAP *b, const CarDesign *d) {
  for (int y = d->glass_rows[1] + 1; y < d->rear_glass_rows[0]; y++) {
    int x = (int)(CAR_AXIS - d->half_width[y] + 2.5f);
    putpixel(b, x, y, PAL_GLASS_DARK);
    putpixel(b, mirrored(x), y, PAL_GLASS_DARK);
  }
}

// Tyres: tread bands that move forward one pixel per frame (the game shows the frames in
// descending order, wrapping), with the outer column lit.
static void paint_wheels(BITMAP *b, const CarDesign *d, int frame) {
  for (int y = 0; y < CAR_SIZE; y++)
    for (int x = 0; x < CAR_SIZE; x++)
      for (int axle = 0; axle < 2; axle++) {
        if (!in_wheel(d, x, y, axle)) continue;
        int tread = (y - frame + 2 * FRAMES) % 4 < 2;
        int colour = tread ? PAL_TREAD : PAL_TYRE;
        if (y == d->wheel_rows[axle][0] || y == d->wheel_rows[axle][1]) colour = PAL_CAR_OUTLINE;
        putpixel(b, x, y, colour);
      }
}

static void mirror_put(BITMAP *b, int x, int y, int colour) {
  putpixel(b, x, y, colour);
  putpixel(b, mirrored(x), y, colour);
}

// Lamps at the nose, tail lights, and exhaust flames that flicker from frame to frame. The
// flame pixels are opaque in every frame: the game never clears a car's picture between frames.
static void paint_lights(BITMAP *b, const CarDesign *d, int frame) {
  int nose = 0, tail = CAR_SIZE - 1;
  while (d->half_width[nose] == 0) nose++;
  while (d->half_width[tail] == 0) tail--;
  if (d == &COUPE) {
    mirror_put(b, 10, nose + 2, PAL_LAMP);
    mirror_put(b, 11, nose + 2, PAL_LAMP);
    mirror_put(b, 9, tail, PAL_FLAME);
    mirror_put(b, 10, tail, PAL_FLAME);
  } else {
    mirror_put(b, 15, 13, PAL_LAMP); // the driver's helmet in the cockpit
    mirror_put(b, 15, 14, PAL_LAMP);
  }
  int hot = frame % 2 == 0;
  mirror_put(b, d->exhaust_x, tail + 1, hot ? PAL_LAMP : PAL_FLAME);
  mirror_put(b, d->exhaust_x, tail + 2, frame == 1 || frame == 2 ? PAL_FLAME : PAL_CAR_OUTLINE);
}

BITMAP *paint_car(int design, int frame) {
  const CarDesign *d = design == 0 ? &COUPE : &RACER;
  BITMAP *b = create_bitmap(CAR_SIZE, CAR_SIZE);
  clear_bitmap(b);
  paint_wheels(b, d, frame);
  paint_body(b, d);
  paint_glass(b, d, d->glass_rows, 1);
  if (d->rear_glass_rows[1] >= d->rear_glass_rows[0]) {
    paint_glass(b, d, d->rear_glass_rows, 0);
    paint_side_windows(b, d);
  }
  paint_lights(b, d, frame);
  return b;
}

// ---- badges -------------------------------------------------------------

constexpr int BADGE_W = 32;
constexpr int BADGE_H = 28;

struct BadgeStyle {
  int fill_first; // a ramp of at least three, darkest first
  int rim;
  const char *suffix;
};

static const BadgeStyle BADGES[6] = {
    {PAL_YELLOW + 2, PAL_YELLOW, "ST"},           {PAL_LIGHT_GREY + 1, PAL_ASPHALT + 4, "ND"},
    {PAL_BRONZE, PAL_MUD + 1, "RD"},              {PAL_ICE + 2, PAL_ICE, "TH"},
    {PAL_GRASS + 5, PAL_GRASS + 1, "TH"},         {PAL_RED + 1, PAL_RED, "TH"},
};

static void outlined_text(BITMAP *b, const GlyphSet *set, const char *text, int x, int y) {
  for (int dy = -1; dy <= 1; dy++)
    for (int dx = -1; dx <= 1; dx++) draw_glyph_text(b, set, text, x + dx, y + dy, PAL_OUTLINE);
  draw_glyph_text(b, set, text, x, y, PAL_WHITE);
}

BITMAP *paint_badge(int place, const ArtFonts *fonts) {
  const BadgeStyle *s = &BADGES[place - 1];
  BITMAP *b = create_bitmap(BADGE_W, BADGE_H);
  clear_bitmap(b);
  for (int y = 0; y < BADGE_H; y++) {
    int inset = y < 3 ? 3 - y : (y > BADGE_H - 4 ? y - (BADGE_H - 4) : 0);
    hline(b, inset, y, BADGE_W - 1 - inset, s->rim);
    if (y > 1 && y < BADGE_H - 2)
      hline(b, inset + 2, y, BADGE_W - 3 - inset, s->fill_first + (y < 9 ? 2 : (y < 18 ? 1 : 0)));
  }
  // The big numeral and its small suffix share a baseline, centred together.
  char digit[2] = {(char)('0' + place), 0};
  int digit_w = glyph_text_width(&fonts->big, digit);
  int x = (BADGE_W - digit_w - glyph_text_width(&fonts->small, s->suffix)) / 2 + 1;
  outlined_text(b, &fonts->big, digit, x, 6);
  outlined_text(b, &fonts->small, s->suffix, x + digit_w - 1, 13);
  return b;
}
