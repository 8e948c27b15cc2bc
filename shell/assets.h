// Asset catalogue: the one home of every datafile entry index and its role.
#pragma once

#include <allegro.h>

extern DATAFILE *race_data;
extern DATAFILE *track_data;
extern DATAFILE *bigpics_data;
extern DATAFILE *music_data;

// The four datafiles' names, in the order start-up loads them.
enum GameDatafile { RACE_DAT = 0, TRACK_DAT = 1, BIGPICS_DAT = 2, MUSIC_DAT = 3, GAME_DATAFILES = 4 };
extern const char *const GAME_DATAFILE_NAMES[GAME_DATAFILES];

// race.dat: cars, sounds and place badges.
enum RaceEntry {
  CAR_FRAMES_ODD = 0,  // 0-3: the design of odd car slots
  CAR_FRAMES_EVEN = 4, // 4-7: the design of even car slots
  CAR_FRAME_COUNT = 4,
  ENGINE_SOUND_0 = 8,
  ENGINE_SOUND_1 = 9,
  PLACE_ICON_1 = 10,
  PLACE_ICON_5 = 11,
  PLACE_ICON_4 = 12,
  GO_SOUND = 13,
  BUMP_SOUND = 14,
  RAMP_SOUND = 15,
  LAP_SOUND = 16,
  COUNT_1_SOUND = 17,
  RACE_UNUSED_18 = 18,
  RACE_UNUSED_19 = 19,
  PLACE_ICON_2 = 20,
  PLACE_ICON_6 = 21,
  SPIN_SOUND = 22,
  PLACE_ICON_3 = 23,
  COUNT_3_SOUND = 24,
  COUNT_2_SOUND = 25,
  ALL_FINISHED_SOUND = 26,
  BOOST_SOUND = 27,
  RACE_ENTRY_COUNT = 28
};

// The eight car pictures are entries 0 to 7.
constexpr int CAR_PICTURE_LAST = 7;

// track.dat: the palette, then cell code N's picture at entry N.
enum TrackEntry {
  GAME_PALETTE = 0,
  CELL_PICTURE_FIRST = 1,
  CELL_PICTURE_LAST = 30,
  TRACK_ENTRY_COUNT = 31
};

// The characters both fonts hold: printable ASCII.
constexpr int FONT_FIRST_CHAR = 32;
constexpr int FONT_LAST_CHAR = 126;

// bigpics.dat: fonts and full-screen pictures.
enum BigpicsEntry {
  MENU_FONT = 0,
  MENU_BACKGROUND = 1,
  BIG_FONT = 2,
  RECORDS_BACKGROUND = 3,
  TITLE_PIECE_4 = 4,
  TITLE_PIECE_3 = 5,
  TITLE_PIECE_5 = 6,
  TITLE_PIECE_1 = 7,
  TITLE_PIECE_2 = 8,
  TITLE_BACKGROUND = 9,
  TITLE_DROP_PICTURE = 10,
  BIGPICS_ENTRY_COUNT = 11
};

// music.dat: song N at entry N; song 0 is the title theme.
enum MusicEntry { SONG_FIRST = 0, SONG_COUNT = 6 };

// Place badge entry of a place 1 to 6, or -1 for any other place.
int place_icon_entry(int place);

// Kind each catalogue entry must have, for the start-up check; 0 means any kind.
extern const int RACE_ENTRY_KINDS[RACE_ENTRY_COUNT];
extern const int TRACK_ENTRY_KINDS[TRACK_ENTRY_COUNT];
extern const int BIGPICS_ENTRY_KINDS[BIGPICS_ENTRY_COUNT];
extern const int MUSIC_ENTRY_KINDS[SONG_COUNT];

// Why the start-up check last refused a datafile: the entry (-1 for the file as a whole) and what
// is wrong. The message box stays the player's one line; this is a reason (report_reason).
struct DatafileFault {
  int entry;
  char what[192];
};
extern DatafileFault datafile_fault;

// The start-up check (datafile_check.cpp); each refusal fills datafile_fault.
// -1 if the datafile holds at least `count` entries and entry i has kinds[i] (or kinds[i] is 0).
int datafile_matches(const DATAFILE *data, const int *kinds, int count);

// -1 when `name` is a regular file and a whole datafile: every object present, of the size it
// states, and every picture, sound, song, font and palette laid out as its own header says.
int datafile_is_intact(const char *name);

// -1 when the loaded file matches its catalogue and the game can use what it lists: every font
// holds the characters the game writes, every song is one the library's player can start and loop.
int datafile_serves(const DATAFILE *data, const int *kinds, int count);

// Reports which file was refused and why, from datafile_fault (report_reason).
void report_datafile_fault(const char *name);

// Loads one datafile and checks it against its catalogue; NULL (nothing kept) when either fails,
// after saying why on standard error.
DATAFILE *load_checked_datafile(const char *name, const int *kinds, int count);

// Loads the four datafiles in start-up order; -1 on success, 0 when one failed (loaded ones kept).
int load_game_datafiles();
void unload_game_datafiles();

inline BITMAP *race_bitmap(int entry) { return (BITMAP *)race_data[entry].dat; }
inline SAMPLE *race_sample(int entry) { return (SAMPLE *)race_data[entry].dat; }
inline BITMAP *cell_picture(int code) { return (BITMAP *)track_data[code].dat; }
inline RGB *game_palette() { return (RGB *)track_data[GAME_PALETTE].dat; }
inline BITMAP *bigpics_bitmap(int entry) { return (BITMAP *)bigpics_data[entry].dat; }
inline FONT *menu_font() { return (FONT *)bigpics_data[MENU_FONT].dat; }
inline FONT *big_font() { return (FONT *)bigpics_data[BIG_FONT].dat; }
inline MIDI *song(int index) { return (MIDI *)music_data[SONG_FIRST + index].dat; }
// Song INDEX from its beginning, looping; winds it back when it is the one already playing.
void play_song(int index);

// Sound convention: a race.dat sample at sound_volume as volume and pan, not looped, only while
// sound_on is -1.
void play_sound_effect(int entry, int frequency);

// Palette fades at fade_speed; they do nothing without a graphics driver (headless runs).
void fade_in_game_palette();
void fade_out_screen();
