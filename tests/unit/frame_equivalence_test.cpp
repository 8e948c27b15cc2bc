// The race frame against the same frame drawn the plain way: every cell drawn masked into a cleared
// canvas, each car painted into its own bitmap and turned into the canvas, the window copied out,
// the heads-up display written over it with the library's calls, the picture copied to the screen.
// Whole screens are compared pixel for pixel, on real races and on made-up scenes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "display/display.h"
#include "input/input.h"
#include "shell/assets.h"
#include "test_support.h"

namespace {

// A colour the frame never leaves behind on its own, so a screen area left untouched by one way of
// drawing and painted by the other shows up.
constexpr int UNTOUCHED = 77;

// rotate_scaled_sprite as the library's header defines it, with the shift of the position written
// as a product so that positions left of or above the target stay defined.
void library_rotate_scaled(BITMAP *bmp, BITMAP *sprite, int x, int y, fixed angle, fixed scale) {
  bmp->vtable->pivot_scaled_sprite_flip(bmp, sprite, x * 65536 + (sprite->w * scale) / 2,
                                        y * 65536 + (sprite->h * scale) / 2, sprite->w * 32768,
                                        sprite->h * 32768, angle, scale, FALSE);
}

// Place badges by place, from the catalogue's table.
int badge_for(int place) {
  static const int BADGES[] = {PLACE_ICON_1, PLACE_ICON_2, PLACE_ICON_3, PLACE_ICON_4, PLACE_ICON_5, PLACE_ICON_6};
  return place >= 1 && place <= 6 ? BADGES[place - 1] : -1;
}

// The scratch bitmaps of the plain way, one pair per view.
struct PlainView {
  BITMAP *canvas;
  BITMAP *bitmap;
};

PlainView plain_views[MAX_VIEWS];

void release_plain_views() {
  for (PlainView &p : plain_views) {
    if (p.canvas) destroy_bitmap(p.canvas);
    if (p.bitmap) destroy_bitmap(p.bitmap);
    p = PlainView{};
  }
}

void make_plain_views() {
  release_plain_views();
  for (int v = 0; v < MAX_VIEWS; v++) {
    plain_views[v].canvas = create_bitmap(views[v].width + CANVAS_MARGIN, views[v].height + CANVAS_MARGIN);
    plain_views[v].bitmap = create_bitmap(views[v].width, views[v].height);
  }
}

void plain_cells(const View *view, BITMAP *canvas) {
  clear_bitmap(canvas);
  for (int cx = view->first_cell_x; cx < view->end_cell_x; cx++)
    for (int cy = view->first_cell_y; cy < view->end_cell_y; cy++) {
      int code = map_cell(cx, cy);
      if (code >= 1 && code <= 30)
        draw_sprite(canvas, cell_picture(code), (cx - view->first_cell_x) * 32, (cy - view->first_cell_y) * 32);
    }
}

void plain_cars(const View *view, BITMAP *canvas) {
  for (int c = 0; c < racer_count && c < MAX_CARS; c++) {
    Car *car = &cars[c];
    if (car->frame < 0 || car->frame > 7 || !car->bitmap) continue;
    if (c > human_players)
      draw_lit_sprite(car->bitmap, race_bitmap(car->frame), 0, 0, 0);
    else
      draw_sprite(car->bitmap, race_bitmap(car->frame), 0, 0);
    library_rotate_scaled(canvas, car->bitmap, car->x - view->first_cell_x * 32, car->y - view->first_cell_y * 32,
                          itofix(car->angle), ftofix(car->z));
  }
}

void plain_countdown(const View *view, BITMAP *bitmap) {
  if (countdown_active != -1) return;
  clear_bitmap(countdown_bitmap);
  char text[16];
  if (countdown_digit > 0)
    snprintf(text, sizeof text, "%d", countdown_digit);
  else
    snprintf(text, sizeof text, "GO");
  textout_ex(countdown_bitmap, font, text, 0, 0, 15, -1);
  float s = countdown_scale + 0.1f;
  countdown_scale = s + 1.0f;
  int k = (int)countdown_scale;
  library_rotate_scaled(bitmap, countdown_bitmap, view->width / 2 - 2 * k, view->height / 2 - 2 * k, ftofix(s),
                        ftofix(s));
}

void plain_hud(int v, const View *view, BITMAP *bitmap) {
  const Car *car = &cars[v];
  textprintf_ex(bitmap, big_font(), 5, view->height / 24, 255, -1, "Lap %d/%d", car->lap + 1, race_laps);
  textprintf_ex(bitmap, big_font(), 5, view->height / 8, 255, -1, "%d'%d'%d''", car->lap_time[LAP_MINUTES],
                car->lap_time[LAP_SECONDS], car->lap_time[LAP_HUNDREDTHS]);
  plain_countdown(view, bitmap);
  if (next_finish_position > racer_count && seconds_counter > 3) race_over = -1;
  if (badge_for(car->place) >= 0) draw_sprite(bitmap, race_bitmap(badge_for(car->place)), view->width - 32, 10);
  if (demo_mode == -1 && blink_counter > 25)
    textout_ex(bitmap, big_font(), "Press Enter", view->width / 3, view->height / 3, 255, -1);
  for (int c = 0; c < racer_count && c < MAX_CARS; c++)
    if (cars[c].finished)
      textprintf_ex(bitmap, big_font(), 300, view->height / 24 + 25 * c, 255, -1, "car %d Finished", c + 1);
  if (v == 0) {
    hline(bitmap, 0, view->height - 1, view->width, 15);
    hline(bitmap, 0, view->height - 2, view->width, 15);
  }
}

// The frame the plain way, onto the screen.
void draw_plain_frame() {
  for (int v = 0; v < MAX_VIEWS; v++) {
    View *view = &views[v];
    if (view->active != -1 || !view->bitmap || !view->canvas) continue;
    PlainView &p = plain_views[v];
    clamp_view(view);
    plain_cells(view, p.canvas);
    plain_cars(view, p.canvas);
    blit(p.canvas, p.bitmap, view->cell_offset_x, view->cell_offset_y, 0, 0, view->width, view->height);
    plain_hud(v, view, p.bitmap);
    blit(p.bitmap, screen, 0, 0, view->screen_x, view->screen_y, view->width, view->height);
  }
}

int count_differences(BITMAP *a, BITMAP *b) {
  int bad = 0;
  for (int y = 0; y < a->h; y++)
    for (int x = 0; x < a->w; x++)
      if (a->line[y][x] != b->line[y][x]) bad++;
  return bad;
}

int count_colours(BITMAP *b) {
  int seen[256] = {};
  int n = 0;
  for (int y = 0; y < b->h; y++)
    for (int x = 0; x < b->w; x++)
      if (!seen[b->line[y][x]]++) n++;
  return n;
}

// A picture of the given size, opaque (holes 0), a third of its pixels transparent (1), or all (2).
BITMAP *make_picture(int size, int holes) {
  BITMAP *picture = create_bitmap(size, size);
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++) {
      int hole = holes == 2 || (holes == 1 && (x + y) % 3 == 0);
      putpixel(picture, x, y, hole ? 0 : 1 + (x * 5 + y) % 200);
    }
  return picture;
}

// Every code 0 to 39 in a pattern that puts each beside many different neighbours.
void fill_every_code() {
  for (int x = 0; x < MAP_CELLS; x++)
    for (int y = 0; y < MAP_CELLS; y++) set_map_cell(x, y, (x * 7 + y * 3 + x * y) % 40);
}

class FrameEquivalenceTest : public ::testing::Test {
protected:
  BITMAP *scr = nullptr;
  BITMAP *drawn = nullptr; // the screen as draw_race_frame left it
  BITMAP *own_bitmaps[MAX_CARS] = {};
  int race_running = 0;

  void SetUp() override {
    ASSERT_TRUE(load_real_datafiles()) << "the generated datafiles must be in the game folder";
    scr = headless_screen();
    drawn = create_bitmap(SCREEN_W_PIXELS, SCREEN_H_PIXELS);
    sound_on = 0;
    demo_mode = 0;
    quit_requested = 0;
    blink_counter = 0;
    race_laps = 3;
  }

  void TearDown() override {
    if (race_running) end_race();
    race_running = 0;
    for (int c = 0; c < MAX_CARS; c++) {
      if (!own_bitmaps[c]) continue;
      cars[c].bitmap = nullptr;
      destroy_bitmap(own_bitmaps[c]);
      own_bitmaps[c] = nullptr;
    }
    release_plain_views();
    for (int v = 0; v < MAX_VIEWS; v++) release_view(&views[v]);
    destroy_bitmap(drawn);
    clear_track_map();
  }

  // Draws the frame both ways from the same state and compares the screens, and what the frame
  // writes back (the countdown zoom, the end flag).
  void expect_frames_match() {
    float scale = countdown_scale;
    int over = race_over;
    // Whatever the view's bitmap held before must not show through.
    for (View &view : views)
      if (view.bitmap) clear_to_color(view.bitmap, UNTOUCHED);
    clear_to_color(scr, UNTOUCHED);
    draw_race_frame();
    blit(scr, drawn, 0, 0, 0, 0, scr->w, scr->h);
    float drawn_scale = countdown_scale;
    int drawn_over = race_over;

    countdown_scale = scale;
    race_over = over;
    clear_to_color(scr, UNTOUCHED);
    draw_plain_frame();
    EXPECT_EQ(count_differences(drawn, scr), 0);
    EXPECT_GT(count_colours(drawn), 8) << "a frame with something in it";
    EXPECT_FLOAT_EQ(drawn_scale, countdown_scale);
    EXPECT_EQ(drawn_over, race_over);
  }

  // A race as the game runs one, every car computer-driven so that they all move.
  void start_race(int track, int two_views, int racers, int humans) {
    ASSERT_EQ(load_track_number(track), 1);
    racer_count = racers;
    human_players = humans;
    for (int i = 0; i < MAX_CARS; i++) {
      controls[i] = ControlRecord{};
      controls[i].type = Computer;
    }
    layout_views(two_views);
    make_plain_views();
    srand(7);
    setup_race();
    race_running = 1;
  }

  // Made-up scenes: the layout, the cars with their own bitmaps, the tint table installed.
  void lay_out_scene(int two_views, int racers, int humans) {
    layout_views(two_views);
    make_plain_views();
    racer_count = racers;
    human_players = humans;
    for (int c = 0; c < MAX_CARS; c++) {
      if (!own_bitmaps[c]) own_bitmaps[c] = create_bitmap(CAR_SIZE, CAR_SIZE);
      clear_bitmap(own_bitmaps[c]);
      cars[c] = Car{};
      cars[c].bitmap = own_bitmaps[c];
      cars[c].width = cars[c].height = CAR_SIZE;
      cars[c].z = 1.0f;
      cars[c].frame = c % 2 ? CAR_FRAMES_ODD : CAR_FRAMES_EVEN;
    }
    for (int i = 0; i < 255; i++) tint_table[i] = (unsigned char)((i + 3) % 256);
    color_map = &race_colour_map;
    countdown_active = 0;
    next_finish_position = 1;
    race_over = 0;
    seconds_counter = 0;
  }

  static void look_at(int v, int x1, int y1, int short_x = 0, int short_y = 0) {
    View *view = &views[v];
    view->x1 = x1;
    view->y1 = y1;
    view->x2 = x1 + view->width - short_x;
    view->y2 = y1 + view->height - short_y;
    update_view_cells(view);
  }
};

// ---- real races -------------------------------------------------------------------

struct RaceScene {
  const char *why;
  int two_views;
  int racers;
  int humans;
  long ticks; // logic ticks run, a frame compared every FRAME_EVERY of them
};

constexpr long FRAME_EVERY = 23;

const RaceScene RACE_SCENES[] = {
    {"one view, five cars, countdown and the first laps", 0, 5, 1, 1000},
    {"split screen, five cars: view 1 zooms the countdown further", 1, 5, 2, 1000},
    {"split screen, three cars, the third tinted", 1, 3, 1, 600},
    {"one view, a lone car", 0, 1, 1, 300},
};

TEST_F(FrameEquivalenceTest, RacesOnEveryShippedTrackDrawTheSameFrames) {
  int tracks = 0;
  for (int track = 1; track <= TRACK_COUNT; track++) {
    invalid_map_alert = [](const char *, const char *) {};
    if (load_track_number(track) != 1) continue;
    tracks++;
    for (const RaceScene &s : RACE_SCENES) {
      SCOPED_TRACE(testing::Message() << "track " << track << ": " << s.why);
      start_race(track, s.two_views, s.racers, s.humans);
      for (long n = 1; n <= s.ticks; n++) {
        simulated_race_tick(n);
        if (n % FRAME_EVERY == 0) {
          SCOPED_TRACE(testing::Message() << "after tick " << n);
          expect_frames_match();
        }
      }
      end_race();
      race_running = 0;
      if (HasFailure()) return;
    }
  }
  EXPECT_GT(tracks, 0) << "no shipped track map loads from the game folder";
}

// Every frame of a stretch of race, so that the frame's picture of cells carried over from one
// frame to the next is checked as the window moves a few pixels at a time.
TEST_F(FrameEquivalenceTest, EveryFrameOfARaceDrawsTheSameFrames) {
  invalid_map_alert = [](const char *, const char *) {};
  int track = 1;
  while (track <= TRACK_COUNT && load_track_number(track) != 1) track++;
  ASSERT_LE(track, TRACK_COUNT) << "no shipped track map loads from the game folder";
  const int layouts[] = {0, 1};
  for (int two_views : layouts) {
    SCOPED_TRACE(two_views ? "split screen" : "one view");
    start_race(track, two_views, 5, two_views ? 2 : 1);
    for (long n = 1; n <= 500 && !HasFailure(); n++) {
      simulated_race_tick(n);
      SCOPED_TRACE(testing::Message() << "after tick " << n);
      expect_frames_match();
    }
    end_race();
    race_running = 0;
  }
}

// ---- made-up scenes ----------------------------------------------------------------

struct CarPlace {
  int dx, dy; // from the window's top-left corner, world pixels
  int angle;
  float z;
};

struct WindowScene {
  const char *why;
  int two_views;
  int x1, y1;            // the window as update_view_cells sees it
  int moved_x, moved_y;  // then scrolled by this much before the frame, as a tick's scroll does
  CarPlace places[5];
  int short_x, short_y;  // how far the window's far edges fall short of the bitmap's size
};

const WindowScene WINDOW_SCENES[] = {
    {"world origin, cars inside", 0, 0, 0, 0, 0,
     {{100, 100, 0, 1.0f}, {300, 200, 64, 1.0f}, {500, 300, 37, 1.5f}, {200, 400, 200, 1.0f}, {600, 50, 255, 1.2f}},
     0, 0},
    {"off the grid by 17 and 9, cars across every edge", 0, 1681, 2761, 0, 0,
     {{-20, 200, 10, 1.0f}, {625, 100, 90, 1.3f}, {300, -25, 128, 1.0f}, {320, 465, 170, 1.8f}, {-30, -30, 45, 2.0f}},
     0, 0},
    {"scrolled after the cells were taken: the picture keeps the old window", 0, 1600, 2720, 13, -7,
     {{0, 0, 0, 1.0f}, {610, 450, 20, 1.0f}, {64, 64, 64, 1.0f}, {639, 240, 100, 1.0f}, {320, 479, 30, 1.0f}},
     0, 0},
    {"far corner of the world", 0, 4160, 4320, 0, 0,
     {{600, 440, 0, 1.0f}, {630, 470, 64, 1.4f}, {10, 10, 128, 1.0f}, {320, 240, 192, 1.0f}, {700, 500, 0, 1.0f}},
     0, 0},
    {"split: both halves off the grid, cars past the canvas margin", 1, 3001, 4559 - 240, 0, 0,
     {{-70, 100, 0, 1.0f}, {700, 100, 64, 1.0f}, {100, -70, 0, 1.9f}, {100, 250, 12, 1.0f}, {400, 120, 77, 1.6f}},
     0, 0},
    {"split: a window pushed out of the world, pulled back by the frame", 1, 4500, 100, 400, -300,
     {{50, 50, 0, 1.0f}, {150, 50, 64, 1.0f}, {250, 50, 128, 1.0f}, {350, 50, 192, 1.0f}, {450, 50, 222, 1.0f}},
     0, 0},
    {"a window whose far edges fall short of its bitmap: colour 0 past its last cells", 0, 2001, 1003, 0, 0,
     {{50, 50, 0, 1.0f}, {500, 300, 64, 1.0f}, {250, 50, 128, 1.0f}, {350, 50, 192, 1.0f}, {450, 50, 222, 1.0f}},
     150, 90},
};

TEST_F(FrameEquivalenceTest, EveryCodeUnderMovedWindowsAndClippedCarsDrawsTheSameFrame) {
  fill_every_code();
  for (const WindowScene &s : WINDOW_SCENES) {
    SCOPED_TRACE(s.why);
    lay_out_scene(s.two_views, 5, 1);
    for (int v = 0; v < MAX_VIEWS; v++) {
      look_at(v, s.x1 + 37 * v, s.y1 + 11 * v, s.short_x, s.short_y);
      views[v].x1 += s.moved_x;
      views[v].x2 += s.moved_x;
      views[v].y1 += s.moved_y;
      views[v].y2 += s.moved_y;
    }
    for (int c = 0; c < 5; c++) {
      cars[c].x = s.x1 + s.places[c].dx;
      cars[c].y = s.y1 + s.places[c].dy;
      cars[c].angle = s.places[c].angle;
      cars[c].z = s.places[c].z;
    }
    expect_frames_match();
    // Cells under the window change between two frames of the same window.
    for (int v = 0; v < MAX_VIEWS; v++) {
      const View &view = views[v];
      set_map_cell(view.first_cell_x, view.first_cell_y, CELL_BARRIER);
      set_map_cell(view.first_cell_x + 3, view.first_cell_y + 2, CELL_EMPTY);
      set_map_cell(view.end_cell_x - 1, view.end_cell_y - 1, CELL_MARKER_FIRST);
    }
    expect_frames_match();
    fill_every_code();
  }
}

struct HudScene {
  const char *why;
  int two_views;
  int countdown;         // -1 while the overlay shows
  int digit;
  int demo, blink;
  int finished[5];
  int places[2];         // of cars 0 and 1
  int next_position, seconds;
};

const HudScene HUD_SCENES[] = {
    {"countdown 3, one view", 0, -1, 3, 0, 0, {0, 0, 0, 0, 0}, {1, 2}, 1, 0},
    {"GO in both halves", 1, -1, 0, 0, 0, {0, 0, 0, 0, 0}, {3, 4}, 1, 0},
    {"demonstration hint shown, badges 5 and 6", 1, 0, 0, -1, 40, {0, 0, 0, 0, 0}, {5, 6}, 1, 0},
    {"hint in its dark half, places with no badge", 0, 0, 0, -1, 25, {0, 0, 0, 0, 0}, {0, 7}, 1, 0},
    {"finished list with gaps", 1, 0, 0, 0, 0, {-1, 0, -1, 0, -1}, {2, 1}, 4, 2},
    {"every car home and the pause over: the end flag", 0, 0, 0, 0, 0, {-1, -1, -1, -1, -1}, {1, 3}, 6, 4},
};

TEST_F(FrameEquivalenceTest, HeadsUpDisplaysDrawTheSameFrame) {
  ASSERT_EQ(load_track_number(1), 1) << "track 1 must be built into the game folder";
  for (const HudScene &s : HUD_SCENES) {
    SCOPED_TRACE(s.why);
    lay_out_scene(s.two_views, 5, 2);
    if (!countdown_bitmap) countdown_bitmap = create_bitmap(COUNTDOWN_BITMAP_W, COUNTDOWN_BITMAP_H);
    for (int v = 0; v < MAX_VIEWS; v++) look_at(v, 1000, 1000);
    for (int c = 0; c < 5; c++) {
      cars[c].x = 1100 + 60 * c;
      cars[c].y = 1100;
      cars[c].finished = s.finished[c];
      cars[c].lap = c;
      cars[c].lap_time[LAP_SECONDS] = 10 + c;
    }
    cars[0].place = s.places[0];
    cars[1].place = s.places[1];
    countdown_active = s.countdown;
    countdown_digit = s.digit;
    countdown_scale = 1.0f;
    demo_mode = s.demo;
    blink_counter = s.blink;
    next_finish_position = s.next_position;
    seconds_counter = s.seconds;
    expect_frames_match();
    // A second frame: the overlay has zoomed on.
    expect_frames_match();
  }
  demo_mode = 0;
  destroy_bitmap(countdown_bitmap);
  countdown_bitmap = nullptr;
}

// A race picture whose pixels change where it lies (same bitmap) is drawn as it is now.
TEST_F(FrameEquivalenceTest, RacePicturesChangedInPlaceDrawTheSameFrame) {
  ASSERT_EQ(load_track_number(1), 1) << "track 1 must be built into the game folder";
  lay_out_scene(1, 4, 1);
  for (int v = 0; v < MAX_VIEWS; v++) look_at(v, 1000, 1000);
  for (int c = 0; c < 4; c++) {
    cars[c].x = 1100 + 70 * c;
    cars[c].y = 1100;
    cars[c].frame = CAR_FRAMES_EVEN;
  }
  cars[0].place = 1;
  cars[1].place = 1;
  expect_frames_match();
  BITMAP *car = race_bitmap(CAR_FRAMES_EVEN);
  BITMAP *badge = race_bitmap(PLACE_ICON_1);
  BITMAP *saved_car = create_bitmap(car->w, car->h);
  BITMAP *saved_badge = create_bitmap(badge->w, badge->h);
  blit(car, saved_car, 0, 0, 0, 0, car->w, car->h);
  blit(badge, saved_badge, 0, 0, 0, 0, badge->w, badge->h);
  // Holes punched, and transparent pixels filled.
  for (int y = 0; y < car->h; y += 3)
    for (int x = 0; x < car->w; x++) car->line[y][x] = (unsigned char)(x % 2 ? 0 : 40 + x);
  for (int y = 0; y < badge->h; y += 2) badge->line[y][y % badge->w] = 0;
  expect_frames_match();
  blit(saved_car, car, 0, 0, 0, 0, car->w, car->h);
  blit(saved_badge, badge, 0, 0, 0, 0, badge->w, badge->h);
  expect_frames_match();
  destroy_bitmap(saved_car);
  destroy_bitmap(saved_badge);
}

struct SubstituteCase {
  const char *why;
  int size;
  int holes;
};

const SubstituteCase SUBSTITUTE_CASES[] = {
    {"a cell-sized picture with holes: copied whole over colour 0", 32, 1},
    {"a whole cell of transparent pixels", 32, 2},
    {"larger than a cell, with holes, spilling under its neighbours", 48, 1},
    {"larger than a cell, opaque", 40, 0},
    {"smaller than a cell, with holes", 20, 1},
};

TEST_F(FrameEquivalenceTest, PicturesOfOtherShapesDrawTheSameFrame) {
  fill_every_code();
  // Right of and below the substituted cell, a holed cell-sized picture through which the spill of
  // an oversized one must show.
  for (int x = 60; x < 63; x++)
    for (int y = 90; y < 93; y++) set_map_cell(x, y, ROAD_KERB_N);
  set_map_cell(60, 90, ROAD_PLAIN);
  DATAFILE *entry = &track_data[ROAD_PLAIN];
  DATAFILE *neighbour = &track_data[ROAD_KERB_N];
  void *real = entry->dat;
  void *real_neighbour = neighbour->dat;
  BITMAP *holed = make_picture(32, 1);
  neighbour->dat = holed;
  const int layouts[] = {0, 1};
  for (const SubstituteCase &c : SUBSTITUTE_CASES) {
    for (int two_views : layouts) {
      SCOPED_TRACE(testing::Message() << c.why << (two_views ? ", split" : ", one view"));
      lay_out_scene(two_views, 2, 1);
      for (int v = 0; v < MAX_VIEWS; v++) look_at(v, 60 * 32 - 200 - 5 * v, 90 * 32 - 100 - 3 * v);
      cars[0].x = 60 * 32;
      cars[0].y = 90 * 32 + 20;
      cars[1].x = 61 * 32 + 7;
      cars[1].y = 90 * 32 - 9;
      cars[1].angle = 50;
      expect_frames_match();
      // The pictures change between two frames of the same views, and change back.
      BITMAP *picture = make_picture(c.size, c.holes);
      entry->dat = picture;
      expect_frames_match();
      entry->dat = real;
      expect_frames_match();
      destroy_bitmap(picture);
    }
  }
  neighbour->dat = real_neighbour;
  destroy_bitmap(holed);
}

} // namespace
