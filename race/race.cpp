// One race from set-up to teardown: the grid, the countdown, the tick and its car step, the end.
#include <cstdlib>

#include "display/display.h"
#include "input/input.h"
#include "race/race.h"
#include "race/race_state.h"
#include "shell/assets.h"

int race_over;
int countdown_active;
int countdown_digit;
float countdown_scale;
BITMAP *countdown_bitmap;
int next_finish_position;
StartBox start_box;
COLOR_MAP race_colour_map;
unsigned char *const tint_table = race_colour_map.data[0];
RaceResult results[MAX_CARS];

// Set-up values every racing car starts from.
static const float START_ACCEL = 0.3f;
static const int START_TOP_SPEED = 15;
static const int START_FRAME_DELAY = 3;
// Not a car picture: the renderer skips a car until its first tick sets a real one.
static const int NO_CAR_PICTURE = LAP_SOUND;
static const int WORST_LAP[LAP_TIME_FIELDS] = {99, 59, 9}; // 9'59''99
// Only cars 0 and 1 have views.
static const int VIEWED_CARS = 2;

// The start box reaches ten cells left of the start cell, one right, one above and below.
static const int START_BOX_LEFT = 320;
static const int START_BOX_RIGHT = 64;
static const int START_BOX_UP = 32;
static const int START_BOX_DOWN = 32;
// Cars in the grid stand 32 pixels apart, car 1 overlapping car 0 by 4.
static const int GRID_OVERLAP = 4;

// The tint shifts each colour up by 0 to 4; entry 255 is never written.
static const int TINTED_COLOURS = 255;
static const int TINT_SPREAD = 5;

static const int ENGINE_IDLE_FREQUENCY = 800;
static const int ENGINE_PITCH_PER_SPEED = 20;
static const int COUNT_SOUND_FREQUENCY = 800;
static const int GO_SOUND_FREQUENCY = 1100;

// Countdown windows on race clock 0, in hundredths since set-up.
struct CountdownCall {
  int first; // inclusive bounds
  int last;
  int sound;
  int frequency;
  int digit;
};
static const CountdownCall COUNTDOWN_CALLS[] = {
    {151, 199, COUNT_3_SOUND, COUNT_SOUND_FREQUENCY, 3},
    {251, 299, COUNT_2_SOUND, COUNT_SOUND_FREQUENCY, 2},
    {351, 399, COUNT_1_SOUND, COUNT_SOUND_FREQUENCY, 1},
    {451, 499, GO_SOUND, GO_SOUND_FREQUENCY, 0},
};
static const int RACING_AFTER = 550;

// A demonstration ends after this many seconds, and blinks its hint on this cycle.
static const int DEMO_SECONDS = 59;
static const int BLINK_CYCLE = 50;

int race_car_count() {
  if (racer_count < 0) return 0;
  return racer_count < MAX_CARS ? racer_count : MAX_CARS;
}

static void drop_bitmap(BITMAP **bmp) {
  if (*bmp) destroy_bitmap(*bmp);
  *bmp = nullptr;
}

static BITMAP *new_cleared_bitmap(int width, int height) {
  BITMAP *bmp = create_bitmap(width, height);
  if (bmp) clear_bitmap(bmp);
  return bmp;
}

// ---- set-up -------------------------------------------------------------

// Whether the demonstration's set-up found a track it could load.
static int demonstration_track_loaded;

static void pick_demonstration_track() {
  racer_count = DEMO_RACERS;
  // The highest track is never drawn; a single track would leave nothing to draw from.
  int t = 1;
  int drawn_from = 1;
  if (track_count > 1) {
    drawn_from = track_count - 1;
    t = rand() % track_count;
    while (t < 1) t = rand() % track_count;
  }
  // A track that cannot be loaded gives way to the next ones in turn (nothing more is drawn, so
  // the generator moves as before); with none the demonstration is not raced.
  demonstration_track_loaded = 0;
  for (int tried = 0; tried < drawn_from && !demonstration_track_loaded; tried++, t = t % drawn_from + 1)
    if (load_track_number(t) == 1) demonstration_track_loaded = -1;
}

// Puts car 0 on the start cell and the others in a row to its left, and builds the start box.
static void place_grid(int column, int row) {
  int x = column * CELL_SIZE;
  int y = row * CELL_SIZE;
  sprite_init(&cars[0], x, y, CAR_SIZE, CAR_SIZE);
  for (int k = 1; k < race_car_count(); k++)
    sprite_init(&cars[k], x - CAR_SIZE * k + GRID_OVERLAP, y, CAR_SIZE, CAR_SIZE);
  start_box.x_min = x - START_BOX_LEFT;
  start_box.x_max = x + START_BOX_RIGHT;
  start_box.y_min = y - START_BOX_UP;
  start_box.y_max = y + START_BOX_DOWN;
}

// A track without a start cell: the cars stand side by side along the top edge from the origin,
// and the start box is empty, so no lap can ever be completed (Esc still leaves the race).
static void place_without_start() {
  for (int k = 0; k < race_car_count(); k++)
    sprite_init(&cars[k], CAR_SIZE * k, 0, CAR_SIZE, CAR_SIZE);
  start_box = StartBox{0, 0, 0, 0};
}

// The last start cell in storage order counts.
static void build_grid() {
  int start_column = -1;
  int start_row = -1;
  for (int column = 0; column < MAP_CELLS; column++)
    for (int row = 0; row < MAP_CELLS; row++)
      if (map_cell(column, row) == CELL_START) {
        start_column = column;
        start_row = row;
      }
  if (start_column < 0)
    place_without_start();
  else
    place_grid(start_column, start_row);
}

static void prepare_car(int i) {
  Car *car = &cars[i];
  car->frame = NO_CAR_PICTURE;
  car->frame_delay = START_FRAME_DELAY;
  car->accel = START_ACCEL;
  car->top_speed = START_TOP_SPEED;
  car->z = 1.0f;
  car->lap = 0;
  car->finished = 0;
  car->angle = 0;
  for (int f = 0; f < LAP_TIME_FIELDS; f++) {
    car->lap_time[f] = 0;
    car->best_lap[f] = WORST_LAP[f];
  }
  if (i < VIEWED_CARS) centre_view_on_car(car, &views[i]);
  drop_bitmap(&car->bitmap);
  car->bitmap = new_cleared_bitmap(car->width, car->height);
  car->check_point_counter = 0;
  results[i].finish_position = 0;
}

static void fill_tint_table() {
  for (int i = 0; i < TINTED_COLOURS; i++)
    tint_table[i] = (unsigned char)((i + rand() % TINT_SPREAD) % 256);
  color_map = &race_colour_map;
}

void play_race_sound(int call, int entry, int frequency) {
  if (!race_data) return;
  SAMPLE *sample = race_sample(entry);
  switch (call) {
  case SOUND_EFFECT: play_sound_effect(entry, frequency); break;
  case ENGINE_START:
    // The countdown restarts its samples every tick; at the highest priority no voice the engine
    // loops hold is ever taken for them.
    sample->priority = 255;
    play_sample(sample, sound_volume, sound_volume, frequency, 1);
    break;
  case ENGINE_PITCH: adjust_sample(sample, sound_volume, sound_volume, frequency, 1); break;
  case ENGINE_STOP: stop_sample(sample); break;
  default: break;
  }
}

void (*race_sound)(int call, int entry, int frequency);

void fade_race_screen(int call) {
  if (call == RACE_FADE_IN) fade_in_game_palette();
  if (call == RACE_FADE_OUT) fade_out_screen();
}

void (*race_fade)(int call);

void restore_race_start_values() {
  race_over = 0;
  countdown_active = -1;
  countdown_digit = 4;
  countdown_scale = 1.0f;
  countdown_bitmap = nullptr;
  next_finish_position = 1;
  race_sound = play_race_sound;
  race_fade = fade_race_screen;
}

// The race's values hold their start values before game_main starts.
static const bool RACE_START_VALUES_SET = (restore_race_start_values(), true);

// Engine loops follow the sound convention, but loop.
static void start_engine(int entry) {
  if (sound_on == -1) race_sound(ENGINE_START, entry, SOUND_FREQUENCY);
}

void setup_race() {
  next_finish_position = 1;
  for (int i = 0; i < MAX_CARS; i++) race_clocks[i] = 0;
  seconds_counter = 0;
  if (demo_mode == -1) pick_demonstration_track();
  race_over = 0;
  countdown_active = -1;
  build_grid();
  for (int i = 0; i < race_car_count(); i++) prepare_car(i);
  fill_tint_table();
  // The scan reads the markers, so they become road only after it.
  checkpoint_count = scan_checkpoints();
  erase_markers();
  drop_bitmap(&countdown_bitmap);
  countdown_bitmap = new_cleared_bitmap(COUNTDOWN_BITMAP_W, COUNTDOWN_BITMAP_H);
  start_engine(ENGINE_SOUND_0);
  if (human_players == 2) start_engine(ENGINE_SOUND_1);
}

// ---- the tick -----------------------------------------------------------

// Engine pitch follows the car's speed; called whether sound is on or not.
static void tune_engine(int entry, const Car *car) {
  race_sound(ENGINE_PITCH, entry, (int)car->speed * ENGINE_PITCH_PER_SPEED + ENGINE_IDLE_FREQUENCY);
}

// Each call is repeated on every tick inside its window: the sample restarts and the zoom resets.
static void countdown_step() {
  int c = race_clocks[0];
  if (c >= FADE_IN_FIRST && c <= FADE_IN_LAST) race_fade(RACE_FADE_IN);
  for (const CountdownCall &call : COUNTDOWN_CALLS) {
    if (c < call.first || c > call.last) continue;
    race_effect(call.sound, call.frequency);
    countdown_scale = 1.0f;
    countdown_digit = call.digit;
  }
  if (c > RACING_AFTER) countdown_active = 0;
  if (countdown_bitmap) clear_bitmap(countdown_bitmap);
}

// Run once for every car on every tick of a demonstration.
static void demonstration_rules(int i) {
  race_laps = DEMO_LAPS;
  controls[i].type = Computer;
  if (seconds_counter > DEMO_SECONDS) race_over = -1;
  if (tick_key(KEY_ENTER)) race_over = -1;
  blink_counter++;
  if (blink_counter > BLINK_CYCLE) blink_counter = 0;
}

// Edge scrolling of the car's view in the direction it moves: up, down, left, right.
static void scroll_view(int i) {
  const Car *car = &cars[i];
  View *view = &views[i];
  if (car->y_vel < 0) scroll_view_up(car, view);
  if (car->y_vel > 0) scroll_view_down(car, view);
  if (car->x_vel < 0) scroll_view_left(car, view);
  if (car->x_vel > 0) scroll_view_right(car, view);
}

void checkpoint_loop(int i) {
  const Car *car = &cars[i];
  int computer = controls[i].type == Computer;
  // Only a car at a standstill changes at every repetition (the driver's unstick turn). For the
  // others only the record after the last one passed can be passed, and an aim once made stays
  // as it is until a pass moves its target, so the repetitions in between change nothing.
  int every = computer && car->x_vel == 0 && car->y_vel == 0;
  for (int k = 0; k < checkpoint_count && k < MAX_CHECKPOINTS; k++) {
    if (!every && k != 0 && k != car->check_point_counter + 1) continue;
    // Computer cars make their own, narrower passing test inside the driver.
    if (computer)
      drive_computer_car(i, k);
    else
      pass_checkpoints(i, k);
  }
}

static void pair_loop(int i) {
  for (int j = 0; j < race_car_count(); j++) {
    if (j == i) continue;
    collide_cars(i, j);
    compare_places(i, j);
  }
}

// The car step: this order is what makes the cars behave as they do.
static void car_step(int i) {
  if (demo_mode == -1) demonstration_rules(i);
  move_car(i);
  read_controls(&controls[i]);
  if (i < VIEWED_CARS) update_view_cells(&views[i]);
  complete_lap(i);
  animate_car(i);
  if (i < VIEWED_CARS) scroll_view(i);
  wrap_angle(i);
  checkpoint_loop(i);
  pair_loop(i);
  clamp_place(i);
  apply_terrain(i);
  advance_jump(i);
  advance_spin(i);
  if (countdown_active == 0) drive_car(i);
  finish_check(i);
  if (countdown_active == 0) advance_lap_timer(i);
}

void race_tick() {
  begin_tick_inputs();
  tune_engine(ENGINE_SOUND_0, &cars[0]);
  if (human_players == 2) tune_engine(ENGINE_SOUND_1, &cars[1]);
  if (tick_key(KEY_ESC)) race_over = 1;
  if (quit_requested == -1) race_over = 1;
  if (countdown_active == -1) countdown_step();
  for (int i = 0; i < race_car_count(); i++) car_step(i);
  // A demo keeps the state's sum after every tick (and the end check a frame made after it), to
  // tell the first tick a replay went another way.
  if (tick_input_mode == TICKS_LIVE) return;
  if (demo_end_check_due()) race_end_rule();
  end_tick_inputs(race_state_checksum());
}

void simulated_race_tick(long n) {
  simulate_timer_tick(n);
  race_tick();
  logic_ticks--;
}

long simulate_race_until_over(long *tick, long max_ticks) {
  return run_simulated_ticks(tick, max_ticks, [](long) { return race_over == 0; }, [](long) { race_end_check(); });
}

void race_end_rule() {
  if (next_finish_position > racer_count && seconds_counter > 3) race_over = -1;
}

void race_end_check() {
  int counts = frame_end_check_counts();
  if (!counts) return;
  race_end_rule();
  if (counts == -1) sum_after_end_check(race_state_checksum());
}

// ---- teardown -----------------------------------------------------------

static void stop_engines() {
  race_sound(ENGINE_STOP, ENGINE_SOUND_0, 0);
  race_sound(ENGINE_STOP, ENGINE_SOUND_1, 0);
}

// Keeps the race's best lap and counts a win, then empties the car.
static void retire_car(int i) {
  Car *car = &cars[i];
  race_clocks[i] = 0;
  for (int f = 0; f < LAP_TIME_FIELDS; f++) results[i].best_lap[f] = car->best_lap[f];
  if (results[i].finish_position == 1) results[i].wins++;
  sprite_reset(car);
  drop_bitmap(&car->bitmap);
}

void end_race() {
  stop_engines();
  race_fade(RACE_FADE_OUT);
  clear_track_map();
  for (int i = 0; i < race_car_count(); i++) retire_car(i);
  controls[0].button1 = 0;
  seconds_counter = 0;
  clear_checkpoints();
  drop_bitmap(&countdown_bitmap);
}

static int race_is_over() { return race_over != 0; }

void run_race() {
  begin_race_demo();
  setup_race();
  start_race_demo(1);
  // Never a race on a map that was not loaded: an empty one, or the last race's leftovers.
  if (demo_mode != -1 || demonstration_track_loaded) run_paced_loop(race_tick, draw_race_frame, race_is_over);
  finish_race_demo();
  end_race();
}
