// Front end: the title sequence, the options menu and the records screen.
#pragma once

#include <allegro.h>

// Shared by the three screens; the options menu releases the buffer when it closes.
extern BITMAP *frontend_buffer;
// Made once by the title and kept.
extern BITMAP *minimap_bitmap;
constexpr int MINIMAP_CELL = 1;

// Makes the frontend buffer (640 x 480) unless it exists.
void ensure_frontend_buffer();

// ---- title.cpp ----------------------------------------------------------

// Title sequence; leaves demo_mode -1 when it timed out, else game_state STATE_PLAY.
void run_title();

// ---- menu.cpp -----------------------------------------------------------

extern const char *const menu_labels[12];
extern const char *const menu_help[12];

void run_options_menu();
void menu_loop();
void draw_menu(int selected_item);

// ---- records.cpp --------------------------------------------------------

void run_records();
