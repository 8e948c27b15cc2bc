// Ending the game from outside it: the window's close button and the termination signals.
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <allegro.h>

#include "shell/shell.h"

std::atomic<int> close_requested{0};

// Called from the library's event thread or inside a signal handler: one atomic store, nothing else.
void request_close() { close_requested.store(1); }
END_OF_FUNCTION(request_close)

static void on_end_signal(int) { request_close(); }

void install_end_signal_handlers() {
  struct sigaction action = {};
  action.sa_handler = on_end_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  // The library's own handler for these shuts the library down inside the handler, which ends in
  // abort() when the signal lands while the screen is being updated.
  for (int s : END_SIGNALS) sigaction(s, &action, nullptr);
}

// The library's own boxes (alert, the file selector) run a loop of their own until a key or a
// button answers them, and read the mouse buttons through gui_mouse_b on every pass: there a
// close request presses Esc, which every box of the game and of its editor closes with.
static int mouse_buttons_or_close() {
  if (close_requested.load() && keyboard_driver && !keypressed()) simulate_keypress((KEY_ESC << 8) | 27);
  return mouse_b;
}

void end_boxes_on_close_request() { gui_mouse_b = mouse_buttons_or_close; }

void install_close_requests() {
  LOCK_VARIABLE(close_requested);
  LOCK_FUNCTION(request_close);
  set_close_button_callback(request_close);
  install_end_signal_handlers();
  end_boxes_on_close_request();
}

int honour_close_request() {
  if (close_requested.load() == 0) return 0;
  quit_requested = -1;
  game_state = STATE_SHUTDOWN;
  return 1;
}

// The library shows its message box in a child process (xmessage on X11) and waits for it. A box
// whose program has gone would stay on screen with nobody to answer it: the child asks the kernel
// to end it when the program that opened it ends, however that happens.
static std::atomic<int> box_opening{0};
static pid_t box_owner;

static void end_box_with_owner() {
  if (box_opening.load() == 0) return;
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  // The owner may have gone before the request was made.
  if (getppid() != box_owner) _exit(1);
}

void show_start_up_message(const char *text) {
  // Without a system driver there is no box to show, and no screen mode to leave.
  if (!system_driver) {
    fputs(text, stderr);
    return;
  }
  static int child_hook_installed = 0;
  if (!child_hook_installed) child_hook_installed = pthread_atfork(nullptr, nullptr, end_box_with_owner) == 0;
  // Nothing waits on the game while the box is open: a signal ends it at once, box and all.
  struct sigaction kept[sizeof END_SIGNALS / sizeof END_SIGNALS[0]];
  struct sigaction plain = {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  int n = 0;
  for (int s : END_SIGNALS) sigaction(s, &plain, &kept[n++]);
  // The full-screen mode holds the keyboard and pointer: nobody could dismiss the box under it.
  set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
  box_owner = getpid();
  box_opening.store(1);
  allegro_message("%s", text);
  box_opening.store(0);
  n = 0;
  for (int s : END_SIGNALS) sigaction(s, &kept[n++], nullptr);
}

void explain_library_failure() {
  // The library says nothing when no system driver starts; on X11 that is a missing display.
  if (allegro_error[0]) return;
  const char *display = getenv("DISPLAY");
  if (!display || !display[0]) snprintf(allegro_error, ALLEGRO_ERROR_SIZE, "no display: DISPLAY is not set");
  else snprintf(allegro_error, ALLEGRO_ERROR_SIZE, "cannot open the display \"%s\"", display);
}
