// Race display: the views that follow the cars and the drawing of a race frame.
#pragma once

#include <allegro.h>

#include "race/race.h"

// ---- view.cpp -----------------------------------------------------------

constexpr int MAX_VIEWS = 2;
// The canvas holds a window's whole cells: up to 31 pixels each side beyond it.
constexpr int CANVAS_MARGIN = 64;

struct View {
  int x1; // window left edge, world pixels
  int y1;
  int x2; // x1 + width
  int y2;
  int first_cell_x;
  int cell_offset_x;
  int first_cell_y;
  int cell_offset_y;
  int end_cell_x; // one past the last column the window touches
  int end_cell_y;
  int width;
  int height;
  int screen_x;
  int screen_y;
  int active;     // -1 while drawn
  BITMAP *bitmap; // the finished picture, width x height
  BITMAP *canvas; // (width + 64) x (height + 64), room for the window's whole cells; the frame
                  // leaves in `bitmap` what drawing cells and cars here and copying the window would,
                  // and keeps cell pictures here from one frame to the next
};

extern View views[MAX_VIEWS];

// Window at the world's origin, fresh cleared bitmaps (earlier ones released). Leaves `active`.
// A view whose bitmaps cannot be made keeps null bitmaps and is drawn by nobody.
void setup_view(View *view, int screen_x, int screen_y, int width, int height);
void release_view(View *view);
void update_view_cells(View *view);
void clear_view_canvas(View *view);
void centre_view_on_car(const Car *car, View *view);
void scroll_view_up(const Car *car, View *view);
void scroll_view_down(const Car *car, View *view);
void scroll_view_left(const Car *car, View *view);
void scroll_view_right(const Car *car, View *view);
void clamp_view(View *view);

// ---- the race frame: render.cpp and its parts (display/frame_parts.h) ---

// Palette indices of the heads-up display.
constexpr int HUD_TEXT_COLOUR = 255;
constexpr int COUNTDOWN_COLOUR = 15;
constexpr int DIVIDER_COLOUR = 15;

// Draws one race frame in every active view and copies it to the screen; makes the end check.
void draw_race_frame();

// cell_canvas.cpp: the view's canvas holds no cell pictures the frame may keep using (a new or
// released canvas).
void forget_view_cells(const View *view);

// hud.cpp: learns how the library draws big_font's characters, drawing them into `scratch` (an
// 8-bit memory bitmap, cleared afterwards), so that frames write heads-up text without the
// library's per-pixel tests. Nothing without bigpics.dat, or when the scratch is too small; frames
// then use the library.
void learn_hud_font(BITMAP *scratch);
