// Contact sheets: the finished datafiles laid out as a person judges them, each screen composed
// the way the game composes it.
#include "assetgen.h"

#include <cstdio>
#include <cstring>

#include "display/display.h"
#include "frontend/frontend.h"
#include "shell/assets.h"
#include "tools/trackc/trackc.h"
#include "track/track.h"

// Draws sample screens and labelled grids from the built datafiles and writes them out as BMP
// pictures. make_contact_sheets loads the three datafiles into the shared pointers below, and the
// sheet functions then read pictures, fonts and the palette through them, so nothing here may run
// before that load or after the unload. Each sheet function returns a new bitmap that save_sheet
// writes and destroys. The made-up track feeds both the race frame and the small map on the menu
// sheet, and a single tint table is refilled for each tinted car.
static DATAFILE *sheet_race, *sheet_track, *sheet_bigpics;

static BITMAP *race_pic(int i) { return (BITMAP *)sheet_race[i].dat; }
static BITMAP *cell_pic(int code) { return (BITMAP *)sheet_track[code].dat; }
static BITMAP *big_pic(int i) { return (BITMAP *)sheet_bigpics[i].dat; }
static FONT *sheet_font(int i) { return (FONT *)sheet_bigpics[i].dat; }

// Takes ownership of `b`: it is destroyed whether or not the write worked, so the caller must not
// use it again. The palette comes from sheet_track, which must still be loaded. Returns 0 when
// written and 1 when not, so that results can be joined with |=.
static int save_sheet(BITMAP *b, const std::string &out, const char *name) {
  std::string path = out + "/" + name + ".bmp";
  int failed = save_bmp(path.c_str(), b, (RGB *)sheet_track[GAME_PALETTE].dat);
  destroy_bitmap(b);
  if (failed) fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
  return failed ? 1 : 0;
}

// The masked stretch skips pixels of colour 0, so the sheet's ground shows through the holes of a
// picture.
static void blit_scaled(BITMAP *from, BITMAP *to, int x, int y, int scale) {
  masked_stretch_blit(from, to, 0, 0, from->w, from->h, x, y, from->w * scale, from->h * scale);
}

static void caption(BITMAP *b, const char *text, int x, int y) { textout_ex(b, font, text, x, y, PAL_WHITE, -1); }

// ---- a small track, one screen of cells ---------------------------------

// One screen (20 x 15 cells) of a made-up track: '#' road, with its kerbs picked from the
// neighbours as the track compiler does, and every other cell kind by its own symbol.
static const char *const MOCK_TRACK[15] = {
    "XXXgggg.....,,,,,,,,",
    "X##################,",
    "X###rr#########OO##,",
    "X##################,",
    ".###............###,",
    ".#^#.**sssddd...###,",
    ".###.**sspppo...#i#g",
    ".###.''.ssoo....###g",
    ".#S#.''......hhh###g",
    ".###.........hhh#v#g",
    ".###............###g",
    ".##################g",
    ".####mm######ll##>#g",
    ".##################g",
    "...................g",
};

// Road and marker kinds are passed over, and a symbol that matches none of the remaining kinds
// comes back as ROAD_PLAIN. Only the first symbol of a kind is compared.
static int mock_code_of(char c) {
  for (const CellKind &kind : CELL_KINDS)
    if (kind.cell_class != CLASS_ROAD && kind.cell_class != CLASS_MARKER && kind.symbols[0] == c) return kind.code;
  return ROAD_PLAIN;
}

static int mock_is_road(int x, int y) {
  // Outside the grid counts as not road, so road at the border would get a kerb there. The test
  // must come before MOCK_TRACK is indexed, because the neighbours of border cells lie outside it.
  if (x < 0 || y < 0 || x >= 20 || y >= 15) return 0;
  return is_road_surface(mock_code_of(MOCK_TRACK[y][x]));
}

// The compiler's kerb rule; road too narrow for it (which the compiler refuses) stays plain.
static int mock_cell(int x, int y) {
  char c = MOCK_TRACK[y][x];
  if (c != cell_kind(ROAD_PLAIN)->symbols[0]) return mock_code_of(c);
  // The order is above, right, below, left, with 1 where there is no road. Cell (1, 1) has 'X'
  // above and to the left and '#' on the other two sides, so if 'X' is no road surface the call is
  // (1, 0, 0, 1). A result of 0 means no tile fits.
  int tile = road_tile_for_kerbs(!mock_is_road(x, y - 1), !mock_is_road(x + 1, y), !mock_is_road(x, y + 1),
                                 !mock_is_road(x - 1, y));
  return tile ? tile : ROAD_PLAIN;
}

// A tint table as a race makes one: each colour moved up by 0 to 4.
static COLOR_MAP sheet_tint;
static void make_tint(int seed) {
  for (int i = 0; i < 255; i++) sheet_tint.data[0][i] = (unsigned char)((i + hash3(i, seed, 500) % 5) % 256);
  // Colour 255 is turned into 0, which the masked drawing of the finished car then leaves out. The
  // loop stops at 254 for this reason; there a shift of 4 gives 258 % 256 = 2.
  sheet_tint.data[0][255] = 0;
}

// A car picture as a race draws it: through a tint table when `tint_seed` is not 0.
static void paint_car_at(BITMAP *car, BITMAP *picture, int tint_seed) {
  if (!tint_seed) {
    draw_sprite(car, picture, 0, 0);
    return;
  }
  make_tint(tint_seed);
  // color_map is the library's global, so the previous table is put back after the one drawing
  // call that needs this one. Light level 0 selects data[0], the only row make_tint fills.
  COLOR_MAP *before = color_map;
  color_map = &sheet_tint;
  draw_lit_sprite(car, picture, 0, 0, 0);
  color_map = before;
}

// Car picture `entry`, tinted when `tint_seed` is not 0, turned by `angle`.
static void draw_car_at(BITMAP *b, int entry, int x, int y, int angle, int tint_seed) {
  BITMAP *car = create_bitmap(32, 32);
  // The car is drawn with colour 0 left out, so the scratch bitmap must start as all 0, or
  // leftover memory would show around the car once it is turned.
  clear_bitmap(car);
  paint_car_at(car, race_pic(entry), tint_seed);
  // The library counts 256 steps to a full turn: 64 is a quarter turn, 128 a half, and 250 is 6
  // steps short of a full one, about 8 degrees anticlockwise.
  rotate_scaled_sprite(b, car, x, y, itofix(angle), ftofix(1.0));
  destroy_bitmap(car);
}

// A race frame over the made-up track: cells, five cars (three tinted), the heads-up texts.
static BITMAP *track_sheet() {
  BITMAP *b = create_bitmap(640, 480);
  // 20 x 15 cells of 32 pixels cover exactly 640 x 480, so the bitmap needs no clearing first.
  for (int y = 0; y < 15; y++)
    for (int x = 0; x < 20; x++) blit(cell_pic(mock_cell(x, y)), b, 0, 0, x * 32, y * 32, 32, 32);
  draw_car_at(b, CAR_FRAMES_EVEN, 64, 200, 0, 0);
  draw_car_at(b, CAR_FRAMES_ODD + 1, 36, 240, 250, 0);
  draw_car_at(b, CAR_FRAMES_EVEN + 2, 250, 40, 64, 7);
  draw_car_at(b, CAR_FRAMES_ODD + 2, 300, 74, 60, 8);
  draw_car_at(b, CAR_FRAMES_EVEN + 1, 520, 270, 128, 9);
  textout_ex(b, sheet_font(BIG_FONT), "Lap 2/3", 5, 20, HUD_TEXT_COLOUR, -1);
  textout_ex(b, sheet_font(BIG_FONT), "0'41'27''", 5, 60, HUD_TEXT_COLOUR, -1);
  textout_ex(b, sheet_font(BIG_FONT), "car 2 Finished", 300, 45, HUD_TEXT_COLOUR, -1);
  textout_ex(b, sheet_font(BIG_FONT), "Press Enter", 213, 160, HUD_TEXT_COLOUR, -1);
  draw_sprite(b, race_pic(PLACE_ICON_2), 608, 10);
  hline(b, 0, 478, 640, DIVIDER_COLOUR);
  hline(b, 0, 479, 640, DIVIDER_COLOUR);
  return b;
}

// ---- sheets ---------------------------------------------------------------

static BITMAP *cells_sheet() {
  BITMAP *b = create_bitmap(6 * 104 + 8, 5 * 118 + 8);
  clear_to_color(b, PAL_PANEL + 2);
  for (const CellKind &kind : CELL_KINDS) {
    if (!kind.picture) continue;
    // Places go by picture number and not by table order, six to a row. The ninth picture has `at`
    // 8, so column 2 and row 1, at x 216 and y 126. The bitmap has room for `at` from 0 to 29.
    int at = kind.picture - CELL_PICTURE_FIRST;
    int x = 8 + (at % 6) * 104, y = 8 + (at / 6) * 118;
    blit_scaled(cell_pic(kind.picture), b, x, y, 3);
    char label[16];
    snprintf(label, sizeof label, "%d", kind.code);
    caption(b, label, x, y + 100);
  }
  return b;
}

// The eight pictures as they are, then both designs plain, as the players' cars are drawn, and
// through seven tint tables as later computer cars may be.
constexpr int SHEET_TINTS = 7;

static BITMAP *cars_sheet() {
  BITMAP *b = create_bitmap(8 * 136 + 8, 136 + 2 * 72 + 8);
  clear_to_color(b, PAL_ASPHALT + 3);
  for (int i = 0; i < 8; i++) blit_scaled(race_pic(i), b, 8 + i * 136, 8, 4);
  // Slot 0 is the plain car and slots 1 to 7 are tinted, with seeds 1 to 7 in the first row and 9
  // to 15 in the second, so no two cars share a seed. The bitmap is eight columns wide, so raising
  // SHEET_TINTS means widening it too.
  for (int row = 0; row < 2; row++)
    for (int slot = 0; slot <= SHEET_TINTS; slot++) {
      BITMAP *car = create_bitmap(32, 32);
      clear_bitmap(car);
      paint_car_at(car, race_pic(row ? CAR_FRAMES_ODD : CAR_FRAMES_EVEN), slot ? row * 8 + slot : 0);
      // A doubled car is 64 pixels wide and the pictures above are 128, so 32 more centres it
      // under its column.
      blit_scaled(car, b, 8 + slot * 136 + 32, 144 + row * 72, 2);
      destroy_bitmap(car);
    }
  return b;
}

static BITMAP *badges_sheet() {
  BITMAP *b = create_bitmap(6 * 112 + 8, 150);
  clear_to_color(b, PAL_ASPHALT + 3);
  for (int place = 1; place <= 6; place++) {
    BITMAP *badge = race_pic(place_icon_entry(place));
    blit_scaled(badge, b, 8 + (place - 1) * 112, 8, 3);
    draw_sprite(b, badge, 8 + (place - 1) * 112 + 30, 100);
  }
  return b;
}

static BITMAP *fonts_sheet() {
  BITMAP *b = create_bitmap(640, 420);
  clear_to_color(b, PAL_NAVY);
  blit(cell_pic(ROAD_PLAIN), b, 0, 0, 0, 0, 32, 32);
  // Only the right half is tiled, so long lines run from plain navy onto a picture ground. The
  // ground changes at the tile row at y 224, the first one not below 200.
  for (int y = 0; y < 420; y += 32)
    for (int x = 320; x < 640; x += 32) blit(cell_pic(y < 200 ? ROAD_PLAIN : 10), b, 0, 0, x, y, 32, 32);
  static const int COLOURS[] = {MENU_BRIGHT_COLOUR, MENU_DIM_COLOUR, RECORD_HEADING_COLOUR, RECORD_WINS_COLOUR,
                                RECORD_LINE_COLOUR};
  for (int i = 0; i < 5; i++) {
    textout_ex(b, sheet_font(MENU_FONT), "SOUND VOLUME  Arrow keys, Enterto Go", 8, 8 + i * 25, COLOURS[i], -1);
    textout_ex(b, sheet_font(BIG_FONT), "Lap 1/3 Best Lap 1'23''45''", 8, 140 + i * 25, COLOURS[i], -1);
  }
  textout_ex(b, sheet_font(BIG_FONT), "ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789", 8, 280, PAL_WHITE, -1);
  textout_ex(b, sheet_font(BIG_FONT), "abcdefghijklmnopqrstuvwxyz !?.,:;'\"()", 8, 305, PAL_WHITE, -1);
  textout_ex(b, sheet_font(MENU_FONT), "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789", 8, 340, PAL_WHITE, -1);
  textout_ex(b, sheet_font(MENU_FONT), "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", 8, 370, PAL_WHITE, -1);
  return b;
}

static BITMAP *title_sheet() {
  BITMAP *b = create_bitmap(640, 480);
  blit(big_pic(TITLE_BACKGROUND), b, 0, 0, 0, 0, 640, 480);
  textout_ex(b, sheet_font(BIG_FONT), TITLE_PROMPT, TITLE_PROMPT_X, TITLE_PROMPT_Y, TITLE_PROMPT_COLOUR, -1);
  draw_sprite(b, big_pic(TITLE_DROP_PICTURE), 106, 82);
  return b;
}

// The drop-in stages side by side: every piece where it stops, and the falling picture's trail.
static BITMAP *title_sequence_sheet() {
  BITMAP *b = create_bitmap(1280, 480);
  clear_bitmap(b);
  static const int PIECES[5] = {TITLE_PIECE_1, TITLE_PIECE_2, TITLE_PIECE_3, TITLE_PIECE_4, TITLE_PIECE_5};
  static const int PIECE_XS[5] = {10, 85, 185, 330, 455};
  for (int i = 0; i < 5; i++) draw_sprite(b, big_pic(PIECES[i]), PIECE_XS[i], 36 + i * 80);
  int y = -100, speed = 30;
  // Speed falls by 1 before each step, from 29 to -22. The picture goes down to y 335, then climbs
  // back and stops at 82, the height at which title_sheet draws it. The loop draws 52 copies.
  while (speed > -22) {
    speed--;
    y += speed;
    draw_sprite(b, big_pic(TITLE_DROP_PICTURE), 640 + 106, y);
  }
  return b;
}

static void draw_mock_minimap(BITMAP *b) {
  rectfill(b, 490, 325, 639, 474, 0);
  for (int y = 0; y < 15; y++)
    for (int x = 0; x < 20; x++) {
      // A negative colour means the cell is not drawn, and the black panel shows instead. rectfill
      // includes both corners, so 495 to 501 is a square of 7 pixels, and the last column ends at
      // 634, inside the panel.
      int colour = minimap_colour(mock_cell(x, y));
      if (colour >= 0) rectfill(b, 495 + x * 7, 340 + y * 7, 501 + x * 7, 346 + y * 7, colour);
    }
}

static BITMAP *menu_sheet() {
  BITMAP *b = create_bitmap(640, 480);
  blit(big_pic(MENU_BACKGROUND), b, 0, 0, 0, 0, 640, 480);
  static const char *const VALUES[12] = {"", "255", "128", "1 PLAYER", "Arrow keys, Enterto Go", "Joystick1",
                                         "1", "2", "3", "MEDIUM", "4", ""};
  // Labels, values and positions share the row number. Row 1 is drawn as the chosen one, and
  // menu_help[1] below is the help that goes with it, so the two must change together.
  for (int row = 0; row < 12; row++) {
    int y = MENU_FIRST_ROW_Y + MENU_ROW_SPACING * row;
    textout_ex(b, sheet_font(MENU_FONT), menu_labels[row], MENU_X, y, row == 1 ? MENU_BRIGHT_COLOUR : MENU_DIM_COLOUR, -1);
    textout_ex(b, sheet_font(MENU_FONT), VALUES[row], MENU_VALUE_X, y, MENU_BRIGHT_COLOUR, -1);
  }
  textout_ex(b, sheet_font(MENU_FONT), menu_help[1], MENU_X, MENU_HELP_Y, MENU_BRIGHT_COLOUR, -1);
  textout_ex(b, font, "Use Arrow keys and Enter To navigate thru the menu", MENU_X, MENU_HINT_Y, MENU_BRIGHT_COLOUR, -1);
  draw_mock_minimap(b);
  return b;
}

static BITMAP *records_sheet() {
  BITMAP *b = create_bitmap(640, 480);
  blit(big_pic(RECORDS_BACKGROUND), b, 0, 0, 0, 0, 640, 480);
  FONT *f = sheet_font(BIG_FONT);
  static const int BLOCK_X[3] = {10, 210, 410};
  for (int i = 0; i < 6; i++) {
    char text[64];
    snprintf(text, sizeof text, "P%d RECORD", i + 1);
    textout_ex(b, f, text, BLOCK_X[i % 3], i < 3 ? 100 : 210, RECORD_HEADING_COLOUR, -1);
    // Sample numbers that differ from block to block: 0, 3, 6, 2, 5, 1. The rankings further down
    // come out as 3, 4, 5, 1, 2.
    snprintf(text, sizeof text, " %d", (i * 3) % 7);
    textout_ex(b, f, text, BLOCK_X[i % 3], i < 3 ? 120 : 240, RECORD_WINS_COLOUR, -1);
  }
  for (int i = 0; i < 5; i++) {
    char text[64];
    snprintf(text, sizeof text, "Car%d Ranking %d", i + 1, (i + 2) % 5 + 1);
    textout_ex(b, f, text, RECORD_LINE_X, RECORD_FIRST_LINE_Y + RECORD_LINE_SPACING * i, RECORD_LINE_COLOUR, -1);
    snprintf(text, sizeof text, "Best Lap %d'%d''%d''", i % 2, 23 + i * 7, 45 + i);
    textout_ex(b, f, text, RECORD_LAP_X, RECORD_FIRST_LINE_Y + RECORD_LINE_SPACING * i, RECORD_LINE_COLOUR, -1);
  }
  return b;
}

static BITMAP *palette_sheet() {
  BITMAP *b = create_bitmap(16 * 24, 16 * 24);
  // Colour i sits in column i % 16 and row i / 16, so 37 is column 5, row 2. The squares cover the
  // whole bitmap.
  for (int i = 0; i < 256; i++) rectfill(b, (i % 16) * 24, (i / 16) * 24, (i % 16) * 24 + 23, (i / 16) * 24 + 23, i);
  return b;
}

DATAFILE *load_from(const std::string &dir, const char *name) {
  std::string path = dir + "/" + name;
  DATAFILE *d = load_datafile(path.c_str());
  if (!d) fprintf(stderr, "assetgen: cannot load %s\n", path.c_str());
  return d;
}

int make_contact_sheets(const std::string &game_dir, const std::string &out_dir) {
  // All three loads are tried before the check, so one run names every file that cannot be loaded.
  // The sheets draw with palette indexes and create_bitmap uses the current colour depth, so that
  // must be 8 bits by now.
  sheet_race = load_from(game_dir, "race.dat");
  sheet_track = load_from(game_dir, "track.dat");
  sheet_bigpics = load_from(game_dir, "bigpics.dat");
  if (!sheet_race || !sheet_track || !sheet_bigpics) return 1;
  int failed = save_sheet(cells_sheet(), out_dir, "cells");
  // |= still calls save_sheet after an earlier failure, so one sheet that cannot be written does
  // not stop the others, and the result is 1 if any failed.
  failed |= save_sheet(track_sheet(), out_dir, "track");
  failed |= save_sheet(cars_sheet(), out_dir, "cars");
  failed |= save_sheet(badges_sheet(), out_dir, "badges");
  failed |= save_sheet(fonts_sheet(), out_dir, "fonts");
  failed |= save_sheet(title_sheet(), out_dir, "title");
  failed |= save_sheet(title_sequence_sheet(), out_dir, "title_sequence");
  failed |= save_sheet(menu_sheet(), out_dir, "menu");
  failed |= save_sheet(records_sheet(), out_dir, "records");
  failed |= save_sheet(palette_sheet(), out_dir, "palette");
  unload_datafile(sheet_race);
  unload_datafile(sheet_track);
  unload_datafile(sheet_bigpics);
  return failed;
}
