// idle_floor: the processor an Allegro program takes on this display while it does nothing at all.
// It starts the library as the game does (timer, keyboard, joystick, sound, the 640 x 480 8-bit
// mode, the game's three timer rates), then sleeps a second at a time until it is ended. What it
// uses is the library's own share (its background and timer threads), which no game can go below.
#include <allegro.h>

#include <cerrno>
#include <cstdlib>

#include "shell/shell.h"

// One callback for each of the game's three rates: the library keeps one timer per callback, and
// installing the same callback again only changes its rate.
static volatile int counted = 0;
static void count_hundredths() { counted = counted + 1; }
END_OF_FUNCTION(count_hundredths)
static void count_steps() { counted = counted + 1; }
END_OF_FUNCTION(count_steps)
static void count_seconds() { counted = counted + 1; }
END_OF_FUNCTION(count_seconds)

int main() {
  if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0) return 2;
  install_timer();
  install_keyboard();
  install_joystick(JOY_TYPE_AUTODETECT);
  install_sound(DIGI_AUTODETECT, MIDI_AUTODETECT, NULL);
  set_color_depth(8);
  if (set_gfx_mode(GFX_AUTODETECT, SCREEN_W_PIXELS, SCREEN_H_PIXELS, 0, 0) != 0) return 2;
  LOCK_VARIABLE(counted);
  LOCK_FUNCTION(count_hundredths);
  LOCK_FUNCTION(count_steps);
  LOCK_FUNCTION(count_seconds);
  install_int(count_hundredths, 10);
  install_int_ex(count_steps, BPS_TO_TIMER(LOGIC_TICKS_PER_SECOND));
  install_int_ex(count_seconds, SECS_TO_TIMER(1));
  for (;;) rest(1000);
}
END_OF_MAIN()
