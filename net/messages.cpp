// The messages two games exchange: a fixed layout per kind, little-endian, every field checked.
#include <cstring>

#include "net/net.h"

// Bytes of each kind, the kind byte included; 0 for no such kind.
static int message_size(int kind) {
  // These sizes must match what write_net_message puts out, since read_net_message refuses any
  // other length. An INPUT takes 1 + 4 + 8 + 4 + 4 = 21 bytes.
  switch (kind) {
  case NET_HELLO: return 1 + NET_VERSION_SIZE + 4 * HASHED_FILES;
  case NET_LOBBY: return 1 + 4;
  case NET_START: return 1 + 4 + 4;
  case NET_INPUT: return 1 + 4 + NET_INPUT_TICKS + 4 + 4;
  case NET_RECORDS_DONE: return 1;
  case NET_QUIT: return 1 + 1 + 4;
  case NET_ALIVE: return 1;
  default: return 0;
  }
}

// Shifts rather than a memory copy keep the layout the same on any machine: 0x01020304 goes out as
// 04 03 02 01. Returns the place for the next field.
static unsigned char *put_u32(unsigned char *p, unsigned v) {
  for (int b = 0; b < 4; b++) *p++ = (unsigned char)(v >> (8 * b));
  return p;
}

static unsigned get_u32(const unsigned char *p) {
  // Each byte is made unsigned before its shift, as a top byte of 0x80 or more would not fit a
  // signed int.
  return (unsigned)p[0] | (unsigned)p[1] << 8 | (unsigned)p[2] << 16 | (unsigned)p[3] << 24;
}

// One byte a field, in the order get_choice reads them; a value above 255 would lose its high
// bits.
static unsigned char *put_choice(unsigned char *p, const RaceChoice *c) {
  *p++ = (unsigned char)c->track;
  *p++ = (unsigned char)c->laps;
  *p++ = (unsigned char)c->difficulty;
  *p++ = (unsigned char)c->racers;
  return p;
}

// Fills `c` even when a field is out of range, so only the result tells whether it may be used.
static int get_choice(const unsigned char *p, RaceChoice *c) {
  c->track = p[0];
  c->laps = p[1];
  c->difficulty = p[2];
  c->racers = p[3];
  return c->track >= 1 && c->track <= TRACK_COUNT && c->laps >= MIN_LAPS && c->laps <= MAX_LAPS &&
         c->difficulty >= 0 && c->difficulty < DIFFICULTY_COUNT && c->racers >= 2 && c->racers <= MAX_RACERS;
}

// Checks no ranges itself: the reader does. A kind without a case here goes out as its kind byte
// alone.
int write_net_message(const NetMessage *m, unsigned char *out) {
  unsigned char *p = out;
  *p++ = (unsigned char)m->kind;
  switch (m->kind) {
  case NET_HELLO:
    memset(p, 0, NET_VERSION_SIZE);
    // Copies at most 15 characters over the zeroed field, so a longer version is cut and the last
    // byte stays the zero read_hello insists on.
    memcpy(p, m->version, strnlen(m->version, NET_VERSION_SIZE - 1));
    p += NET_VERSION_SIZE;
    for (int i = 0; i < HASHED_FILES; i++) p = put_u32(p, m->hashes[i]);
    break;
  case NET_LOBBY: p = put_choice(p, &m->choice); break;
  case NET_START:
    p = put_u32(p, m->seed);
    p = put_choice(p, &m->choice);
    break;
  case NET_INPUT:
    p = put_u32(p, (unsigned)m->tick);
    // Masked to the six key bits, because read_input refuses a whole message for one stray bit.
    for (int i = 0; i < NET_INPUT_TICKS; i++) *p++ = (unsigned char)(m->keys[i] & CONTROL_KEY_MASK);
    p = put_u32(p, (unsigned)m->sum_tick);
    p = put_u32(p, m->sum);
    break;
  case NET_QUIT:
    *p++ = (unsigned char)m->reason;
    p = put_u32(p, (unsigned)m->tick);
    break;
  default: break;
  }
  return (int)(p - out);
}

static int read_hello(const unsigned char *p, NetMessage *m) {
  memcpy(m->version, p, NET_VERSION_SIZE);
  // A version that fills its field has no end: the field must end in a zero byte.
  if (memchr(m->version, 0, NET_VERSION_SIZE) == nullptr) return 0;
  p += NET_VERSION_SIZE;
  for (int i = 0; i < HASHED_FILES; i++) m->hashes[i] = get_u32(p + 4 * i);
  return 1;
}

// After the kind byte the tick lies at 0, the keys at 4 to 11, sum_tick at 12 and sum at 16.
static int read_input(const unsigned char *p, NetMessage *m) {
  m->tick = get_u32(p);
  const unsigned char *keys = p + 4;
  m->sum_tick = get_u32(p + 4 + NET_INPUT_TICKS);
  m->sum = get_u32(p + 8 + NET_INPUT_TICKS);
  if (m->tick < 1 || m->tick > NET_MAX_TICK) return 0;
  // Entry i belongs to tick m->tick - 7 + i. At tick 3, entries 0 to 4 stand for ticks -4 to 0 and
  // must be zero; entry 5 is tick 1.
  for (int i = 0; i < NET_INPUT_TICKS; i++) {
    m->keys[i] = keys[i];
    if (m->keys[i] & ~CONTROL_KEY_MASK) return 0;
    // Nothing drives the ticks before the first.
    if (m->tick - (NET_INPUT_TICKS - 1) + i < 1 && m->keys[i]) return 0;
  }
  // A tick is confirmed only once its keys have been sent.
  return m->sum_tick >= 0 && m->sum_tick < m->tick;
}

int read_net_message(const unsigned char *data, size_t size, NetMessage *out) {
  // Cleared first, so the fields a kind does not carry read as zero.
  memset(out, 0, sizeof *out);
  if (!data || size < 1) return 0;
  int kind = data[0];
  int expected = message_size(kind);
  // The readers below index without checking lengths and rely on this exact match; trailing bytes
  // are refused too.
  if (expected == 0 || size != (size_t)expected) return 0;
  out->kind = kind;
  const unsigned char *p = data + 1;
  switch (kind) {
  case NET_HELLO: return read_hello(p, out);
  case NET_LOBBY: return get_choice(p, &out->choice);
  case NET_START:
    out->seed = get_u32(p);
    return get_choice(p + 4, &out->choice);
  case NET_INPUT: return read_input(p, out);
  case NET_QUIT:
    out->reason = p[0];
    out->tick = get_u32(p + 1);
    // Tick 0 passes here, though an INPUT must name at least tick 1.
    return out->reason <= QUIT_REASON_LAST && out->tick <= NET_MAX_TICK;
  // Kinds that are a kind byte alone; unknown ones were already refused by their size of 0.
  default: return 1;
  }
}
