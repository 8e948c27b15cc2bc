// Cell pictures: road tiles with kerbs, grounds, start line, ramps, patches, boosts, walls, each
// painted as the table of cell kinds says the kind is.
#include "assetgen.h"

#include <cmath>

#include "track/track.h"

constexpr int C = CELL_SIZE;
constexpr int KERB_WIDTH = 6;
constexpr int EDGE_LINE_WIDTH = 2;
constexpr int KERB_STRIPE = 8; // divides the cell, so kerbs run on unbroken from cell to cell

// Kerbed sides of each road tile, as the table of cell kinds gives them.
enum Side { SIDE_N = KERB_N, SIDE_E = KERB_E, SIDE_S = KERB_S, SIDE_W = KERB_W };

static int road_tile_sides(int code) { return cell_kind(code)->kerbs; }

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

// Where two kerbs meet, the kerb cuts straight across the corner, from where one straight kerb
// leaves the cell to where the other does, with worn earth outside it: a diagonal road's staircase
// of corners becomes one straight kerb, and a bend's corner is chamfered. Each cut meets its
// straight neighbours with the stripe they expect.
struct KerbCut {
  int sides;
  float centre_x, centre_y; // the corner of the cell on the road side, opposite the cut
  int first_stripe;         // stripe index at the end that meets the kerb running across
  int stripes;              // whole stripes along the cut
};

static const KerbCut KERB_CUTS[] = {
    {SIDE_S | SIDE_E, 0, 0, 4, 5},   // the kerb comes in from the left, leaves upwards
    {SIDE_N | SIDE_E, 0, C, 4, 4},   // from the left, leaves downwards
    {SIDE_S | SIDE_W, C, 0, 1, 4},   // from the right, leaves upwards
    {SIDE_N | SIDE_W, C, C, 1, 5},   // from the right, leaves downwards
};

static const KerbCut *kerb_cut(int sides) {
  for (const KerbCut &t : KERB_CUTS)
    if (t.sides == sides) return &t;
  return nullptr;
}

// Outside the cut: a verge of loose grey grit, which sits as well beside grass as beside snow,
// sand, needles or a quay, whichever lies beyond.
static int run_off_colour(int x, int y) {
  float n = tile_noise(x, y, 4, C, 14);
  unsigned h = hash3(x, y, 15);
  if (h < 5000) return PAL_GRAVEL;
  if (h > 61000) return PAL_GRAVEL + 4;
  return ramp_pick(PAL_GRAVEL + 1, 3, n);
}

static void paint_kerb_cut(BITMAP *b, const KerbCut *t) {
  for (int y = 0; y < C; y++)
    for (int x = 0; x < C; x++) {
      float dx = x + 0.5f - t->centre_x, dy = y + 0.5f - t->centre_y;
      float outside = (fabsf(dx) + fabsf(dy) - C) * (float)M_SQRT1_2; // pixels beyond the cut
      if (outside >= 0) {
        putpixel(b, x, y, run_off_colour(x, y));
        continue;
      }
      // From 0 at the end beside the kerb running across to 1 at the end beside the one running
      // up or down.
      float turned = fabsf(dx) / (fabsf(dx) + fabsf(dy));
      int along = (int)((t->first_stripe + turned * t->stripes) * KERB_STRIPE);
      int d = (int)-outside;
      int colour = d == 0 ? PAL_RED : kerb_colour(d, along);
      if (colour >= 0) putpixel(b, x, y, colour);
    }
}

static void paint_road(BITMAP *b, int code) {
  paint_asphalt(b);
  int sides = road_tile_sides(code);
  const KerbCut *cut = kerb_cut(sides);
  if (cut) {
    paint_kerb_cut(b, cut);
    return;
  }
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

// Chequered band across the cell: cars start facing up, so the line runs left to right, and the
// road cells beside the start cell show it too, from kerb to kerb. Three rows of checks, narrow
// enough that the cars on the grid stand out of it.
static void paint_start(BITMAP *b) {
  constexpr int TOP = 10, CHECK = 4, ROWS = 3;
  paint_asphalt(b);
  for (int y = TOP; y < TOP + CHECK * ROWS; y++)
    for (int x = 0; x < C; x++) {
      int white = ((x / CHECK) + (y - TOP) / CHECK) % 2 == 0;
      putpixel(b, x, y, white ? PAL_LIGHT_GREY + 5 : PAL_OUTLINE);
    }
  hline(b, 0, TOP - 1, C - 1, PAL_LIGHT_GREY + 3);
  hline(b, 0, TOP + CHECK * ROWS, C - 1, PAL_LIGHT_GREY + 3);
}

// A chevron pointing up with its tip at (CX, tip): how far a point lies from its two arms.
constexpr float CHEVRON_CX = C / 2.0f;
static float chevron_distance(float x, float y, float tip, float half_width, float depth) {
  return fminf(segment_distance(x, y, CHEVRON_CX, tip, CHEVRON_CX - half_width, tip + depth),
               segment_distance(x, y, CHEVRON_CX, tip, CHEVRON_CX + half_width, tip + depth));
}

// A steel ramp rising toward the top of the cell and running on across its neighbours: ribbed
// plates that catch more light the higher they rise, a bright lip with the shadow it casts beyond,
// and an amber chevron that points the way it throws the car.
static void paint_ramp_up(BITMAP *b) {
  constexpr int LIP = 3;       // the lip's bright edge, rows 3 and 4
  constexpr int RIB_EVERY = 4; // grooves across the plates
  for (int y = 0; y < C; y++)
    for (int x = 0; x < C; x++) {
      int colour;
      if (y < LIP) {
        colour = y == LIP - 1 ? PAL_OUTLINE : PAL_ASPHALT + (y == 0 ? 2 : 1); // the drop's shadow
      } else if (y < LIP + 2) {
        colour = y == LIP ? PAL_LIGHT_GREY + 5 : PAL_LIGHT_GREY + 3;
      } else {
        float rise = 1.0f - (float)(y - LIP - 2) / (C - LIP - 3); // 1 at the lip, 0 at the foot
        // From the road's own grey at the foot up to pale steel under the lip.
        colour = rise < 0.7f ? ramp_dither(PAL_ASPHALT + 3, PAL_ASPHALT_COUNT - 3, rise / 0.7f, x, y)
                             : ramp_dither(PAL_LIGHT_GREY, 3, (rise - 0.7f) / 0.3f, x, y);
        if ((y - LIP) % RIB_EVERY == 0) colour = PAL_ASPHALT + 1;
      }
      float d = chevron_distance(x + 0.5f, y + 0.5f, 9.0f, 9.0f, 9.0f);
      if (d < 3.2f && y >= LIP + 2) colour = d < 1.2f ? PAL_YELLOW + 5 : (d < 2.2f ? PAL_YELLOW + 2 : PAL_OUTLINE);
      putpixel(b, x, y, colour);
    }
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

static const float MUD_BLOB[][3] = {{13, 12, 5}, {18, 22, 5}, {26, 6, 3}};

// Oil: a black slick over the whole cell, so that neighbouring cells run into one pool, with the
// rainbow of spilt fuel streaked across most of it (violet, gold, rose, green, teal), which no
// water and no ground shows. No rings, holes or blots: the same picture on every cell of a pool
// must not show as a grid.
static void paint_oil(BITMAP *b) {
  static const int BANDS[] = {PAL_OIL + 2, PAL_SHEEN, PAL_SHEEN + 1, PAL_OIL + 3, PAL_SHEEN + 2, PAL_OIL + 4};
  constexpr int BAND_COUNT = (int)(sizeof BANDS / sizeof BANDS[0]);
  for (int y = 0; y < C; y++)
    for (int x = 0; x < C; x++) {
      // Streaks that run on from cell to cell (a whole number of waves across a cell), wavering.
      float warp = 2.5f * tile_noise(x, y, 8, C, 70) + 0.8f * tile_noise(x, y, 4, C, 71);
      float wave = 0.5f + 0.5f * sinf(2 * (float)M_PI * (x + 2 * y) / C + warp);
      int colour = tile_noise(x, y, 8, C, 72) > 0.6f ? PAL_OIL + 1 : PAL_OIL;
      // The black shows between the streaks; across a streak its colours run through the rainbow.
      if (wave > 0.3f) colour = BANDS[(int)((wave - 0.3f) / 0.7f * BAND_COUNT * 0.999f)];
      putpixel(b, x, y, colour);
    }
}

// Ice: a sheet across the whole cell, frosted in diagonal streaks, with cracks that run on into
// the neighbouring cells and a few bright glints.
static void paint_ice(BITMAP *b) {
  static const float CRACKS[][4] = {{0, 6, 14, 18}, {14, 18, 32, 12}, {14, 18, 20, 32}, {20, 0, 26, 8}};
  for (int y = 0; y < C; y++)
    for (int x = 0; x < C; x++) {
      float streak = 0.5f + 0.5f * sinf(2 * (float)M_PI * (x - y) / (C / 2.0f));
      float v = 0.55f * tile_noise(x, y, 8, C, 73) + 0.3f * streak;
      int colour = ramp_dither(PAL_ICE + 1, 3, v, x, y);
      for (const float *k : CRACKS)
        if (segment_distance(x + 0.5f, y + 0.5f, k[0], k[1], k[2], k[3]) < 0.6f) colour = PAL_ICE + 4;
      putpixel(b, x, y, colour);
    }
  static const int GLINTS[][2] = {{6, 24}, {25, 21}, {11, 4}};
  for (const int *g : GLINTS) {
    putpixel(b, g[0], g[1], PAL_WHITE);
    putpixel(b, g[0] + 1, g[1], PAL_ICE + 5);
    putpixel(b, g[0], g[1] + 1, PAL_ICE + 5);
  }
}

// Boost: a dark blue pad let into the road, rimmed in steel, with two chevrons glowing magenta to
// a white-hot core, pointing the way they fling the car. Nothing else on a track is that colour, and
// a ramp's plates are steel grey with an amber arrow.
static void paint_boost_up(BITMAP *b) {
  for (int y = 0; y < C; y++)
    for (int x = 0; x < C; x++) {
      int colour = ramp_dither(PAL_NAVY, PAL_NAVY_COUNT - 1, 0.3f + 0.5f * tile_noise(x, y, 8, C, 74), x, y);
      if (x == 0 || y == 0) colour = PAL_NAVY + 4;
      if (x == C - 1 || y == C - 1) colour = PAL_OUTLINE;
      for (float tip : {4.0f, 16.0f}) {
        float d = chevron_distance(x + 0.5f, y + 0.5f, tip, 11.0f, 10.0f);
        if (d < 4.2f) colour = d < 1.3f ? PAL_LIGHT_GREY + 5 : (d < 2.6f ? PAL_NEON + 3 : PAL_NEON + 1);
      }
      putpixel(b, x, y, colour);
    }
}

// Barrier: a wall of stacked tyres, painted red and white in turn, dark in the gaps between them;
// two by two in a cell, so a row of barrier cells is one unbroken wall.
static void paint_barrier(BITMAP *b) {
  constexpr float TYRE = C / 4.0f; // radius of a tyre: two across a cell
  for (int y = 0; y < C; y++)
    for (int x = 0; x < C; x++) {
      int i = x / (C / 2), j = y / (C / 2);
      float dx = x + 0.5f - (i + 0.5f) * C / 2, dy = y + 0.5f - (j + 0.5f) * C / 2;
      float r = sqrtf(dx * dx + dy * dy);
      int red = (i + j) % 2 == 0;
      int colour = PAL_ASPHALT;
      if (r < TYRE - 0.5f) {
        int lit = dx + dy < -2.0f;
        colour = red ? (lit ? PAL_RED + 4 : PAL_RED + 2) : (lit ? PAL_LIGHT_GREY + 5 : PAL_LIGHT_GREY + 2);
        if (r > TYRE - 1.7f) colour = PAL_OUTLINE; // the tread's dark rim
        if (r < 3.0f) colour = r < 2.0f ? PAL_OUTLINE : PAL_TYRE; // the hole through the stack
      }
      putpixel(b, x, y, colour);
    }
}

// Mud: deep wet red clay, redder and wetter than any ground: two wavering ruts with ridges
// beside them, and puddles of standing water with a glint.
static void paint_mud(BITMAP *b) {
  for (int y = 0; y < C; y++)
    for (int x = 0; x < C; x++) {
      float n = 0.6f * tile_noise(x, y, 8, C, 80) + 0.4f * tile_noise(x, y, 4, C, 81);
      int colour = ramp_pick(PAL_CLAY + 1, 2, n);
      float wobble = 1.5f * sinf(2 * (float)M_PI * y / C);
      for (float rut : {8.0f + wobble, 23.0f - wobble}) {
        float d = fabsf(x + 0.5f - rut);
        if (d < 1.5f) colour = PAL_CLAY;
        else if (d < 2.5f) colour = PAL_CLAY + 3;
      }
      float depth = blob_depth(x + 0.5f, y + 0.5f, MUD_BLOB, 3);
      if (depth > 0) colour = depth < 1.2f ? PAL_CLAY : PAL_MUD; // standing water, brown and dark
      putpixel(b, x, y, colour);
    }
  putpixel(b, 12, 10, PAL_LIGHT_GREY + 3);
  putpixel(b, 17, 21, PAL_LIGHT_GREY + 3);
  putpixel(b, 18, 21, PAL_GRAVEL + 3);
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

// ---- the off-road grounds ----------------------------------------------------
//
// Five settings, a slow ground and a very slow one each. Everything here repeats with the cell:
// the noise wraps, and every mark drawn near an edge comes back in at the opposite one, so a field
// of one ground shows no seam. The very slow ground of a setting is the same place gone worse:
// wetter, deeper, denser, and darker or rougher to the eye.

static void put_wrapped(BITMAP *b, int x, int y, int colour) {
  putpixel(b, ((x % C) + C) % C, ((y % C) + C) % C, colour);
}

static void disc_wrapped(BITMAP *b, float cx, float cy, float r, int colour) {
  for (int y = (int)floorf(cy - r); y <= (int)ceilf(cy + r); y++)
    for (int x = (int)floorf(cx - r); x <= (int)ceilf(cx + r); x++) {
      float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
      if (dx * dx + dy * dy <= r * r) put_wrapped(b, x, y, colour);
    }
}

// Two octaves of wrapping noise, 0..1.
static float ground_noise(int x, int y, int seed) {
  return 0.6f * tile_noise(x, y, 8, C, seed) + 0.4f * tile_noise(x, y, 4, C, seed + 1);
}

// A spot of the cell picked by `i`, the same on every run.
static int spot(int i, int axis, int seed) { return hash3(i, axis, seed) % C; }

// Meadow grass: lush blotchy greens, light blades, a scatter of white and yellow flowers.
static void paint_meadow_grass(BITMAP *b) {
  for (int y = 0; y < C; y++)
    for (int x = 0; x < C; x++) {
      int colour = ramp_pick(PAL_GRASS + 3, 4, ground_noise(x, y, 20));
      unsigned h = hash3(x, y, 22);
      if (h < 5000) colour = PAL_GRASS + 8;
      else if (h < 8000) colour = PAL_GRASS + 2;
      putpixel(b, x, y, colour);
    }
  for (int i = 0; i < 5; i++) {
    int x = spot(i, 1, 40), y = spot(i, 2, 40);
    int petal = i % 2 == 0 ? PAL_LIGHT_GREY + 5 : PAL_YELLOW + 5;
    put_wrapped(b, x, y, petal);
    put_wrapped(b, x + 1, y, petal);
    put_wrapped(b, x, y + 1, PAL_GRASS + 1);
  }
}

// Marsh: dark sodden grass around winding pools of water, reeds standing up out of it.
static void paint_marsh(BITMAP *b) {
  for (int y = 0; y < C; y++)
    for (int x = 0; x < C; x++) {
      float wet = tile_noise(x, y, 16, C, 24) * 0.55f + tile_noise(x, y, 8, C, 25) * 0.3f +
                  tile_noise(x, y, 4, C, 29) * 0.15f;
      int colour;
      if (wet > 0.46f) colour = wet > 0.52f ? PAL_ICE : PAL_NAVY + 4;     // open water, dark at its edge
      else if (wet > 0.42f) colour = PAL_MUD + 1;                         // its muddy rim
      else colour = ramp_pick(PAL_GRASS + 1, 3, ground_noise(x, y, 26));
      if (colour == PAL_ICE && hash3(x, y, 27) < 2500) colour = PAL_ICE + 2; // a glint on it
      putpixel(b, x, y, colour);
    }
  // Reeds: thin stalks with a dark head, in clumps.
  for (int i = 0; i < 9; i++) {
    int x = spot(i, 1, 28), y = spot(i, 2, 28);
    for (int k = 0; k < 5; k++) put_wrapped(b, x + (k == 4 ? 1 : 0), y - k, k < 3 ? PAL_GRASS + 5 : PAL_GRASS + 7);
    put_wrapped(b, x + 2, y - 1, PAL_GRASS + 4);
    put_wrapped(b, x + 2, y - 2, PAL_GRASS + 6);
    put_wrapped(b, x + 1, y - 5, PAL_MUD + 2);
  }
}

// Packed sand: fine even grain, flat and firm, a few small stones.
static void paint_packed_sand(BITMAP *b) {
  for (int y = 0; y < C; y++)
    for (int x = 0; x < C; x++) {
      float n = 0.5f * tile_noise(x, y, 8, C, 50) + 0.3f * (hash3(x, y, 51) / 65535.0f) + 0.1f;
      putpixel(b, x, y, ramp_pick(PAL_SAND + 1, 4, n));
    }
  for (int i = 0; i < 4; i++) {
    int x = spot(i, 1, 52), y = spot(i, 2, 52);
    put_wrapped(b, x, y, PAL_GRAVEL + 3);
    put_wrapped(b, x + 1, y + 1, PAL_SAND);
  }
}

// Dunes: soft sand heaped in ridges, a bright windward face, a sharp crest and a deep shadow in
// the lee; the ridges waver, two to a cell.
static void paint_dunes(BITMAP *b) {
  for (int y = 0; y < C; y++)
    for (int x = 0; x < C; x++) {
      float wave = 2 * (x + y + 3.0f * sinf(2 * (float)M_PI * (x - y) / C)) / (float)C;
      float phase = wave - floorf(wave); // 0 at the foot of the windward face, 1 at the crest
      int colour;
      if (phase < 0.55f) colour = ramp_dither(PAL_SAND, 4, phase / 0.55f, x, y);
      else if (phase < 0.63f) colour = PAL_SAND + 5;
      else colour = phase < 0.85f ? PAL_MUD + 4 : PAL_SAND;
      if (hash3(x, y, 55) < 3000) colour = colour > PAL_SAND ? colour - 1 : colour;
      putpixel(b, x, y, colour);
    }
}

// Snow: a smooth cold field in the blue-grey of an overcast day, soft hollows, a few sparkles.
static void paint_snow(BITMAP *b) {
  for (int y = 0; y < C; y++)
    for (int x = 0; x < C; x++) {
      int colour = ramp_pick(PAL_SNOW + 1, 3, 0.8f * tile_noise(x, y, 16, C, 60) + 0.35f * tile_noise(x, y, 8, C, 61));
      unsigned h = hash3(x, y, 62);
      if (h < 900) colour = PAL_SNOW + 5;
      else if (h < 2200) colour = PAL_SNOW + 4;
      putpixel(b, x, y, colour);
    }
}

// Snowdrifts: the snow heaped into soft rounded banks that a wheel sinks into. Each bank is lit
// on its side toward the top-left, white along its crest, and throws a grey-blue shadow on its far
// side into the hollow before the next; lumps and sparkles lie over it. Mounds, not stripes: a field
// of them must never read as rippling water.
static float drift_height(int x, int y) {
  int wx = ((x % C) + C) % C, wy = ((y % C) + C) % C;
  return 0.7f * tile_noise(wx, wy, 16, C, 63) + 0.3f * tile_noise(wx, wy, 8, C, 64);
}

static void paint_snowdrifts(BITMAP *b) {
  for (int y = 0; y < C; y++)
    for (int x = 0; x < C; x++) {
      float h = drift_height(x, y);
      // The slope toward the light: high where the ground rises toward the bottom-right.
      float lit = (drift_height(x + 2, y + 2) - drift_height(x - 2, y - 2)) * 6.0f;
      int colour;
      if (h < 0.42f || lit < -0.2f) colour = PAL_SNOW;             // a hollow, a bank's shadowed side
      else if (lit < 0.15f) colour = ramp_dither(PAL_SNOW, 2, (lit + 0.2f) / 0.35f, x, y);
      else colour = lit > 0.5f && h > 0.55f ? PAL_SNOW + 5 : PAL_SNOW + 3; // lit side, the crest
      if (hash3(x, y, 65) < 700) colour = PAL_SNOW + 4;
      putpixel(b, x, y, colour);
    }
}

// Forest floor: a carpet of rust-brown pine needles, short strokes every way, moss and a cone.
static void paint_forest_floor(BITMAP *b) {
  for (int y = 0; y < C; y++)
    for (int x = 0; x < C; x++) {
      int colour = ramp_pick(PAL_MUD + 2, 3, ground_noise(x, y, 70));
      if (tile_noise(x, y, 8, C, 72) > 0.8f) colour = PAL_GRASS + 2; // moss
      putpixel(b, x, y, colour);
    }
  for (int i = 0; i < 36; i++) {
    int x = spot(i, 1, 73), y = spot(i, 2, 73);
    int dx = hash3(i, 3, 73) % 2 ? 1 : -1;
    int colour = i % 3 == 0 ? PAL_MUD + 5 : PAL_MUD + 4;
    for (int k = 0; k < 3; k++) put_wrapped(b, x + dx * k, y + k, colour);
  }
}

// Undergrowth: bracken and brambles grown over the floor, fronds crowding each other in the dark.
static void paint_undergrowth(BITMAP *b) {
  for (int y = 0; y < C; y++)
    for (int x = 0; x < C; x++) putpixel(b, x, y, ramp_pick(PAL_MUD, 2, ground_noise(x, y, 75)));
  for (int i = 0; i < 11; i++) {
    float cx = (float)spot(i, 1, 76), cy = (float)spot(i, 2, 76);
    int light = i % 3 == 0 ? PAL_GRASS + 5 : PAL_GRASS + 3;
    // A frond: a stem with leaflets on both sides, shorter toward its tip.
    for (int k = 0; k < 8; k++) {
      int sx = (int)(cx + k * 0.6f), sy = (int)(cy - k);
      put_wrapped(b, sx, sy, PAL_GRASS + 1);
      int reach = (8 - k) / 2;
      for (int j = 1; j <= reach; j++) {
        put_wrapped(b, sx - j, sy + j / 2, j == reach ? light : PAL_GRASS + 2);
        put_wrapped(b, sx + j, sy + j / 2, j == reach ? light : PAL_GRASS + 2);
      }
    }
  }
  for (int i = 0; i < 6; i++) put_wrapped(b, spot(i, 1, 77), spot(i, 2, 77), PAL_RED + 1); // berries
}

// Quay concrete: pale slabs, two by two in a cell, dark joints between them, worn and stained.
static void paint_quay_concrete(BITMAP *b) {
  constexpr int SLAB = C / 2;
  for (int y = 0; y < C; y++)
    for (int x = 0; x < C; x++) {
      float n = 0.7f * tile_noise(x, y, 8, C, 80) + 0.3f * (hash3(x, y, 81) / 65535.0f);
      int colour = ramp_pick(PAL_GRAVEL + 2, 3, n);
      if (tile_noise(x, y, 8, C, 82) > 0.78f) colour = PAL_GRAVEL + 1; // an old stain
      // The joints run through the middle of the cell's halves, clear of its edges, so that a
      // field of slabs shows no sign of the cells beneath.
      int jx = (x + SLAB / 2) % SLAB, jy = (y + SLAB / 2) % SLAB;
      if (jx == 0 || jy == 0) colour = PAL_GRAVEL;         // the joints
      else if (jx == 1 || jy == 1) colour = PAL_GRAVEL + 4; // their worn edge
      putpixel(b, x, y, colour);
    }
  put_wrapped(b, 12, 4, PAL_MUD + 2); // a rusted bolt
}

// Shallows: deep water lapping over broken stones, ripples and a little foam.
static void paint_shallows(BITMAP *b) {
  for (int y = 0; y < C; y++)
    for (int x = 0; x < C; x++) {
      float ripple = sinf(2 * (float)M_PI * (2 * y + 3.0f * tile_noise(x, y, 8, C, 90)) / (C / 2.0f));
      int colour = ripple > 0.85f ? PAL_ICE + 2 : ramp_pick(PAL_ICE, 2, ground_noise(x, y, 91));
      putpixel(b, x, y, colour);
    }
  // Stones breaking the surface, lit from the top left, foam on their far side.
  static const float STONES[][3] = {{7, 8, 3.0f}, {24, 5, 2.2f}, {18, 20, 3.4f}, {4, 27, 2.0f}, {28, 26, 1.8f}};
  for (const float *s : STONES) {
    disc_wrapped(b, s[0] + 1.2f, s[1] + 1.2f, s[2], PAL_LIGHT_GREY + 2);
    disc_wrapped(b, s[0], s[1], s[2], PAL_GRAVEL + 1);
    disc_wrapped(b, s[0] - 0.6f, s[1] - 0.6f, s[2] * 0.55f, PAL_GRAVEL + 3);
  }
}

// Each ground's painter, by its setting: the slow ground, then the very slow one.
static void (*const GROUND_PAINTERS[SETTING_COUNT][2])(BITMAP *) = {
    {paint_meadow_grass, paint_marsh},
    {paint_packed_sand, paint_dunes},
    {paint_snow, paint_snowdrifts},
    {paint_forest_floor, paint_undergrowth},
    {paint_quay_concrete, paint_shallows},
};

static void paint_ground(BITMAP *b, const CellKind *kind) {
  GROUND_PAINTERS[kind->setting][kind->cell_class == CLASS_VERY_SLOW](b);
}

BITMAP *paint_cell(int code) {
  BITMAP *b = create_bitmap(C, C);
  clear_to_color(b, PAL_OUTLINE);
  const CellKind *kind = cell_kind(code);
  switch (kind->cell_class) {
  case CLASS_ROAD: paint_road(b, code); break;
  case CLASS_SLOW:
  case CLASS_VERY_SLOW: paint_ground(b, kind); break;
  case CLASS_START: paint_start(b); break;
  case CLASS_RAMP: paint_ramp_up(b); b = turned(b, kind->heading); break;
  case CLASS_SPIN: paint_oil(b); break;
  case CLASS_SWERVE: paint_ice(b); break;
  case CLASS_BOOST: paint_boost_up(b); b = turned(b, kind->heading); break;
  case CLASS_BARRIER: paint_barrier(b); break;
  default: paint_mud(b); break;
  }
  return b;
}
