// Fuzz target: any bytes as a datafile. Whatever the start-up check lets through, the library's
// loader must load (or refuse) without a crash, and the loaded file must unload cleanly.
#include <allegro.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "fuzz/memory_file.h"
#include "shell/assets.h"

static MemoryFile data_file;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) abort();
  set_color_depth(8);
  open_memory_file(&data_file, "game.dat");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fill_memory_file(&data_file, data, size);
  if (!datafile_is_intact(data_file.path)) return 0;
  DATAFILE *loaded = load_datafile(data_file.path);
  if (!loaded) return 0;
  // Start-up's catalogue check walks the entries of whatever was loaded.
  datafile_matches(loaded, RACE_ENTRY_KINDS, RACE_ENTRY_COUNT);
  datafile_matches(loaded, TRACK_ENTRY_KINDS, TRACK_ENTRY_COUNT);
  datafile_matches(loaded, BIGPICS_ENTRY_KINDS, BIGPICS_ENTRY_COUNT);
  datafile_matches(loaded, MUSIC_ENTRY_KINDS, SONG_COUNT);
  unload_datafile(loaded);
  return 0;
}
