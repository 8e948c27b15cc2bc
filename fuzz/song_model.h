// The library's MIDI player as a model, for the datafile fuzz target: the real player needs the
// library's timer, which does not run without a system driver. The model steps through a loaded
// song as the player's timer calls would, reads the song's own buffers with the player's unchecked
// pointer moves, and indexes tables of the player's sizes with the bytes it reads, so that the
// sanitizers catch every read past a track and every table index past 127. It does the player's
// divisions, and aborts where the player would spin for ever. Start-up's check walks songs in a
// different way (shell/datafile_check.cpp); this is the second opinion.
#pragma once

#include <allegro.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace song_model {

// The library's timer runs at this many ticks a second; the player's speeds are counted in them.
constexpr long TIMER_TICKS_PER_SECOND = 1193181;
// The player asks to be called again no sooner than this, 40 times a second.
constexpr long SHORTEST_CALL = TIMER_TICKS_PER_SECOND / 40;
constexpr int TABLE_SIZE = 128;
constexpr int CHANNELS = 16;

// The player's tables of notes, programs and drums have 128 entries: a byte of the song used as an
// index past them is a read or write outside the library's arrays.
inline int table_index(int i, const char *table) {
  if (i >= TABLE_SIZE) {
    fprintf(stderr, "song model: %s %d indexes a table of %d\n", table, i, TABLE_SIZE);
    abort();
  }
  return i;
}

struct Player {
  const MIDI *song;
  const unsigned char *pos[MIDI_TRACKS];
  long timer[MIDI_TRACKS];
  unsigned char running[MIDI_TRACKS];
  long speed;     // timer ticks per MIDI tick
  long new_speed; // set by a tempo event, taken at the end of the call
  long timer_speed;
  // What the player looks up with bytes of the song.
  int channel_program[CHANNELS];
  int notes_on[CHANNELS][TABLE_SIZE];
  int program_table[TABLE_SIZE];
};

// A MIDI number of any length, as the player reads it.
inline unsigned long read_number(const unsigned char **p) {
  unsigned long value = **p & 0x7F;
  while (**p & 0x80) {
    (*p)++;
    value <<= 7;
    value += **p & 0x7F;
  }
  (*p)++;
  return value;
}

// The scan play_midi makes for the instruments a song uses, from the first byte of each track.
inline void scan_instruments(const MIDI *m) {
  char programs[TABLE_SIZE] = {}, drums[TABLE_SIZE] = {};
  for (int t = 0; t < MIDI_TRACKS; t++) {
    const unsigned char *p = m->track[t].data;
    const unsigned char *end = p + m->track[t].len;
    unsigned char running = 0;
    while (p < end) {
      unsigned char event = *p;
      if (event & 0x80) {
        p++;
        if (event != 0xF0 && event != 0xF7 && event != 0xFF) running = event;
      } else {
        event = running;
      }
      switch (event >> 4) {
      case 0xC: programs[table_index(*p, "the scan's program")] = 1; p++; break;
      case 0x9:
        if ((event & 0x0F) == 9) drums[table_index(*p, "the scan's drum")] = 1;
        p += 2;
        break;
      case 0x8:
      case 0xA:
      case 0xB:
      case 0xE: p += 2; break;
      case 0xD: p += 1; break;
      case 0xF:
        if (event == 0xF0 || event == 0xF7) {
          long length = (long)read_number(&p);
          p += length;
        } else if (event == 0xF2) {
          p += 2;
        } else if (event == 0xF3) {
          p++;
        } else if (event == 0xFF) {
          p++;
          long length = (long)read_number(&p);
          p += length;
        }
        break;
      default: break;
      }
      if (p < end) read_number(&p);
    }
  }
  // Keeps the tables from being optimised away.
  volatile char keep = programs[0] + drums[0];
  (void)keep;
}

inline void start(Player *pl, const MIDI *m) {
  pl->song = m;
  pl->speed = TIMER_TICKS_PER_SECOND / 2 / m->divisions; // 120 beats a minute
  pl->new_speed = -1;
  pl->timer_speed = 0;
  for (int c = 0; c < CHANNELS; c++) pl->channel_program[c] = 0;
  for (int t = 0; t < MIDI_TRACKS; t++) {
    pl->running[t] = 0;
    if (m->track[t].data) {
      pl->pos[t] = m->track[t].data;
      pl->timer[t] = (long)read_number(&pl->pos[t]) * pl->speed;
    } else {
      pl->pos[t] = nullptr;
      pl->timer[t] = LONG_MAX;
    }
  }
}

inline void meta_event(Player *pl, const unsigned char **pos, long *timer) {
  unsigned char kind = *(*pos)++;
  long length = (long)read_number(pos);
  if (kind == 0x2F) {
    *pos = nullptr;
    *timer = LONG_MAX;
    return;
  }
  if (kind == 0x51) {
    long tempo = (*pos)[0] * 0x10000L + (*pos)[1] * 0x100 + (*pos)[2];
    pl->new_speed = (tempo / 1000) * (TIMER_TICKS_PER_SECOND / 1000);
    pl->new_speed /= pl->song->divisions;
  }
  *pos += length;
}

inline void event(Player *pl, int t) {
  const unsigned char **pos = &pl->pos[t];
  unsigned char status = *(*pos)++;
  unsigned char byte1, byte2;
  if (status & 0x80) {
    if (status != 0xF0 && status != 0xF7 && status != 0xFF) pl->running[t] = status;
    byte1 = (*pos)[0];
    byte2 = (*pos)[1];
  } else {
    byte1 = status;
    byte2 = (*pos)[0];
    status = pl->running[t];
    (*pos)--;
  }
  int channel = status & 0x0F;
  switch (status >> 4) {
  case 0x8: pl->notes_on[channel][table_index(byte1, "note")] = 0; *pos += 2; break;
  case 0x9:
    // A drum plays instrument 128 + note; any other note the channel's program.
    if (channel == 9) pl->program_table[table_index(byte1, "drum")] += 1;
    else pl->program_table[pl->channel_program[channel]] += byte2 != 0;
    pl->notes_on[channel][table_index(byte1, "note")] = byte2;
    *pos += 2;
    break;
  case 0xA:
  case 0xB:
  case 0xE: *pos += 2; break;
  case 0xC:
    pl->channel_program[channel] = table_index(byte1, "program");
    pl->program_table[byte1] += 1;
    *pos += 1;
    break;
  case 0xD: *pos += 1; break;
  case 0xF:
    if (status == 0xF0 || status == 0xF7) {
      long length = (long)read_number(pos);
      *pos += length;
    } else if (status == 0xF2) {
      *pos += 2;
    } else if (status == 0xF3) {
      (*pos)++;
    } else if (status == 0xFF) {
      meta_event(pl, pos, &pl->timer[t]);
    }
    break;
  default: break;
  }
}

// One call of the player's timer, looping the song as the game plays it. Returns -1 while the song
// goes on, 0 when it has come round to its start again.
inline int timer_call(Player *pl) {
  int restarts = 0;
  for (;;) {
    for (int t = 0; t < MIDI_TRACKS; t++) {
      if (!pl->pos[t]) continue;
      pl->timer[t] -= pl->timer_speed;
      while (pl->timer[t] <= 0) {
        event(pl, t);
        if (pl->pos[t]) pl->timer[t] += (long)read_number(&pl->pos[t]) * pl->speed;
      }
    }
    if (pl->new_speed > 0) {
      for (int t = 0; t < MIDI_TRACKS; t++)
        if (pl->pos[t]) pl->timer[t] = pl->timer[t] / pl->speed * pl->new_speed;
      pl->speed = pl->new_speed;
      pl->new_speed = -1;
    }
    int active = 0;
    pl->timer_speed = LONG_MAX;
    for (int t = 0; t < MIDI_TRACKS; t++)
      if (pl->pos[t]) {
        active = 1;
        if (pl->timer[t] < pl->timer_speed) pl->timer_speed = pl->timer[t];
      }
    if (active) {
      if (pl->timer_speed < SHORTEST_CALL) pl->timer_speed = SHORTEST_CALL;
      return restarts ? 0 : -1;
    }
    // The end: the player starts the song again within the same call. Ending again before any
    // time has passed, it would go round for ever and never return to the timer.
    if (++restarts > 1) {
      fprintf(stderr, "song model: the looping player would spin on this song\n");
      abort();
    }
    start(pl, pl->song);
  }
}

// What the game does with a song: play_midi's instrument scan, then the player's timer calls
// until the song has come round once.
inline void play_once_round(const MIDI *m) {
  static Player pl;
  scan_instruments(m);
  start(&pl, m);
  while (timer_call(&pl)) {
  }
}

} // namespace song_model
