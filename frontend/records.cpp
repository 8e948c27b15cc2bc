// Records screen: wins of the first six car slots, then each car's place and best lap.
#include "frontend/frontend.h"

#include "input/input.h"
#include "race/race.h"
#include "shell/assets.h"
#include "shell/shell.h"

// Where slot i's heading and wins count stand.
struct RecordBlock {
  int x;
  int heading_y;
  int wins_y;
};

static const RecordBlock RECORD_BLOCK_PLACES[RECORD_BLOCKS] = {
    {10, 100, 120}, {210, 100, 120}, {410, 100, 120},
    {10, 210, 240}, {210, 210, 240}, {410, 210, 240},
};

static void draw_record_blocks(BITMAP *b) {
  for (int i = 0; i < RECORD_BLOCKS; i++) {
    const RecordBlock &p = RECORD_BLOCK_PLACES[i];
    textprintf_ex(b, big_font(), p.x, p.heading_y, RECORD_HEADING_COLOUR, -1, "P%d RECORD", i + 1);
    textprintf_ex(b, big_font(), p.x, p.wins_y, RECORD_WINS_COLOUR, -1, " %d", results[i].wins);
  }
}

// One line pair per car of the race just run; slots past the table are never read.
static void draw_race_lines(BITMAP *b) {
  for (int i = 0; i < race_car_count(); i++) {
    const RaceResult &r = results[i];
    int y = RECORD_FIRST_LINE_Y + RECORD_LINE_SPACING * i;
    textprintf_ex(b, big_font(), RECORD_LINE_X, y, RECORD_LINE_COLOUR, -1, "Car%d Ranking %d", i + 1,
                  r.finish_position);
    textprintf_ex(b, big_font(), RECORD_LAP_X, y, RECORD_LINE_COLOUR, -1, "Best Lap %d'%d''%d''",
                  r.best_lap[LAP_MINUTES], r.best_lap[LAP_SECONDS], r.best_lap[LAP_HUNDREDTHS]);
  }
}

void draw_records() {
  BITMAP *b = frontend_buffer;
  clear_bitmap(b);
  blit(bigpics_bitmap(RECORDS_BACKGROUND), b, 0, 0, 0, 0, b->w, b->h);
  draw_record_blocks(b);
  draw_race_lines(b);
  blit(b, screen, 0, 0, 0, 0, b->w, b->h);
}

static void records_step() { read_controls(&controls[0]); }

int records_done() { return controls[0].button1 != 0 ? -1 : 0; }

void run_records() { run_records_screen(records_step, records_done); }

void run_records_screen(void (*step)(void), int (*done)(void)) {
  ensure_frontend_buffer();
  clear_bitmap(screen);
  clear_bitmap(frontend_buffer);
  controls[0].button1 = 0;
  fade_in_game_palette();
  run_paced_loop(step, draw_records, done);
  fade_out_screen();
  clear_bitmap(frontend_buffer);
  clear_bitmap(screen);
}
