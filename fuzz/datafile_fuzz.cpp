// Fuzz target: any bytes as a datafile. Whatever the start-up check lets through, the library's
// loader must load (or refuse) without a crash; then the target does with the loaded file what the
// game would: the catalogue checks, every font that passes writes every character the game writes,
// every song that passes is played round once by a model of the library's player (song_model.h),
// and the file unloads cleanly.
//
// An input that is no datafile is one object of a datafile: its first byte picks the kind, the rest
// is the object's bytes, and the target wraps them in a datafile of one entry. Mutations then reach
// into fonts and songs without having to keep the sizes around them right.
#include <allegro.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/memory_file.h"
#include "fuzz/song_model.h"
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

// The kinds a one-object input may pick.
static const int OBJECT_KINDS[] = {DAT_FONT,       DAT_MIDI,     DAT_BITMAP,    DAT_SAMPLE, DAT_PALETTE,
                                   DAT_RLE_SPRITE, DAT_C_SPRITE, DAT_XC_SPRITE, DAT_FILE,   DAT_DATA};
static const char DATAFILE_START[] = "slh.";

static void put32(std::vector<uint8_t> *b, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b->push_back((uint8_t)(v >> shift));
}

// A datafile of one uncompressed object: the kind the first byte picks, the rest as its bytes.
static std::vector<uint8_t> one_object_datafile(const uint8_t *data, size_t size) {
  std::vector<uint8_t> file = {'s', 'l', 'h', '.', 'A', 'L', 'L', '.'};
  put32(&file, 1);
  put32(&file, (uint32_t)OBJECT_KINDS[data[0] % (sizeof OBJECT_KINDS / sizeof OBJECT_KINDS[0])]);
  put32(&file, (uint32_t)(size - 1));
  put32(&file, (uint32_t)(size - 1));
  file.insert(file.end(), data + 1, data + size);
  return file;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 0 && (size < 4 || memcmp(data, DATAFILE_START, 4) != 0)) {
    std::vector<uint8_t> file = one_object_datafile(data, size);
    fill_memory_file(&data_file, file.data(), file.size());
  } else {
    fill_memory_file(&data_file, data, size);
  }
  if (!datafile_is_intact(data_file.path)) return 0;
  DATAFILE *loaded = load_datafile(data_file.path);
  if (!loaded) return 0;
  // Start-up's catalogue checks walk the entries of whatever was loaded.
  datafile_serves(loaded, RACE_ENTRY_KINDS, RACE_ENTRY_COUNT);
  datafile_serves(loaded, TRACK_ENTRY_KINDS, TRACK_ENTRY_COUNT);
  datafile_serves(loaded, BIGPICS_ENTRY_KINDS, BIGPICS_ENTRY_COUNT);
  datafile_serves(loaded, MUSIC_ENTRY_KINDS, SONG_COUNT);
  // Every entry as if the catalogue listed it where it stands: a song plays, a font writes.
  for (int i = 0; loaded[i].type != DAT_END; i++) {
    if (loaded[i].type == DAT_MIDI && datafile_serves(loaded + i, SONG_KIND, 1))
      song_model::play_once_round((const MIDI *)loaded[i].dat);
    if (loaded[i].type == DAT_FONT && datafile_serves(loaded + i, FONT_KIND, 1))
      write_every_character((FONT *)loaded[i].dat);
  }
  unload_datafile(loaded);
  return 0;
}
