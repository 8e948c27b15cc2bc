// A walk over a datafile that proves it whole before the library's loader sees it: the loader
// crashes on a truncated file (it calls through an empty slot of its type table at end of file),
// can free a block twice when an object fails to load, and trusts every size an object states.
#include <allegro.h>

#include <cstdint>
#include <vector>

#include "shell/assets.h"

typedef std::vector<unsigned char> Bytes;

// Sizes of the headers that object payloads begin with.
static const size_t BITMAP_HEADER = 6;  // depth, width, height
static const size_t SAMPLE_HEADER = 8;  // bits, frequency, length
static const size_t MIDI_HEADER = 2;    // divisions
static const int MIDI_TRACK_COUNT = 32; // every song object holds exactly this many track slots
static const size_t FONT_HEADER = 4;    // format 0, range count
static const size_t FONT_RANGE_HEADER = 9;
static const size_t GLYPH_HEADER = 4;
static const int FONT_RANGE_COLOUR = 0;
static const int FONT_RANGE_MONO = 1;
static const size_t PALETTE_BYTES = PAL_SIZE * 4; // r, g, b and a pad byte per colour
static const int PALETTE_COMPONENT_MAX = 63;

// Picture sides are stored in 16 bits; below 32768 they mean the same read signed or unsigned.
static const long MAX_SIDE = 32767;
// Longer than any sound this game could carry; keeps the size sums far from overflow.
static const long MAX_SAMPLE_LENGTH = 1L << 28;
// Unicode's last code point: a font range beyond it is damage.
static const long MAX_CHARACTER = 0x10FFFF;

static long be16(const Bytes &b, size_t at) { return (long)b[at] << 8 | b[at + 1]; }
static long be32(const Bytes &b, size_t at) {
  return (long)((uint32_t)b[at] << 24 | (uint32_t)b[at + 1] << 16 | (uint32_t)b[at + 2] << 8 |
                b[at + 3]);
}
static long signed16(long v) { return v >= 0x8000 ? v - 0x10000 : v; }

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

static int bytes_per_pixel(long depth) {
  switch (depth) {
  case 8: return 1;
  case 15:
  case 16: return 2;
  case 24: return 3;
  case 32:
  case -32: return 4;
  default: return 0;
  }
}

static int bitmap_intact(const Bytes &b) {
  if (b.size() < BITMAP_HEADER) return 0;
  long bpp = bytes_per_pixel(signed16(be16(b, 0)));
  long w = be16(b, 2);
  long h = be16(b, 4);
  if (bpp == 0 || w < 1 || h < 1 || w > MAX_SIDE || h > MAX_SIDE) return 0;
  return b.size() == BITMAP_HEADER + (size_t)(w * h * bpp);
}

static int sample_intact(const Bytes &b) {
  if (b.size() < SAMPLE_HEADER) return 0;
  long bits = signed16(be16(b, 0));
  long channels = bits < 0 ? 2 : 1;
  long bytes = (bits < 0 ? -bits : bits) / 8;
  long length = be32(b, 4);
  if ((bytes != 1 && bytes != 2) || bits % 8 != 0 || length > MAX_SAMPLE_LENGTH) return 0;
  return b.size() == SAMPLE_HEADER + (size_t)(length * channels * bytes);
}

static int palette_intact(const Bytes &b) {
  // Exactly the loader's read, so both leave the file at the same place.
  if (b.size() != PALETTE_BYTES) return 0;
  // The screen drivers look colours up in 64-entry tables.
  for (size_t i = 0; i < PALETTE_BYTES; i += 4)
    if (b[i] > PALETTE_COMPONENT_MAX || b[i + 1] > PALETTE_COMPONENT_MAX ||
        b[i + 2] > PALETTE_COMPONENT_MAX)
      return 0;
  return -1;
}

// A MIDI variable-length number at *at, at most four bytes, inside [*at, end).
static int read_var_length(const Bytes &b, size_t *at, size_t end, long *value) {
  *value = 0;
  for (int n = 0; n < 4 && *at < end; n++) {
    unsigned char c = b[(*at)++];
    *value = (*value << 7) | (c & 0x7F);
    if (!(c & 0x80)) return -1;
  }
  return 0;
}

// Data bytes after a channel status: program change and channel pressure take one, the rest two.
static size_t channel_data_bytes(int status) {
  int kind = status & 0xF0;
  return (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
}

// One event at *at; sets *ended on the end-of-track meta event. The player trusts every length.
static int midi_event_intact(const Bytes &b, size_t *at, size_t end, int *running, int *ended) {
  long skip = 0;
  if (!read_var_length(b, at, end, &skip) || *at >= end) return 0; // delta time
  int status = b[*at];
  if (status < 0x80) {
    if (*running == 0) return 0; // data with no status to run on
    status = *running;
  } else {
    (*at)++;
  }
  if (status == 0xFF) {
    if (*at >= end) return 0;
    int meta = b[(*at)++];
    if (!read_var_length(b, at, end, &skip)) return 0;
    if (meta == 0x2F) *ended = -1;
  } else if (status == 0xF0 || status == 0xF7) {
    if (!read_var_length(b, at, end, &skip)) return 0;
  } else if (status >= 0xF0) {
    return 0; // no other system message belongs in a song file
  } else {
    *running = status;
    skip = (long)channel_data_bytes(status);
  }
  if (skip < 0 || (size_t)skip > end - *at) return 0;
  *at += (size_t)skip;
  return -1;
}

// A track of events that ends with the end-of-track event inside its own bytes.
static int midi_track_intact(const Bytes &b, size_t at, size_t end) {
  int running = 0;
  int ended = 0;
  while (at < end && !ended)
    if (!midi_event_intact(b, &at, end, &running, &ended)) return 0;
  return ended;
}

static int midi_intact(const Bytes &b) {
  size_t at = MIDI_HEADER;
  for (int t = 0; t < MIDI_TRACK_COUNT; t++) {
    if (b.size() < at + 4) return 0;
    long length = be32(b, at);
    at += 4;
    if ((size_t)length > b.size() - at) return 0;
    if (length > 0 && !midi_track_intact(b, at, at + (size_t)length)) return 0;
    at += (size_t)length;
  }
  return at == b.size();
}

// Glyph pictures: one bit per pixel in mono ranges, one byte in colour ranges.
static int glyphs_intact(const Bytes &b, size_t *at, long count, int mono) {
  for (long g = 0; g < count; g++) {
    if (b.size() < *at + GLYPH_HEADER) return 0;
    long w = be16(b, *at);
    long h = be16(b, *at + 2);
    if (w > MAX_SIDE || h > MAX_SIDE) return 0;
    size_t data = (size_t)(mono ? (w + 7) / 8 * h : w * h);
    *at += GLYPH_HEADER;
    if (data > b.size() - *at) return 0;
    *at += data;
  }
  return -1;
}

// Only the font layout this library version writes: format 0, then ranges of glyphs.
static int font_intact(const Bytes &b) {
  if (b.size() < FONT_HEADER || be16(b, 0) != 0) return 0;
  long ranges = be16(b, 2);
  size_t at = FONT_HEADER;
  for (long r = 0; r < ranges; r++) {
    if (b.size() < at + FONT_RANGE_HEADER) return 0;
    // The loader knows only these two range kinds and fails on any other.
    int kind = b[at];
    long first = be32(b, at + 1);
    long last = be32(b, at + 5);
    at += FONT_RANGE_HEADER;
    if ((kind != FONT_RANGE_COLOUR && kind != FONT_RANGE_MONO) || first > last || last > MAX_CHARACTER)
      return 0;
    int mono = kind == FONT_RANGE_MONO;
    if (!glyphs_intact(b, &at, last - first + 1, mono)) return 0;
  }
  return at == b.size();
}

// The payload of one object, judged by its type; types the loader keeps as raw bytes pass.
static int payload_intact(long type, const Bytes &b) {
  switch (type) {
  case DAT_BITMAP: return bitmap_intact(b);
  case DAT_SAMPLE: return sample_intact(b);
  case DAT_PALETTE: return palette_intact(b);
  case DAT_MIDI: return midi_intact(b);
  case DAT_FONT: return font_intact(b);
  // Kinds this game never stores: nested files, sprites in the library's packed layouts.
  case DAT_FILE:
  case DAT_RLE_SPRITE:
  case DAT_C_SPRITE:
  case DAT_XC_SPRITE: return 0;
  default: return -1;
  }
}

static int skip_property(PACKFILE *f) {
  pack_mgetl(f); // the property's own type
  long size = pack_mgetl(f);
  if (size < 0 || pack_feof(f)) return 0;
  unsigned char block[256];
  while (size > 0) {
    long want = size < (long)sizeof block ? size : (long)sizeof block;
    if (pack_fread(block, want, f) != want) return 0;
    size -= want;
  }
  return -1;
}

// One object: its properties, its type and its chunk, read exactly as the loader reads them (every
// payload check demands the whole payload), so both stand at the same place afterwards.
static int object_intact(PACKFILE *f) {
  for (;;) {
    long type = pack_mgetl(f);
    if (pack_feof(f) || pack_ferror(f) || (int32_t)type == DAT_END) return 0;
    if (type == DAT_PROPERTY) {
      if (!skip_property(f)) return 0;
      continue;
    }
    PACKFILE *chunk = pack_fopen_chunk(f, FALSE);
    if (!chunk) return 0;
    long declared = chunk->normal.todo;
    Bytes payload = read_up_to(chunk, declared);
    pack_fclose_chunk(chunk);
    return declared >= 0 && payload.size() == (size_t)declared && payload_intact(type, payload);
  }
}

int datafile_is_intact(const char *name) {
  PACKFILE *f = pack_fopen(name, F_READ_PACKED);
  if (!f) return 0;
  int intact = pack_mgetl(f) == DAT_MAGIC;
  long count = intact ? pack_mgetl(f) : 0;
  if (count < 0 || count > INT32_MAX) intact = 0;
  for (long c = 0; intact && c < count; c++) intact = object_intact(f);
  pack_fclose(f);
  return intact ? -1 : 0;
}
