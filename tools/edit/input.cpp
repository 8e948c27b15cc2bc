// Mouse and key events, queued by the library's callbacks as they happen: a click or a key pressed
// and released between two passes of the loop is still seen, with the modifiers held at the time.
#include <atomic>

#include "tools/edit/program.h"

constexpr int QUEUE_SIZE = 1024; // far more than a person makes between two frames

static InputEvent queue[QUEUE_SIZE];
static std::atomic<int> queue_head{0}, queue_tail{0};
static int last_z;

static void push_event(int kind, int code) {
  int tail = queue_tail.load();
  int next = (tail + 1) % QUEUE_SIZE;
  if (next == queue_head.load()) return;
  queue[tail] = InputEvent{kind, code, key_shifts, mouse_x, mouse_y};
  queue_tail.store(next);
}

static void on_key(int scancode) {
  if (!(scancode & 0x80)) push_event(INPUT_KEY, scancode);
}
END_OF_STATIC_FUNCTION(on_key)

static void on_mouse(int flags) {
  if (flags & MOUSE_FLAG_MOVE) push_event(INPUT_MOVE, 0);
  if (flags & MOUSE_FLAG_LEFT_DOWN) push_event(INPUT_PRESS, 1);
  if (flags & MOUSE_FLAG_LEFT_UP) push_event(INPUT_RELEASE, 1);
  if (flags & MOUSE_FLAG_RIGHT_DOWN) push_event(INPUT_PRESS, 2);
  if (flags & MOUSE_FLAG_RIGHT_UP) push_event(INPUT_RELEASE, 2);
  if (flags & MOUSE_FLAG_MIDDLE_DOWN) push_event(INPUT_PRESS, 3);
  if (flags & MOUSE_FLAG_MIDDLE_UP) push_event(INPUT_RELEASE, 3);
  if (flags & MOUSE_FLAG_MOVE_Z) {
    push_event(INPUT_WHEEL, mouse_z - last_z);
    last_z = mouse_z;
  }
}
END_OF_STATIC_FUNCTION(on_mouse)

void start_input_queue() {
  last_z = mouse_z;
  keyboard_lowlevel_callback = on_key;
  mouse_callback = on_mouse;
}

int next_input_event(InputEvent *event) {
  int head = queue_head.load();
  if (head == queue_tail.load()) return 0;
  *event = queue[head];
  queue_head.store((head + 1) % QUEUE_SIZE);
  return 1;
}

void flush_input_events() {
  InputEvent e;
  while (next_input_event(&e)) {
  }
  last_z = mouse_z;
  clear_keybuf();
}
