// A stand-in for the kernel's joystick devices, preloaded (LD_PRELOAD) into the real game by the
// joystick journeys: the machines that run the tests have no joystick and no way to make one, and
// the library's own Linux joystick code is what these journeys are about.
//
// What the library does with a joystick (its Linux driver, read in its source):
//   - opens /dev/input/js0, then js1, ..., falling back on /dev/jsN, with O_RDONLY | O_NONBLOCK,
//     and stops at the first number that does not open; num_joysticks is how many opened;
//   - asks JSIOCGVERSION (and gives up on every joystick if that fails), JSIOCGAXES and
//     JSIOCGBUTTONS; each pair of axes becomes a stick, a last odd axis a throttle;
//   - on every poll_joystick, select()s each device with a zero timeout and read()s struct js_event
//     records until read returns 0 or -1: a button event sets joy[n].button[number].b to the value,
//     an axis event sets the axis position and its digital flags (d1 below -8192, d2 above 8192);
//   - marks every stick analogue and signed without any calibration flag, and its calibration
//     routine always fails: the library never asks for a Linux joystick to be calibrated.
//
// With GRIDRUSH_JOYSTICKS=DIR in the environment, opening /dev/input/jsN or /dev/jsN opens the
// FIFO DIR/jsN instead (a missing FIFO is a joystick that is not there), and the ioctls above
// answer as a two-axis, two-button stick would. The journey writes js_event records into the
// FIFO; closing its end is the stick being unplugged (read returns 0 from then on). Every other
// file and ioctl goes to the C library untouched. Without the variable nothing is changed, so a
// real joystick on a developer's machine never leaks into a journey that asks for none: the
// journeys always set it.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/joystick.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int STANDIN_AXES = 2;
constexpr int STANDIN_BUTTONS = 2;
constexpr unsigned STANDIN_DRIVER_VERSION = 0x020100; // the kernel's joystick interface 2.1.0
constexpr int MAX_STANDIN_FDS = 1024;

// One more than the joystick number behind each file descriptor the stand-in opened; 0 for every
// other descriptor, as the table starts.
int standin_of_fd[MAX_STANDIN_FDS];

// The joystick number of a device path, or -1 when the path is not a joystick device.
int joystick_number(const char *path) {
  static const char *const PREFIXES[] = {"/dev/input/js", "/dev/js"};
  if (!path) return -1;
  for (const char *prefix : PREFIXES) {
    size_t n = strlen(prefix);
    if (strncmp(path, prefix, n) != 0) continue;
    const char *digits = path + n;
    if (*digits < '0' || *digits > '9') return -1;
    char *end = nullptr;
    long number = strtol(digits, &end, 10);
    if (*end != '\0' || number > 31) return -1;
    return (int)number;
  }
  return -1;
}

using OpenFunction = int (*)(const char *, int, ...);
using IoctlFunction = int (*)(int, unsigned long, ...);
using CloseFunction = int (*)(int);

OpenFunction next_open(const char *name) { return (OpenFunction)dlsym(RTLD_NEXT, name); }

// Opens the FIFO that stands in for joystick `number`, as the library asked for the device.
int open_standin(int number, int flags, const char *real_name) {
  const char *dir = getenv("GRIDRUSH_JOYSTICKS");
  char fifo[4096];
  if (snprintf(fifo, sizeof fifo, "%s/js%d", dir, number) >= (int)sizeof fifo) {
    errno = ENAMETOOLONG;
    return -1;
  }
  struct stat st;
  if (stat(fifo, &st) != 0 || !S_ISFIFO(st.st_mode)) {
    errno = ENOENT;
    return -1;
  }
  int fd = next_open(real_name)(fifo, flags, 0);
  if (fd >= 0 && fd < MAX_STANDIN_FDS) standin_of_fd[fd] = number + 1;
  return fd;
}

// The joystick number behind fd, or -1.
int standin_number(int fd) { return (fd >= 0 && fd < MAX_STANDIN_FDS) ? standin_of_fd[fd] - 1 : -1; }

int open_any(const char *real_name, const char *path, int flags, mode_t mode) {
  int number = joystick_number(path);
  if (number >= 0 && getenv("GRIDRUSH_JOYSTICKS")) return open_standin(number, flags, real_name);
  return next_open(real_name)(path, flags, mode);
}

// The answers of a two-axis, two-button stick to the joystick ioctls; -1 with EINVAL for the rest
// (the correction and mapping calls, which the library never makes).
int standin_ioctl(int number, unsigned long request, void *arg) {
  if (request == JSIOCGVERSION) {
    *(unsigned *)arg = STANDIN_DRIVER_VERSION;
    return 0;
  }
  if (request == JSIOCGAXES) {
    *(unsigned char *)arg = STANDIN_AXES;
    return 0;
  }
  if (request == JSIOCGBUTTONS) {
    *(unsigned char *)arg = STANDIN_BUTTONS;
    return 0;
  }
  if (_IOC_TYPE(request) == 'j' && _IOC_NR(request) == _IOC_NR(JSIOCGNAME(0))) {
    size_t size = _IOC_SIZE(request);
    char name[64];
    snprintf(name, sizeof name, "Gridrush test stick %d", number + 1);
    if (size == 0) return 0;
    strncpy((char *)arg, name, size);
    ((char *)arg)[size - 1] = '\0';
    return (int)strlen((char *)arg);
  }
  errno = EINVAL;
  return -1;
}

} // namespace

extern "C" {

// The mode argument is there only when the flags create a file.
#define OPEN_WITH_MODE(real_name)                                                                  \
  mode_t mode = 0;                                                                                 \
  if (flags & (O_CREAT | O_TMPFILE)) {                                                             \
    va_list ap;                                                                                    \
    va_start(ap, flags);                                                                           \
    mode = (mode_t)va_arg(ap, int);                                                                \
    va_end(ap);                                                                                    \
  }                                                                                                \
  return open_any(real_name, path, flags, mode);

int open(const char *path, int flags, ...) { OPEN_WITH_MODE("open") }
int open64(const char *path, int flags, ...) { OPEN_WITH_MODE("open64") }

int ioctl(int fd, unsigned long request, ...) {
  va_list ap;
  va_start(ap, request);
  void *arg = va_arg(ap, void *);
  va_end(ap);
  int number = standin_number(fd);
  if (number >= 0) return standin_ioctl(number, request, arg);
  static IoctlFunction real_ioctl = (IoctlFunction)dlsym(RTLD_NEXT, "ioctl");
  return real_ioctl(fd, request, arg);
}

int close(int fd) {
  if (standin_number(fd) >= 0) standin_of_fd[fd] = 0;
  static CloseFunction real_close = (CloseFunction)dlsym(RTLD_NEXT, "close");
  return real_close(fd);
}

} // extern "C"
