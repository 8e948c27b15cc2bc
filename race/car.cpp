// The car record and the motion of one car in one logic tick.
#include <cmath>

#include "input/input.h"
#include "race/race.h"
#include "shell/assets.h"

Car cars[MAX_CARS];

// Animation orders of the two car designs, as race.dat entries.
const int EVEN_SLOT_FRAMES[CAR_FRAME_COUNT] = {CAR_FRAMES_EVEN + 2, CAR_FRAMES_EVEN + 1,
                                               CAR_FRAMES_EVEN + 0, CAR_FRAMES_EVEN + 3};
const int ODD_SLOT_FRAMES[CAR_FRAME_COUNT] = {CAR_FRAMES_ODD + 2, CAR_FRAMES_ODD + 1,
                                              CAR_FRAMES_ODD + 0, CAR_FRAMES_ODD + 3};

// Degrees per 256th of a turn, and the degrees-to-radians factor the car's heading is built with
// (slightly below pi/180, which is why an axis heading moves one pixel less than the speed).
static const double DEGREES_PER_ANGLE_STEP = 1.40625;
static const double HEADING_DEGREES_OFFSET = 450.0;
static const double DEGREES_TO_RADIANS = 0.017453277;

// Below this speed a car animates every fourth step, at or above it every step.
static const float FAST_ANIMATION_SPEED = 8.0f;

void sprite_init(SpriteBody *body, int x, int y, int width, int height) {
  body->x = x;
  body->y = y;
  body->width = width;
  body->height = height;
  body->speed = 3.0f;
  body->frame_delay = 7;
  body->z = 0.0f;
}

// Zeroes the body's position, size, motion, animation and probe fields; heading, accel and
// top_speed stay as they are.
void sprite_reset(SpriteBody *body) {
  body->x = 0;
  body->y = 0;
  body->z = 0.0f;
  body->width = 0;
  body->height = 0;
  body->x_vel = 0;
  body->y_vel = 0;
  body->speed = 0.0f;
  body->frame = 0;
  body->frame_due = 0;
  body->frame_counter = 0;
  body->frame_delay = 0;
  body->frame_index = 0;
  body->tile_x = 0;
  body->tile_y = 0;
  body->tle = 0;
}

// One animation step: the picture advances on every (frame_delay + 1)-th step.
void sprite_animate(SpriteBody *body, const int *frames, int count) {
  if (body->frame_due == 0) {
    body->frame_counter++;
    if (body->frame_counter > body->frame_delay) {
      body->frame_counter = 0;
      body->frame_due = -1;
    }
  }
  if (body->frame_due == -1) {
    body->frame_index++;
    body->frame_due = 0;
  }
  if (body->frame_index >= count) body->frame_index = 0;
  body->frame = frames[body->frame_index];
}

// -1 when the boxes overlap or only touch at an edge or corner, 0 when they are apart.
int sprites_overlap(const SpriteBody *a, const SpriteBody *b) {
  if (b->x + b->width < a->x || a->x + a->width < b->x) return 0;
  if (b->y + b->height < a->y || a->y + a->height < b->y) return 0;
  return -1;
}

// The code of the cell under a world point, remembered with its column and row in the body.
int sprite_cell_at(SpriteBody *body, int px, int py) {
  // C++ division truncates toward zero: points -31..-1 fall in column or row 0.
  body->tile_x = px / CELL_SIZE;
  body->tile_y = py / CELL_SIZE;
  body->tle = map_cell(body->tile_x, body->tile_y);
  return body->tle;
}

// Moves the car by its velocity and keeps its position inside the world.
void move_car(int i) {
  Car *car = &cars[i];
  car->x += car->x_vel;
  car->y += car->y_vel;
  // The far edges test the position but correct the box, so 4769..4800 may stay put.
  if (car->x < 0) car->x = 0;
  if (car->x > WORLD_SIZE) car->x = WORLD_SIZE - car->width;
  if (car->y < 0) car->y = 0;
  if (car->y > WORLD_SIZE) car->y = WORLD_SIZE - car->height;
}

// Advances the car's picture by its speed; a standing car keeps its picture.
void animate_car(int i) {
  Car *car = &cars[i];
  if (car->speed <= 0.0f) return;
  car->frame_delay = car->speed < FAST_ANIMATION_SPEED ? 3 : 0;
  const int *frames = (i % 2 == 0) ? EVEN_SLOT_FRAMES : ODD_SLOT_FRAMES;
  sprite_animate(car, frames, CAR_FRAME_COUNT);
}

// Brings the angle back into 0..255 by setting it to the bound it passed, not by wrapping.
void wrap_angle(int i) {
  Car *car = &cars[i];
  if (car->angle > 255)
    car->angle = 0;
  else if (car->angle < 0)
    car->angle = 255;
}

// Steering, then throttle or coasting and the velocity from the heading, unless locked.
void drive_car(int i) {
  Car *car = &cars[i];
  const ControlRecord *control = &controls[i];
  if (control->right && control->locked == 0) car->angle += 4;
  if (control->left && control->locked == 0) car->angle -= 4;
  if (control->locked) return;
  if (control->button1 == 0) {
    car->speed = car->speed - car->accel;
    if (car->speed <= 0.0f) car->speed = 0.0f;
  } else {
    car->speed = car->speed + car->accel;
    // The throttle never reaches top_speed: the step that would is undone.
    if (car->speed >= (float)car->top_speed) car->speed = car->speed - car->accel;
  }
  update_velocity(i);
}

// Velocity from angle and speed, each component truncated toward zero.
void update_velocity(int i) {
  Car *car = &cars[i];
  car->heading_radians = car->angle * DEGREES_PER_ANGLE_STEP * (-1.0) + HEADING_DEGREES_OFFSET;
  car->heading_radians = car->heading_radians * DEGREES_TO_RADIANS;
  car->x_vel = (int)((double)car->speed * cos(car->heading_radians));
  car->y_vel = (int)((double)car->speed * (-sin(car->heading_radians)));
}
