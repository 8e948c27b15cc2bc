// The game palette: one table of every colour with the reason it sits where it does.
#include "assetgen.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "display/display.h"
#include "frontend/frontend.h"
#include "tools/grounds.h"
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

// A car colour group: the colour itself, then four neighbours a computer car's tint can pick.
// Each step turns the hue a little and darkens a little, so a tinted car reads as a sister car in
// a slightly different paint rather than as noise, and shade order between groups is kept.
struct CarGroup {
  int first;
  Rgb colour;
  float hue_step;   // degrees per step
  float value_step; // fraction of brightness lost per step
  const char *reason;
};

// The colour the grounds table gives a ground.
static constexpr Rgb ground_rgb(int code) {
  return {ground_of(code)->colour.r, ground_of(code)->colour.g, ground_of(code)->colour.b};
}

// Colours at indices the game's own code draws with.
struct RoleColour {
  int index;
  Rgb colour;
  const char *reason;
};

static const RoleColour ROLE_COLOURS[] = {
    {PAL_TRANSPARENT, {0, 0, 0}, "black: the transparent colour and the empty world"},
    {MENU_BRIGHT_COLOUR, {255, 255, 255}, "white: highlighted menu row, values, race texts"},
    {MENU_DIM_COLOUR, {255, 184, 0}, "amber: the other menu rows, another hue than the white one"},
    {DIVIDER_COLOUR, {255, 184, 0}, "the same amber: split-screen divider, countdown over its shadow"},
    {RECORD_HEADING_COLOUR, {255, 204, 56}, "gold: record headings"},
    {RECORD_WINS_COLOUR, {120, 250, 130}, "lime: win counts"},
    {RECORD_LINE_COLOUR, {150, 226, 255}, "pale aqua: ranking and best-lap lines"},
    // The minimap gives one colour to the four slow grounds 10-13 and one to the four very slow
    // ones 14-17, whatever their settings: a light and a dark earth that sit with each of them.
    {minimap_colour(CELL_SLOW_FIRST), {132, 150, 96}, "minimap slow ground 10-13: light olive"},
    {minimap_colour(CELL_VERY_SLOW_FIRST), {108, 100, 84}, "minimap very slow ground 14-17: umber"},
    {minimap_colour(CELL_SLOW_EXTRA), ground_rgb(CELL_SLOW_EXTRA), "minimap slow ground 18, as its picture"},
    {minimap_colour(CELL_VERY_SLOW_EXTRA), {70, 108, 160}, "minimap very slow 19: the shallows' blue, lighter to show on the black"},
    {minimap_colour(CELL_START), {236, 50, 50}, "minimap start line: red on the black road"},
    {minimap_colour(CELL_SPIN), {176, 90, 240}, "minimap oil: violet"},
    {minimap_colour(CELL_BOOST_FIRST), {60, 214, 255}, "minimap boosts and ice: cyan, apart from amber ramps"},
};

static_assert(COUNTDOWN_SHADOW_COLOUR == PAL_OUTLINE, "the countdown's shadow is the darkest opaque colour");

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
    {PAL_SPARE, PAL_SPARE_COUNT, {40, 40, 48}, {200, 200, 210}, "greys nothing paints with yet"},
    {PAL_SUN, PAL_SUN_COUNT, {255, 220, 90}, {255, 100, 110}, "sun, top to bottom"},
};

// One livery per car slot: the body's middle shade and the stripe painted over it. Slots that race
// side by side get hues far apart; slots of one design (every other slot) differ most of all.
struct Livery {
  Rgb body;
  Rgb stripe;
  const char *reason;
};

static const Livery LIVERIES[LIVERY_COUNT] = {
    {{206, 36, 36}, {244, 244, 248}, "slot 0, player 1: red with white stripes"},
    {{32, 92, 212}, {244, 244, 248}, "slot 1, player 2 or the first rival: blue"},
    {{240, 200, 24}, {30, 30, 36}, "slot 2: yellow with black stripes"},
    {{64, 196, 36}, {244, 244, 248}, "slot 3: green"},
    {{226, 230, 238}, {214, 28, 40}, "slot 4: white with red stripes"},
    {{248, 128, 24}, {30, 30, 36}, "slot 5: orange"},
    {{140, 60, 210}, {255, 204, 40}, "slot 6: purple with gold stripes"},
};

// The five body shades of a livery, lit from the top left: toward white for the highlight and the
// light side, toward black for the shaded side and the outline.
static const float LIVERY_SHADE[LIVERY_LEVELS - 1] = {0.5f, 0.22f, 0.0f, -0.3f, -0.52f};

static const CarGroup CAR_GROUPS[] = {
    {PAL_TYRE, {32, 32, 36}, 2, 0.03f, "tyre rubber: tints stay rubber"},
    {PAL_TREAD, {74, 74, 82}, 2, 0.03f, "tread highlight"},
    {PAL_GLASS_DARK, {26, 40, 70}, 6, 0.04f, "tinted glass"},
    {PAL_GLASS_LIGHT, {140, 190, 236}, 6, 0.04f, "glass reflection"},
    {PAL_LAMP, {255, 238, 120}, 5, 0.02f, "lamps and flame core"},
    {PAL_FLAME, {255, 118, 30}, 5, 0.04f, "flame and tail lights"},
    {PAL_CHROME, {206, 212, 224}, 4, 0.04f, "metal trim"},
    {PAL_CAR_OUTLINE, {12, 10, 16}, 3, 0.0f, "car outline"},
    {PAL_ACCENT, {255, 204, 40}, 6, 0.03f, "gold accents"},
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

static void set_liveries(PALETTE pal, int *given) {
  for (int slot = 0; slot < LIVERY_COUNT; slot++) {
    const Livery *l = &LIVERIES[slot];
    for (int level = 0; level < LIVERY_LEVELS - 1; level++) {
      float t = LIVERY_SHADE[level];
      Rgb c = t >= 0 ? blend(l->body, Rgb{255, 255, 255}, t) : blend(l->body, Rgb{0, 0, 0}, -t);
      set_entry(pal, given, livery_colour(slot, level), c);
    }
    set_entry(pal, given, livery_colour(slot, LIVERY_LEVELS - 1), l->stripe);
  }
}

// Role entries first (a role may be listed under two names with one colour), then the art.
static void set_roles(PALETTE pal, int *given) {
  for (const RoleColour &role : ROLE_COLOURS) {
    if (given[role.index]) continue;
    set_entry(pal, given, role.index, role.colour);
  }
}

// The minimap colours come from the track code's table; the palette must have made each one.
static void check_minimap_roles(const int *given) {
  for (int code = CELL_ROAD_FIRST; code <= CELL_CRAWL; code++) {
    int colour = minimap_colour(code);
    if (colour > 0 && !given[colour]) {
      fprintf(stderr, "assetgen: minimap colour %d of cell %d has no palette entry\n", colour, code);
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
  set_liveries(pal, given);
  for (int i = 0; i < 256; i++)
    if (!given[i]) {
      fprintf(stderr, "assetgen: palette index %d has no colour\n", i);
      exit(1);
    }
}
