// The start-up check that stands between a damaged datafile and the library's loader, and between
// an unusable font or song and the game: tiny handmade files that each show one kind of damage or
// one sound layout the library reads, and the real datafiles cut short.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "shell/assets.h"
#include "shell/values.h"
#include "test_support.h"

namespace {

typedef std::vector<unsigned char> Bytes;

void put16(Bytes *b, long v) {
  b->push_back((unsigned char)(v >> 8));
  b->push_back((unsigned char)v);
}

void put32(Bytes *b, long v) {
  put16(b, (v >> 16) & 0xFFFF);
  put16(b, v & 0xFFFF);
}

void append(Bytes *b, const Bytes &more) { b->insert(b->end(), more.begin(), more.end()); }

// One object as the datafile writer stores it uncompressed: type, both sizes, the payload.
Bytes object(long type, const Bytes &payload) {
  Bytes b;
  put32(&b, type);
  put32(&b, (long)payload.size());
  put32(&b, (long)payload.size());
  append(&b, payload);
  return b;
}

// An uncompressed datafile holding `count` objects as the header says, and the bytes given.
Bytes datafile(long count, const Bytes &objects) {
  Bytes b = {'s', 'l', 'h', '.', 'A', 'L', 'L', '.'};
  put32(&b, count);
  append(&b, objects);
  return b;
}

Bytes bitmap(long depth, long w, long h, size_t pixel_bytes) {
  Bytes b;
  put16(&b, depth & 0xFFFF);
  put16(&b, w);
  put16(&b, h);
  b.resize(b.size() + pixel_bytes, 7);
  return b;
}

Bytes sample(long bits, long length, size_t data_bytes) {
  Bytes b;
  put16(&b, bits & 0xFFFF);
  put16(&b, 11025);
  put32(&b, length);
  b.resize(b.size() + data_bytes, 128);
  return b;
}

Bytes palette(size_t bytes, int component) {
  Bytes b(bytes, 0);
  if (bytes > 5) b[5] = (unsigned char)component;
  return b;
}

// A song whose first track holds `track`; the other 31 track slots are empty.
Bytes midi(const Bytes &track, long divisions = 96) {
  Bytes b;
  put16(&b, divisions);
  put32(&b, (long)track.size());
  append(&b, track);
  for (int t = 1; t < 32; t++) put32(&b, 0);
  return b;
}

// A song of 32 empty track slots.
Bytes silent_midi() {
  Bytes b;
  put16(&b, 96);
  for (int t = 0; t < 32; t++) put32(&b, 0);
  return b;
}

// A font in the range layout: ranges of glyphs 8 x 1, each {depth byte, first, last}, with
// `glyph_bytes` bytes of picture a glyph.
struct Range {
  int depth;
  long first, last;
  size_t glyph_bytes;
};

Bytes font(const std::vector<Range> &ranges) {
  Bytes b;
  put16(&b, 0);
  put16(&b, (long)ranges.size());
  for (const Range &r : ranges) {
    b.push_back((unsigned char)r.depth);
    put32(&b, r.first);
    put32(&b, r.last);
    for (long c = r.first; c <= r.last; c++) {
      put16(&b, 8);
      put16(&b, 1);
      b.resize(b.size() + r.glyph_bytes, 0x55);
    }
  }
  return b;
}

Bytes font(int kind, long last, size_t glyph_bytes) { return font({{kind, 'A', last, glyph_bytes}}); }

// The oldest font layout: a height, then 224 glyphs 8 pixels wide.
Bytes fixed_font(long height, size_t glyph_bytes) {
  Bytes b;
  put16(&b, height);
  b.resize(b.size() + 224 * glyph_bytes, 0x18);
  return b;
}

// The older proportional layout: -1, then `glyphs` 8-bit pictures of 3 x 4.
Bytes proportional_font(int glyphs) {
  Bytes b;
  put16(&b, 0xFFFF);
  for (int g = 0; g < glyphs; g++) {
    put16(&b, 3);
    put16(&b, 4);
    b.resize(b.size() + 12, 7);
  }
  return b;
}

// A nested datafile's payload: the count, then the objects.
Bytes nested(long count, const Bytes &objects) {
  Bytes b;
  put32(&b, count);
  append(&b, objects);
  return b;
}

Bytes nested_deep(int depth) {
  Bytes inner = object(DAT_DATA, {1});
  for (int d = 0; d < depth; d++) inner = object(DAT_FILE, nested(1, inner));
  return inner;
}

// An 8-bit packed sprite of 2 x 1: one run of two pixels, then the end of the line.
Bytes rle_sprite(long depth) {
  Bytes b;
  put16(&b, depth & 0xFFFF);
  put16(&b, 2);
  put16(&b, 1);
  put32(&b, 4);
  append(&b, {2, 5, 6, 0});
  return b;
}

Bytes property(long size_said, size_t size_given) {
  Bytes b;
  put32(&b, DAT_PROPERTY);
  put32(&b, DAT_NAME);
  put32(&b, size_said);
  b.resize(b.size() + size_given, 'x');
  return b;
}

// Tracks: a time before every event, the end-of-track event (FF 2F 00) last.
const Bytes NOTE_AND_END = {0x00, 0x90, 0x3C, 0x40, 0x60, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};
const Bytes NOTE_ONLY = {0x00, 0x90, 0x3C, 0x40, 0x60, 0x3C, 0x00};
const Bytes META_PAST_TRACK = {0x00, 0xFF, 0x01, 0x7F, 'h', 'i', 0x00, 0xFF, 0x2F, 0x00};
const Bytes DATA_WITHOUT_STATUS = {0x00, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00};
const Bytes END_ONLY = {0x00, 0xFF, 0x2F, 0x00};
const Bytes ALL_AT_ONCE = {0x00, 0x90, 0x3C, 0x40, 0x00, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};
const Bytes SILENCE_THEN_END = {0x83, 0x00, 0xFF, 0x2F, 0x00};
// Tune request, clock, start, song position and song select among notes; a time stamp code
// (F1) takes no data byte in the player, which reads its byte as the next time.
const Bytes SYSTEM_MESSAGES = {0x00, 0xF6, 0x00, 0xF8, 0x00, 0xFA, 0x00, 0xF2, 0x10, 0x20,
                               0x00, 0xF3, 0x01, 0x00, 0xF1, 0x05, 0x90, 0x3C, 0x40,
                               0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};
const Bytes NOTE_ABOVE_127 = {0x00, 0x90, 0xC8, 0x40, 0x60, 0xFF, 0x2F, 0x00};
const Bytes PROGRAM_ABOVE_127 = {0x00, 0xC0, 0x85, 0x60, 0xFF, 0x2F, 0x00};
const Bytes VELOCITY_ABOVE_127_RUNNING = {0x00, 0x90, 0x3C, 0x40, 0x10, 0x3E, 0xF0, 0x60, 0xFF, 0x2F, 0x00};
// Sound for the player. The library's instrument scan reads the track's first byte as an event: it
// takes the 81 of a two-byte first time for a note-off, falls out of step, and reads the C0 90
// inside the system-exclusive block as a change to instrument 144.
const Bytes SCAN_FINDS_INSTRUMENT_144 = {0x81, 0x40, 0xF0, 0x03, 0xC0, 0x90, 0x00, 0x60, 0xFF, 0x2F, 0x00};
// Sound for the player, which stops at the end-of-track event; the scan goes on to the byte after
// it, takes it for the start of a time and reads on past the end of the track.
const Bytes SCAN_READS_PAST_END = {0x60, 0xFF, 0x2F, 0x00, 0x81};
const Bytes DELTA_FIVE_BYTES = {0x81, 0x80, 0x80, 0x80, 0x00, 0xFF, 0x2F, 0x00};

const std::vector<int> NO_CATALOGUE = {};
const std::vector<int> A_FONT = {DAT_FONT};
const std::vector<int> A_SONG = {DAT_MIDI};
const std::vector<int> A_PICTURE = {DAT_BITMAP};

struct CheckCase {
  const char *name;
  Bytes file;
  std::vector<int> catalogue; // the kinds load_checked_datafile asks of the entries
  int intact;                 // datafile_is_intact: -1 whole, 0 damaged
  int kept;                   // load_checked_datafile: -1 loaded and kept, 0 refused
  const char *says;           // part of the reason given for a refusal
};

std::vector<CheckCase> check_cases() {
  const Bytes ascii = font({{1, 32, 126, 1}});
  return {
      // ---- the file as a whole
      {"empty", {}, NO_CATALOGUE, 0, 0, "not a datafile"},
      {"text", {'n', 'o', 't', ' ', 'a', ' ', 'd', 'a', 't', 'a', 'f', 'i', 'l', 'e'}, NO_CATALOGUE, 0, 0,
       "not a datafile"},
      {"no-objects", datafile(0, {}), NO_CATALOGUE, -1, -1, ""},
      {"no-objects-for-a-catalogue", datafile(0, {}), A_PICTURE, -1, 0, "the game needs 1 entries"},
      {"count-says-more", datafile(2, object(DAT_DATA, {1})), NO_CATALOGUE, 0, 0, "ends before this entry"},
      {"object-cut-short", [] { Bytes b = datafile(1, object(DAT_DATA, {1, 2, 3, 4})); b.pop_back();
                                return b; }(), NO_CATALOGUE, 0, 0, "says 4 bytes and holds 3"},
      {"end-type", datafile(1, object(-1, {1})), NO_CATALOGUE, 0, 0, "end marker"},
      {"property", datafile(1, [] { Bytes b = property(4, 4); append(&b, object(DAT_DATA, {1}));
                                    return b; }()), NO_CATALOGUE, -1, -1, ""},
      {"property-cut-short", datafile(1, property(400, 4)), NO_CATALOGUE, 0, 0, "property"},
      {"raw-unknown-type", datafile(1, object(DAT_ID('A', 'B', 'C', 'D'), {1, 2})), NO_CATALOGUE, -1, -1, ""},
      {"wrong-kind", datafile(1, object(DAT_SAMPLE, sample(8, 4, 4))), A_PICTURE, -1, 0,
       "a SAMP where the game needs a BMP"},
      // ---- nested datafiles and sprites, in entries the catalogue leaves free
      {"nested-file", datafile(1, object(DAT_FILE, nested(2, [] { Bytes b = object(DAT_DATA, {1});
                         append(&b, object(DAT_BITMAP, bitmap(8, 2, 2, 4))); return b; }()))),
       NO_CATALOGUE, -1, -1, ""},
      {"nested-empty", datafile(1, object(DAT_FILE, nested(0, {}))), NO_CATALOGUE, -1, -1, ""},
      {"nested-16-deep", datafile(1, nested_deep(16)), NO_CATALOGUE, -1, -1, ""},
      {"nested-17-deep", datafile(1, nested_deep(17)), NO_CATALOGUE, 0, 0, "nested more than 16 deep"},
      {"nested-count-says-more", datafile(1, object(DAT_FILE, nested(2, object(DAT_DATA, {1})))),
       NO_CATALOGUE, 0, 0, "its nested entry 1"},
      {"nested-damaged-entry", datafile(1, object(DAT_FILE, nested(1, object(DAT_BITMAP, bitmap(8, 3, 2, 5))))),
       NO_CATALOGUE, 0, 0, "its nested entry 0: a 3 x 2 picture"},
      {"nested-bytes-after", datafile(1, object(DAT_FILE, [] { Bytes b = nested(1, object(DAT_DATA, {1}));
                                b.push_back(0); return b; }())), NO_CATALOGUE, 0, 0, "after its last entry"},
      {"rle-sprite", datafile(1, object(DAT_RLE_SPRITE, rle_sprite(8))), NO_CATALOGUE, -1, -1, ""},
      {"rle-sprite-16", datafile(1, object(DAT_RLE_SPRITE, rle_sprite(16))), NO_CATALOGUE, 0, 0,
       "only 8-bit ones"},
      {"rle-sprite-short", datafile(1, object(DAT_RLE_SPRITE, [] { Bytes b = rle_sprite(8); b.pop_back();
                              return b; }())), NO_CATALOGUE, 0, 0, "says 4 bytes of runs and holds 3"},
      {"compiled-sprite", datafile(1, object(DAT_C_SPRITE, bitmap(8, 3, 2, 6))), NO_CATALOGUE, -1, -1, ""},
      {"compiled-sprite-16", datafile(1, object(DAT_C_SPRITE, bitmap(16, 2, 2, 8))), NO_CATALOGUE, -1, -1, ""},
      {"planar-compiled-sprite", datafile(1, object(DAT_XC_SPRITE, bitmap(8, 3, 2, 6))), NO_CATALOGUE, -1, -1, ""},
      {"compiled-sprite-short", datafile(1, object(DAT_C_SPRITE, bitmap(8, 3, 2, 5))), NO_CATALOGUE, 0, 0,
       "picture in 5 bytes"},
      // ---- pictures
      {"bitmap", datafile(1, object(DAT_BITMAP, bitmap(8, 3, 2, 6))), A_PICTURE, -1, -1, ""},
      {"bitmap-24", datafile(1, object(DAT_BITMAP, bitmap(24, 2, 2, 12))), NO_CATALOGUE, -1, -1, ""},
      // The loader reads 32-bit pixels as three bytes, and four only with alpha.
      {"bitmap-32", datafile(1, object(DAT_BITMAP, bitmap(32, 2, 2, 12))), NO_CATALOGUE, -1, -1, ""},
      {"bitmap-32-alpha", datafile(1, object(DAT_BITMAP, bitmap(-32, 2, 2, 16))), NO_CATALOGUE, -1, -1, ""},
      {"bitmap-short", datafile(1, object(DAT_BITMAP, bitmap(8, 3, 2, 5))), NO_CATALOGUE, 0, 0, "in 5 bytes"},
      {"bitmap-depth", datafile(1, object(DAT_BITMAP, bitmap(7, 1, 1, 1))), NO_CATALOGUE, 0, 0, "7 bits"},
      {"bitmap-empty", datafile(1, object(DAT_BITMAP, bitmap(8, 0, 4, 0))), NO_CATALOGUE, 0, 0, "0 x 4"},
      // ---- sounds
      {"sample", datafile(1, object(DAT_SAMPLE, sample(8, 4, 4))), NO_CATALOGUE, -1, -1, ""},
      {"sample-stereo-16", datafile(1, object(DAT_SAMPLE, sample(-16, 2, 8))), NO_CATALOGUE, -1, -1, ""},
      {"sample-long", datafile(1, object(DAT_SAMPLE, sample(8, 5, 4))), NO_CATALOGUE, 0, 0, "says 5 samples"},
      {"sample-bits", datafile(1, object(DAT_SAMPLE, sample(12, 1, 2))), NO_CATALOGUE, 0, 0, "12 bits"},
      // ---- palettes
      {"palette", datafile(1, object(DAT_PALETTE, palette(1024, 63))), NO_CATALOGUE, -1, -1, ""},
      // A component past 63 reads outside the screen drivers' tables.
      {"palette-bright", datafile(1, object(DAT_PALETTE, palette(1024, 64))), NO_CATALOGUE, 0, 0,
       "component above 63"},
      {"palette-short", datafile(1, object(DAT_PALETTE, palette(1020, 0))), NO_CATALOGUE, 0, 0, "1020 bytes"},
      // ---- songs: the framing everywhere, the events where the game plays the song
      {"midi", datafile(1, object(DAT_MIDI, midi(NOTE_AND_END))), A_SONG, -1, -1, ""},
      {"midi-tracks-missing", datafile(1, object(DAT_MIDI, Bytes(2 + 4 * 31, 0))), NO_CATALOGUE, 0, 0,
       "31 track slots"},
      {"midi-no-end", datafile(1, object(DAT_MIDI, midi(NOTE_ONLY))), A_SONG, -1, 0,
       "runs out before its end-of-track"},
      {"midi-no-end-unplayed", datafile(1, object(DAT_MIDI, midi(NOTE_ONLY))), NO_CATALOGUE, -1, -1, ""},
      {"midi-meta-long", datafile(1, object(DAT_MIDI, midi(META_PAST_TRACK))), A_SONG, -1, 0,
       "longer than the track"},
      {"midi-no-status", datafile(1, object(DAT_MIDI, midi(DATA_WITHOUT_STATUS))), A_SONG, -1, 0,
       "no status"},
      // The player divides by the divisions: SIGFPE as the song starts.
      {"midi-divisions-0", datafile(1, object(DAT_MIDI, midi(NOTE_AND_END, 0))), A_SONG, -1, 0,
       "MIDI divisions 0"},
      // Songs that end where they start: the looping player spins inside its timer for ever.
      {"midi-only-empty-tracks", datafile(1, object(DAT_MIDI, silent_midi())), A_SONG, -1, 0, "zero length"},
      {"midi-only-end-of-track", datafile(1, object(DAT_MIDI, midi(END_ONLY))), A_SONG, -1, 0, "zero length"},
      {"midi-all-at-delta-0", datafile(1, object(DAT_MIDI, midi(ALL_AT_ONCE))), A_SONG, -1, 0, "zero length"},
      {"midi-silence-then-end", datafile(1, object(DAT_MIDI, midi(SILENCE_THEN_END))), A_SONG, -1, -1, ""},
      {"midi-system-messages", datafile(1, object(DAT_MIDI, midi(SYSTEM_MESSAGES))), A_SONG, -1, -1, ""},
      // Data bytes index the player's 128-entry tables.
      {"midi-note-above-127", datafile(1, object(DAT_MIDI, midi(NOTE_ABOVE_127))), A_SONG, -1, 0, "above 127"},
      {"midi-program-above-127", datafile(1, object(DAT_MIDI, midi(PROGRAM_ABOVE_127))), A_SONG, -1, 0,
       "above 127"},
      {"midi-running-velocity-above-127", datafile(1, object(DAT_MIDI, midi(VELOCITY_ABOVE_127_RUNNING))),
       A_SONG, -1, 0, "above 127"},
      {"midi-scan-instrument-144", datafile(1, object(DAT_MIDI, midi(SCAN_FINDS_INSTRUMENT_144))), A_SONG, -1,
       0, "instrument above 127"},
      {"midi-scan-past-end", datafile(1, object(DAT_MIDI, midi(SCAN_READS_PAST_END))), A_SONG, -1, 0,
       "scan reads past the end"},
      {"midi-time-five-bytes", datafile(1, object(DAT_MIDI, midi(DELTA_FIVE_BYTES))), A_SONG, -1, 0,
       "longer than MIDI's four bytes"},
      // ---- fonts: whole in every layout the loader reads
      {"font-ascii-mono", datafile(1, object(DAT_FONT, ascii)), A_FONT, -1, -1, ""},
      {"font-ascii-colour", datafile(1, object(DAT_FONT, font({{0, 32, 126, 8}}))), A_FONT, -1, -1, ""},
      {"font-ascii-colour-8", datafile(1, object(DAT_FONT, font({{8, 32, 126, 8}}))), A_FONT, -1, -1, ""},
      {"font-ascii-colour-24", datafile(1, object(DAT_FONT, font({{24, 32, 126, 24}}))), A_FONT, -1, -1, ""},
      {"font-ascii-two-ranges", datafile(1, object(DAT_FONT, font({{1, 32, 79, 1}, {255, 80, 126, 1}}))),
       A_FONT, -1, -1, ""},
      {"font-fixed-height", datafile(1, object(DAT_FONT, fixed_font(8, 8))), A_FONT, -1, -1, ""},
      {"font-fixed-short", datafile(1, object(DAT_FONT, [] { Bytes b = fixed_font(8, 8); b.pop_back();
                              return b; }())), NO_CATALOGUE, 0, 0, "fixed-height font"},
      {"font-proportional", datafile(1, object(DAT_FONT, proportional_font(95))), A_FONT, -1, -1, ""},
      {"font-proportional-empty", datafile(1, object(DAT_FONT, proportional_font(0))), NO_CATALOGUE, 0, 0,
       "without glyphs"},
      {"font-proportional-225", datafile(1, object(DAT_FONT, proportional_font(225))), NO_CATALOGUE, 0, 0,
       "more than 224"},
      {"font-mono", datafile(1, object(DAT_FONT, font(1, 'C', 1))), NO_CATALOGUE, -1, -1, ""},
      // Fonts that lack characters the game writes: the library draws its stand-in or nothing.
      {"font-too-few-characters", datafile(1, object(DAT_FONT, font(1, 'C', 1))), A_FONT, -1, -1, ""},
      {"font-no-tilde", datafile(1, object(DAT_FONT, font({{1, 32, 125, 1}}))), A_FONT, -1, -1, ""},
      // Drawing with it, or even unloading it, jumps through garbage: SIGSEGV on the title.
      {"font-no-ranges", datafile(1, object(DAT_FONT, font({}))), NO_CATALOGUE, 0, 0, "no character ranges"},
      {"font-mono-and-colour", datafile(1, object(DAT_FONT, font({{1, 32, 79, 1}, {0, 80, 126, 8}}))),
       NO_CATALOGUE, 0, 0, "mixes mono and colour"},
      {"font-kind", datafile(1, object(DAT_FONT, font(2, 'A', 1))), NO_CATALOGUE, 0, 0, "2 bits"},
      // Writing it, the library's glyph routine draws one row without end.
      {"font-mono-glyph-no-width", datafile(1, object(DAT_FONT, [] { Bytes b = font({{1, 32, 126, 1}});
                                      b[14] = 0; b.erase(b.begin() + 17); return b; }())), NO_CATALOGUE, 0, 0,
       "0 pixels wide and 1 high"},
      {"font-glyph-short", datafile(1, object(DAT_FONT, font(0, 'A', 7))), NO_CATALOGUE, 0, 0, "cut short"},
      {"font-backwards", datafile(1, object(DAT_FONT, font(1, '@', 0))), NO_CATALOGUE, 0, 0, "from 65 to 64"},
  };
}

TEST(DatafileCheck, TellsWholeAndUsableFilesFromDamagedOnes) {
  start_headless_allegro();
  for (const CheckCase &c : check_cases()) {
    SCOPED_TRACE(c.name);
    std::string path = write_temp_file(std::string(c.name) + ".dat", c.file.data(), c.file.size());
    EXPECT_EQ(datafile_is_intact(path.c_str()), c.intact);
    if (!c.intact) {
      EXPECT_NE(strstr(datafile_fault.what, c.says), nullptr) << datafile_fault.what;
    }
    // A file found whole is one the library loads; a damaged one never reaches it.
    DATAFILE *loaded = c.intact ? load_datafile(path.c_str()) : nullptr;
    if (c.intact) {
      EXPECT_NE(loaded, nullptr);
    }
    if (loaded) unload_datafile(loaded);
    const int *kinds = c.catalogue.empty() ? nullptr : c.catalogue.data();
    DATAFILE *checked = load_checked_datafile(path.c_str(), kinds, (int)c.catalogue.size());
    EXPECT_EQ(checked != nullptr, c.kept != 0);
    if (!c.kept) {
      EXPECT_NE(strstr(datafile_fault.what, c.says), nullptr) << datafile_fault.what;
    }
    if (checked) unload_datafile(checked);
  }
}

// A kept font writes every character the game writes with some ink; the glyphs of the older
// layouts are drawn by the library like those of the newest.
TEST(DatafileCheck, KeptFontsWriteTheGamesCharacters) {
  start_headless_allegro();
  const Bytes fonts[] = {font({{1, 32, 126, 1}}), font({{0, 32, 126, 8}}), fixed_font(8, 8),
                         proportional_font(95)};
  BITMAP *b = create_bitmap(16, 16);
  int n = 0;
  for (const Bytes &f : fonts) {
    SCOPED_TRACE(n);
    Bytes file = datafile(1, object(DAT_FONT, f));
    std::string path = write_temp_file("font" + std::to_string(n++) + ".dat", file.data(), file.size());
    DATAFILE *d = load_checked_datafile(path.c_str(), A_FONT.data(), 1);
    ASSERT_NE(d, nullptr);
    for (int c = FONT_FIRST_CHAR; c <= FONT_LAST_CHAR; c++) {
      char text[2] = {(char)c, 0};
      clear_bitmap(b);
      textout_ex(b, (FONT *)d[0].dat, text, 0, 0, 9, -1);
      int ink = 0;
      for (int y = 0; y < b->h; y++)
        for (int x = 0; x < b->w; x++) ink += getpixel(b, x, y) == 9;
      EXPECT_GT(ink, 0) << "character " << c;
    }
    unload_datafile(d);
  }
  destroy_bitmap(b);
}

// Special files are refused at once, as files that cannot be opened (not as damaged ones):
// opening a FIFO would wait for a writer, and /dev/zero never ends.
TEST(DatafileCheck, SpecialFilesCannotBeOpened) {
  start_headless_allegro();
  std::string fifo = write_temp_file("fifo.dat", "", 0);
  ASSERT_EQ(remove(fifo.c_str()), 0);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string folder = write_temp_file("folder.dat", "", 0);
  ASSERT_EQ(remove(folder.c_str()), 0);
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  std::string zero = write_temp_file("zero.dat", "", 0);
  ASSERT_EQ(remove(zero.c_str()), 0);
  ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
  for (const std::string &path : {fifo, folder, zero}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(datafile_is_intact(path.c_str()), 0);
    EXPECT_STREQ(datafile_fault.what, "cannot open: not a regular file");
    EXPECT_EQ(load_checked_datafile(path.c_str(), nullptr, 0), nullptr);
  }
}

TEST(DatafileCheck, MissingFileIsNotWhole) {
  start_headless_allegro();
  EXPECT_EQ(datafile_is_intact("no-such-file.dat"), 0);
  EXPECT_STREQ(datafile_fault.what, "missing");
}

// A program with no display has no box to show: the reason is all anyone sees, so it is said
// whether or not --verbose asked for it, one line naming the file.
TEST(DatafileCheck, WithNoDisplayTheReasonIsSaidOnStandardError) {
  start_headless_allegro();
  for (int verbose : {0, -1}) {
    SCOPED_TRACE(verbose ? "with --verbose" : "without --verbose");
    verbose_reasons = verbose;
    EXPECT_EQ(datafile_is_intact("no-such-file.dat"), 0);
    testing::internal::CaptureStderr();
    report_datafile_fault("no-such-file.dat");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "gridrush: no-such-file.dat: missing\n");
  }
  verbose_reasons = 0;
}

Bytes read_file(const std::string &name) {
  Bytes b;
  FILE *f = fopen(name.c_str(), "rb");
  if (!f) return b;
  int c;
  while ((c = fgetc(f)) != EOF) b.push_back((unsigned char)c);
  fclose(f);
  return b;
}

// The generated files are packed object by object; cut anywhere, none of them passes, and
// start-up refuses them without handing them to the loader.
TEST(DatafileCheck, RealDatafilesCutShortAreRefused) {
  start_headless_allegro();
  const char *const names[] = {"race.dat", "track.dat", "bigpics.dat", "music.dat"};
  for (const char *name : names) {
    Bytes whole = read_file(name);
    ASSERT_GT(whole.size(), 64u) << name << " has not been generated";
    EXPECT_EQ(datafile_is_intact(name), -1) << name;
    // Every cut inside the headers, then cuts spread over the whole file.
    std::vector<size_t> cuts;
    for (size_t n = 0; n < 64; n++) cuts.push_back(n);
    for (size_t k = 1; k < 64; k++) cuts.push_back(whole.size() * k / 64);
    cuts.push_back(whole.size() - 1);
    for (size_t n : cuts) {
      SCOPED_TRACE(std::string(name) + " cut to " + std::to_string(n) + " bytes");
      std::string path = write_temp_file("cut.dat", whole.data(), n);
      EXPECT_EQ(datafile_is_intact(path.c_str()), 0);
    }
  }
}

} // namespace
