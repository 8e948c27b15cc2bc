// Grabs of a rectangle of the X display's root window for the probes that watch the game from
// outside, through the server's shared-memory extension when it offers it.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

struct XGrab {
  Display *display;
  Window root;
  int x, y, width, height; // the rectangle grabbed, in root window pixels
  XImage *shared;          // the shared-memory image, or null to grab with XGetImage
  XShmSegmentInfo segment;
};

// Seconds on the monotonic clock.
double now_seconds();

// Opens the display named by DISPLAY; null when it cannot.
Display *open_probe_display(const char *probe_name);

// Sets up grabs of the rectangle (x, y, width, height) of the root window; a width or height of 0
// stands for the rest of the screen from x or y.
void attach_grab(XGrab *grab, Display *display, int x, int y, int width, int height);

// One grab of the rectangle; null when it failed. Release it with release_grab.
XImage *take_grab(XGrab *grab);
void release_grab(XGrab *grab, XImage *image);

// Bytes of one grabbed row that hold pixels (bytes_per_line may pad it).
int grab_row_bytes(const XImage *image);
