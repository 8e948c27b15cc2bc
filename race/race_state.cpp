// Stand-in for the race's state operations until the real ones land on main (delete at merge).
#include "race/race_state.h"

#include <cstdlib>
#include <cstring>

static char rand_buffers[2][128];
static int rand_current = -1;

static void own_rand_state() {
  if (rand_current >= 0) return;
  initstate(1, rand_buffers[0], sizeof rand_buffers[0]);
  rand_current = 0;
}

void save_race_state(RaceState *s) {
  own_rand_state();
  memcpy(s->cars, cars, sizeof cars);
  memcpy(s->controls, controls, sizeof controls);
  memcpy(s->views, views, sizeof views);
  memcpy(s->track_map, track_map, sizeof track_map);
  memcpy(s->checkpoints, checkpoints, sizeof checkpoints);
  s->checkpoint_count = checkpoint_count;
  s->race_over = race_over;
  s->countdown_active = countdown_active;
  s->countdown_digit = countdown_digit;
  s->next_finish_position = next_finish_position;
  s->start_box = start_box;
  memcpy(s->tint, tint_table, 256);
  memcpy(s->results, results, sizeof results);
  for (int i = 0; i < MAX_CARS; i++) s->race_clocks[i] = race_clocks[i];
  s->seconds_counter = seconds_counter;
  s->blink_counter = blink_counter;
  s->racer_count = racer_count;
  s->race_laps = race_laps;
  s->human_players = human_players;
  s->ai_tolerance = ai_tolerance;
  // setstate writes the generator's position into the buffer it leaves.
  setstate(rand_buffers[rand_current]);
  memcpy(s->rand_state, rand_buffers[rand_current], sizeof s->rand_state);
}

void restore_race_state(const RaceState *s) {
  own_rand_state();
  BITMAP *bitmaps[MAX_CARS];
  for (int i = 0; i < MAX_CARS; i++) bitmaps[i] = cars[i].bitmap;
  memcpy(cars, s->cars, sizeof cars);
  for (int i = 0; i < MAX_CARS; i++) cars[i].bitmap = bitmaps[i];
  memcpy(controls, s->controls, sizeof controls);
  for (int v = 0; v < MAX_VIEWS; v++) {
    View keep = views[v];
    views[v] = s->views[v];
    views[v].bitmap = keep.bitmap;
    views[v].canvas = keep.canvas;
    views[v].active = keep.active;
    views[v].width = keep.width;
    views[v].height = keep.height;
    views[v].screen_x = keep.screen_x;
    views[v].screen_y = keep.screen_y;
  }
  memcpy(track_map, s->track_map, sizeof track_map);
  memcpy(checkpoints, s->checkpoints, sizeof checkpoints);
  checkpoint_count = s->checkpoint_count;
  race_over = s->race_over;
  countdown_active = s->countdown_active;
  countdown_digit = s->countdown_digit;
  next_finish_position = s->next_finish_position;
  start_box = s->start_box;
  memcpy(tint_table, s->tint, 256);
  memcpy(results, s->results, sizeof results);
  for (int i = 0; i < MAX_CARS; i++) race_clocks[i] = s->race_clocks[i];
  seconds_counter = s->seconds_counter;
  blink_counter = s->blink_counter;
  racer_count = s->racer_count;
  race_laps = s->race_laps;
  human_players = s->human_players;
  ai_tolerance = s->ai_tolerance;
  int other = 1 - rand_current;
  memcpy(rand_buffers[other], s->rand_state, sizeof s->rand_state);
  setstate(rand_buffers[other]);
  rand_current = other;
}

void reset_race_state() {
  own_rand_state();
  for (int i = 0; i < MAX_CARS; i++) {
    BITMAP *b = cars[i].bitmap;
    memset(&cars[i], 0, sizeof cars[i]);
    cars[i].bitmap = b;
    controls[i].up = controls[i].down = controls[i].left = controls[i].right = 0;
    controls[i].button1 = controls[i].button2 = controls[i].locked = 0;
  }
  memset(results, 0, sizeof results);
  clear_track_map();
  clear_checkpoints();
  checkpoint_count = 0;
  race_over = 0;
  countdown_active = -1;
  countdown_digit = 4;
  countdown_scale = 1.0f;
  next_finish_position = 1;
  start_box = StartBox{0, 0, 0, 0};
  memset(tint_table, 0, 256);
  blink_counter = 0;
}

static unsigned fnv(unsigned h, const void *p, size_t n) {
  const unsigned char *b = (const unsigned char *)p;
  for (size_t i = 0; i < n; i++) h = (h ^ b[i]) * 16777619u;
  return h;
}

unsigned int race_state_checksum() {
  unsigned h = 2166136261u;
  for (int i = 0; i < MAX_CARS; i++) {
    Car c;
    memcpy(&c, &cars[i], sizeof c);
    c.bitmap = nullptr;
    h = fnv(h, &c, sizeof c);
  }
  h = fnv(h, track_map, sizeof track_map);
  h = fnv(h, checkpoints, sizeof checkpoints);
  int v[] = {race_over, countdown_active, countdown_digit, next_finish_position, seconds_counter};
  h = fnv(h, v, sizeof v);
  for (int i = 0; i < MAX_CARS; i++) {
    int c = race_clocks[i];
    h = fnv(h, &c, sizeof c);
  }
  h = fnv(h, results, sizeof results);
  return h;
}
