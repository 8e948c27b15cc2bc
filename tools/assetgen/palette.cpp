// The game palette: one table of every colour with the reason it sits where it does.
#include "assetgen.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "display/display.h"
#include "frontend/frontend.h"
#include "track/track.h"

struct Rgb {
  int r, g, b; // 0..255
};

// A run of `count` entries blended from `from` to `to`.
struct Ramp {
  int first;
  int count;
  Rgb from;
  Rgb to;
  const char *reason;
};

// A car trim group: the colour itself, then four neighbours a computer car's tint can pick. Each
// step turns the hue a little and darkens a little: trim stays what it is on every car.
struct CarGroup {
  int first;
  Rgb colour;
  float hue_step;   // degrees per step
  float value_step; // fraction of brightness lost per step
  const char *reason;
};

// The colour the table of cell kinds gives a kind's look.
static constexpr Rgb look_rgb(int code) { return {cell_kind(code)->look.r, cell_kind(code)->look.g, cell_kind(code)->look.b}; }

// Colours at indices the game's own code draws with.
struct RoleColour {
  int index;
  Rgb colour;
  const char *reason;
};

static const RoleColour ROLE_COLOURS[] = {
    {PAL_TRANSPARENT, {0, 0, 0}, "black: the transparent colour and the empty world"},
    {MENU_BRIGHT_COLOUR, {255, 255, 255}, "white: highlighted menu row, values, race texts"},
    {MENU_DIM_COLOUR, {255, 232, 48}, "golden yellow: the other menu rows, another hue than the white one"},
    {DIVIDER_COLOUR, {255, 232, 48}, "the same yellow: split-screen divider and countdown digit, bright on every ground"},
    {RECORD_HEADING_COLOUR, {255, 204, 56}, "gold: record headings"},
    {RECORD_WINS_COLOUR, {120, 250, 130}, "lime: win counts"},
    {RECORD_LINE_COLOUR, {150, 226, 255}, "pale aqua: ranking and best-lap lines"},
    // The minimap gives one colour to the four slow grounds 10-13 and one to the four very slow
    // ones 14-17, whatever their settings: a light and a dark earth that sit with each of them.
    {minimap_colour(CELL_SLOW_FIRST), {132, 150, 96}, "minimap slow ground 10-13: light olive"},
    {minimap_colour(CELL_VERY_SLOW_FIRST), {108, 100, 84}, "minimap very slow ground 14-17: umber"},
    {minimap_colour(CELL_SLOW_EXTRA), look_rgb(CELL_SLOW_EXTRA), "minimap slow ground 18, as its picture"},
    {minimap_colour(CELL_VERY_SLOW_EXTRA), {70, 108, 160}, "minimap very slow 19: the shallows' blue, lighter to show on the black"},
    {minimap_colour(CELL_START), {236, 50, 50}, "minimap start line: red on the black road"},
    {minimap_colour(CELL_SPIN), {176, 90, 240}, "minimap oil: violet"},
    {minimap_colour(CELL_BOOST_FIRST), {60, 214, 255}, "minimap boosts and ice: cyan, apart from amber ramps"},
};

static const Ramp RAMPS[] = {
    {PAL_OUTLINE, 1, {14, 14, 18}, {14, 14, 18}, "opaque near-black for outlines"},
    {PAL_SHADOW, 1, {6, 6, 12}, {6, 6, 12}, "shadow under panels"},
    {PAL_NAVY, PAL_NAVY_COUNT, {10, 12, 34}, {34, 40, 86}, "dark panels behind text"},
    {PAL_ASPHALT, PAL_ASPHALT_COUNT, {34, 36, 42}, {126, 128, 136}, "asphalt shading"},
    {PAL_LIGHT_GREY, PAL_LIGHT_GREY_COUNT, {150, 152, 158}, {246, 246, 250}, "kerbs, lines"},
    {PAL_OIL, 2, {14, 12, 22}, {40, 28, 62}, "oil: black to deep violet"},
    {PAL_OIL + 2, 3, {70, 40, 110}, {40, 110, 120}, "oil sheen: violet to teal"},
    {PAL_GRASS, 5, {22, 62, 24}, {62, 130, 44}, "grass shadows to mid green"},
    {PAL_GRASS + 5, 5, {76, 148, 50}, {160, 212, 96}, "grass mid to sunlit blades"},
    {PAL_SAND, PAL_SAND_COUNT, {120, 86, 44}, {222, 184, 118}, "sand, dark enough under white text"},
    {PAL_GRAVEL, PAL_GRAVEL_COUNT, {62, 58, 54}, {208, 200, 188}, "gravel stones"},
    {PAL_MUD, PAL_MUD_COUNT, {34, 20, 10}, {150, 108, 64}, "mud"},
    {PAL_RED, PAL_RED_COUNT, {96, 10, 14}, {255, 112, 100}, "kerb and barrier red"},
    {PAL_YELLOW, PAL_YELLOW_COUNT, {176, 70, 0}, {255, 248, 156}, "boost arrows, hazard"},
    {PAL_ICE, PAL_ICE_COUNT, {16, 50, 110}, {224, 246, 255}, "water and ice"},
    {PAL_SNOW, 4, {84, 98, 126}, {150, 160, 182}, "snow in the shade of an overcast day, dark enough under white text"},
    {PAL_SNOW + 4, 2, {190, 198, 214}, {238, 242, 250}, "snow crests and sparkle"},
    {PAL_BRONZE, PAL_BRONZE_COUNT, {110, 60, 30}, {244, 176, 104}, "bronze badge"},
    {PAL_CHROME_RAMP, 10, {30, 50, 140}, {240, 248, 255}, "chrome sky half, dark to white"},
    {PAL_CHROME_RAMP + 10, 10, {70, 40, 24}, {255, 236, 160}, "chrome ground half"},
    {PAL_SKY, 6, {4, 2, 18}, {42, 14, 74}, "night sky"},
    {PAL_SKY + 6, 6, {60, 16, 90}, {190, 40, 110}, "dusk"},
    {PAL_SKY + 12, 4, {220, 70, 90}, {255, 160, 80}, "sunset at the horizon"},
    {PAL_NEON, 4, {70, 8, 70}, {255, 90, 230}, "neon magenta"},
    {PAL_NEON + 4, 4, {8, 50, 80}, {90, 240, 255}, "neon cyan"},
    {PAL_PANEL, 14, {6, 8, 22}, {60, 86, 160}, "panel blues"},
    {PAL_PANEL + 14, 6, {80, 110, 190}, {190, 214, 255}, "panel frames and glints"},
    {PAL_CLAY, PAL_CLAY_COUNT, {58, 22, 12}, {176, 80, 44}, "mud's wet red clay: redder than any ground"},
    {PAL_SHEEN, 1, {226, 190, 70}, {226, 190, 70}, "oil's rainbow: gold"},
    {PAL_SHEEN + 1, 1, {214, 72, 170}, {214, 72, 170}, "oil's rainbow: rose"},
    {PAL_SHEEN + 2, 1, {70, 200, 130}, {70, 200, 130}, "oil's rainbow: green"},
    {PAL_CAR_SPARE, PAL_CAR_LAST - PAL_CAR_SPARE + 1, {60, 60, 68}, {90, 90, 98}, "car greys nothing paints with yet"},
    {PAL_SUN, PAL_SUN_COUNT, {255, 220, 90}, {255, 100, 110}, "sun, top to bottom"},
};

// A car paint group: the colour the art paints with, then four more of the same lightness, their
// hues turned a fifth of the circle further each, so that whichever step the tint takes, the
// paint is clearly another colour while the car keeps its light and shade.
struct PaintGroup {
  int first;
  float lightness; // CIE L*, 0..100
  float chroma;    // CIE C*ab, as much as the screen can show at every hue of the group
  float hue;       // degrees
  const char *reason;
};

constexpr float PAINT_HUE_STEP = 72;

static const PaintGroup PAINT_GROUPS[] = {
    {car_paint(0, 0), 60, 62, 30, "even design's lit side: light red"},
    {car_paint(0, 1), 50, 66, 32, "even design's body: red"},
    {car_paint(0, 2), 41, 62, 34, "even design's turned side: deep red"},
    {car_paint(0, 3), 32, 52, 36, "even design's shaded side: dark red"},
    {car_paint(0, PAL_PAINT_SHADES), 84, 60, 90, "even design's stripes: pale gold"},
    {car_paint(1, 0), 62, 50, 262, "odd design's lit side: light blue"},
    {car_paint(1, 1), 52, 56, 272, "odd design's body: blue"},
    {car_paint(1, 2), 42, 58, 280, "odd design's turned side: deep blue"},
    {car_paint(1, 3), 33, 54, 286, "odd design's shaded side: dark blue"},
    {car_paint(1, PAL_PAINT_SHADES), 76, 64, 58, "odd design's stripe: orange"},
};

static const CarGroup CAR_GROUPS[] = {
    {PAL_TYRE, {32, 32, 36}, 2, 0.03f, "tyre rubber: tints stay rubber"},
    {PAL_TREAD, {74, 74, 82}, 2, 0.03f, "tread highlight"},
    {PAL_GLASS_DARK, {26, 40, 70}, 6, 0.04f, "tinted glass"},
    {PAL_GLASS_LIGHT, {140, 190, 236}, 6, 0.04f, "glass reflection"},
    {PAL_LAMP, {255, 238, 120}, 5, 0.02f, "lamps, flame core, the driver's helmet"},
    {PAL_FLAME, {255, 118, 30}, 5, 0.04f, "flame and tail lights"},
    {PAL_CAR_OUTLINE, {12, 10, 16}, 3, 0.0f, "car outline"},
};

static void rgb_to_hsv(Rgb c, float *h, float *s, float *v) {
  float r = c.r / 255.0f, g = c.g / 255.0f, b = c.b / 255.0f;
  float mx = fmaxf(r, fmaxf(g, b)), mn = fminf(r, fminf(g, b)), d = mx - mn;
  *v = mx;
  *s = mx > 0 ? d / mx : 0;
  if (d <= 0) *h = 0;
  else if (mx == r) *h = 60 * fmodf((g - b) / d + 6, 6);
  else if (mx == g) *h = 60 * ((b - r) / d + 2);
  else *h = 60 * ((r - g) / d + 4);
}

static Rgb hsv_to_rgb(float h, float s, float v) {
  h = fmodf(h + 360, 360);
  float c = v * s, x = c * (1 - fabsf(fmodf(h / 60, 2) - 1)), m = v - c;
  float r = 0, g = 0, b = 0;
  int sector = (int)(h / 60);
  if (sector == 0) { r = c; g = x; }
  else if (sector == 1) { r = x; g = c; }
  else if (sector == 2) { g = c; b = x; }
  else if (sector == 3) { g = x; b = c; }
  else if (sector == 4) { r = x; b = c; }
  else { r = c; b = x; }
  return {(int)lroundf((r + m) * 255), (int)lroundf((g + m) * 255), (int)lroundf((b + m) * 255)};
}

// Every index is given exactly once; a clash or a gap is a fault in the tables above.
static void set_entry(PALETTE pal, int *given, int index, Rgb c) {
  if (index < 0 || index > 255 || given[index]) {
    fprintf(stderr, "assetgen: palette index %d given twice\n", index);
    exit(1);
  }
  given[index] = 1;
  // Allegro keeps 6 bits per channel.
  pal[index].r = c.r >> 2;
  pal[index].g = c.g >> 2;
  pal[index].b = c.b >> 2;
}

static Rgb blend(Rgb a, Rgb b, float t) {
  return {(int)lroundf(a.r + (b.r - a.r) * t), (int)lroundf(a.g + (b.g - a.g) * t),
          (int)lroundf(a.b + (b.b - a.b) * t)};
}

static void set_ramp(PALETTE pal, int *given, const Ramp *ramp) {
  for (int i = 0; i < ramp->count; i++) {
    float t = ramp->count > 1 ? (float)i / (ramp->count - 1) : 0;
    set_entry(pal, given, ramp->first + i, blend(ramp->from, ramp->to, t));
  }
}

static void set_car_group(PALETTE pal, int *given, const CarGroup *group) {
  float h, s, v;
  rgb_to_hsv(group->colour, &h, &s, &v);
  for (int k = 0; k < PAL_CAR_GROUP; k++) {
    Rgb c = k == 0 ? group->colour : hsv_to_rgb(h + group->hue_step * k, s, v * (1 - group->value_step * k));
    set_entry(pal, given, group->first + k, c);
  }
}

// CIE L*a*b* (D65) to the screen's sRGB, or -1 in r when the colour lies outside what it shows.
static float srgb_channel(float linear) {
  return linear <= 0.0031308f ? 12.92f * linear : 1.055f * powf(linear, 1 / 2.4f) - 0.055f;
}

static float lab_inverse(float t) { return t > 6.0f / 29 ? t * t * t : 3 * (6.0f / 29) * (6.0f / 29) * (t - 4.0f / 29); }

static int lab_to_rgb(float l, float a, float b, Rgb *out) {
  float fy = (l + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
  float x = 0.95047f * lab_inverse(fx), y = lab_inverse(fy), z = 1.08883f * lab_inverse(fz);
  float lin[3] = {3.2406f * x - 1.5372f * y - 0.4986f * z, -0.9689f * x + 1.8758f * y + 0.0415f * z,
                  0.0557f * x - 0.2040f * y + 1.0570f * z};
  int c[3];
  for (int i = 0; i < 3; i++) {
    if (lin[i] < -0.0005f || lin[i] > 1.0005f) return 0;
    c[i] = (int)lroundf(255 * srgb_channel(fminf(fmaxf(lin[i], 0), 1)));
  }
  *out = {c[0], c[1], c[2]};
  return 1;
}

// The colour of lightness l at `hue`, with as much of `chroma` as the screen can show there.
static Rgb paint_colour(float l, float chroma, float hue) {
  float rad = hue * (float)M_PI / 180;
  Rgb c = {0, 0, 0};
  for (float k = chroma; k >= 0; k -= 0.5f)
    if (lab_to_rgb(l, k * cosf(rad), k * sinf(rad), &c)) return c;
  lab_to_rgb(l, 0, 0, &c);
  return c;
}

static void set_paint_group(PALETTE pal, int *given, const PaintGroup *group) {
  for (int k = 0; k < PAL_CAR_GROUP; k++)
    set_entry(pal, given, group->first + k, paint_colour(group->lightness, group->chroma, group->hue + PAINT_HUE_STEP * k));
}

// Role entries first (a role may be listed under two names with one colour), then the art.
static void set_roles(PALETTE pal, int *given) {
  for (const RoleColour &role : ROLE_COLOURS) {
    if (given[role.index]) continue;
    set_entry(pal, given, role.index, role.colour);
  }
}

// The minimap colours come from the table of cell kinds; the palette must have made each one.
static void check_minimap_roles(const int *given) {
  for (const CellKind &kind : CELL_KINDS) {
    int colour = kind.minimap_colour;
    if (colour > 0 && !given[colour]) {
      fprintf(stderr, "assetgen: minimap colour %d of cell %d has no palette entry\n", colour, kind.code);
      exit(1);
    }
  }
}

void build_game_palette(PALETTE pal) {
  int given[256] = {0};
  set_roles(pal, given);
  check_minimap_roles(given);
  for (const Ramp &ramp : RAMPS) set_ramp(pal, given, &ramp);
  for (const CarGroup &group : CAR_GROUPS) set_car_group(pal, given, &group);
  for (const PaintGroup &group : PAINT_GROUPS) set_paint_group(pal, given, &group);
  for (int i = 0; i < 256; i++)
    if (!given[i]) {
      fprintf(stderr, "assetgen: palette index %d has no colour\n", i);
      exit(1);
    }
}
