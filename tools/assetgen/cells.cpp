// Cell pictures 1 to 30: road tiles with kerbs, grounds, start line, ramps, patches, boosts, walls.
#include "assetgen.h"

#include <cmath>

#include "track/track.h"

constexpr int C = CELL_SIZE;
constexpr int KERB_WIDTH = 6;
constexpr int EDGE_LINE_WIDTH = 2;
constexpr int KERB_STRIPE = 8; // divides the cell, so kerbs run on unbroken from cell to cell

// Kerbed sides of each road tile, as bits.
enum Side { SIDE_N = 1, SIDE_E = 2, SIDE_S = 4, SIDE_W = 8 };

static int road_tile_sides(int code) {
  switch (code) {
  case ROAD_KERB_N: return SIDE_N;
  case ROAD_KERB_E: return SIDE_E;
  case ROAD_KERB_S: return SIDE_S;
  case ROAD_KERB_W: return SIDE_W;
  case ROAD_KERB_NE: return SIDE_N | SIDE_E;
  case ROAD_KERB_SE: return SIDE_S | SIDE_E;
  case ROAD_KERB_SW: return SIDE_S | SIDE_W;
  case ROAD_KERB_NW: return SIDE_N | SIDE_W;
  default: return 0;
  }
}

// Asphalt: soft blotches of four greys with sparse light and dark grit; every road-like cell
// shares it so they join without seams.
static void paint_asphalt(BITMAP *b) {
  for (int y = 0; y < C; y++)
    for (int x = 0; x < C; x++) {
      float n = 0.6f * tile_noise(x, y, 8, C, 11) + 0.4f * tile_noise(x, y, 4, C, 12);
      int colour = ramp_pick(PAL_ASPHALT + 3, 3, n * 1.2f - 0.1f);
      unsigned grit = hash3(x, y, 13);
      if (grit < 2600) colour = PAL_ASPHALT + 1;
      else if (grit > 63000) colour = PAL_ASPHALT + 7;
      putpixel(b, x, y, colour);
    }
}

// Distance from a pixel to the nearest kerbed side, and the position along that side.
static int kerb_distance(int sides, int x, int y, int *along) {
  int best = C;
  if ((sides & SIDE_N) && y < best) { best = y; *along = x; }
  if ((sides & SIDE_S) && C - 1 - y < best) { best = C - 1 - y; *along = x; }
  if ((sides & SIDE_W) && x < best) { best = x; *along = y; }
  if ((sides & SIDE_E) && C - 1 - x < best) { best = C - 1 - x; *along = y; }
  return best;
}

// Red and white kerb blocks, rounded by light on the outer half and shade on the inner, then a
// white edge line on the road side.
static int kerb_colour(int d, int along) {
  int red = (along / KERB_STRIPE) % 2 == 0;
  int edge = along % KERB_STRIPE == KERB_STRIPE - 1;
  if (d < KERB_WIDTH) {
    int shade = d == 0 ? 0 : (d < 3 ? 2 : 1);
    if (edge || d == KERB_WIDTH - 1) shade = 0;
    static const int RED[3] = {PAL_RED + 1, PAL_RED + 3, PAL_RED + 4};
    static const int WHITE[3] = {PAL_LIGHT_GREY + 1, PAL_LIGHT_GREY + 3, PAL_LIGHT_GREY + 5};
    return red ? RED[shade] : WHITE[shade];
  }
  return d < KERB_WIDTH + EDGE_LINE_WIDTH ? PAL_LIGHT_GREY + 4 : -1;
}

static void paint_road(BITMAP *b, int code) {
  paint_asphalt(b);
  int sides = road_tile_sides(code);
  for (int y = 0; y < C; y++)
    for (int x = 0; x < C; x++) {
      int along = 0;
      int d = kerb_distance(sides, x, y, &along);
      int colour = kerb_colour(d, along);
      if (colour >= 0) putpixel(b, x, y, colour);
      // A dark seam where the kerb meets the ground beside the road.
      if (d == 0) putpixel(b, x, y, PAL_RED);
    }
}

// Grass: blotchy greens with light blades; `variant` adds mown stripes, flowers, tufts or shrubs.
static int grass_colour(int x, int y, int seed, int base) {
  float n = 0.55f * tile_noise(x, y, 8, C, seed) + 0.45f * tile_noise(x, y, 4, C, seed + 1);
  int colour = ramp_pick(base, 4, n);
  unsigned h = hash3(x, y, seed + 2);
  if (h < 5000) colour = base + 5;
  else if (h < 9000) colour = base - 1;
  return colour < PAL_GRASS + PAL_GRASS_COUNT ? colour : PAL_GRASS + PAL_GRASS_COUNT - 1;
}

static void paint_grass(BITMAP *b, int variant) {
  for (int y = 0; y < C; y++)
    for (int x = 0; x < C; x++) {
      int base = PAL_GRASS + 3;
      if (variant == 1) base += (x + y) % C < C / 2 ? 2 : -1; // mown stripes run diagonally across cells
      if (variant == 4) base = PAL_GRASS + 1;            // rough, darker ground
      putpixel(b, x, y, grass_colour(x, y, 20 + variant * 3, base));
    }
}

static void add_flowers(BITMAP *b) {
  for (int i = 0; i < 7; i++) {
    int x = hash3(i, 1, 40) % C, y = hash3(i, 2, 40) % C;
    int petal = i % 3 == 0 ? PAL_LIGHT_GREY + 5 : PAL_YELLOW + 5;
    putpixel(b, x, y, petal);
    putpixel(b, (x + 1) % C, y, petal);
    putpixel(b, x, (y + 1) % C, PAL_GRASS + 1);
  }
}

static void add_tufts(BITMAP *b) {
  for (int i = 0; i < 6; i++) {
    int x = hash3(i, 1, 41) % C, y = hash3(i, 2, 41) % C;
    for (int k = -2; k <= 2; k++) {
      int h = 3 - (k < 0 ? -k : k);
      for (int j = 0; j < h; j++) putpixel(b, (x + k + C) % C, (y - j + C) % C, j == h - 1 ? PAL_GRASS + 8 : PAL_GRASS + 1);
    }
  }
}

static void add_shrubs(BITMAP *b) {
  static const int SPOTS[3][3] = {{9, 9, 7}, {24, 20, 6}, {8, 26, 4}};
  for (const int *s : SPOTS) {
    fill_disc(b, s[0] + 1.5f, s[1] + 2.0f, s[2], PAL_GRASS);
    fill_disc(b, s[0], s[1], s[2], PAL_GRASS + 2);
    fill_disc(b, s[0] - 1.5f, s[1] - 1.5f, s[2] * 0.6f, PAL_GRASS + 4);
    fill_disc(b, s[0] - 2.5f, s[1] - 2.5f, s[2] * 0.25f, PAL_GRASS + 7);
  }
}

// Sand: fine grain; `variant` 1 ripples, 2 pebbles, 3 darker damp sand.
static void paint_sand(BITMAP *b, int variant) {
  for (int y = 0; y < C; y++)
    for (int x = 0; x < C; x++) {
      float n = 0.5f * tile_noise(x, y, 8, C, 50 + variant) + 0.2f * (hash3(x, y, 51) / 65535.0f);
      if (variant == 1) n += 0.3f * (0.5f + 0.5f * sinf(2 * (float)M_PI * (y + 2.5f * sinf(2 * (float)M_PI * x / C)) / 8));
      else n += 0.15f;
      int colour = ramp_pick(variant == 3 ? PAL_SAND : PAL_SAND + 1, 4, n);
      putpixel(b, x, y, colour);
    }
}

static void add_pebbles(BITMAP *b, int count, int seed) {
  for (int i = 0; i < count; i++) {
    int x = hash3(i, 1, seed) % C, y = hash3(i, 2, seed) % C;
    int tone = PAL_GRAVEL + 1 + hash3(i, 3, seed) % 4;
    putpixel(b, x, y, tone);
    putpixel(b, (x + 1) % C, y, tone);
    putpixel(b, x, (y + 1) % C, PAL_GRAVEL);
    putpixel(b, (x + 1) % C, (y + 1) % C, PAL_GRAVEL);
    putpixel(b, x, y, tone + 1);
  }
}

// Gravel: loose stones around jittered points, each lit from the top left, dark in the gaps.
constexpr int STONE = 4; // one stone per 4 x 4 pixels, so the pattern repeats with the cell

static void nearest_stones(int x, int y, int *first, float *d1, float *d2) {
  *d1 = *d2 = 1e9f;
  for (int gy = y / STONE - 1; gy <= y / STONE + 1; gy++)
    for (int gx = x / STONE - 1; gx <= x / STONE + 1; gx++) {
      int wx = (gx + C / STONE) % (C / STONE), wy = (gy + C / STONE) % (C / STONE);
      float px = gx * STONE + (hash3(wx, wy, 60) % 100) / 100.0f * STONE;
      float py = gy * STONE + (hash3(wx, wy, 61) % 100) / 100.0f * STONE;
      float d = (x + 0.5f - px) * (x + 0.5f - px) + (y + 0.5f - py) * (y + 0.5f - py);
      if (d < *d1) { *d2 = *d1; *d1 = d; *first = wy * 64 + wx; }
      else if (d < *d2) *d2 = d;
    }
}

static void paint_gravel(BITMAP *b) {
  for (int y = 0; y < C; y++)
    for (int x = 0; x < C; x++) {
      int stone = 0;
      float d1, d2;
      nearest_stones(x, y, &stone, &d1, &d2);
      int colour = PAL_GRAVEL + 2 + hash3(stone, 0, 62) % 3;
      if (sqrtf(d2) - sqrtf(d1) < 0.9f) colour = PAL_GRAVEL;
      else if (d1 < 1.2f) colour = PAL_GRAVEL + 5;
      putpixel(b, x, y, colour);
    }
}

// Chequered band across the cell: cars start facing up, so the line runs left to right.
static void paint_start(BITMAP *b) {
  paint_asphalt(b);
  for (int y = 8; y < 24; y++)
    for (int x = 0; x < C; x++) {
      int white = ((x / 4) + (y / 4)) % 2 == 0;
      putpixel(b, x, y, white ? PAL_LIGHT_GREY + 5 : PAL_OUTLINE);
    }
  hline(b, 0, 7, C - 1, PAL_LIGHT_GREY + 3);
  hline(b, 0, 24, C - 1, PAL_LIGHT_GREY + 3);
}

// Hazard stripes, dark and yellow, on diagonals.
static int hazard(int x, int y) { return ((x + y) / 3) % 2 ? PAL_OUTLINE : PAL_YELLOW + 4; }

// A steel wedge rising toward the top of the cell: ribbed plates lit more toward the lip, a hazard
// band and a bright edge on the lip, side faces that widen as the wedge rises.
static void paint_ramp_up(BITMAP *b) {
  static const int STEEL[] = {PAL_ASPHALT + 2, PAL_ASPHALT + 4, PAL_ASPHALT + 6, PAL_ASPHALT + 8,
                              PAL_LIGHT_GREY, PAL_LIGHT_GREY + 1, PAL_LIGHT_GREY + 2};
  constexpr int LEFT = 6, RIGHT = C - 7;
  paint_asphalt(b);
  for (int y = 1; y < C - 1; y++) {
    int side = 1 + 4 * (C - 1 - y) / C;
    hline(b, LEFT - side, y, LEFT - 1, PAL_LIGHT_GREY + 3);
    hline(b, RIGHT + 1, y, RIGHT + side, PAL_ASPHALT);
    putpixel(b, LEFT - side - 1, y, PAL_OUTLINE);
    putpixel(b, RIGHT + side + 1, y, PAL_OUTLINE);
    for (int x = LEFT; x <= RIGHT; x++) {
      int colour = STEEL[(C - 1 - y) * 7 / C];
      if (y % 4 == 1) colour = PAL_ASPHALT + 1;
      if (y < 6) colour = hazard(x, y);
      if (y == 6) colour = PAL_LIGHT_GREY + 5;
      putpixel(b, x, y, colour);
    }
  }
  hline(b, LEFT - 6, 0, RIGHT + 6, PAL_OUTLINE);
}

// The same ramp turned a quarter clockwise: it rises toward the right of the cell.
static void turn_quarter(BITMAP *from, BITMAP *to) {
  for (int y = 0; y < C; y++)
    for (int x = 0; x < C; x++) putpixel(to, x, y, getpixel(from, y, C - 1 - x));
}

// Blob shapes: a few overlapping circles; returns how deep inside (0 outside, 1 and up inside).
static float blob_depth(float x, float y, const float (*circles)[3], int n) {
  float best = 0;
  for (int i = 0; i < n; i++) {
    float dx = x - circles[i][0], dy = y - circles[i][1];
    float d = circles[i][2] - sqrtf(dx * dx + dy * dy);
    if (d > best) best = d;
  }
  return best;
}

static const float OIL_BLOB[][3] = {{14, 15, 9}, {21, 19, 7}, {11, 22, 5}, {20, 10, 5}};
static const float ICE_BLOB[][3] = {{16, 16, 11}, {9, 11, 5}, {23, 22, 6}};
static const float MUD_BLOB[][3] = {{13, 12, 5}, {18, 22, 5}, {26, 6, 3}};

// Oil: a black slick with a violet and teal sheen in rings, and a few drops.
static void paint_oil(BITMAP *b) {
  paint_asphalt(b);
  for (int y = 0; y < C; y++)
    for (int x = 0; x < C; x++) {
      float d = blob_depth(x + 0.5f, y + 0.5f, OIL_BLOB, 4);
      if (d <= 0) continue;
      float ring = sinf(d * 1.3f + tile_noise(x, y, 8, C, 70) * 4);
      int colour = PAL_OIL;
      if (d < 1.2f) colour = PAL_OUTLINE;
      else if (ring > 0.75f) colour = (x + y) % 5 ? PAL_OIL + 3 : minimap_colour(CELL_SPIN);
      else if (ring > 0.35f) colour = PAL_OIL + 2;
      else if (ring > 0.0f) colour = PAL_OIL + 1;
      putpixel(b, x, y, colour);
    }
  putpixel(b, 4, 5, PAL_OIL);
  putpixel(b, 27, 27, PAL_OIL);
  putpixel(b, 28, 27, PAL_OIL + 1);
}

// Swerve patch: a sheet of ice, bright at its middle, with white glints and cracks.
static void paint_ice(BITMAP *b) {
  paint_asphalt(b);
  for (int y = 0; y < C; y++)
    for (int x = 0; x < C; x++) {
      float d = blob_depth(x + 0.5f, y + 0.5f, ICE_BLOB, 3);
      if (d <= 0) continue;
      int colour = d < 1.2f ? PAL_ICE + 1 : ramp_pick(PAL_ICE + 2, 4, d / 9 + tile_noise(x, y, 4, C, 71) * 0.3f);
      if (segment_distance(x, y, 8, 9, 22, 23) < 0.6f || segment_distance(x, y, 15, 15, 24, 11) < 0.6f)
        colour = PAL_ICE + 1;
      putpixel(b, x, y, colour);
    }
  putpixel(b, 12, 12, PAL_WHITE);
  putpixel(b, 13, 12, PAL_WHITE);
  putpixel(b, 12, 13, PAL_WHITE);
  putpixel(b, 20, 18, PAL_WHITE);
}

// Boost: a dark pad with a bright rim and two glowing chevrons pointing up.
static void paint_boost_up(BITMAP *b) {
  paint_asphalt(b);
  rectfill(b, 2, 2, C - 3, C - 3, PAL_YELLOW);
  rectfill(b, 3, 3, C - 4, C - 4, PAL_RED);
  for (int y = 3; y < C - 3; y++)
    for (int x = 3; x < C - 3; x++) {
      for (int k = 0; k < 2; k++) {
        float tip = 6.0f + k * 11;
        float d = fminf(segment_distance(x + 0.5f, y + 0.5f, 16, tip, 7, tip + 8),
                        segment_distance(x + 0.5f, y + 0.5f, 16, tip, 25, tip + 8));
        if (d < 3.6f) putpixel(b, x, y, d < 1.3f ? PAL_YELLOW + 5 : (d < 2.5f ? PAL_YELLOW + 3 : PAL_OUTLINE));
      }
    }
}

// Barrier: a concrete block painted with red and white stripes, bevelled toward the light.
static void paint_barrier(BITMAP *b) {
  for (int y = 0; y < C; y++)
    for (int x = 0; x < C; x++) {
      int colour = ((x + y) % 16) < 8 ? PAL_RED + 3 : PAL_LIGHT_GREY + 4;
      if (x < 2 || y < 2) colour = PAL_LIGHT_GREY + 5;
      if (x > C - 3 || y > C - 3) colour = PAL_ASPHALT + 1;
      if (x == 0 || y == 0 || x == C - 1 || y == C - 1) colour = PAL_OUTLINE;
      putpixel(b, x, y, colour);
    }
}

// Mud: churned browns, two wavering ruts with ridges beside them, and wet puddles with a glint.
static void paint_mud(BITMAP *b) {
  for (int y = 0; y < C; y++)
    for (int x = 0; x < C; x++) {
      float n = 0.6f * tile_noise(x, y, 8, C, 80) + 0.4f * tile_noise(x, y, 4, C, 81);
      int colour = ramp_pick(PAL_MUD + 2, 3, n);
      float wobble = 1.5f * sinf(2 * (float)M_PI * y / C);
      for (float rut : {8.0f + wobble, 23.0f - wobble}) {
        float d = fabsf(x + 0.5f - rut);
        if (d < 1.5f) colour = PAL_MUD + 1;
        else if (d < 2.5f) colour = PAL_MUD + 4;
      }
      float depth = blob_depth(x + 0.5f, y + 0.5f, MUD_BLOB, 3);
      if (depth > 0) colour = depth < 1.2f ? PAL_MUD + 1 : PAL_MUD;
      putpixel(b, x, y, colour);
    }
  putpixel(b, 8, 10, PAL_MUD + 5);
  putpixel(b, 20, 18, PAL_MUD + 5);
  putpixel(b, 21, 18, PAL_MUD + 4);
}

static BITMAP *turned(BITMAP *b, int quarters) {
  for (int q = 0; q < quarters; q++) {
    BITMAP *t = create_bitmap(C, C);
    turn_quarter(b, t);
    destroy_bitmap(b);
    b = t;
  }
  return b;
}

static void paint_ground(BITMAP *b, int code) {
  switch (code) {
  case 10: paint_grass(b, 0); break;
  case 11: paint_grass(b, 1); break;
  case 12: paint_grass(b, 2); add_flowers(b); break;
  case 13: paint_grass(b, 3); add_tufts(b); break;
  case CELL_SLOW_EXTRA: paint_grass(b, 4); add_shrubs(b); break;
  case 14: paint_sand(b, 0); break;
  case 15: paint_sand(b, 1); break;
  case 16: paint_sand(b, 2); add_pebbles(b, 9, 90); break;
  case 17: paint_sand(b, 3); add_pebbles(b, 3, 91); break;
  case CELL_VERY_SLOW_EXTRA: paint_gravel(b); break;
  }
}

BITMAP *paint_cell(int code) {
  BITMAP *b = create_bitmap(C, C);
  clear_to_color(b, PAL_OUTLINE);
  if (code <= CELL_ROAD_LAST) paint_road(b, code);
  else if (code <= CELL_VERY_SLOW_EXTRA) paint_ground(b, code);
  else if (code == CELL_START) paint_start(b);
  else if (code == CELL_RAMP_FIRST) paint_ramp_up(b);
  else if (code == CELL_RAMP_LAST) { paint_ramp_up(b); b = turned(b, 1); }
  else if (code == CELL_SPIN) paint_oil(b);
  else if (code == CELL_SWERVE) paint_ice(b);
  else if (code <= CELL_BOOST_LAST) { paint_boost_up(b); b = turned(b, code - CELL_BOOST_FIRST); }
  else if (code == CELL_BARRIER) paint_barrier(b);
  else paint_mud(b);
  return b;
}
