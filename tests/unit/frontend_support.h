// Shared by the front-end screen tests: a clean keyboard and bitmap comparisons.
#pragma once

#include <allegro.h>

#include <string>

// Every key up, as a fresh keyboard.
inline void release_all_keys() {
  for (int k = 0; k < KEY_MAX; k++) key[k] = 0;
}

// Number of pixels that differ between a and b inside the rectangle (clipped to both bitmaps).
inline int pixels_differing(BITMAP *a, BITMAP *b, int x, int y, int w, int h) {
  int wrong = 0;
  for (int py = y; py < y + h; py++)
    for (int px = x; px < x + w; px++) {
      if (px < 0 || py < 0 || px >= a->w || py >= a->h || px >= b->w || py >= b->h) continue;
      if (getpixel(a, px, py) != getpixel(b, px, py)) wrong++;
    }
  return wrong;
}

inline int pixels_differing(BITMAP *a, BITMAP *b) { return pixels_differing(a, b, 0, 0, a->w, a->h); }

// Number of pixels of the bitmap that are not colour 0.
inline int pixels_set(BITMAP *b) {
  int set = 0;
  for (int y = 0; y < b->h; y++)
    for (int x = 0; x < b->w; x++)
      if (getpixel(b, x, y) != 0) set++;
  return set;
}

// A cleared 640 x 480 bitmap with `picture` copied over it whole (a background).
inline BITMAP *bitmap_with_background(BITMAP *picture) {
  BITMAP *b = create_bitmap(640, 480);
  clear_bitmap(b);
  if (picture) blit(picture, b, 0, 0, 0, 0, b->w, b->h);
  return b;
}
