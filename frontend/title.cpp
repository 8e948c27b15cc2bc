// Title sequence: five pictures drop in, a sixth falls and settles, then the blinking prompt.
#include "frontend/frontend.h"

#include "input/input.h"
#include "shell/assets.h"
#include "shell/shell.h"

const char TITLE_PROMPT[] = "Press Enter or Button 1";

TitleState title_state;

// The picture each dropping stage shows, and its x.
struct DropPiece {
  int entry;
  int x;
};

static const DropPiece DROP_PIECES[5] = {
    {TITLE_PIECE_1, 10}, {TITLE_PIECE_2, 85}, {TITLE_PIECE_3, 185},
    {TITLE_PIECE_4, 330}, {TITLE_PIECE_5, 455},
};

constexpr int LAST_DROP_STAGE = 5;
constexpr int DROP_START_Y = -100;
constexpr int DROP_STEP = 8;
constexpr int DROP_LAST_Y = 39; // a piece drawn at 36 is its last; the next step ends the stage
constexpr int FALL_START_SPEED = 30;
constexpr int FALL_LAST_SPEED = -22; // the rise stops here, leaving the picture at y = 82
constexpr int BLINK_WRAP = 50;       // the counter runs 0 to 50
constexpr int BLINK_SHOWN_ABOVE = 25;
constexpr int IDLE_SECONDS = 19; // leave for a demonstration once the counter passes it

void title_reset() {
  title_state.done = 0;
  title_state.stage = 1;
  title_state.drop_y = DROP_START_Y;
  title_state.fall_x = SCREEN_W_PIXELS / 6;
  title_state.fall_y = DROP_START_Y;
  title_state.fall_speed = FALL_START_SPEED;
  title_state.finished = 0;
}

// Moves the dropping piece or the falling picture on by one step.
static void animate_title() {
  TitleState &t = title_state;
  if (t.drop_y <= DROP_LAST_Y && t.stage <= LAST_DROP_STAGE) {
    // Each piece is alone on the screen while it drops.
    clear_bitmap(frontend_buffer);
    t.drop_y += DROP_STEP;
  }
  if (t.drop_y > DROP_LAST_Y) {
    t.stage++;
    t.drop_y = DROP_START_Y;
  } else if (t.stage == TITLE_STAGE_FALL) {
    if (t.fall_speed > FALL_LAST_SPEED) {
      t.fall_speed--;
      t.fall_y += t.fall_speed;
    } else {
      t.stage = TITLE_STAGE_FINISHED;
    }
  }
}

void title_step() {
  if (controls[0].button1 || key[KEY_ENTER]) title_state.done = -1;
  blink_counter++;
  if (blink_counter > BLINK_WRAP) blink_counter = 0;
  animate_title();
  // A button in the same step ends the title too, but demo_mode sends it to the demonstration.
  if (seconds_counter > IDLE_SECONDS) {
    seconds_counter = 0;
    demo_mode = -1;
  }
  if (demo_mode == -1) title_state.done = -1;
}

// Background, the settled picture and, in the shown half of the blink cycle, the prompt.
static void compose_finished_title() {
  BITMAP *drop = bigpics_bitmap(TITLE_DROP_PICTURE);
  blit(bigpics_bitmap(TITLE_BACKGROUND), frontend_buffer, 0, 0, 0, 0, frontend_buffer->w,
       frontend_buffer->h);
  if (blink_counter > BLINK_SHOWN_ABOVE)
    textout_ex(frontend_buffer, big_font(), TITLE_PROMPT, TITLE_PROMPT_X, TITLE_PROMPT_Y,
               TITLE_PROMPT_COLOUR, -1);
  draw_sprite(frontend_buffer, drop, title_state.fall_x, title_state.fall_y);
}

void title_draw() {
  TitleState &t = title_state;
  read_controls(&controls[0]);
  if (t.stage <= LAST_DROP_STAGE) {
    const DropPiece &piece = DROP_PIECES[t.stage - 1];
    draw_sprite(frontend_buffer, bigpics_bitmap(piece.entry), piece.x, t.drop_y);
  } else if (t.stage == TITLE_STAGE_FALL) {
    // The buffer is not cleared: every position drawn stays as a trail.
    draw_sprite(frontend_buffer, bigpics_bitmap(TITLE_DROP_PICTURE), t.fall_x, t.fall_y);
  } else {
    clear_bitmap(frontend_buffer);
    t.finished = -1;
  }
  if (t.finished == -1) compose_finished_title();
  blit(frontend_buffer, screen, 0, 0, 0, 0, frontend_buffer->w, frontend_buffer->h);
}

static int title_done() { return title_state.done; }

void run_title() {
  fade_in_game_palette();
  ensure_frontend_buffer();
  ensure_minimap_bitmap();
  clear_bitmap(screen);
  clear_bitmap(frontend_buffer);
  title_reset();
  run_paced_loop(title_step, title_draw, title_done);
  if (demo_mode == 0) {
    game_state = STATE_PLAY;
    controls[0].type = controls[0].default_type;
    controls[1].type = controls[1].default_type;
  }
  fade_out_screen();
  clear_bitmap(frontend_buffer);
  clear_bitmap(screen);
}
