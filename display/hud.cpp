// The heads-up display: the lap texts, the countdown, the place badge, the demonstration hint, the
// finished list and the divider, written over the view's bitmap.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "display/frame_parts.h"
#include "shell/assets.h"
#include "shell/values.h"

// Heads-up layout, view pixels.
constexpr int HUD_LEFT = 5;
constexpr int BADGE_TOP = 10;
constexpr int BADGE_INSET = 32; // from the right edge
constexpr int FINISHED_LIST_X = 300;
constexpr int FINISHED_LINE_STEP = 25;

// ---- heads-up text -------------------------------------------------------------

// The characters a learnt font keeps: all the font holds, and all the heads-up display writes.
constexpr int FIRST_TEXT_CHAR = FONT_FIRST_CHAR;
constexpr int LAST_TEXT_CHAR = FONT_LAST_CHAR;
constexpr int TEXT_CHARS = LAST_TEXT_CHAR - FIRST_TEXT_CHAR + 1;
// Room around a character when it is learnt, to catch ink outside its own box.
constexpr int LEARN_MARGIN = 8;
// Ample for big_font: about twenty rows of a few runs each, for every character.
constexpr int MAX_TEXT_RUNS = 16384;

// A font's characters as the library draws them, run by run. A line of text is its characters
// side by side, each advanced by its width, so writing the runs leaves the library's pixels.
struct LearntFont {
  FONT *font; // null until learnt, or when the font cannot be learnt
  int height;
  int advance[TEXT_CHARS];
  int first_run[TEXT_CHARS + 1];
  InkRun runs[MAX_TEXT_RUNS];
};

static LearntFont learnt;

// Character c drawn by the library at (LEARN_MARGIN, LEARN_MARGIN) into the cleared scratch, as
// runs appended from `runs`; the new count of runs, or -1 when ink falls outside its box.
static int learn_character(BITMAP *scratch, FONT *f, int c, int runs) {
  char text[2] = {(char)c, '\0'};
  int w = learnt.advance[c - FIRST_TEXT_CHAR] = text_length(f, text);
  clear_bitmap(scratch);
  textout_ex(scratch, f, text, LEARN_MARGIN, LEARN_MARGIN, 1, -1);
  for (int y = 0; y < learnt.height + 2 * LEARN_MARGIN; y++) {
    const unsigned char *row = scratch->line[y];
    for (int x = 0; x < w + 2 * LEARN_MARGIN; x++) {
      if (!row[x]) continue;
      int dx = x - LEARN_MARGIN, dy = y - LEARN_MARGIN;
      if (dx < 0 || dx >= w || dy < 0 || dy >= learnt.height || runs >= MAX_TEXT_RUNS) return -1;
      int length = 1;
      while (x + length < w + LEARN_MARGIN && row[x + length]) length++;
      learnt.runs[runs++] = InkRun{(unsigned char)dy, (unsigned char)dx, (unsigned char)length};
      x += length - 1;
    }
  }
  return runs;
}

void learn_hud_font(BITMAP *scratch) {
  if (!bigpics_data || !scratch || !is_8bit_memory(scratch)) return;
  FONT *f = big_font();
  if (learnt.font == f) return;
  learnt.font = nullptr;
  learnt.height = text_height(f);
  if (learnt.height + 2 * LEARN_MARGIN > scratch->h || learnt.height > 255) return;
  int runs = 0;
  for (int c = FIRST_TEXT_CHAR; c <= LAST_TEXT_CHAR; c++) {
    char text[2] = {(char)c, '\0'};
    if (text_length(f, text) + 2 * LEARN_MARGIN > scratch->w || text_length(f, text) > 255) return;
    learnt.first_run[c - FIRST_TEXT_CHAR] = runs;
    runs = learn_character(scratch, f, c, runs);
    if (runs < 0) return;
  }
  learnt.first_run[TEXT_CHARS] = runs;
  learnt.font = f;
  clear_bitmap(scratch);
}

// -1 when the learnt runs can write the line: the font learnt, every character printable ASCII,
// the whole line inside the clipping rectangle of an 8-bit memory bitmap.
static int writes_learnt(BITMAP *bmp, FONT *f, const char *text, int x, int y) {
  if (learnt.font != f || !is_8bit_memory(bmp) || !bmp->clip) return 0;
  int right = x;
  for (const char *p = text; *p; p++) {
    int c = (unsigned char)*p;
    if (c < FIRST_TEXT_CHAR || c > LAST_TEXT_CHAR) return 0;
    right += learnt.advance[c - FIRST_TEXT_CHAR];
  }
  return x >= bmp->cl && y >= bmp->ct && right <= bmp->cr && y + learnt.height <= bmp->cb ? -1 : 0;
}

// textout_ex with a transparent background: the library's own pixels, written run by run when
// the font is learnt (the library tests every pixel of every character).
static void write_text(BITMAP *bmp, FONT *f, const char *text, int x, int y, int colour) {
  if (!writes_learnt(bmp, f, text, x, y)) {
    textout_ex(bmp, f, text, x, y, colour, -1);
    return;
  }
  for (const char *p = text; *p; p++) {
    int c = (unsigned char)*p - FIRST_TEXT_CHAR;
    for (int r = learnt.first_run[c]; r < learnt.first_run[c + 1]; r++) {
      const InkRun &run = learnt.runs[r];
      memset(bmp->line[y + run.dy] + x + run.dx, colour, run.length);
    }
    x += learnt.advance[c];
  }
}

// Longest heads-up line, with room to spare.
constexpr int HUD_LINE_SIZE = 64;

// A line of text over the view, with a row of room above and below for ink outside the box.
static void view_text(const View *view, FONT *f, const char *text, int x, int y, int colour) {
  write_text(view_rows(view, y - 1, y + text_height(f) + 1), f, text, x, y, colour);
}

// Formatted text over the view. Formats on the stack: the library's own printf allocates, and a
// frame must not.
__attribute__((format(printf, 6, 7))) static void view_printf(const View *view, FONT *f, int x, int y, int colour,
                                                              const char *format, ...) {
  char line[HUD_LINE_SIZE];
  va_list args;
  va_start(args, format);
  vsnprintf(line, sizeof line, format, args);
  va_end(args);
  view_text(view, f, line, x, y, colour);
}

// Lap count and the running lap time of the view's car, top left.
void draw_lap_texts(const View *view, const Car *car) {
  view_printf(view, big_font(), HUD_LEFT, view->height / 24, HUD_TEXT_COLOUR, "Lap %d/%d", car->lap + 1, race_laps);
  view_printf(view, big_font(), HUD_LEFT, view->height / 8, HUD_TEXT_COLOUR, "%d'%d'%d''",
              car->lap_time[LAP_MINUTES], car->lap_time[LAP_SECONDS], car->lap_time[LAP_HUNDREDTHS]);
}

// The countdown digit, or "GO", turned and zoomed; every drawing grows the zoom by 1.1.
void draw_countdown(const View *view) {
  if (countdown_active != -1 || !countdown_bitmap) return;
  clear_bitmap(countdown_bitmap);
  char digit[HUD_LINE_SIZE];
  snprintf(digit, sizeof digit, "%d", countdown_digit);
  write_text(countdown_bitmap, font, countdown_digit > 0 ? digit : "GO", 0, 0, COUNTDOWN_COLOUR);
  float s = countdown_scale + 0.1f;
  countdown_scale = s + 1.0f;
  int k = (int)countdown_scale;
  // One number serves as both the turn (256ths) and the zoom.
  turn_and_scale(view, countdown_bitmap, view->width / 2 - 2 * k, view->height / 2 - 2 * k, ftofix(s),
                 ftofix(s));
}

void draw_place_badge(const View *view, const Car *car) {
  int entry = place_icon_entry(car->place);
  if (entry >= 0) draw_race_picture(view, entry, view->width - BADGE_INSET, BADGE_TOP);
}

// The blink counter runs 0 to 50 and back; the hint shows in the upper half of the cycle.
constexpr int HINT_SHOWN_ABOVE = 25;

void draw_demo_hint(const View *view) {
  if (demo_mode == -1 && blink_counter > HINT_SHOWN_ABOVE)
    view_text(view, big_font(), "Press Enter", view->width / 3, view->height / 3, HUD_TEXT_COLOUR);
}

// One line per finished car, at that car's own row, so gaps show who is still driving.
void draw_finished_list(const View *view) {
  for (int c = 0; c < race_car_count(); c++)
    if (cars[c].finished)
      view_printf(view, big_font(), FINISHED_LIST_X, view->height / 24 + FINISHED_LINE_STEP * c, HUD_TEXT_COLOUR,
                  "car %d Finished", c + 1);
}

// Two lines along the bottom of view 0: the split between the halves in a two-view race.
void draw_divider(const View *view) {
  BITMAP *bmp = view_rows(view, view->height - 2, view->height);
  hline(bmp, 0, view->height - 1, view->width, DIVIDER_COLOUR);
  hline(bmp, 0, view->height - 2, view->width, DIVIDER_COLOUR);
}

