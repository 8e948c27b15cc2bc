// The cell kinds: what each cell code 0 to 30 is, in one table that the race, the display, the
// options menu, the track compiler, the editor and the asset generator all read. The codes are
// fixed by the map file; everything else about a code is said here and nowhere else.
#pragma once

// Cell classes: what a code means to the race, the renderer and the minimap.
enum CellClass {
  CLASS_EMPTY,
  CLASS_ROAD,
  CLASS_SLOW,
  CLASS_VERY_SLOW,
  CLASS_START,
  CLASS_RAMP,
  CLASS_SPIN,
  CLASS_SWERVE,
  CLASS_BOOST,
  CLASS_BARRIER,
  CLASS_CRAWL,
  CLASS_MARKER
};

// What the ground does to a car that lands or drives on it.
enum TerrainEffect {
  EFFECT_NONE,
  EFFECT_ROAD,      // full top speed
  EFFECT_SLOW,      // lower top speed
  EFFECT_VERY_SLOW, // much lower top speed
  EFFECT_JUMP,      // starts a jump
  EFFECT_SPIN,      // starts a spin
  EFFECT_SWERVE,    // turns the car a random amount to the right, lower top speed
  EFFECT_BOOST,     // sudden high speed
  EFFECT_BARRIER,   // pushes the car back out of the cell and stops it
  EFFECT_CRAWL      // slowed to a crawl
};

// The sides of a road tile that carry a kerb, as bits.
enum KerbSide { KERB_N = 1, KERB_E = 2, KERB_S = 4, KERB_W = 8 };

// Which way a ramp or a boost points: quarter turns clockwise from up the screen.
enum Heading { HEADING_UP, HEADING_RIGHT, HEADING_DOWN, HEADING_LEFT };

// The five settings of the off-road grounds, each a slow ground and a very slow neighbour that
// looks worse.
enum Setting { NO_SETTING = -1, SETTING_MEADOW, SETTING_DESERT, SETTING_SNOW, SETTING_FOREST, SETTING_DOCKS, SETTING_COUNT };

struct CellColour {
  int r, g, b; // 0..255
};

struct CellKind {
  int code;
  const char *name;    // as the legend, the editor, the compiler's messages and the track guide say it
  int cell_class;      // CellClass
  int effect;          // TerrainEffect
  int picture;         // its track.dat entry; 0 when nothing is drawn
  int minimap_colour;  // palette index in the options menu's minimap; -1 when not drawn
  int road_surface;    // -1 when a road's kerbs run around it rather than along it
  int in_legend;       // -1 when a track source's legend may name it; the compiler places the rest
  const char *symbols; // the grid symbols it takes, the first free one: a legend's, or the compiler's own
  int kerbs;           // a road tile's kerbed sides (KerbSide bits)
  int heading;         // a ramp's or a boost's Heading
  int setting;         // a ground's Setting, NO_SETTING for every other kind
  int partner;         // the other ground of its setting; 0 for every other kind
  CellColour look;     // the colour as the eye takes it in: a ground's picture's mean, near enough
};

// Codes 0 to 30 in order, then the one kind every checkpoint marker (31 to 255) shares.
constexpr int CELL_KIND_COUNT = 31;

// The minimap groups swerve with the boosts and the crawl patch with barriers, while the race
// tells them apart.
constexpr CellKind CELL_KINDS[CELL_KIND_COUNT + 1] = {
    // code, name, class, effect, picture, minimap, road surface, in legend, symbols, kerbs, heading, setting, partner, look
    {0, "nothing", CLASS_EMPTY, EFFECT_NONE, 0, -1, 0, -1, "_", 0, 0, NO_SETTING, 0, {0, 0, 0}},
    {1, "road", CLASS_ROAD, EFFECT_ROAD, 1, 0, -1, 0, "#", 0, 0, NO_SETTING, 0, {104, 104, 112}},
    {2, "road, kerb north", CLASS_ROAD, EFFECT_ROAD, 2, 0, -1, 0, "", KERB_N, 0, NO_SETTING, 0, {104, 104, 112}},
    {3, "road, kerb east", CLASS_ROAD, EFFECT_ROAD, 3, 0, -1, 0, "", KERB_E, 0, NO_SETTING, 0, {104, 104, 112}},
    {4, "road, kerb south", CLASS_ROAD, EFFECT_ROAD, 4, 0, -1, 0, "", KERB_S, 0, NO_SETTING, 0, {104, 104, 112}},
    {5, "road, kerb west", CLASS_ROAD, EFFECT_ROAD, 5, 0, -1, 0, "", KERB_W, 0, NO_SETTING, 0, {104, 104, 112}},
    {6, "road, kerbs north and east", CLASS_ROAD, EFFECT_ROAD, 6, 0, -1, 0, "", KERB_N | KERB_E, 0, NO_SETTING, 0, {104, 104, 112}},
    {7, "road, kerbs south and east", CLASS_ROAD, EFFECT_ROAD, 7, 0, -1, 0, "", KERB_S | KERB_E, 0, NO_SETTING, 0, {104, 104, 112}},
    {8, "road, kerbs south and west", CLASS_ROAD, EFFECT_ROAD, 8, 0, -1, 0, "", KERB_S | KERB_W, 0, NO_SETTING, 0, {104, 104, 112}},
    {9, "road, kerbs north and west", CLASS_ROAD, EFFECT_ROAD, 9, 0, -1, 0, "", KERB_N | KERB_W, 0, NO_SETTING, 0, {104, 104, 112}},
    {10, "meadow grass", CLASS_SLOW, EFFECT_SLOW, 10, 5, 0, -1, ".", 0, 0, SETTING_MEADOW, 14, {73, 142, 50}},
    {11, "packed sand", CLASS_SLOW, EFFECT_SLOW, 11, 5, 0, -1, ",", 0, 0, SETTING_DESERT, 15, {174, 138, 83}},
    {12, "snow", CLASS_SLOW, EFFECT_SLOW, 12, 5, 0, -1, "*", 0, 0, SETTING_SNOW, 16, {136, 145, 168}},
    {13, "forest floor", CLASS_SLOW, EFFECT_SLOW, 13, 5, 0, -1, "'", 0, 0, SETTING_FOREST, 17, {106, 80, 43}},
    {14, "marsh", CLASS_VERY_SLOW, EFFECT_VERY_SLOW, 14, 8, 0, -1, "s", 0, 0, SETTING_MEADOW, 10, {41, 75, 55}},
    {15, "dunes", CLASS_VERY_SLOW, EFFECT_VERY_SLOW, 15, 8, 0, -1, "d", 0, 0, SETTING_DESERT, 11, {147, 111, 63}},
    {16, "snowdrifts", CLASS_VERY_SLOW, EFFECT_VERY_SLOW, 16, 8, 0, -1, "p", 0, 0, SETTING_SNOW, 12, {108, 121, 149}},
    {17, "undergrowth", CLASS_VERY_SLOW, EFFECT_VERY_SLOW, 17, 8, 0, -1, "o", 0, 0, SETTING_FOREST, 13, {44, 53, 20}},
    {18, "quay concrete", CLASS_SLOW, EFFECT_SLOW, 18, 2, 0, -1, "h", 0, 0, SETTING_DOCKS, 19, {145, 139, 131}},
    {19, "shallows", CLASS_VERY_SLOW, EFFECT_VERY_SLOW, 19, 9, 0, -1, "g", 0, 0, SETTING_DOCKS, 18, {52, 79, 125}},
    {20, "start line", CLASS_START, EFFECT_ROAD, 20, 7, -1, 0, "S", 0, 0, NO_SETTING, 0, {255, 255, 255}},
    {21, "ramp up", CLASS_RAMP, EFFECT_JUMP, 21, 15, -1, -1, "^", 0, HEADING_UP, NO_SETTING, 0, {255, 140, 0}},
    {22, "ramp right", CLASS_RAMP, EFFECT_JUMP, 22, 15, -1, -1, ">", 0, HEADING_RIGHT, NO_SETTING, 0, {255, 140, 0}},
    {23, "oil", CLASS_SPIN, EFFECT_SPIN, 23, 32, -1, -1, "O", 0, 0, NO_SETTING, 0, {110, 80, 110}},
    {24, "ice", CLASS_SWERVE, EFFECT_SWERVE, 24, 54, -1, -1, "i", 0, 0, NO_SETTING, 0, {0, 200, 220}},
    {25, "boost up", CLASS_BOOST, EFFECT_BOOST, 25, 54, -1, -1, "u", 0, HEADING_UP, NO_SETTING, 0, {230, 70, 210}},
    {26, "boost right", CLASS_BOOST, EFFECT_BOOST, 26, 54, -1, -1, "r", 0, HEADING_RIGHT, NO_SETTING, 0, {230, 70, 210}},
    {27, "boost down", CLASS_BOOST, EFFECT_BOOST, 27, 54, -1, -1, "v", 0, HEADING_DOWN, NO_SETTING, 0, {230, 70, 210}},
    {28, "boost left", CLASS_BOOST, EFFECT_BOOST, 28, 54, -1, -1, "l", 0, HEADING_LEFT, NO_SETTING, 0, {230, 70, 210}},
    {29, "barrier", CLASS_BARRIER, EFFECT_BARRIER, 29, 255, 0, -1, "X", 0, 0, NO_SETTING, 0, {220, 0, 0}},
    {30, "mud", CLASS_CRAWL, EFFECT_CRAWL, 30, 255, -1, -1, "m", 0, 0, NO_SETTING, 0, {140, 56, 32}},
    // Every marker: road once the race has read it, so it looks like road to the compiler too.
    {31, "checkpoint marker", CLASS_MARKER, EFFECT_NONE, 0, -1, -1, 0, "0123456789", 0, 0, NO_SETTING, 0, {104, 104, 112}},
};

// The kind of any code: 0 to 30 their own, 31 to 255 the markers', anything else nothing.
constexpr const CellKind *cell_kind(int code) {
  if (code < 0 || code > 255) return &CELL_KINDS[0];
  return &CELL_KINDS[code < CELL_KIND_COUNT ? code : CELL_KIND_COUNT];
}

// The kind of a ground code (10 to 19); null for any other code.
constexpr const CellKind *ground_of(int code) {
  const CellKind *kind = cell_kind(code);
  return kind->setting != NO_SETTING ? kind : nullptr;
}

// The ground of setting s, slow (worse 0) or very slow (worse 1).
constexpr const CellKind *setting_ground(int setting, int worse) {
  for (const CellKind &k : CELL_KINDS)
    if (k.setting == setting && (k.cell_class == CLASS_VERY_SLOW) == (worse != 0)) return &k;
  return nullptr;
}

// The road tile with exactly these kerbs; 0 when none has them (kerbs on opposite sides).
constexpr int road_tile_with_kerbs(int kerbs) {
  for (const CellKind &k : CELL_KINDS)
    if (k.cell_class == CLASS_ROAD && k.kerbs == kerbs) return k.code;
  return 0;
}

// The first and last code of a class among 0 to 30.
constexpr int first_code_of(int cell_class) {
  for (const CellKind &k : CELL_KINDS)
    if (k.cell_class == cell_class) return k.code;
  return -1;
}
constexpr int last_code_of(int cell_class) {
  int last = -1;
  for (const CellKind &k : CELL_KINDS)
    if (k.cell_class == cell_class && k.code < CELL_KIND_COUNT) last = k.code;
  return last;
}

constexpr int cell_kinds_in_order() {
  for (int i = 0; i <= CELL_KIND_COUNT; i++)
    if (CELL_KINDS[i].code != i) return 0;
  return 1;
}
static_assert(cell_kinds_in_order(), "the cell kinds are listed by code");
