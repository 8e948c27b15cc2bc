// latency_window: the floor for latency_probe. A plain X window over the whole screen that changes
// its colour for every key pressed in it, with nothing between the key and the screen but its own
// cycle:
//
//   latency_window          steps at 30 Hz: each step takes the key events that came since the
//                           last one, and a step that took a press fills the window anew and
//                           sends it at once (a game's step that reads its keys at its start)
//   latency_window --now    fills the window the moment a press arrives (the X server alone)
//
// It runs until it is ended.
#include <X11/Xlib.h>

#include <cstring>
#include <ctime>

static const long STEP_NANOSECONDS = 1000000000L / 30;

struct TestWindow {
  Display *display;
  Window window;
  GC gc;
  int width, height;
  int colour; // 0 or 1: which of the two fills shows
};

static void fill(TestWindow *t) {
  int screen = DefaultScreen(t->display);
  t->colour = !t->colour;
  XSetForeground(t->display, t->gc, t->colour ? WhitePixel(t->display, screen) : BlackPixel(t->display, screen));
  XFillRectangle(t->display, t->window, t->gc, 0, 0, t->width, t->height);
  XFlush(t->display);
}

// Takes every event that has come; -1 when a key press was among them.
static int take_presses(TestWindow *t) {
  int pressed = 0;
  while (XPending(t->display)) {
    XEvent event;
    XNextEvent(t->display, &event);
    if (event.type == KeyPress) pressed = -1;
  }
  return pressed;
}

static void open_window(TestWindow *t) {
  int screen = DefaultScreen(t->display);
  t->width = DisplayWidth(t->display, screen);
  t->height = DisplayHeight(t->display, screen);
  XSetWindowAttributes attributes = {};
  attributes.override_redirect = True; // at (0, 0) whatever a window manager would do
  attributes.background_pixel = BlackPixel(t->display, screen);
  attributes.event_mask = KeyPressMask | ExposureMask | StructureNotifyMask;
  t->window = XCreateWindow(t->display, RootWindow(t->display, screen), 0, 0, t->width, t->height, 0,
                            CopyFromParent, InputOutput, CopyFromParent,
                            CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
  t->gc = XCreateGC(t->display, t->window, 0, nullptr);
  XMapRaised(t->display, t->window);
  for (;;) {
    XEvent event;
    XNextEvent(t->display, &event);
    if (event.type == MapNotify) break;
  }
  XSetInputFocus(t->display, t->window, RevertToParent, CurrentTime);
  fill(t);
}

static void add_nanoseconds(timespec *t, long ns) {
  t->tv_nsec += ns;
  while (t->tv_nsec >= 1000000000L) {
    t->tv_nsec -= 1000000000L;
    t->tv_sec++;
  }
}

int main(int argc, char **argv) {
  TestWindow t = {};
  t.display = XOpenDisplay(nullptr);
  if (!t.display) return 1;
  open_window(&t);
  if (argc > 1 && strcmp(argv[1], "--now") == 0) {
    for (;;) {
      XEvent event;
      XNextEvent(t.display, &event);
      if (event.type == KeyPress) fill(&t);
    }
  }
  timespec step;
  clock_gettime(CLOCK_MONOTONIC, &step);
  for (;;) {
    add_nanoseconds(&step, STEP_NANOSECONDS);
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &step, nullptr);
    if (take_presses(&t)) fill(&t);
  }
}
