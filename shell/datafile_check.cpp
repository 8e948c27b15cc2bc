// The start-up check of a datafile, in two steps. Before the library's loader sees the file, a walk
// over its bytes proves it whole: the loader crashes on a truncated file (it calls through an empty
// slot of its type table at end of file), can free a block twice when an object fails to load, and
// trusts every size an object states. After loading, the songs are tried the way the game will use
// them: every song must be one the library's player can start, loop and walk without dividing by
// zero, spinning, or reading and writing past its tables. A font only has to be whole: the library
// draws a character the font lacks as its stand-in glyph, or as nothing when it lacks that too.
#include <allegro.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "shell/assets.h"
#include "track/track.h"

DatafileFault datafile_fault;

typedef std::vector<unsigned char> Bytes;

// Sizes of the headers that object payloads begin with.
static const size_t BITMAP_HEADER = 6;      // depth, width, height
static const size_t RLE_SPRITE_HEADER = 10; // depth, width, height, size of the runs
static const size_t SAMPLE_HEADER = 8;      // bits, frequency, length
static const size_t MIDI_HEADER = 2;        // divisions
static const size_t FONT_HEADER = 2;        // the font's format: a glyph height, or 0
static const size_t FONT_RANGE_COUNT = 2;
static const size_t FONT_RANGE_HEADER = 9;  // glyph depth, first and last character
static const size_t GLYPH_HEADER = 4;       // width, height
static const int FONT_RANGE_COLOUR = 0;     // an 8-bit colour range, as older writers mark it
static const int FONT_RANGE_MONO = 1;
static const int FONT_RANGE_MONO_TOO = 255; // the loader takes both as one bit per pixel
static const size_t PALETTE_BYTES = PAL_SIZE * 4; // r, g, b and a pad byte per colour
static const int PALETTE_COMPONENT_MAX = 63;
// The older font formats: a fixed height, or pictures, for this many characters from the space on.
static const long OLD_FONT_CHARACTERS = 224;
static const int OLD_FONT_FIRST = ' ';
static const size_t FIXED_GLYPH_WIDTH_BYTES = 1; // every glyph of the fixed format is 8 pixels wide

// Picture sides are stored in 16 bits; below 32768 they mean the same read signed or unsigned, and
// glyph sides are kept in signed 16-bit fields.
static const long MAX_SIDE = 32767;
// Longer than any sound this game could carry; keeps the size sums far from overflow.
static const long MAX_SAMPLE_LENGTH = 1L << 28;
// Unicode's last code point: a font range beyond it is damage.
static const long MAX_CHARACTER = 0x10FFFF;
// The loader reads nested datafiles by recursion; no game file nests at all, and a deep chain of
// them is only a way to exhaust the stack.
static const int MAX_NESTING = 16;

// MIDI: numbers in the event stream are at most four bytes long; data bytes are below 128, and
// the player indexes 128-entry tables (notes, programs, drums) with them.
static const int MIDI_NUMBER_BYTES = 4;
static const int MIDI_DATA_LIMIT = 0x80;
// The library's patch scan reads a number of any length into a signed long: a tenth byte turns it
// negative and sends the scan backwards out of the song.
static const int SCAN_NUMBER_BYTES = 9;
static const int META_EVENT = 0xFF;
static const int META_END_OF_TRACK = 0x2F;
static const int SYSEX_EVENT = 0xF0;
static const int SYSEX_CONTINUED = 0xF7;
static const int SONG_POSITION = 0xF2;
static const int SONG_SELECT = 0xF3;
static const int DRUM_CHANNEL = 9;

static long be16(const Bytes &b, size_t at) { return (long)b[at] << 8 | b[at + 1]; }
static long be32(const Bytes &b, size_t at) {
  return (long)((uint32_t)b[at] << 24 | (uint32_t)b[at + 1] << 16 | (uint32_t)b[at + 2] << 8 |
                b[at + 3]);
}
static long signed16(long v) { return v >= 0x8000 ? v - 0x10000 : v; }

// Says why the file is refused and returns 0, for `return refuse(...)` at the point that knows.
__attribute__((format(printf, 1, 2))) static int refuse(const char *format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(datafile_fault.what, sizeof datafile_fault.what, format, args);
  va_end(args);
  return 0;
}

static void clear_fault() {
  datafile_fault.entry = -1;
  datafile_fault.what[0] = '\0';
}

// The four letters of an object kind, without the padding spaces.
static void kind_name(long type, char out[5]) {
  int n = 0;
  for (int shift = 24; shift >= 0; shift -= 8) {
    int c = (int)(type >> shift) & 0xFF;
    out[n++] = c >= ' ' && c < 127 ? (char)c : '?';
  }
  while (n > 0 && out[n - 1] == ' ') n--;
  out[n] = '\0';
}

// Reads up to `size` bytes, as many as the file really yields: a damaged size costs no memory.
// Never more, since a packed chunk goes on yielding bytes past its own end.
static Bytes read_up_to(PACKFILE *f, long size) {
  Bytes data;
  unsigned char block[4096];
  while ((long)data.size() < size) {
    long want = size - (long)data.size();
    long got = pack_fread(block, want < (long)sizeof block ? want : (long)sizeof block, f);
    if (got <= 0) break;
    data.insert(data.end(), block, block + got);
  }
  return data;
}

// Bytes the loader reads for one pixel of a picture stored at `depth` (negative: with alpha), or
// 0 for a depth it cannot read. It reads 32-bit pictures without alpha as three bytes a pixel.
static int bytes_per_pixel(long depth) {
  switch (depth) {
  case 8: return 1;
  case 15:
  case 16: return 2;
  case 24:
  case 32: return 3;
  case -24:
  case -32: return 4;
  default: return 0;
  }
}

// A picture: its sides, then its pixels at `depth`, from `at` to the end of `b`.
static int picture_intact(const Bytes &b, size_t at, long depth) {
  long bpp = bytes_per_pixel(depth);
  if (bpp == 0) return refuse("a picture at %ld bits a pixel, which the library cannot read", depth);
  if (b.size() < at + 4) return refuse("a picture cut short in its header");
  long w = be16(b, at);
  long h = be16(b, at + 2);
  if (w < 1 || h < 1 || w > MAX_SIDE || h > MAX_SIDE) return refuse("a picture of %ld x %ld pixels", w, h);
  size_t want = at + 4 + (size_t)(w * h * bpp);
  if (b.size() != want) return refuse("a %ld x %ld picture in %zu bytes instead of %zu", w, h, b.size() - at - 4, want - at - 4);
  return -1;
}

static int bitmap_intact(const Bytes &b) {
  if (b.size() < BITMAP_HEADER) return refuse("a picture cut short in its header");
  return picture_intact(b, 2, signed16(be16(b, 0)));
}

// The loader unpacks hi-colour runs into a block of the size the file states without checking that
// they fit, and converts them for the screen by drawing them unchecked; 8-bit runs it keeps as they
// are stored. The game draws no sprite of this kind, so an 8-bit one in a free entry is harmless.
static int rle_sprite_intact(const Bytes &b) {
  if (b.size() < RLE_SPRITE_HEADER) return refuse("a packed sprite cut short in its header");
  long depth = signed16(be16(b, 0));
  if (depth != 8) return refuse("a packed sprite at %ld bits a pixel: only 8-bit ones load safely", depth);
  long w = be16(b, 2);
  long h = be16(b, 4);
  long size = be32(b, 6);
  if (w > MAX_SIDE || h > MAX_SIDE) return refuse("a packed sprite of %ld x %ld pixels", w, h);
  if (b.size() != RLE_SPRITE_HEADER + (size_t)size)
    return refuse("a packed sprite that says %ld bytes of runs and holds %zu", size, b.size() - RLE_SPRITE_HEADER);
  return -1;
}

static int sample_intact(const Bytes &b) {
  if (b.size() < SAMPLE_HEADER) return refuse("a sound cut short in its header");
  long bits = signed16(be16(b, 0));
  long channels = bits < 0 ? 2 : 1;
  long bytes = (bits < 0 ? -bits : bits) / 8;
  long length = be32(b, 4);
  if ((bytes != 1 && bytes != 2) || bits % 8 != 0) return refuse("a sound of %ld bits", bits);
  if (length > MAX_SAMPLE_LENGTH) return refuse("a sound of %ld samples", length);
  if (b.size() != SAMPLE_HEADER + (size_t)(length * channels * bytes))
    return refuse("a sound that says %ld samples and holds %zu bytes of them", length, b.size() - SAMPLE_HEADER);
  return -1;
}

static int palette_intact(const Bytes &b) {
  // Exactly the loader's read, so both leave the file at the same place.
  if (b.size() != PALETTE_BYTES) return refuse("a palette of %zu bytes instead of %zu", b.size(), PALETTE_BYTES);
  // The screen drivers look colours up in 64-entry tables.
  for (size_t i = 0; i < PALETTE_BYTES; i += 4)
    if (b[i] > PALETTE_COMPONENT_MAX || b[i + 1] > PALETTE_COMPONENT_MAX ||
        b[i + 2] > PALETTE_COMPONENT_MAX)
      return refuse("colour %zu of the palette has a component above %d", i / 4, PALETTE_COMPONENT_MAX);
  return -1;
}

// The song's framing only: its 32 track slots, each of the length it states. What the tracks hold
// matters only to a song the game plays (song_is_playable below).
static int midi_intact(const Bytes &b) {
  size_t at = MIDI_HEADER;
  for (int t = 0; t < MIDI_TRACKS; t++) {
    if (b.size() < at + 4) return refuse("a song with %d track slots instead of %d", t, MIDI_TRACKS);
    long length = be32(b, at);
    at += 4;
    if ((size_t)length > b.size() - at) return refuse("track %d of a song is longer than the song", t);
    at += (size_t)length;
  }
  if (at != b.size()) return refuse("a song with %zu bytes after its last track", b.size() - at);
  return -1;
}

// Glyph pictures: one bit per pixel in mono ranges, `bpp` bytes per pixel in colour ranges.
static int glyphs_intact(const Bytes &b, size_t *at, long count, int mono, long bpp) {
  for (long g = 0; g < count; g++) {
    if (b.size() < *at + GLYPH_HEADER) return refuse("a font cut short in its glyphs");
    long w = be16(b, *at);
    long h = be16(b, *at + 2);
    if (w > MAX_SIDE || h > MAX_SIDE) return refuse("a glyph of %ld x %ld pixels", w, h);
    // The library draws a row of a mono glyph until it has drawn `w` pixels, counting from one: a
    // row of none runs on across memory.
    if (mono && w == 0 && h > 0) return refuse("a mono glyph 0 pixels wide and %ld high", h);
    size_t data = (size_t)(mono ? (w + 7) / 8 * h : w * h * bpp);
    *at += GLYPH_HEADER;
    if (data > b.size() - *at) return refuse("a font cut short in its glyphs");
    *at += data;
  }
  return -1;
}

// The oldest layout: glyphs 8 pixels wide of one height, for 224 characters.
static int fixed_font_intact(const Bytes &b, long height) {
  size_t want = FONT_HEADER + (size_t)(OLD_FONT_CHARACTERS * height) * FIXED_GLYPH_WIDTH_BYTES;
  if (b.size() != want) return refuse("a fixed-height font of %zu bytes instead of %zu", b.size(), want);
  return -1;
}

// The older proportional layout: 8-bit glyph pictures up to the end of the object, at most 224; the
// loader fills the rest with blank glyphs.
static int proportional_font_intact(const Bytes &b) {
  size_t at = FONT_HEADER;
  long glyphs = 0;
  while (at < b.size()) {
    if (++glyphs > OLD_FONT_CHARACTERS) return refuse("a proportional font of more than %ld glyphs", OLD_FONT_CHARACTERS);
    if (!glyphs_intact(b, &at, 1, 0, 1)) return 0;
  }
  if (glyphs == 0) return refuse("a proportional font without glyphs");
  return -1;
}

// The layout of this library version: ranges of glyphs, all of one kind.
static int range_font_intact(const Bytes &b) {
  if (b.size() < FONT_HEADER + FONT_RANGE_COUNT) return refuse("a font cut short in its header");
  long ranges = be16(b, FONT_HEADER);
  // With no range the loader leaves the font without its drawing routines: the first text written
  // with it, and even unloading it, jumps through garbage.
  if (ranges == 0) return refuse("a font with no character ranges");
  size_t at = FONT_HEADER + FONT_RANGE_COUNT;
  int font_mono = -1;
  for (long r = 0; r < ranges; r++) {
    if (b.size() < at + FONT_RANGE_HEADER) return refuse("a font cut short in its ranges");
    int depth = b[at];
    long first = be32(b, at + 1);
    long last = be32(b, at + 5);
    at += FONT_RANGE_HEADER;
    int mono = depth == FONT_RANGE_MONO || depth == FONT_RANGE_MONO_TOO;
    long bpp = mono ? 0 : bytes_per_pixel(depth == FONT_RANGE_COLOUR ? 8 : depth);
    if (!mono && bpp == 0) return refuse("a font range of glyphs at %d bits a pixel", depth);
    // The loader gives the whole font the drawing routines of its last range: a mono range read
    // by the colour routines, or the other way round, is read as the wrong record.
    if (font_mono != -1 && mono != font_mono) return refuse("a font that mixes mono and colour ranges");
    font_mono = mono;
    if (first > last || last > MAX_CHARACTER) return refuse("a font range from %ld to %ld", first, last);
    if (!glyphs_intact(b, &at, last - first + 1, mono, bpp)) return 0;
  }
  if (at != b.size()) return refuse("a font with %zu bytes after its last range", b.size() - at);
  return -1;
}

// A font in any of the layouts the loader reads, told apart by the first field.
static int font_intact(const Bytes &b) {
  if (b.size() < FONT_HEADER) return refuse("a font cut short in its header");
  long height = signed16(be16(b, 0));
  if (height > 0) return fixed_font_intact(b, height);
  if (height < 0) return proportional_font_intact(b);
  return range_font_intact(b);
}

// The payload of one object, judged by its type; types the loader keeps as raw bytes pass.
// Nested datafiles are walked as they are read (object_intact).
static int payload_intact(long type, const Bytes &b) {
  switch (type) {
  case DAT_BITMAP:
  // Compiled sprites are stored as pictures; the loader compiles them from one.
  case DAT_C_SPRITE:
  case DAT_XC_SPRITE: return bitmap_intact(b);
  case DAT_RLE_SPRITE: return rle_sprite_intact(b);
  case DAT_SAMPLE: return sample_intact(b);
  case DAT_PALETTE: return palette_intact(b);
  case DAT_MIDI: return midi_intact(b);
  case DAT_FONT: return font_intact(b);
  default: return -1;
  }
}

static int skip_property(PACKFILE *f) {
  pack_mgetl(f); // the property's own type
  long size = pack_mgetl(f);
  if (size < 0 || pack_feof(f)) return refuse("a property cut short");
  unsigned char block[256];
  while (size > 0) {
    long want = size < (long)sizeof block ? size : (long)sizeof block;
    if (pack_fread(block, want, f) != want) return refuse("a property longer than the file");
    size -= want;
  }
  return -1;
}

static int objects_intact(PACKFILE *f, long count, int depth);

// A nested datafile, read from its own chunk: the object count, then the objects, and nothing more.
static int nested_intact(PACKFILE *chunk, int depth) {
  if (depth > MAX_NESTING) return refuse("datafiles nested more than %d deep", MAX_NESTING);
  long count = pack_mgetl(chunk);
  if (count < 0 || count > INT32_MAX) return refuse("a nested datafile without its entry count");
  int outer_entry = datafile_fault.entry;
  int intact = objects_intact(chunk, count, depth);
  if (!intact) {
    // Entries inside entries read as a path: "its nested entry 2/0: ...".
    static const char NESTED[] = "its nested entry ";
    char inner[sizeof datafile_fault.what];
    memcpy(inner, datafile_fault.what, sizeof inner);
    int deeper = strncmp(inner, NESTED, sizeof NESTED - 1) == 0;
    refuse("%s%d%s%.150s", NESTED, datafile_fault.entry, deeper ? "/" : ": ",
           deeper ? inner + sizeof NESTED - 1 : inner);
  }
  datafile_fault.entry = outer_entry;
  if (intact && !pack_feof(chunk)) return refuse("a nested datafile with bytes after its last entry");
  return intact;
}

// One object: its properties, its type and its chunk, read exactly as the loader reads them (every
// payload check demands the whole payload), so both stand at the same place afterwards.
static int object_intact(PACKFILE *f, int depth) {
  for (;;) {
    long type = pack_mgetl(f);
    if (pack_ferror(f)) return refuse("a read error");
    if (pack_feof(f)) return refuse("the file ends before this entry");
    if ((int32_t)type == DAT_END) return refuse("an entry of the end marker's kind");
    if (type == DAT_PROPERTY) {
      if (!skip_property(f)) return 0;
      continue;
    }
    PACKFILE *chunk = pack_fopen_chunk(f, FALSE);
    if (!chunk) return refuse("an entry whose block cannot be opened");
    long declared = chunk->normal.todo;
    int intact;
    if (type == DAT_FILE) {
      intact = nested_intact(chunk, depth + 1);
    } else {
      Bytes payload = read_up_to(chunk, declared);
      if (declared < 0 || payload.size() != (size_t)declared) {
        char kind[5];
        kind_name(type, kind);
        intact = refuse("a %s entry that says %ld bytes and holds %zu", kind, declared, payload.size());
      } else {
        intact = payload_intact(type, payload);
      }
    }
    pack_fclose_chunk(chunk);
    return intact;
  }
}

static int objects_intact(PACKFILE *f, long count, int depth) {
  for (long c = 0; c < count; c++) {
    datafile_fault.entry = (int)c;
    if (!object_intact(f, depth)) return 0;
  }
  datafile_fault.entry = -1;
  return -1;
}

int datafile_is_intact(const char *name) {
  clear_fault();
  // Read only regular files: opening a FIFO waits for a writer, and start-up with it.
  int not_regular = 0;
  FILE *probe = open_regular_file(name, &not_regular);
  if (!probe) {
    if (!not_regular && (errno == ENOENT || errno == ENOTDIR)) return refuse("missing");
    return refuse("cannot open: %s", open_failure(not_regular));
  }
  fclose(probe);
  // The library opens it again by name: a file that went in between, or a name it cannot pass on,
  // is not a damaged datafile.
  errno = 0;
  PACKFILE *f = pack_fopen(name, F_READ_PACKED);
  // The library says EDOM when the bytes are not a packed file.
  if (!f && errno != EDOM && errno != 0) return refuse("cannot open: %s", strerror(errno));
  if (!f) return refuse("damaged: not a datafile");
  int intact = -1;
  if (pack_mgetl(f) != DAT_MAGIC) intact = refuse("damaged: not a datafile");
  long count = intact ? pack_mgetl(f) : 0;
  if (intact && (count < 0 || count > INT32_MAX)) intact = refuse("damaged: no entry count");
  if (intact) intact = objects_intact(f, count, 0);
  pack_fclose(f);
  return intact;
}

// ---- what the game does with the entries ----------------------------------------------------

int datafile_matches(const DATAFILE *data, const int *kinds, int count) {
  if (!data) return 0;
  for (int i = 0; i < count; i++) {
    datafile_fault.entry = i;
    // The entry list ends with a DAT_END entry; a short file ends it early.
    if (data[i].type == DAT_END || !data[i].dat) return refuse("missing: the game needs %d entries", count);
    if (kinds[i] && data[i].type != kinds[i]) {
      char has[5], needs[5];
      kind_name(data[i].type, has);
      kind_name(kinds[i], needs);
      return refuse("a %s where the game needs a %s", has, needs);
    }
  }
  datafile_fault.entry = -1;
  return -1;
}

// A MIDI number at *at: at most `limit` bytes, all inside [*at, end); -1 and the value, or 0.
static int read_number(const unsigned char *b, long *at, long end, int limit, uint64_t *value) {
  *value = 0;
  for (int n = 0; n < limit && *at < end; n++) {
    unsigned char c = b[(*at)++];
    *value = (*value << 7) | (c & 0x7F);
    if (!(c & 0x80)) return -1;
  }
  return 0;
}

// Data bytes the player takes after a status: program change and channel pressure one, song select
// one, song position two, the other channel messages two, the other system messages none.
static long status_data_bytes(int status) {
  switch (status >> 4) {
  case 0xC:
  case 0xD: return 1;
  case 0xF: return status == SONG_POSITION ? 2 : status == SONG_SELECT ? 1 : 0;
  default: return 2;
  }
}

// One track as the player walks it: a time, an event, a time, an event, up to the end-of-track
// event, which must come inside the track. Sets *ticks to the track's length in MIDI ticks.
static int track_plays(const unsigned char *b, long end, int track, int64_t *ticks) {
  long at = 0;
  int running = 0;
  uint64_t delta;
  *ticks = 0;
  for (;;) {
    if (!read_number(b, &at, end, MIDI_NUMBER_BYTES, &delta)) {
      if (at < end) return refuse("track %d of a song has a time longer than MIDI's four bytes", track);
      return refuse("track %d of a song runs out before its end-of-track event", track);
    }
    *ticks += (int64_t)delta;
    if (at >= end) return refuse("track %d of a song runs out before its end-of-track event", track);
    int status = b[at];
    if (status < 0x80) {
      // A data byte runs on the last status; with none before it, it is no MIDI.
      if (running == 0) return refuse("track %d of a song has data with no status before it", track);
      status = running;
    } else {
      at++;
      // Like the player, every status but these three becomes the running status.
      if (status != META_EVENT && status != SYSEX_EVENT && status != SYSEX_CONTINUED) running = status;
    }
    uint64_t length = 0;
    if (status == META_EVENT) {
      if (at >= end) return refuse("track %d of a song ends inside an event", track);
      int meta = b[at++];
      if (!read_number(b, &at, end, MIDI_NUMBER_BYTES, &length) || length > (uint64_t)(end - at))
        return refuse("an event in track %d of a song is longer than the track", track);
      if (meta == META_END_OF_TRACK) return -1;
    } else if (status == SYSEX_EVENT || status == SYSEX_CONTINUED) {
      if (!read_number(b, &at, end, MIDI_NUMBER_BYTES, &length) || length > (uint64_t)(end - at))
        return refuse("an event in track %d of a song is longer than the track", track);
    } else {
      length = (uint64_t)status_data_bytes(status);
      if (length > (uint64_t)(end - at)) return refuse("track %d of a song ends inside an event", track);
      if (status < 0xF0)
        for (uint64_t i = 0; i < length; i++)
          if (b[at + (long)i] >= MIDI_DATA_LIMIT)
            return refuse("track %d of a song has a note, program or control value above 127", track);
    }
    at += (long)length;
  }
}

// The scan that starts every song: the library looks through each track for the instruments it
// uses, from the first byte to the last, and reads an event where the track has its first time (it
// walks a step out of phase with the player). Whatever it reads must lie inside the track, and
// what it takes for a program or drum number indexes 128-entry tables.
static int track_scans(const unsigned char *b, long end, int track) {
  long at = 0;
  int running = 0;
  uint64_t skip;
  while (at < end) {
    int event = b[at];
    if (event & 0x80) {
      at++;
      if (event != META_EVENT && event != SYSEX_EVENT && event != SYSEX_CONTINUED) running = event;
    } else {
      event = running;
    }
    int kind = event >> 4;
    int reads_number = 0;
    if (kind == 0xC || (kind == 0x9 && (event & 0x0F) == DRUM_CHANNEL)) {
      if (at >= end) return refuse("the instrument scan reads past the end of track %d of a song", track);
      if (b[at] >= MIDI_DATA_LIMIT) return refuse("the instrument scan finds an instrument above 127 in track %d of a song", track);
    }
    if (event == META_EVENT) {
      at++; // the kind of meta event
      reads_number = -1;
    } else if (event == SYSEX_EVENT || event == SYSEX_CONTINUED) {
      reads_number = -1;
    } else if (kind >= 0x8) {
      at += status_data_bytes(event);
    }
    if (reads_number) {
      if (at >= end || !read_number(b, &at, end, SCAN_NUMBER_BYTES, &skip))
        return refuse("the instrument scan reads past the end of track %d of a song", track);
      if (skip >= (uint64_t)(end - at)) return -1;
      at += (long)skip;
    }
    // The time after the event, as the scan sees it.
    if (at < end && !read_number(b, &at, end, SCAN_NUMBER_BYTES, &skip))
      return refuse("the instrument scan reads past the end of track %d of a song", track);
  }
  return -1;
}

// What play_midi and the player do with a song, walked without playing it.
static int song_is_playable(const MIDI *m) {
  // The player's speed is a fixed number divided by the divisions.
  if (m->divisions == 0) return refuse("a song with MIDI divisions 0");
  int64_t longest = 0;
  for (int t = 0; t < MIDI_TRACKS; t++) {
    if (!m->track[t].data) continue;
    int64_t ticks = 0;
    if (!track_plays(m->track[t].data, m->track[t].len, t, &ticks)) return 0;
    if (!track_scans(m->track[t].data, m->track[t].len, t)) return 0;
    if (ticks > longest) longest = ticks;
  }
  // Looping a song that ends where it starts, the player starts it over and over inside one timer
  // call and never returns: the game freezes and cannot be stopped.
  if (longest == 0) return refuse("a song of zero length");
  return -1;
}

int datafile_serves(const DATAFILE *data, const int *kinds, int count) {
  clear_fault();
  if (!datafile_matches(data, kinds, count)) return 0;
  for (int i = 0; i < count; i++) {
    datafile_fault.entry = i;
    if (kinds[i] == DAT_MIDI && !song_is_playable((const MIDI *)data[i].dat)) return 0;
  }
  clear_fault();
  return -1;
}

void report_datafile_fault(const char *name) {
  if (datafile_fault.entry >= 0)
    report_reason("gridrush: %s: damaged: entry %d: %s", name, datafile_fault.entry, datafile_fault.what);
  else if (datafile_fault.what[0])
    report_reason("gridrush: %s: %s", name, datafile_fault.what);
  else
    report_reason("gridrush: %s: damaged: the library could not load it", name);
}
