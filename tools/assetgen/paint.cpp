// Painting helpers: deterministic noise, ramps, shapes and saving.
#include "assetgen.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

// Equal inputs give equal results on every run, from 0 to 65535; the unsigned products may wrap.
unsigned hash3(int x, int y, int seed) {
  unsigned h = (unsigned)x * 374761393u + (unsigned)y * 668265263u + (unsigned)seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return h & 0xffff;
}

static float lattice(int x, int y, int period, int seed) {
  // Wrapping the lattice makes the noise repeat, so cells tile without seams.
  x = ((x % period) + period) % period;
  // The second remainder brings negatives into range: with period 4, -1 becomes 3.
  y = ((y % period) + period) % period;
  return hash3(x, y, seed) / 65535.0f;
}

static float smooth(float t) { return t * t * (3 - 2 * t); }

// `cell` must divide `period` for the tiling to hold. With cell 8 and period 32, x = 31 blends
// towards lattice column 4, which wraps to column 0, where x = 0 starts.
float tile_noise(int x, int y, int cell, int period, int seed) {
  int lattice_period = period / cell;
  int gx = x / cell, gy = y / cell;
  float fx = smooth((x % cell) / (float)cell), fy = smooth((y % cell) / (float)cell);
  float a = lattice(gx, gy, lattice_period, seed), b = lattice(gx + 1, gy, lattice_period, seed);
  float c = lattice(gx, gy + 1, lattice_period, seed), d = lattice(gx + 1, gy + 1, lattice_period, seed);
  float top = a + (b - a) * fx, bottom = c + (d - c) * fx;
  return top + (bottom - top) * fy;
}

// Splits 0..1 into equal bands; a value of 1 would land one past the ramp and is clamped.
int ramp_pick(int first, int count, float value) {
  int i = (int)floorf(value * count);
  if (i < 0) i = 0;
  if (i >= count) i = count - 1;
  return first + i;
}

int ramp_dither(int first, int count, float value, int x, int y) {
  // A 4 x 4 ordered dither spreads each step of the ramp into its neighbours.
  static const int BAYER[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  // With count 5 and value 0.6 the position is 2.4 plus the threshold, so 6 pixels of each 16 take
  // step 3 and the rest step 2.
  float pos = value * (count - 1) + (BAYER[y & 3][x & 3] + 0.5f) / 16.0f;
  int i = (int)floorf(pos);
  if (i < 0) i = 0;
  if (i >= count) i = count - 1;
  return first + i;
}

void save_picture(BITMAP *bmp, const std::string &path, const PALETTE pal) {
  if (save_pcx(path.c_str(), bmp, pal) != 0) {
    fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
    exit(1);
  }
}

void fill_disc(BITMAP *bmp, float cx, float cy, float r, int colour) {
  for (int y = (int)floorf(cy - r); y <= (int)ceilf(cy + r); y++)
    for (int x = (int)floorf(cx - r); x <= (int)ceilf(cx + r); x++) {
      float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
      if (dx * dx + dy * dy <= r * r) putpixel(bmp, x, y, colour);
    }
}

float segment_distance(float px, float py, float ax, float ay, float bx, float by) {
  float dx = bx - ax, dy = by - ay;
  float len2 = dx * dx + dy * dy;
  float t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
  // Clamping keeps the nearest point on the segment: from (0,0) to (10,0), point (13,4) gives t =
  // 1 and distance 5. A zero-length segment measures to its one point.
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  float ex = ax + t * dx - px, ey = ay + t * dy - py;
  return sqrtf(ex * ex + ey * ey);
}
