// Desktop icons: a car of the game on a piece of its road, at every size the desktop asks for,
// written as PNG files with see-through rounded corners.
#include "assetgen.h"

#include <cstdio>
#include <vector>

#include "track/track.h"

// Design 1's first frame, the blue car that leads the title.
constexpr int ICON_CAR = CAR_FRAMES_ODD;
// One road cell a side: the icon is drawn on that grid, then scaled.
constexpr int ICON_GRID = CELL_SIZE;

// ---- PNG, written directly: stored (uncompressed) deflate blocks need no library ----------

static unsigned long crc_of(const unsigned char *p, size_t n, unsigned long crc = 0) {
  static unsigned long table[256];
  if (!table[1]) {
    for (unsigned long i = 0; i < 256; i++) {
      unsigned long c = i;
      for (int k = 0; k < 8; k++) c = c & 1 ? 0xedb88320UL ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
  }
  crc ^= 0xffffffffUL;
  for (size_t i = 0; i < n; i++) crc = table[(crc ^ p[i]) & 0xff] ^ (crc >> 8);
  return crc ^ 0xffffffffUL;
}

static void put32(std::vector<unsigned char> &v, unsigned long x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back((unsigned char)(x >> s));
}

static void put_chunk(std::vector<unsigned char> &png, const char *type, const std::vector<unsigned char> &data) {
  put32(png, data.size());
  std::vector<unsigned char> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  put32(png, crc_of(body.data(), body.size()));
}

// A zlib stream of stored blocks holding `raw`.
static std::vector<unsigned char> zlib_stored(const std::vector<unsigned char> &raw) {
  std::vector<unsigned char> z = {0x78, 0x01};
  size_t at = 0;
  unsigned long a = 1, b = 0;
  do {
    size_t n = raw.size() - at > 65535 ? 65535 : raw.size() - at;
    z.push_back(at + n == raw.size() ? 1 : 0);
    z.push_back((unsigned char)(n & 0xff));
    z.push_back((unsigned char)(n >> 8));
    z.push_back((unsigned char)(~n & 0xff));
    z.push_back((unsigned char)((~n >> 8) & 0xff));
    for (size_t i = at; i < at + n; i++) {
      z.push_back(raw[i]);
      a = (a + raw[i]) % 65521;
      b = (b + a) % 65521;
    }
    at += n;
  } while (at < raw.size());
  put32(z, b << 16 | a);
  return z;
}

// Writes `rgba` (size x size pixels, four bytes each) as an 8-bit RGBA PNG; 0 on success.
static int write_rgba_png(const std::string &path, const std::vector<unsigned char> &rgba, int size) {
  std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<unsigned char> header;
  put32(header, size);
  put32(header, size);
  header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, no filter, no interlace
  put_chunk(png, "IHDR", header);
  std::vector<unsigned char> raw;
  for (int y = 0; y < size; y++) {
    raw.push_back(0); // no filter on this row
    raw.insert(raw.end(), rgba.begin() + (size_t)y * size * 4, rgba.begin() + (size_t)(y + 1) * size * 4);
  }
  put_chunk(png, "IDAT", zlib_stored(raw));
  put_chunk(png, "IEND", {});
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return 1;
  size_t wrote = fwrite(png.data(), 1, png.size(), f);
  return fclose(f) != 0 || wrote != png.size() ? 1 : 0;
}

// ---- the picture --------------------------------------------------------------------------

// The icon on its grid: the car on plain road.
static BITMAP *icon_grid(DATAFILE *race, DATAFILE *track) {
  BITMAP *b = create_bitmap(ICON_GRID, ICON_GRID);
  blit((BITMAP *)track[ROAD_PLAIN].dat, b, 0, 0, 0, 0, ICON_GRID, ICON_GRID);
  BITMAP *car = (BITMAP *)race[ICON_CAR].dat;
  draw_sprite(b, car, (ICON_GRID - car->w) / 2, (ICON_GRID - car->h) / 2);
  return b;
}

// Outside the rounded corners of a size x size square, whose radius is a sixth of its side.
static int outside_corners(int x, int y, int size) {
  int r = size / 6;
  int cx = x < r ? r : x >= size - r ? size - r - 1 : x;
  int cy = y < r ? r : y >= size - r ? size - r - 1 : y;
  int dx = x - cx, dy = y - cy;
  return dx * dx + dy * dy > r * r;
}

static int write_icon(BITMAP *grid, const RGB *pal, int size, const std::string &path) {
  BITMAP *b = create_bitmap(size, size);
  stretch_blit(grid, b, 0, 0, grid->w, grid->h, 0, 0, size, size);
  std::vector<unsigned char> rgba;
  for (int y = 0; y < size; y++) {
    for (int x = 0; x < size; x++) {
      const RGB &c = pal[getpixel(b, x, y)];
      // The palette holds 6 bits a channel.
      rgba.insert(rgba.end(), {(unsigned char)(c.r * 255 / 63), (unsigned char)(c.g * 255 / 63),
                               (unsigned char)(c.b * 255 / 63),
                               (unsigned char)(outside_corners(x, y, size) ? 0 : 255)});
    }
  }
  destroy_bitmap(b);
  int failed = write_rgba_png(path, rgba, size);
  if (failed) fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
  return failed;
}

int make_icons(const std::string &game_dir, const std::string &out_dir, const int *sizes, int count) {
  DATAFILE *race = load_from(game_dir, "race.dat");
  DATAFILE *track = load_from(game_dir, "track.dat");
  if (!race || !track) return 1;
  BITMAP *grid = icon_grid(race, track);
  int failed = 0;
  for (int i = 0; i < count; i++) {
    char name[32];
    snprintf(name, sizeof name, "/gridrush-%d.png", sizes[i]);
    failed |= write_icon(grid, (const RGB *)track[GAME_PALETTE].dat, sizes[i], out_dir + name);
  }
  destroy_bitmap(grid);
  unload_datafile(race);
  unload_datafile(track);
  return failed;
}
