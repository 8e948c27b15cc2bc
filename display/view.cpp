// Views: windows onto the world that follow cars 0 and 1.
#include "display/display.h"

#include "track/track.h"

View views[MAX_VIEWS];

// Frees a bitmap that may be null and forgets it.
static void drop_bitmap(BITMAP **bmp) {
  if (*bmp) destroy_bitmap(*bmp);
  *bmp = nullptr;
}

void release_view(View *view) {
  forget_view_cells(view);
  drop_bitmap(&view->bitmap);
  drop_bitmap(&view->canvas);
}

void setup_view(View *view, int screen_x, int screen_y, int width, int height) {
  release_view(view);
  view->x1 = 0;
  view->y1 = 0;
  view->x2 = width;
  view->y2 = height;
  view->width = width;
  view->height = height;
  view->screen_x = screen_x;
  view->screen_y = screen_y;
  view->bitmap = create_bitmap(width, height);
  view->canvas = create_bitmap(width + CANVAS_MARGIN, height + CANVAS_MARGIN);
  if (!view->bitmap || !view->canvas) {
    // Without both bitmaps there is nothing to draw into: the view stays dark, the race goes on.
    release_view(view);
    view->active = 0;
    return;
  }
  learn_hud_font(view->bitmap);
  clear_bitmap(view->bitmap);
  clear_bitmap(view->canvas);
}

// Number of whole cells from 0 up to pixel `edge`, counting a partly covered last cell.
static int cells_to(int edge) { return edge / CELL_SIZE + (edge % CELL_SIZE != 0 ? 1 : 0); }

static int outside_world(const View *view) {
  return view->x1 < 0 || view->y1 < 0 || view->x2 > WORLD_SIZE || view->y2 > WORLD_SIZE;
}

void update_view_cells(View *view) {
  // A window left outside by a scroll with no frame since would name cells off the map.
  if (outside_world(view)) clamp_view(view);
  view->first_cell_x = view->x1 / CELL_SIZE;
  view->cell_offset_x = view->x1 - view->first_cell_x * CELL_SIZE;
  view->first_cell_y = view->y1 / CELL_SIZE;
  view->cell_offset_y = view->y1 - view->first_cell_y * CELL_SIZE;
  view->end_cell_x = cells_to(view->x2);
  view->end_cell_y = cells_to(view->y2);
}

void clear_view_canvas(View *view) {
  if (view->canvas) clear_bitmap(view->canvas);
}

void centre_view_on_car(const Car *car, View *view) {
  view->x1 = car->x - view->width / 2;
  view->y1 = car->y - view->height / 2;
  view->x2 = view->x1 + view->width;
  view->y2 = view->y1 + view->height;
  // The start places a window past the left or top edge at 1, one pixel in.
  if (view->x1 < 0) {
    view->x1 = 1;
    view->x2 = view->x1 + view->width;
  }
  if (view->y1 < 0) {
    view->y1 = 1;
    view->y2 = view->y1 + view->height;
  }
  if (view->x2 >= WORLD_SIZE) {
    view->x1 = WORLD_SIZE - view->width;
    view->x2 = WORLD_SIZE;
  }
  if (view->y2 >= WORLD_SIZE) {
    view->y1 = WORLD_SIZE - view->height;
    view->y2 = WORLD_SIZE;
  }
}

void scroll_view_up(const Car *car, View *view) {
  int gap = car->y - (view->y1 + view->cell_offset_y);
  if (gap < view->height / 2 && view->y1 > 0) {
    view->y1 += car->y_vel;
    view->y2 += car->y_vel;
  }
}

void scroll_view_down(const Car *car, View *view) {
  int gap = (view->y1 + view->height + view->cell_offset_y) - (car->y + car->height);
  if (gap < view->height / 2 && view->y2 < WORLD_SIZE) {
    view->y1 += car->y_vel;
    view->y2 += car->y_vel;
  }
}

void scroll_view_left(const Car *car, View *view) {
  int gap = car->x - (view->x1 + view->cell_offset_x);
  if (gap < view->width / 2 && view->x1 > 0) {
    view->x1 += car->x_vel;
    view->x2 += car->x_vel;
  }
}

void scroll_view_right(const Car *car, View *view) {
  int gap = (view->x1 + view->width + view->cell_offset_x) - (car->x + car->width);
  if (gap < view->width / 2 && view->x2 < WORLD_SIZE) {
    view->x1 += car->x_vel;
    view->x2 += car->x_vel;
  }
}

// Pulls one axis of a window back inside 0 .. WORLD_SIZE; the far edge is tested first.
static void clamp_axis(int *low, int *high, int size) {
  if (*high > WORLD_SIZE) {
    *low = WORLD_SIZE - size;
    *high = WORLD_SIZE;
  } else if (*low < 0) {
    *low = 0;
    *high = size;
  }
}

void clamp_view(View *view) {
  clamp_axis(&view->x1, &view->x2, view->width);
  clamp_axis(&view->y1, &view->y2, view->height);
}
