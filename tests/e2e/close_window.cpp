// e2e_close_window WINDOW: asks the X window WINDOW (a number, as xdotool prints it) to close, the
// way a window manager's close button does: a WM_PROTOCOLS client message carrying
// WM_DELETE_WINDOW. Exit status 0 once the message is delivered to the server.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: e2e_close_window WINDOW\n");
    return 2;
  }
  Display *d = XOpenDisplay(nullptr);
  if (!d) {
    fprintf(stderr, "e2e_close_window: no X display\n");
    return 1;
  }
  Window w = (Window)strtoul(argv[1], nullptr, 0);
  XEvent e = {};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
  e.xclient.data.l[1] = CurrentTime;
  Status sent = XSendEvent(d, w, False, NoEventMask, &e);
  XSync(d, False);
  XCloseDisplay(d);
  return sent ? 0 : 1;
}
