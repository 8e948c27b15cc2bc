// The start-up check that stands between a damaged datafile and the library's loader: tiny
// handmade files that each show one kind of damage, and the real datafiles cut short.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "shell/assets.h"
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
Bytes midi(const Bytes &track) {
  Bytes b;
  put16(&b, 96);
  put32(&b, (long)track.size());
  append(&b, track);
  for (int t = 1; t < 32; t++) put32(&b, 0);
  return b;
}

// A font of one range from 'A' to `last`, every glyph 8 x 1 with `glyph_bytes` bytes of picture.
Bytes font(int kind, long last, size_t glyph_bytes) {
  Bytes b;
  put16(&b, 0);
  put16(&b, 1);
  b.push_back((unsigned char)kind);
  put32(&b, 'A');
  put32(&b, last);
  for (long c = 'A'; c <= last; c++) {
    put16(&b, 8);
    put16(&b, 1);
    b.resize(b.size() + glyph_bytes, 0x55);
  }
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

const Bytes NOTE_AND_END = {0x00, 0x90, 0x3C, 0x40, 0x60, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00};
const Bytes NOTE_ONLY = {0x00, 0x90, 0x3C, 0x40, 0x60, 0x3C, 0x00};
const Bytes META_PAST_TRACK = {0x00, 0xFF, 0x01, 0x7F, 'h', 'i', 0x00, 0xFF, 0x2F, 0x00};
const Bytes DATA_WITHOUT_STATUS = {0x00, 0x3C, 0x40, 0x00, 0xFF, 0x2F, 0x00};

struct DamageCase {
  const char *name;
  Bytes file;
  int intact; // -1 whole, 0 damaged
  const char *why;
};

std::vector<DamageCase> damage_cases() {
  return {
      // ---- the file as a whole
      {"empty", {}, 0, "no header at all"},
      {"text", {'n', 'o', 't', ' ', 'a', ' ', 'd', 'a', 't', 'a', 'f', 'i', 'l', 'e'}, 0,
       "not a datafile"},
      {"no-objects", datafile(0, {}), -1, "a whole file with nothing in it (the catalogue refuses it)"},
      {"count-says-more", datafile(2, object(DAT_DATA, {1})), 0,
       "the second object is missing: the loader would call through an empty slot"},
      {"object-cut-short", [] { Bytes b = datafile(1, object(DAT_DATA, {1, 2, 3, 4})); b.pop_back();
                                return b; }(), 0, "the payload ends early"},
      {"end-type", datafile(1, object(-1, {1})), 0, "the end marker as an object type"},
      {"property", datafile(1, [] { Bytes b = property(4, 4); append(&b, object(DAT_DATA, {1}));
                                    return b; }()), -1, "a named object"},
      {"property-cut-short", datafile(1, property(400, 4)), 0, "a property longer than the file"},
      {"raw-unknown-type", datafile(1, object(DAT_ID('A', 'B', 'C', 'D'), {1, 2})), -1,
       "unknown types load as raw bytes"},
      {"nested-file", datafile(1, object(DAT_FILE, Bytes(4, 0))), 0, "the game never nests files"},
      {"sprite", datafile(1, object(DAT_RLE_SPRITE, Bytes(10, 0))), 0, "the game keeps no sprites"},
      // ---- pictures
      {"bitmap", datafile(1, object(DAT_BITMAP, bitmap(8, 3, 2, 6))), -1, "3 x 2 at 8 bits"},
      {"bitmap-24", datafile(1, object(DAT_BITMAP, bitmap(24, 2, 2, 12))), -1, "2 x 2 at 24 bits"},
      {"bitmap-short", datafile(1, object(DAT_BITMAP, bitmap(8, 3, 2, 5))), 0,
       "one pixel fewer than 3 x 2"},
      {"bitmap-depth", datafile(1, object(DAT_BITMAP, bitmap(7, 1, 1, 1))), 0, "no 7-bit pictures"},
      {"bitmap-empty", datafile(1, object(DAT_BITMAP, bitmap(8, 0, 4, 0))), 0, "no width"},
      // ---- sounds
      {"sample", datafile(1, object(DAT_SAMPLE, sample(8, 4, 4))), -1, "4 bytes of 8-bit mono"},
      {"sample-stereo-16", datafile(1, object(DAT_SAMPLE, sample(-16, 2, 8))), -1,
       "2 frames of 16-bit stereo"},
      {"sample-long", datafile(1, object(DAT_SAMPLE, sample(8, 5, 4))), 0,
       "says 5 samples, holds 4"},
      {"sample-bits", datafile(1, object(DAT_SAMPLE, sample(12, 1, 2))), 0, "no 12-bit sounds"},
      // ---- palettes
      {"palette", datafile(1, object(DAT_PALETTE, palette(1024, 63))), -1, "256 colours"},
      {"palette-bright", datafile(1, object(DAT_PALETTE, palette(1024, 64))), 0,
       "a component past 63 reads outside the drivers' tables"},
      {"palette-short", datafile(1, object(DAT_PALETTE, palette(1020, 0))), 0, "255 colours"},
      // ---- songs
      {"midi", datafile(1, object(DAT_MIDI, midi(NOTE_AND_END))), -1, "a note and the end"},
      {"midi-no-end", datafile(1, object(DAT_MIDI, midi(NOTE_ONLY))), 0,
       "the player would run past the track"},
      {"midi-meta-long", datafile(1, object(DAT_MIDI, midi(META_PAST_TRACK))), 0,
       "a text event longer than its track"},
      {"midi-no-status", datafile(1, object(DAT_MIDI, midi(DATA_WITHOUT_STATUS))), 0,
       "running status with nothing to run on"},
      {"midi-tracks-missing", datafile(1, object(DAT_MIDI, Bytes(2 + 4 * 31, 0))), 0,
       "31 track slots instead of 32"},
      // ---- fonts
      {"font-mono", datafile(1, object(DAT_FONT, font(1, 'C', 1))), -1, "A to C, 1 byte a glyph"},
      {"font-colour", datafile(1, object(DAT_FONT, font(0, 'B', 8))), -1, "A and B, 8 bytes a glyph"},
      {"font-kind", datafile(1, object(DAT_FONT, font(2, 'A', 1))), 0,
       "the loader knows range kinds 0 and 1 only"},
      {"font-glyph-short", datafile(1, object(DAT_FONT, font(0, 'A', 7))), 0,
       "an 8 x 1 colour glyph needs 8 bytes"},
      {"font-backwards", datafile(1, object(DAT_FONT, font(1, '@', 0))), 0,
       "a range that ends before it starts"},
  };
}

TEST(DatafileCheck, TellsWholeFilesFromDamagedOnes) {
  start_headless_allegro();
  for (const DamageCase &c : damage_cases()) {
    SCOPED_TRACE(std::string(c.name) + ": " + c.why);
    std::string path = write_temp_file(std::string(c.name) + ".dat", c.file.data(), c.file.size());
    EXPECT_EQ(datafile_is_intact(path.c_str()), c.intact);
    // A file found whole is one the library loads; a damaged one never reaches it.
    DATAFILE *loaded = c.intact ? load_datafile(path.c_str()) : nullptr;
    if (c.intact) {
      EXPECT_NE(loaded, nullptr);
    }
    if (loaded) unload_datafile(loaded);
    DATAFILE *checked = load_checked_datafile(path.c_str(), nullptr, 0);
    EXPECT_EQ(checked == nullptr, c.intact == 0);
    if (checked) unload_datafile(checked);
  }
}

TEST(DatafileCheck, MissingFileIsNotWhole) {
  start_headless_allegro();
  EXPECT_EQ(datafile_is_intact("no-such-file.dat"), 0);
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
