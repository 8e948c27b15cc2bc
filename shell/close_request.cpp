// Ending the game from outside it: the window's close button and the termination signals.
#include <csignal>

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

void install_close_requests() {
  LOCK_VARIABLE(close_requested);
  LOCK_FUNCTION(request_close);
  set_close_button_callback(request_close);
  install_end_signal_handlers();
}

int honour_close_request() {
  if (close_requested.load() == 0) return 0;
  quit_requested = -1;
  game_state = STATE_SHUTDOWN;
  return 1;
}
