// Pixel fonts: glyph files of '#' and '.' rows, smoothing to double size, Allegro's font grid.
#include "assetgen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

// Glyph pixels in the grid: any one colour other than 0 and 255 makes a mono font.
constexpr int GRID_INK = 1;
constexpr int GRID_BORDER = 255;
constexpr int GRID_COLUMNS = 16;

static void glyph_fault(const std::string &path, int line, const char *fault) {
  fprintf(stderr, "%s:%d: %s\n", path.c_str(), line, fault);
  exit(1);
}

// Reads the rows of one glyph into `g`; every row as wide as the first.
static void read_glyph_rows(std::ifstream &in, const std::string &path, int *line, int height, Glyph *g) {
  std::string row;
  for (int r = 0; r < height; r++) {
    if (!std::getline(in, row)) glyph_fault(path, *line, "file ends inside a glyph");
    (*line)++;
    // The first row sets the width for the rest. The limit is tested before the pixel loop, so an
    // overlong row stops the program before any of it is stored.
    if (r == 0) g->width = (int)row.size();
    if ((int)row.size() != g->width) glyph_fault(path, *line, "row width differs from the glyph's first row");
    if (g->width > GLYPH_MAX_WIDTH) glyph_fault(path, *line, "glyph too wide");
    for (int x = 0; x < g->width; x++) {
      if (row[x] != '#' && row[x] != '.') glyph_fault(path, *line, "rows hold only '#' and '.'");
      g->pixels[r][x] = row[x] == '#';
    }
  }
}

void read_glyph_set(const std::string &path, GlyphSet *set) {
  std::ifstream in(path);
  if (!in) glyph_fault(path, 0, "cannot open");
  // Height starts at zero, so a glyph placed before the height line is refused below. The spacing
  // line may be left out.
  memset(set, 0, sizeof *set);
  set->spacing = 1;
  int seen[GLYPH_COUNT] = {0};
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    line++;
    // Comments count only between glyphs: read_glyph_rows takes its own lines, so a pixel row
    // starting with '#' is not mistaken for one.
    if (text.empty() || text[0] == '#') continue;
    if (sscanf(text.c_str(), "height %d", &set->height) == 1) continue;
    if (sscanf(text.c_str(), "spacing %d", &set->spacing) == 1) continue;
    // The blank is named, since editors drop a trailing space.
    if (text == "glyph space") text = "glyph  ";
    if (text.compare(0, 6, "glyph ") != 0 || text.size() != 7) glyph_fault(path, line, "expected 'glyph C'");
    int c = (unsigned char)text[6];
    if (c < GLYPH_FIRST || c > GLYPH_LAST) glyph_fault(path, line, "glyph outside 32..126");
    // Both larger fonts have twice as many rows, so the design may fill at most half of
    // GLYPH_MAX_ROWS.
    if (set->height < 1 || set->height * 2 > GLYPH_MAX_ROWS) glyph_fault(path, line, "bad height");
    if (seen[c - GLYPH_FIRST]) glyph_fault(path, line, "glyph given twice");
    seen[c - GLYPH_FIRST] = 1;
    read_glyph_rows(in, path, &line, set->height, &set->glyphs[c - GLYPH_FIRST]);
  }
  for (int i = 0; i < GLYPH_COUNT; i++)
    if (!seen[i]) glyph_fault(path, line, "a glyph of 32..126 is missing");
}

// Blank outside the glyph, which lets smooth_double ask for the neighbours of edge pixels.
static int design_pixel(const Glyph *g, int height, int x, int y) {
  if (x < 0 || y < 0 || x >= g->width || y >= height) return 0;
  return g->pixels[y][x];
}

// Doubles a glyph, rounding its diagonals: each pixel's quarter takes a neighbour's value where
// two neighbours agree across that corner and the other two do not.
static void smooth_double(const Glyph *in, int height, Glyph *out) {
  out->width = in->width * 2;
  for (int y = 0; y < height; y++)
    for (int x = 0; x < in->width; x++) {
      int p = design_pixel(in, height, x, y);
      int a = design_pixel(in, height, x, y - 1), b = design_pixel(in, height, x + 1, y);
      int c = design_pixel(in, height, x - 1, y), d = design_pixel(in, height, x, y + 1);
      // Here a is above, b right, c left and d below. With ink at (0,0) and (1,1) only, the blank
      // pixel (1,0) has ink to its left and below, so just its lower-left quarter turns to ink and
      // fills the notch in the diagonal.
      out->pixels[2 * y][2 * x] = (c == a && c != d && a != b) ? a : p;
      out->pixels[2 * y][2 * x + 1] = (a == b && a != c && b != d) ? b : p;
      out->pixels[2 * y + 1][2 * x] = (d == c && d != b && c != a) ? c : p;
      out->pixels[2 * y + 1][2 * x + 1] = (b == d && b != a && d != c) ? d : p;
    }
}

// The two sets must be different objects, since the smoothing reads design pixels while it writes
// doubled ones.
void double_glyph_set(const GlyphSet *design, GlyphSet *out) {
  *out = *design;
  out->height = design->height * 2;
  out->spacing = design->spacing * 2;
  for (int i = 0; i < GLYPH_COUNT; i++) smooth_double(&design->glyphs[i], design->height, &out->glyphs[i]);
}

// Every row twice: strokes of the bold design come out two pixels thick both ways.
void stretch_glyph_set(const GlyphSet *design, GlyphSet *out) {
  *out = *design;
  // Widths and spacing stay as copied, so letters grow only taller. Output rows 6 and 7 both come
  // from design row 3.
  out->height = design->height * 2;
  for (int i = 0; i < GLYPH_COUNT; i++)
    for (int y = 0; y < out->height; y++)
      memcpy(out->glyphs[i].pixels[y], design->glyphs[i].pixels[y / 2], GLYPH_MAX_WIDTH);
}

// The advance from one glyph to the next, shared by the grid's boxes and the text functions so
// that they agree. `i` counts from GLYPH_FIRST and is no character code.
static int box_width(const GlyphSet *set, int i) { return set->glyphs[i].width + set->spacing; }

static int grid_row_width(const GlyphSet *set, int row) {
  int w = 1;
  for (int i = row * GRID_COLUMNS; i < (row + 1) * GRID_COLUMNS && i < GLYPH_COUNT; i++) w += box_width(set, i) + 1;
  return w;
}

BITMAP *font_grid(const GlyphSet *set) {
  // Rounds up so that a part-filled last row is counted: 95 glyphs give 110 / 16 = 6 rows.
  int rows = (GLYPH_COUNT + GRID_COLUMNS - 1) / GRID_COLUMNS;
  int width = 0;
  for (int r = 0; r < rows; r++) width = grid_row_width(set, r) > width ? grid_row_width(set, r) : width;
  BITMAP *grid = create_bitmap(width, 1 + rows * (set->height + 1));
  clear_to_color(grid, GRID_BORDER);
  for (int i = 0; i < GLYPH_COUNT; i++) {
    int row = i / GRID_COLUMNS, x = 1;
    for (int j = row * GRID_COLUMNS; j < i; j++) x += box_width(set, j) + 1;
    int y = 1 + row * (set->height + 1);
    // rectfill includes both corners, hence the -1. The box covers the spacing too, so that blank
    // strip becomes part of the character.
    rectfill(grid, x, y, x + box_width(set, i) - 1, y + set->height - 1, 0);
    const Glyph *g = &set->glyphs[i];
    for (int gy = 0; gy < set->height; gy++)
      for (int gx = 0; gx < g->width; gx++)
        if (g->pixels[gy][gx]) putpixel(grid, x + gx, y + gy, GRID_INK);
  }
  return grid;
}

// Skips the characters draw_glyph_text skips, so x plus this width is where that function ends.
// The spacing after the last glyph is included.
int glyph_text_width(const GlyphSet *set, const char *text) {
  int w = 0;
  for (const char *p = text; *p; p++) {
    int c = (unsigned char)*p;
    if (c >= GLYPH_FIRST && c <= GLYPH_LAST) w += box_width(set, c - GLYPH_FIRST);
  }
  return w;
}

// Paints ink pixels only and leaves the background between them. The result is the x for text that
// continues the line.
int draw_glyph_text(BITMAP *bmp, const GlyphSet *set, const char *text, int x, int y, int colour) {
  for (const char *p = text; *p; p++) {
    int c = (unsigned char)*p;
    if (c < GLYPH_FIRST || c > GLYPH_LAST) continue;
    const Glyph *g = &set->glyphs[c - GLYPH_FIRST];
    for (int gy = 0; gy < set->height; gy++)
      for (int gx = 0; gx < g->width; gx++)
        if (g->pixels[gy][gx]) putpixel(bmp, x + gx, y + gy, colour);
    x += box_width(set, c - GLYPH_FIRST);
  }
  return x;
}
