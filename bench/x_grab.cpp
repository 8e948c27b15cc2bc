/*
 * Grabs a rectangle of the root window for programs that poll the screen and time its changes.
 * attach_grab comes first: it fixes the rectangle and tries to set up one shared memory image.
 * take_grab refills that image, or gets a new one from XGetImage when there is none, and
 * release_grab frees only the latter.
 */
#include "bench/x_grab.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdio>
#include <ctime>

// Monotonic, so setting the system clock cannot distort a measured interval.
double now_seconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec / 1e9;
}

Display *open_probe_display(const char *probe_name) {
  Display *display = XOpenDisplay(nullptr);
  if (!display) fprintf(stderr, "%s: cannot open the display\n", probe_name);
  return display;
}

static void attach_shared_image(XGrab *grab) {
  if (!XShmQueryExtension(grab->display)) return;
  int screen = DefaultScreen(grab->display);
  XImage *image = XShmCreateImage(grab->display, DefaultVisual(grab->display, screen),
                                  DefaultDepth(grab->display, screen), ZPixmap, nullptr, &grab->segment,
                                  grab->width, grab->height);
  if (!image) return;
  grab->segment.shmid = shmget(IPC_PRIVATE, (size_t)image->bytes_per_line * image->height, IPC_CREAT | 0600);
  if (grab->segment.shmid < 0) {
    XDestroyImage(image);
    return;
  }
  grab->segment.shmaddr = image->data = (char *)shmat(grab->segment.shmid, nullptr, 0);
  grab->segment.readOnly = False;
  int attached = XShmAttach(grab->display, &grab->segment);
  // The server must have handled the attach before the segment is marked for removal.
  XSync(grab->display, False);
  // Marked for removal now, so the segment goes with the probe however it ends.
  shmctl(grab->segment.shmid, IPC_RMID, nullptr);
  if (!attached) {
    shmdt(grab->segment.shmaddr);
    XDestroyImage(image);
    return;
  }
  grab->shared = image;
}

void attach_grab(XGrab *grab, Display *display, int x, int y, int width, int height) {
  *grab = XGrab{};
  grab->display = display;
  grab->root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  XGetWindowAttributes(display, grab->root, &attributes);
  grab->x = x;
  grab->y = y;
  // Zero means the rest of the screen: x = 100 on a 640-pixel root gives 540.
  grab->width = width > 0 ? width : attributes.width - x;
  grab->height = height > 0 ? height : attributes.height - y;
  attach_shared_image(grab);
}

// A shared image is overwritten by the next grab, so copy what must outlast it.
XImage *take_grab(XGrab *grab) {
  if (grab->shared)
    return XShmGetImage(grab->display, grab->root, grab->shared, grab->x, grab->y, AllPlanes) ? grab->shared
                                                                                                : nullptr;
  return XGetImage(grab->display, grab->root, grab->x, grab->y, grab->width, grab->height, AllPlanes, ZPixmap);
}

void release_grab(XGrab *grab, XImage *image) {
  if (image && image != grab->shared) XDestroyImage(image);
}

// Rounded up without the row's padding: 10 pixels of 1 bit take 2 bytes.
int grab_row_bytes(const XImage *image) { return (image->width * image->bits_per_pixel + 7) / 8; }
