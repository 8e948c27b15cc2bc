// The generated sound effects, songs and instrument patches, checked as the game loads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shell/assets.h"
#include "test_support.h"

namespace {

// ---- samples ----------------------------------------------------------------

struct EffectCase {
  int entry;
  const char *name;
  int frequency;      // per mille of the sample's rate the game plays it at
  double min_seconds; // as played
  double max_seconds;
  int looped;
};

// Lengths: one-shots are short (restarted ones shorter still, so copies do not pile up);
// the engine loops long enough that their repetition is not heard as a flutter.
const EffectCase EFFECTS[] = {
    {ENGINE_SOUND_0, "engine_sound_0", 1000, 0.5, 4.0, 1},
    {ENGINE_SOUND_1, "engine_sound_1", 1000, 0.5, 4.0, 1},
    {GO_SOUND, "go_sound", 1100, 0.2, 1.0, 0},
    {BUMP_SOUND, "bump_sound", 1000, 0.05, 1.0, 0},
    {RAMP_SOUND, "ramp_sound", 1000, 0.2, 1.5, 0},
    {LAP_SOUND, "lap_sound", 1000, 0.2, 1.5, 0},
    {COUNT_1_SOUND, "count_1_sound", 800, 0.05, 0.5, 0},
    {SPIN_SOUND, "spin_sound", 1000, 0.2, 1.0, 0},
    {COUNT_3_SOUND, "count_3_sound", 800, 0.05, 0.5, 0},
    {COUNT_2_SOUND, "count_2_sound", 800, 0.05, 0.5, 0},
    {ALL_FINISHED_SOUND, "all_finished_sound", 1000, 0.5, 1.6, 0},
    {BOOST_SOUND, "boost_sound", 1000, 0.1, 1.0, 0},
};

class AudioDataTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(load_real_datafiles()); }
};

// Sample i of a mono sample as -1 to 1; Allegro keeps samples unsigned.
double sample_value(const SAMPLE *s, int i) {
  if (s->bits == 8) return (((const unsigned char *)s->data)[i] - 128) / 128.0;
  return (((const unsigned short *)s->data)[i] - 32768) / 32768.0;
}

double peak_of(const SAMPLE *s) {
  double peak = 0.0;
  for (int i = 0; i < (int)s->len; i++) peak = std::max(peak, std::fabs(sample_value(s, i)));
  return peak;
}

double seconds_as_played(const SAMPLE *s, int frequency) {
  return s->len / (s->freq * frequency / 1000.0);
}

// Pitch heard when played at `frequency`, from the rate of upward zero crossings.
double heard_pitch(const SAMPLE *s, int frequency) {
  int crossings = 0;
  for (int i = 1; i < (int)s->len; i++)
    if (sample_value(s, i - 1) < 0.0 && sample_value(s, i) >= 0.0) crossings++;
  return crossings / seconds_as_played(s, frequency);
}

TEST_F(AudioDataTest, EveryEffectIsAMonoSampleOfSaneRateAndLength) {
  for (const EffectCase &c : EFFECTS) {
    SCOPED_TRACE(c.name);
    const SAMPLE *s = race_sample(c.entry);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->stereo, 0);
    EXPECT_TRUE(s->bits == 8 || s->bits == 16) << s->bits;
    EXPECT_GE(s->freq, 11025);
    EXPECT_LE(s->freq, 44100);
    double seconds = seconds_as_played(s, c.frequency);
    EXPECT_GE(seconds, c.min_seconds);
    EXPECT_LE(seconds, c.max_seconds);
  }
}

TEST_F(AudioDataTest, EveryEffectIsLoudWithoutClipping) {
  for (const EffectCase &c : EFFECTS) {
    SCOPED_TRACE(c.name);
    const SAMPLE *s = race_sample(c.entry);
    double peak = peak_of(s);
    // Normalised near full scale so effects are heard over the music, yet never at the rail.
    EXPECT_GE(peak, 0.5);
    EXPECT_LT(peak, 0.99);
  }
}

TEST_F(AudioDataTest, OneShotsStartAndStopAtRest) {
  for (const EffectCase &c : EFFECTS) {
    if (c.looped) continue;
    SCOPED_TRACE(c.name);
    const SAMPLE *s = race_sample(c.entry);
    // A sample that starts or ends away from zero clicks every time it is started or cut.
    EXPECT_LT(std::fabs(sample_value(s, 0)), 0.02);
    EXPECT_LT(std::fabs(sample_value(s, s->len - 1)), 0.02);
  }
}

TEST_F(AudioDataTest, EngineLoopsJoinWithoutAClick) {
  const int engines[] = {ENGINE_SOUND_0, ENGINE_SOUND_1};
  for (int entry : engines) {
    SCOPED_TRACE(entry);
    const SAMPLE *s = race_sample(entry);
    // The game loops the whole sample: the loop points must span it.
    ASSERT_EQ(s->loop_start, 0u);
    ASSERT_EQ(s->loop_end, s->len);
    double first = sample_value(s, 0), last = sample_value(s, s->len - 1);
    // The seam must be one gentle step: a loop cut anywhere but a whole number of cycles jumps
    // by a few percent of full scale or more, and that jump clicks on every pass.
    EXPECT_LT(std::fabs(first - last), 0.01);
    // Starting near zero, the engine also comes in without a click at the race start.
    EXPECT_LT(std::fabs(first), 0.02);
  }
}

TEST_F(AudioDataTest, TheTwoEnginesSoundDifferent) {
  const SAMPLE *a = race_sample(ENGINE_SOUND_0);
  const SAMPLE *b = race_sample(ENGINE_SOUND_1);
  double pitch_a = heard_pitch(a, 1000), pitch_b = heard_pitch(b, 1000);
  // Player 2's car must be told apart by ear: more than a semitone between their brightness.
  EXPECT_GT(std::fabs(pitch_a - pitch_b) / std::min(pitch_a, pitch_b), 0.06)
      << pitch_a << " vs " << pitch_b;
}

// Samples hold the same sound when their data are the same bytes.
int same_sound(const SAMPLE *a, const SAMPLE *b) {
  return a->bits == b->bits && a->len == b->len && memcmp(a->data, b->data, a->len * (a->bits / 8)) == 0;
}

// The calls are told apart by ear: each climbs more than a semitone above the one before it, and
// "GO" stands out from all three, higher by more than a third again and longer.
TEST_F(AudioDataTest, CountdownCallsClimbAndGoIsTheOddOneAsPlayed) {
  const int calls[] = {COUNT_3_SOUND, COUNT_2_SOUND, COUNT_1_SOUND};
  const SAMPLE *go = race_sample(GO_SOUND);
  double go_pitch = heard_pitch(go, 1100);
  double before = 0;
  for (int entry : calls) {
    SCOPED_TRACE(entry);
    const SAMPLE *call = race_sample(entry);
    double pitch = heard_pitch(call, 800);
    if (before > 0) {
      EXPECT_GT(pitch / before, 1.06) << pitch << " after " << before;
    }
    before = pitch;
    EXPECT_GT(go_pitch, pitch * 1.3);
    EXPECT_GT(seconds_as_played(go, 1100), seconds_as_played(call, 800) * 2);
    for (int other : calls) {
      if (other != entry) {
        EXPECT_FALSE(same_sound(call, race_sample(other))) << "the same sound as " << other;
      }
    }
  }
}

// ---- songs ------------------------------------------------------------------

// What a song holds, read from Allegro's loaded tracks (get_midi_length needs the timer).
struct SongSummary {
  double seconds;
  long first_track_end, last_track_end; // ticks, over tracks that play notes
  std::set<int> programs;               // per melodic channel program changes
  std::set<int> drum_keys;              // notes on channel 10
  std::set<int> melodic_channels;       // channels other than 10 that play notes
  int divisions;
};

long read_number(const unsigned char *data, int *at) {
  long value = 0;
  unsigned char b;
  do {
    b = data[(*at)++];
    value = (value << 7) | (b & 0x7f);
  } while (b & 0x80);
  return value;
}

struct TempoChange {
  long tick;
  long micros_per_beat;
};

// Walks one track, recording its notes and tempo changes; returns the tick of its last event.
long scan_track(const unsigned char *data, int len, SongSummary *song, std::vector<TempoChange> *tempos,
                int *plays_notes) {
  int at = 0, status = 0;
  long tick = 0;
  while (at < len) {
    tick += read_number(data, &at);
    if (data[at] == 0xff) {
      int type = data[at + 1];
      at += 2;
      long size = read_number(data, &at);
      if (type == 0x51)
        tempos->push_back({tick, (data[at] << 16) | (data[at + 1] << 8) | data[at + 2]});
      at += size;
      continue;
    }
    if (data[at] == 0xf0 || data[at] == 0xf7) {
      at++;
      at += read_number(data, &at);
      continue;
    }
    if (data[at] & 0x80) status = data[at++];
    int kind = status & 0xf0, channel = (status & 0x0f) + 1;
    if (kind == 0x90 && data[at + 1] > 0) {
      *plays_notes = 1;
      if (channel == 10) song->drum_keys.insert(data[at]);
      else song->melodic_channels.insert(channel);
    }
    if (kind == 0xc0 && channel != 10) song->programs.insert(data[at]);
    at += (kind == 0xc0 || kind == 0xd0) ? 1 : 2;
  }
  return tick;
}

SongSummary summarise(const MIDI *midi) {
  SongSummary song = {};
  song.divisions = midi->divisions;
  song.first_track_end = -1;
  std::vector<TempoChange> tempos;
  long end = 0;
  for (int t = 0; t < MIDI_TRACKS; t++) {
    if (!midi->track[t].data) continue;
    int plays_notes = 0;
    long last = scan_track(midi->track[t].data, midi->track[t].len, &song, &tempos, &plays_notes);
    end = std::max(end, last);
    if (!plays_notes) continue;
    if (song.first_track_end < 0 || last < song.first_track_end) song.first_track_end = last;
    song.last_track_end = std::max(song.last_track_end, last);
  }
  std::sort(tempos.begin(), tempos.end(),
            [](const TempoChange &a, const TempoChange &b) { return a.tick < b.tick; });
  long tick = 0, micros = 500000; // MIDI's default of 120 beats a minute
  for (const TempoChange &change : tempos) {
    song.seconds += (change.tick - tick) * micros / 1e6 / song.divisions;
    tick = change.tick;
    micros = change.micros_per_beat;
  }
  song.seconds += (end - tick) * micros / 1e6 / song.divisions;
  return song;
}

TEST_F(AudioDataTest, EverySongPlaysAtLeastAMinuteWithAllVoicesEndingTogether) {
  for (int n = 0; n < SONG_COUNT; n++) {
    SCOPED_TRACE(n);
    ASSERT_NE(song(n), nullptr);
    SongSummary s = summarise(song(n));
    EXPECT_GE(s.seconds, 60.0);
    EXPECT_LE(s.seconds, 300.0);
    // The player restarts a looping song when its longest track ends; a voice that stopped
    // early would leave a gap before the restart, one that ran long would fall out of step.
    EXPECT_LE(s.last_track_end - s.first_track_end, s.divisions / 8);
  }
}

TEST_F(AudioDataTest, EverySongHasDrumsAndAtLeastThreeOtherVoices) {
  for (int n = 0; n < SONG_COUNT; n++) {
    SCOPED_TRACE(n);
    SongSummary s = summarise(song(n));
    EXPECT_GE(s.drum_keys.size(), 2u);
    EXPECT_GE(s.melodic_channels.size(), 3u);
  }
}

TEST_F(AudioDataTest, NoTwoSongsAreTheSame) {
  for (int a = 0; a < SONG_COUNT; a++) {
    for (int b = a + 1; b < SONG_COUNT; b++) {
      SCOPED_TRACE(std::to_string(a) + " and " + std::to_string(b));
      SongSummary sa = summarise(song(a)), sb = summarise(song(b));
      // Different instruments or a different length: the same song twice would match on both.
      EXPECT_TRUE(sa.programs != sb.programs || std::fabs(sa.seconds - sb.seconds) > 0.5);
    }
  }
}

// ---- patches ----------------------------------------------------------------

// The instrument set of the software synthesiser, as its index in patches.dat names it.
struct PatchSet {
  std::set<int> programs;  // 0-127, with a patch present in the datafile
  std::set<int> drum_keys; // MIDI keys of the kit, likewise
};

int has_entry(const DATAFILE *data, const std::string &name) {
  for (int i = 0; data[i].type != DAT_END; i++)
    if (name == get_datafile_property(data + i, DAT_NAME)) return 1;
  return 0;
}

PatchSet read_patch_set(const DATAFILE *data) {
  PatchSet set;
  const DATAFILE *index = find_datafile_object(data, "default_cfg");
  if (!index) return set;
  std::string text((const char *)index->dat, index->size);
  std::istringstream lines(text);
  std::string line;
  int in_kit = 0;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string number, name;
    if (!(words >> number >> name) || number[0] == '#') continue;
    if (name == "begin_multipatch") in_kit = 1;
    else if (number == "end_multipatch") in_kit = 0;
    else if (has_entry(data, name) && in_kit) set.drum_keys.insert(atoi(number.c_str()));
    // The index numbers melodic programs from 1.
    else if (has_entry(data, name)) set.programs.insert(atoi(number.c_str()) - 1);
  }
  return set;
}

TEST_F(AudioDataTest, PatchesDatHoldsEveryInstrumentAndDrumTheSongsUse) {
  DATAFILE *patches = load_datafile("patches.dat");
  ASSERT_NE(patches, nullptr) << "patches.dat missing from the game folder";
  PatchSet set = read_patch_set(patches);
  // Spot checks against freepats: the grand piano is program 0, the first kick key 35.
  EXPECT_EQ(set.programs.count(0), 1u);
  EXPECT_EQ(set.drum_keys.count(35), 1u);
  for (int n = 0; n < SONG_COUNT; n++) {
    SCOPED_TRACE(n);
    SongSummary s = summarise(song(n));
    for (int program : s.programs) EXPECT_EQ(set.programs.count(program), 1u) << "program " << program;
    for (int key : s.drum_keys) EXPECT_EQ(set.drum_keys.count(key), 1u) << "drum key " << key;
  }
  unload_datafile(patches);
}

} // namespace
