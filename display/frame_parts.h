// The parts of a race frame, for the display's own files: the cell canvas (cell_canvas.cpp), the
// car pictures (car_pictures.cpp) and the heads-up display (hud.cpp), which the frame (render.cpp)
// calls in order.
#pragma once

#include <allegro.h>

#include "display/display.h"
#include "shell/values.h"
#include "track/track.h"

inline int is_8bit_memory(BITMAP *b) { return is_memory_bitmap(b) && bitmap_color_depth(b) == 8; }

// The window's top-left corner in world pixels, as update_view_cells last saw it: the cells and
// cars are drawn straight into the view's bitmap from there, with the canvas's pixels at the same
// places.
inline int window_left(const View *view) { return view->first_cell_x * CELL_SIZE + view->cell_offset_x; }
inline int window_top(const View *view) { return view->first_cell_y * CELL_SIZE + view->cell_offset_y; }

// One horizontal run of pixels of a picture or a character, from its top-left corner.
struct InkRun {
  unsigned char dy, dx, length;
};


// ---- cell_canvas.cpp ----------------------------------------------------

// The view's bitmap shows the window's cells (clamp_view first); rows reach it as they are drawn over.
void draw_view_cells(const View *view);
// The one way into the view's bitmap during a frame: rows y0 .. y1 - 1 (clipped to the bitmap) get
// their cells, and the bitmap comes back to draw over them. What is drawn outside the rows asked
// for may be lost.
BITMAP *view_rows(const View *view, int y0, int y1);
// rotate_scaled_sprite's pixels into the view, defined for positions left of and above it.
void turn_and_scale(const View *view, BITMAP *sprite, int x, int y, fixed angle, fixed scale);
// The view's picture onto the screen; the view is done.
void show_view(const View *view);

// ---- car_pictures.cpp ---------------------------------------------------

// Every racing car into the view; `paint`: the cars' own bitmaps still need this frame's pictures.
void draw_view_cars(const View *view, int paint);
// draw_sprite of race.dat entry `entry` into the view.
void draw_race_picture(const View *view, int entry, int x, int y);

// ---- hud.cpp ------------------------------------------------------------

void draw_lap_texts(const View *view, const Car *car);
void draw_countdown(const View *view);
void draw_place_badge(const View *view, const Car *car);
void draw_demo_hint(const View *view);
void draw_finished_list(const View *view);
void draw_divider(const View *view);
