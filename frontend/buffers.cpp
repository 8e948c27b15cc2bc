// The bitmaps the front-end screens share.
#include "frontend/frontend.h"

#include "shell/shell.h"

BITMAP *frontend_buffer = nullptr;
BITMAP *minimap_bitmap = nullptr;

void ensure_frontend_buffer() {
  // If create_bitmap fails, the pointer stays null and the next call tries again.
  if (!frontend_buffer) frontend_buffer = create_bitmap(SCREEN_W_PIXELS, SCREEN_H_PIXELS);
}

void ensure_minimap_bitmap() {
  if (!minimap_bitmap) minimap_bitmap = create_bitmap(MINIMAP_SIZE, MINIMAP_SIZE);
}

void release_frontend_buffer() {
  if (frontend_buffer) destroy_bitmap(frontend_buffer);
  // A stale pointer here would make ensure_frontend_buffer keep the destroyed bitmap.
  frontend_buffer = nullptr;
}
