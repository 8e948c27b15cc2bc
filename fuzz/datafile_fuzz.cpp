// Fuzz target: any bytes as a datafile. Whatever the start-up check lets through, the library's
// loader must load (or refuse) without a crash; then the target does with the loaded file what the
// game would: the catalogue checks, every font that passes writes every character the game writes,
// every song that passes is walked as the player walks it, and the file unloads cleanly.
#include <allegro.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "fuzz/memory_file.h"
#include "shell/assets.h"
#include "shell/shell.h"

static MemoryFile data_file;
static BITMAP *canvas;

static const int FONT_KIND[1] = {DAT_FONT};
static const int SONG_KIND[1] = {DAT_MIDI};

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) abort();
  set_color_depth(8);
  open_memory_file(&data_file, "game.dat");
  canvas = create_bitmap(SCREEN_W_PIXELS, 64);
  if (!canvas) abort();
  return 0;
}

// As the menu, title, records and heads-up display write: one line of every character, and each
// character alone, in a colour over the picture.
static void write_every_character(FONT *f) {
  char line[FONT_LAST_CHAR - FONT_FIRST_CHAR + 2];
  int n = 0;
  for (int c = FONT_FIRST_CHAR; c <= FONT_LAST_CHAR; c++) {
    char one[2] = {(char)c, '\0'};
    textout_ex(canvas, f, one, 4, 4, 15, -1);
    line[n++] = (char)c;
  }
  line[n] = '\0';
  textout_ex(canvas, f, line, -text_length(f, line) / 2, 0, 15, -1);
  textout_centre_ex(canvas, f, line, canvas->w / 2, text_height(f) / 2, 9, -1);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fill_memory_file(&data_file, data, size);
  if (!datafile_is_intact(data_file.path)) return 0;
  DATAFILE *loaded = load_datafile(data_file.path);
  if (!loaded) return 0;
  // Start-up's catalogue checks walk the entries of whatever was loaded.
  datafile_serves(loaded, RACE_ENTRY_KINDS, RACE_ENTRY_COUNT);
  datafile_serves(loaded, TRACK_ENTRY_KINDS, TRACK_ENTRY_COUNT);
  datafile_serves(loaded, BIGPICS_ENTRY_KINDS, BIGPICS_ENTRY_COUNT);
  datafile_serves(loaded, MUSIC_ENTRY_KINDS, SONG_COUNT);
  // Every entry as if the catalogue listed it where it stands: a song is started by the check's
  // own walk of the player and of the library's instrument scan; a font writes.
  for (int i = 0; loaded[i].type != DAT_END; i++) {
    if (loaded[i].type == DAT_MIDI) datafile_serves(loaded + i, SONG_KIND, 1);
    if (loaded[i].type == DAT_FONT && datafile_serves(loaded + i, FONT_KIND, 1))
      write_every_character((FONT *)loaded[i].dat);
  }
  unload_datafile(loaded);
  return 0;
}
