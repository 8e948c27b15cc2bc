// Painting the ground: brushes, lines, rectangles, flood fill, and copy and paste of a rectangle.
// Every tool works on the grid's blocks and leaves the marks where they are.
#include <cstdlib>
#include <cstring>

#include "tools/edit/edit.h"

const int BRUSH_SIZES[BRUSH_SIZE_COUNT] = {1, 2, 3, 5};
GroundClip clip;

// Symbols a source can hold as ground: printable, and neither a mark (digits, S) nor a space,
// which the end of a row loses.
static int paintable(int c) { return c > ' ' && c < 127 && c != 'S' && !(c >= '0' && c <= '9'); }

static int set_ground(int gx, int gy, int c) {
  if (!paintable(c) || gx < 0 || gy < 0 || gx >= doc.blocks || gy >= doc.blocks || doc.ground[gy][gx] == c) return 0;
  doc.ground[gy][gx] = (char)c;
  doc.modified = 1;
  return 1;
}

// A square brush centred on the block, an even size reaching one more block down and right.
int paint_brush(int gx, int gy, int size, int c) {
  int changed = 0, low = (size - 1) / 2;
  for (int dy = 0; dy < size; dy++)
    for (int dx = 0; dx < size; dx++) changed += set_ground(gx - low + dx, gy - low + dy, c);
  return changed;
}

// With brush 1 each step of the line shares an edge with the one before: a diagonal step goes
// sideways first, so that a line of road one block wide is one road, not islands touching at their
// corners. Larger brushes overlap on a diagonal anyway.
int paint_line(int gx0, int gy0, int gx1, int gy1, int size, int c) {
  int dx = abs(gx1 - gx0), dy = -abs(gy1 - gy0);
  int sx = gx0 < gx1 ? 1 : -1, sy = gy0 < gy1 ? 1 : -1;
  int error = dx + dy, changed = 0;
  for (;;) {
    changed += paint_brush(gx0, gy0, size, c);
    if (gx0 == gx1 && gy0 == gy1) return changed;
    int twice = 2 * error, step_x = twice >= dy, step_y = twice <= dx;
    if (step_x) {
      error += dy;
      gx0 += sx;
    }
    if (step_x && step_y && size == 1) changed += paint_brush(gx0, gy0, size, c);
    if (step_y) {
      error += dx;
      gy0 += sy;
    }
  }
}

static void order(int *a, int *b) {
  if (*a > *b) {
    int t = *a;
    *a = *b;
    *b = t;
  }
}

int paint_rectangle(int gx0, int gy0, int gx1, int gy1, int c) {
  order(&gx0, &gx1);
  order(&gy0, &gy1);
  int changed = 0;
  for (int gy = gy0; gy <= gy1; gy++)
    for (int gx = gx0; gx <= gx1; gx++) changed += set_ground(gx, gy, c);
  return changed;
}

// Every block joined to (gx, gy) along its sides by the same symbol.
int flood_fill(int gx, int gy, int c) {
  static int queue[MAP_CELLS * MAP_CELLS];
  int old = ground_at(gx, gy);
  if (!old || old == c || !paintable(c)) return 0;
  int head = 0, tail = 0, changed = 0;
  queue[tail++] = gy * MAP_CELLS + gx;
  changed += set_ground(gx, gy, c);
  while (head < tail) {
    int x = queue[head] % MAP_CELLS, y = queue[head] / MAP_CELLS;
    head++;
    static const int DX[4] = {1, -1, 0, 0}, DY[4] = {0, 0, 1, -1};
    for (int d = 0; d < 4; d++) {
      int nx = x + DX[d], ny = y + DY[d];
      if (ground_at(nx, ny) != old) continue;
      changed += set_ground(nx, ny, c);
      queue[tail++] = ny * MAP_CELLS + nx;
    }
  }
  return changed;
}

void copy_rectangle(int gx0, int gy0, int gx1, int gy1) {
  order(&gx0, &gx1);
  order(&gy0, &gy1);
  if (gx0 < 0) gx0 = 0;
  if (gy0 < 0) gy0 = 0;
  if (gx1 >= doc.blocks) gx1 = doc.blocks - 1;
  if (gy1 >= doc.blocks) gy1 = doc.blocks - 1;
  clip.width = gx1 >= gx0 ? gx1 - gx0 + 1 : 0;
  clip.height = gy1 >= gy0 ? gy1 - gy0 + 1 : 0;
  for (int y = 0; y < clip.height; y++) memcpy(clip.symbols[y], &doc.ground[gy0 + y][gx0], clip.width);
}

int paste_clip(int gx, int gy) {
  int changed = 0;
  for (int y = 0; y < clip.height; y++)
    for (int x = 0; x < clip.width; x++) changed += set_ground(gx + x, gy + y, clip.symbols[y][x]);
  return changed;
}
