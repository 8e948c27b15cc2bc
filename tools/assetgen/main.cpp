// assetgen: `assetgen art GLYPHS OUT` paints every picture, the palette and the font grids into
// OUT; `assetgen sheets GAME OUT` makes contact sheets of the datafiles in GAME;
// `assetgen icons GAME OUT SIZE...` draws the desktop icons from the datafiles in GAME; `assetgen
// fix-datafile FILE` makes a packed datafile's palettes the same bytes on every run.
#include "assetgen.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "shell/assets.h"

static PALETTE game_pal;

static std::string numbered(const char *stem, int n, const char *ext) {
  char name[64];
  snprintf(name, sizeof name, "%s%d%s", stem, n, ext);
  return name;
}

static void save_and_free(BITMAP *b, const std::string &path) {
  save_picture(b, path, game_pal);
  destroy_bitmap(b);
}

// The palette as a 16 x 16 picture of its own entries, which `dat -t PAL` reads back exactly.
static void write_palette(const std::string &out) {
  BITMAP *b = create_bitmap(16, 16);
  for (int i = 0; i < 256; i++) putpixel(b, i % 16, i / 16, i);
  save_and_free(b, out + "/palette.pcx");
}

// A one-byte file: the smallest object `dat` accepts, for the catalogue's unused entries.
static void write_filler(const std::string &path) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f || fputc(0, f) == EOF || fclose(f) != 0) {
    fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
    exit(1);
  }
}

static void load_fonts(const std::string &glyph_file, ArtFonts *fonts) {
  read_glyph_set(glyph_file, &fonts->small);
  stretch_glyph_set(&fonts->small, &fonts->menu);
  double_glyph_set(&fonts->small, &fonts->big);
}

static void write_race_art(const std::string &out, const ArtFonts *fonts) {
  // Odd slots drive design 1, even slots design 0.
  for (int f = 0; f < CAR_FRAME_COUNT; f++) {
    save_and_free(paint_car(1, f), out + numbered("/car_odd_", f, ".pcx"));
    save_and_free(paint_car(0, f), out + numbered("/car_even_", f, ".pcx"));
  }
  for (int place = 1; place <= 6; place++) save_and_free(paint_badge(place, fonts), out + numbered("/place_", place, ".pcx"));
  write_filler(out + "/unused_18.bin");
  write_filler(out + "/unused_19.bin");
}

static void write_track_art(const std::string &out) {
  write_palette(out);
  for (const CellKind &kind : CELL_KINDS)
    if (kind.picture) save_and_free(paint_cell(kind.code), out + numbered("/cell_", kind.picture, ".pcx"));
}

static void write_bigpics_art(const std::string &out, const ArtFonts *fonts) {
  save_and_free(font_grid(&fonts->menu), out + "/menu_font.pcx");
  save_and_free(font_grid(&fonts->big), out + "/big_font.pcx");
  save_and_free(paint_menu_background(fonts), out + "/menu_background.pcx");
  save_and_free(paint_records_background(fonts), out + "/records_background.pcx");
  save_and_free(paint_title_background(fonts), out + "/title_background.pcx");
  for (int piece = 1; piece <= 5; piece++)
    save_and_free(paint_title_piece(piece, fonts), out + numbered("/title_piece_", piece, ".pcx"));
  save_and_free(paint_title_drop_picture(fonts), out + "/title_drop_picture.pcx");
}

// The icon sizes of the command line, each between 1 and 1024 pixels.
static int draw_icons(const char *game_dir, const char *out_dir, int count, char **args) {
  std::vector<int> sizes;
  for (int i = 0; i < count; i++) {
    int size = atoi(args[i]);
    if (size < 1 || size > 1024) {
      fprintf(stderr, "assetgen: icon size %s is not a size\n", args[i]);
      return 2;
    }
    sizes.push_back(size);
  }
  return make_icons(game_dir, out_dir, sizes.data(), count);
}

static int usage() {
  fprintf(stderr, "usage: assetgen art GLYPH_FILE OUT_DIR | sheets GAME_DIR OUT_DIR | icons GAME_DIR OUT_DIR SIZE... | "
                  "fix-datafile FILE\n");
  return 2;
}

int main(int argc, char **argv) {
  if (argc == 3 && strcmp(argv[1], "fix-datafile") == 0) return zero_palette_padding(argv[2]);
  int icons = argc >= 5 && strcmp(argv[1], "icons") == 0;
  if (argc != 4 && !icons) return usage();
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
    fprintf(stderr, "assetgen: cannot start Allegro\n");
    return 1;
  }
  set_color_depth(8);
  build_game_palette(game_pal);
  if (strcmp(argv[1], "sheets") == 0) return make_contact_sheets(argv[2], argv[3]);
  if (icons) return draw_icons(argv[2], argv[3], argc - 4, argv + 4);
  if (strcmp(argv[1], "art") != 0) return usage();
  static ArtFonts fonts;
  load_fonts(argv[2], &fonts);
  write_race_art(argv[3], &fonts);
  write_track_art(argv[3]);
  write_bigpics_art(argv[3], &fonts);
  return 0;
}
