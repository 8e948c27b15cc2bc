// Race: the car record, motion, terrain, collisions, the computer driver, laps and places, and
// the race from set-up to teardown.
//
// Every global a race reads or changes, here and in track/, input/, display/ and shell/, is named
// in the one list of the race's state, RACE_STATE_LIST in race/race_state.h: a global added to the
// race goes there too, or save, restore and reset leave it out (race_state_test fails on it).
#pragma once

#include <allegro.h>

#include "shell/shell.h"
#include "track/track.h"

// ---- car.cpp: car record and motion ------------------------------------

// The part of a car that moves and animates. Fields in this order; see the field notes.
struct SpriteBody {
  int x;                  // world x of the box's left edge
  int y;                  // world y of the box's top edge
  float z;                // height factor: 1.0 on the ground, above in the air; also the draw scale
  int angle;              // 256ths of a turn, 0 up, 64 right; 0..255 after wrap_angle
  double heading_radians; // written only by update_velocity
  float accel;
  int top_speed;
  int width;
  int height;
  int x_vel;
  int y_vel;
  float speed; // never negative
  int frame;   // race.dat entry of the current picture
  int frame_due;
  int frame_counter;
  int frame_delay;
  int frame_index;
  int tile_x; // column, row and code of the last point sprite_cell_at looked at
  int tile_y;
  int tle;
};

enum LapTimeField { LAP_HUNDREDTHS = 0, LAP_SECONDS = 1, LAP_MINUTES = 2, LAP_TIME_FIELDS = 3 };

struct Car : SpriteBody {
  BITMAP *bitmap; // the car's own picture, made at set-up and released at teardown
  int check_point_counter;
  int jumping;
  int finished;
  int spinning;
  int spin_progress;
  int lap;
  int place;
  int ai_target_angle;
  int lap_time[LAP_TIME_FIELDS];
  int best_lap[LAP_TIME_FIELDS];
};

constexpr int CAR_SIZE = 32;

extern Car cars[MAX_CARS];
extern const int EVEN_SLOT_FRAMES[4];
extern const int ODD_SLOT_FRAMES[4];

void sprite_init(SpriteBody *body, int x, int y, int width, int height);
void sprite_reset(SpriteBody *body);
void sprite_animate(SpriteBody *body, const int *frames, int count);
int sprites_overlap(const SpriteBody *a, const SpriteBody *b);
int sprite_cell_at(SpriteBody *body, int px, int py);

void move_car(int i);
void animate_car(int i);
void wrap_angle(int i);
void drive_car(int i);
void update_velocity(int i);

// ---- terrain.cpp: terrain, jumps and spins ------------------------------

void apply_terrain(int i);
void advance_jump(int i);
void advance_spin(int i);

// ---- collide.cpp: car-to-car collisions ---------------------------------

void collide_cars(int i, int j);

// ---- driver.cpp: computer driver ----------------------------------------

// Direction from point 1 to point 2 in 256ths of a turn from +x toward +y, 0..255 (16.16 fixed).
int heading_to(int x1, int y1, int x2, int y2);
void drive_computer_car(int i, int k);

// ---- laps.cpp: checkpoints, laps, timing and places ---------------------

// -1 if the car's position lies strictly inside checkpoint k's catch box shrunk by `shrink`.
int inside_catch_box(const Car *car, const Checkpoint *cp, int shrink);
// Computer cars pass a checkpoint only within 64 pixels of its point, humans within 256.
constexpr int COMPUTER_BOX_SHRINK = 192;

// The record after the car's last passed checkpoint; after the lap's last checkpoint, the zero
// record that follows it (point at the world origin).
const Checkpoint *next_checkpoint(const Car *car);

// Car i passes checkpoint k if it is the next in order, not yet passed this lap, and the car
// stands strictly inside its catch box shrunk by `shrink` on every side.
void pass_checkpoint_within(int i, int k, int shrink);
void pass_checkpoints(int i, int k);
void complete_lap(int i);
void compare_places(int i, int j);
void clamp_place(int i);
void finish_check(int i);
void advance_lap_timer(int i);
// The laps a car has raced: finishing moves its lap count one past them.
inline int laps_completed(const Car *car) { return car->finished ? car->lap - 1 : car->lap; }

// ---- race.cpp: race lifecycle -------------------------------------------

struct StartBox {
  int x_min; // all four bounds exclusive
  int x_max;
  int y_min;
  int y_max;
};

struct RaceResult {
  int finish_position; // 1 = winner, 0 = did not finish
  int wins;
  int best_lap[LAP_TIME_FIELDS];
};

// The number of car slots a race uses, kept inside the car table.
int race_car_count();

// The picture the countdown digit is printed into.
constexpr int COUNTDOWN_BITMAP_W = 20;
constexpr int COUNTDOWN_BITMAP_H = 10;

extern int race_over; // 0 running, 1 abandoned, -1 ended normally
extern int countdown_active;
extern int countdown_digit;
extern float countdown_scale;
extern BITMAP *countdown_bitmap;
extern int next_finish_position;
extern StartBox start_box;
// Row 0 of this colour map is the tint table computer cars are drawn through.
extern COLOR_MAP race_colour_map;
extern unsigned char *const tint_table;
extern RaceResult results[MAX_CARS];

// Every sound of the race goes through race_sound (play_race_sound unless a test installs a
// recorder): effects under the sound convention, and the looping engine sounds, whose pitch is
// adjusted and which are stopped whether sound is on or not. Nothing plays without race.dat.
enum RaceSoundCall { SOUND_EFFECT, ENGINE_START, ENGINE_PITCH, ENGINE_STOP };
// Effects and the engines' first pitch, unless a sound says otherwise.
constexpr int SOUND_FREQUENCY = 1000;
extern void (*race_sound)(int call, int entry, int frequency);
void play_race_sound(int call, int entry, int frequency);
inline void race_effect(int entry, int frequency) { race_sound(SOUND_EFFECT, entry, frequency); }
// For a race that nobody hears: replays, checks.
inline void silent_race_sound(int, int, int) {}

// The countdown's fade-in and the teardown's fade-out go through race_fade (fade_race_screen
// unless a race run off the screen installs one that leaves the palette alone).
enum RaceFadeCall { RACE_FADE_IN, RACE_FADE_OUT };
extern void (*race_fade)(int call);
void fade_race_screen(int call);
// For a race off the screen, or one whose screen fades by other means.
inline void no_race_fade(int) {}

// The countdown's fade-in window on race clock 0, hundredths of a second.
constexpr int FADE_IN_FIRST = 1;
constexpr int FADE_IN_LAST = 49;

// One whole race: set-up, ticks and frames until race_over, teardown.
void run_race();

// The race's phases, callable without drawing (the simulator and the tests run them).
// A track without a start cell (code 20) still races: the cars stand side by side along the top
// edge of the world from the origin (car k at x = 32k, y = 0) and the start box is empty, so no lap
// can be completed and no car finishes; Esc or a quit request (or a demonstration's own limits)
// ends such a race.
void setup_race();
void race_tick();
// Logic tick n (n = 1, 2, ...) of a race run without the timer, as the pacing loop runs an owed
// tick: the counters advance as the timer would over tick n, race_tick runs, and the tick is taken
// as done. The simulator, the tools and the benchmarks step their races with it.
void simulated_race_tick(long n);
// The loop a race run without the timer runs in (the simulator, the check, the tools and the
// tests): for the ticks after *tick, n = *tick + 1, *tick + 2, ..., while fewer than max_ticks
// have run, prepare(n) (held keys, a script's steering) says whether tick n runs at all; then
// simulated_race_tick(n), then after(n) (the end check a frame would make, a trace, a watch).
// *tick is left at the last tick run; the result is the number of ticks run.
template <typename Prepare, typename After>
long run_simulated_ticks(long *tick, long max_ticks, Prepare prepare, After after) {
  long run = 0;
  while (run < max_ticks && prepare(*tick + 1)) {
    run++;
    simulated_race_tick(++*tick);
    after(*tick);
  }
  return run;
}
// The simulator's race: simulated ticks after *tick, each with the end check a frame with one view
// would make, until race_over is set or max_ticks have run; the ticks run.
long simulate_race_until_over(long *tick, long max_ticks);
// Car step 9 for car i: for every checkpoint k in increasing order, drive_computer_car(i, k) for a
// computer car and pass_checkpoints(i, k) for any other, leaving out the calls that can change
// nothing (the same state as making them all).
void checkpoint_loop(int i);
// The end check the frame makes for each active view: every car finished and seconds_counter above 3.
// While a demo plays, the frames' checks are not made: the demo makes them after the ticks they
// came after when it was recorded (race_end_rule is the check itself).
void race_end_check();
void race_end_rule();
void end_race();
