// The race frame: each active view drawn part by part, in the order of a frame, and copied to the
// screen; the frame also makes the end check.
#include "display/frame_parts.h"
#include "race/race.h"

// The whole picture of view v, from the clamp of its window to its copy on the screen.
// `paint`: the cars' own bitmaps still need this frame's pictures.
static void draw_view(int v, int paint) {
  View *view = &views[v];
  const Car *car = &cars[v];
  clamp_view(view);
  draw_view_cells(view);
  draw_view_cars(view, paint);
  draw_lap_texts(view, car);
  draw_countdown(view);
  race_end_check();
  draw_place_badge(view, car);
  draw_demo_hint(view);
  draw_finished_list(view);
  if (v == 0) draw_divider(view);
  show_view(view);
}

void draw_race_frame() {
  int drawn = 0;
  for (int v = 0; v < MAX_VIEWS; v++)
    if (views[v].active == -1 && views[v].bitmap && views[v].canvas) {
      draw_view(v, drawn == 0);
      drawn++;
    }
  // With no view to draw (their bitmaps could not be made) the race must still end.
  if (!drawn) race_end_check();
}
