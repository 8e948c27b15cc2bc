// idle_floor: the processor an Allegro program takes on this display while it does nothing at all.
// It starts the library as the game does (timer, keyboard, joystick, sound, the 640 x 480 8-bit
// mode, the game's own three timer callbacks), then sleeps a second at a time until it is ended.
// What it uses is the library's own share (its background and timer threads), which no game can
// go below.
#include <allegro.h>

#include <cerrno>
#include <cstdlib>

#include "shell/shell.h"

int main() {
  if (install_allegro(SYSTEM_AUTODETECT, &errno, atexit) != 0) return 2;
  install_timer();
  install_keyboard();
  install_joystick(JOY_TYPE_AUTODETECT);
  install_sound(DIGI_AUTODETECT, MIDI_AUTODETECT, NULL);
  set_color_depth(8);
  if (set_gfx_mode(GFX_AUTODETECT, SCREEN_W_PIXELS, SCREEN_H_PIXELS, 0, 0) != 0) return 2;
  install_tick_counters();
  for (;;) rest(1000);
}
END_OF_MAIN()
