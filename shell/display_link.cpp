// The path between the pacing loop and the X server. The library's X11 driver takes key events
// and sends what was drawn to the server only from its background thread, every 10 ms: a key
// waited up to 10 ms before a step could see it, and a frame up to 10 ms before it was shown, so
// that 30 frames a second reached the screen 30 and 40 ms apart. The driver's own input handler
// does both at once (it sends the queued drawing, waits for the server to take it, then takes
// every event that came), under the driver's lock; the pacing loop calls it right after a frame
// and just before the steps that read the keys.
#include <allegro.h>

#include "shell/shell.h"

#ifdef ALLEGRO_WITH_XWINDOWS
#include <xalleg.h>
#endif

void sync_with_display() {
#ifdef ALLEGRO_WITH_XWINDOWS
  if (system_driver && system_driver->id == SYSTEM_XWINDOWS) _xwin_handle_input();
#endif
}
