// The four datafiles: loading, the start-up check of their layout, and the sound convention.
#include "shell/assets.h"

#include "shell/shell.h"

DATAFILE *race_data = nullptr;
DATAFILE *track_data = nullptr;
DATAFILE *bigpics_data = nullptr;
DATAFILE *music_data = nullptr;

const char *const GAME_DATAFILE_NAMES[GAME_DATAFILES] = {"race.dat", "track.dat", "bigpics.dat", "music.dat"};

const int RACE_ENTRY_KINDS[RACE_ENTRY_COUNT] = {
    DAT_BITMAP, DAT_BITMAP, DAT_BITMAP, DAT_BITMAP, // car_frames_odd
    DAT_BITMAP, DAT_BITMAP, DAT_BITMAP, DAT_BITMAP, // car_frames_even
    DAT_SAMPLE, DAT_SAMPLE,                         // engine sounds 0 and 1
    DAT_BITMAP, DAT_BITMAP, DAT_BITMAP,             // place icons 1, 5, 4
    DAT_SAMPLE, DAT_SAMPLE, DAT_SAMPLE, DAT_SAMPLE, DAT_SAMPLE, // go, bump, ramp, lap, count 1
    0, 0,                                           // unused
    DAT_BITMAP, DAT_BITMAP,                         // place icons 2, 6
    DAT_SAMPLE,                                     // spin
    DAT_BITMAP,                                     // place icon 3
    DAT_SAMPLE, DAT_SAMPLE, DAT_SAMPLE, DAT_SAMPLE, // count 3, count 2, all finished, boost
};

const int TRACK_ENTRY_KINDS[TRACK_ENTRY_COUNT] = {
    DAT_PALETTE, DAT_BITMAP, DAT_BITMAP, DAT_BITMAP, DAT_BITMAP, DAT_BITMAP, DAT_BITMAP, DAT_BITMAP,
    DAT_BITMAP,  DAT_BITMAP, DAT_BITMAP, DAT_BITMAP, DAT_BITMAP, DAT_BITMAP, DAT_BITMAP, DAT_BITMAP,
    DAT_BITMAP,  DAT_BITMAP, DAT_BITMAP, DAT_BITMAP, DAT_BITMAP, DAT_BITMAP, DAT_BITMAP, DAT_BITMAP,
    DAT_BITMAP,  DAT_BITMAP, DAT_BITMAP, DAT_BITMAP, DAT_BITMAP, DAT_BITMAP, DAT_BITMAP,
};

const int BIGPICS_ENTRY_KINDS[BIGPICS_ENTRY_COUNT] = {
    DAT_FONT,   DAT_BITMAP, DAT_FONT,   DAT_BITMAP, DAT_BITMAP, DAT_BITMAP,
    DAT_BITMAP, DAT_BITMAP, DAT_BITMAP, DAT_BITMAP, DAT_BITMAP,
};

const int MUSIC_ENTRY_KINDS[SONG_COUNT] = {DAT_MIDI, DAT_MIDI, DAT_MIDI, DAT_MIDI, DAT_MIDI, DAT_MIDI};

int place_icon_entry(int place) {
  static const int ICONS[6] = {PLACE_ICON_1, PLACE_ICON_2, PLACE_ICON_3,
                               PLACE_ICON_4, PLACE_ICON_5, PLACE_ICON_6};
  if (place < 1 || place > 6) return -1;
  return ICONS[place - 1];
}

DATAFILE *load_checked_datafile(const char *name, const int *kinds, int count) {
  // The library's loader crashes on damaged files: it only sees files proven whole.
  DATAFILE *data = datafile_is_intact(name) ? load_datafile(name) : nullptr;
  if (data && !datafile_serves(data, kinds, count)) {
    unload_datafile(data);
    data = nullptr;
  }
  if (!data) report_datafile_fault(name);
  return data;
}

// One of the game's datafiles, from the data folder.
static DATAFILE *load_game_datafile(const char *name, const int *kinds, int count) {
  char path[DATA_PATH_MAX];
  if (!data_file_path(name, path, sizeof path)) return nullptr;
  return load_checked_datafile(path, kinds, count);
}

int load_game_datafiles() {
  race_data = load_game_datafile(GAME_DATAFILE_NAMES[RACE_DAT], RACE_ENTRY_KINDS, RACE_ENTRY_COUNT);
  if (!race_data) return 0;
  track_data = load_game_datafile(GAME_DATAFILE_NAMES[TRACK_DAT], TRACK_ENTRY_KINDS, TRACK_ENTRY_COUNT);
  if (!track_data) return 0;
  bigpics_data = load_game_datafile(GAME_DATAFILE_NAMES[BIGPICS_DAT], BIGPICS_ENTRY_KINDS, BIGPICS_ENTRY_COUNT);
  if (!bigpics_data) return 0;
  music_data = load_game_datafile(GAME_DATAFILE_NAMES[MUSIC_DAT], MUSIC_ENTRY_KINDS, SONG_COUNT);
  if (!music_data) return 0;
  return -1;
}

static void unload_one(DATAFILE **data) {
  if (*data) unload_datafile(*data);
  *data = nullptr;
}

// The song play_song started last. Every play_midi makes the library's synthesiser reopen
// patches.dat, and it never frees that file's buffer: a song started over and over (the title after
// each demonstration race, a button held on the menu's music row) would grow the game by 4 KB a
// time. Starting the song that already plays winds it back instead, which sounds the same.
static MIDI *started_song = nullptr;

void unload_game_datafiles() {
  unload_one(&race_data);
  unload_one(&track_data);
  unload_one(&bigpics_data);
  unload_one(&music_data);
  started_song = nullptr;
}

void play_song(int index) {
  MIDI *m = song(index);
  if (m == started_song && midi_pos >= 0) {
    midi_seek(0);
    return;
  }
  play_midi(m, TRUE);
  started_song = m;
}

void play_sound_effect(int entry, int frequency) {
  if (sound_on != -1 || !race_data) return;
  play_sample(race_sample(entry), sound_volume, sound_volume, frequency, 0);
}

void fade_in_game_palette() {
  if (gfx_driver && track_data) fade_in(game_palette(), fade_speed);
}

void fade_out_screen() {
  if (gfx_driver) fade_out(fade_speed);
}
