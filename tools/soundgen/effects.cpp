#include "effects.h"

#include <algorithm>
#include <cmath>

// ---- engines --------------------------------------------------------------

// One damped ringing of the exhaust: a resonance excited by a firing.
struct Ring {
  double hz;
  double decay; // seconds
  double gain;
};

// How one engine sounds: its firing period, the loudness pattern of successive firings and the
// resonances each firing excites.
struct EngineVoice {
  int period;          // samples per firing; SAMPLE_RATE / period is the firing frequency
  int cycles;          // firings in the loop, a multiple of pattern_length
  double pattern[4];   // relative strength of successive firings: uneven firing sounds throaty
  int pattern_length;
  double jitter;       // random spread of each firing's strength
  Ring rings[4];
  int ring_count;
  double noise_gain;   // breath of the exhaust
  double noise_hz;
  uint32_t seed;
};

static const EngineVoice ENGINE_VOICES[2] = {
    // Car 0: deep, lumpy burble, 75 firings a second (60 to 105 as replayed by speed).
    {294, 72, {1.0, 0.62, 0.88, 0.55}, 4, 0.12,
     {{150.0, 0.0070, 1.0}, {375.0, 0.0035, 0.55}, {900.0, 0.0016, 0.25}, {60.0, 0.0120, 0.5}}, 4,
     0.30, 1100.0, 0x2f6b1d37u},
    // Car 1: higher and raspier, 90 firings a second, even firing with a bright rasp on top.
    {245, 90, {1.0, 0.82, 0.95, 0.78}, 2, 0.08,
     {{270.0, 0.0045, 0.8}, {720.0, 0.0026, 0.7}, {1650.0, 0.0012, 0.45}, {90.0, 0.0080, 0.4}}, 4,
     0.50, 2400.0, 0x61c88647u},
};

// The sound of one firing: the rings plus a short filtered noise burst, all starting from zero.
static Wave engine_firing(const EngineVoice &voice, NoiseSource *noise) {
  Wave pulse(voice.period * 3, 0.0);
  Resonator breath = {0.0, 0.0};
  for (int i = 0; i < (int)pulse.size(); i++) {
    double t = (double)i / SAMPLE_RATE;
    double v = 0.0;
    for (int r = 0; r < voice.ring_count; r++) {
      const Ring &ring = voice.rings[r];
      v += ring.gain * std::exp(-t / ring.decay) * std::sin(TWO_PI * ring.hz * t);
    }
    double burst = next_noise(noise) * std::exp(-t / 0.0025);
    v += voice.noise_gain * resonate(&breath, burst, voice.noise_hz, 1.2);
    pulse[i] = v;
  }
  return pulse;
}

// Turns the loop so it starts where the wave is near zero and barely moving: the seam then joins
// two gentle samples, and the race start and stop do not click either.
static void start_at_quiet_point(Wave *loop) {
  int n = (int)loop->size(), best = 0;
  double best_score = 1e9;
  for (int i = 0; i < n; i++) {
    double step = (*loop)[i] - (*loop)[(i + n - 1) % n];
    double score = std::fabs((*loop)[i]) + 4.0 * std::fabs(step);
    if (score < best_score) {
      best_score = score;
      best = i;
    }
  }
  std::rotate(loop->begin(), loop->begin() + best, loop->end());
}

static Wave make_engine(const EngineVoice &voice) {
  Wave loop(voice.period * voice.cycles, 0.0);
  NoiseSource noise = noise_source(voice.seed);
  for (int c = 0; c < voice.cycles; c++) {
    double strength = voice.pattern[c % voice.pattern_length] * (1.0 + voice.jitter * next_noise(&noise));
    // Tails that run past the end wrap to the start, so the loop point is like any other point.
    mix_into(&loop, engine_firing(voice, &noise), c * voice.period, strength, 1);
  }
  remove_dc(&loop);
  normalise(&loop);
  start_at_quiet_point(&loop);
  return loop;
}

Wave make_engine_0() { return make_engine(ENGINE_VOICES[0]); }
Wave make_engine_1() { return make_engine(ENGINE_VOICES[1]); }
int engine_period(int car) { return ENGINE_VOICES[car].period; }
int engine_loop_length(int car) { return ENGINE_VOICES[car].period * ENGINE_VOICES[car].cycles; }

// ---- tones ----------------------------------------------------------------

// Adds a tone of harmonic partials with an envelope: partial k (1-based) has amplitude gains[k-1]
// and fades `tilt` times faster than the one below it, like a struck or blown note.
static void add_tone(Wave *wave, double start, double hz, const double *gains, int partials,
                     double attack, double decay, double length, double tilt) {
  int first = sample_count(start);
  int count = sample_count(length);
  for (int i = 0; i < count && first + i < (int)wave->size(); i++) {
    double t = (double)i / SAMPLE_RATE;
    double v = 0.0;
    for (int k = 1; k <= partials; k++) {
      double fade = std::pow(tilt, k - 1);
      v += gains[k - 1] * envelope(t, attack, decay / fade, length) * std::sin(TWO_PI * hz * k * t);
    }
    (*wave)[first + i] += v;
  }
}

// The three calls climb as the start nears, each a little brighter than the last: 3 a soft,
// nearly pure tone, 2 with a reedy second and third partial, 1 hollow and square-edged (odd
// partials only). All are replayed at 80 %: heard near 530, 630 and 790 Hz, a minor and then a
// major third apart.
struct CountCall {
  double hz;
  double gains[5];
  int partials;
};

static const CountCall COUNT_CALLS[3] = {
    {988.0, {1.0, 0.0, 0.33, 0.0, 0.2}, 5}, // "1"
    {784.0, {1.0, 0.35, 0.18, 0.06, 0.0}, 4}, // "2"
    {660.0, {1.0, 0.12, 0.03, 0.0, 0.0}, 3}, // "3"
};

static Wave make_count_call(int digit) {
  // Started anew on every tick of its half-second window, so the attack is gentle and the call
  // short: at 80 % it has died away within six ticks, so the copies merge into one steady tone
  // and none is still sounding when the mixer's eight voices run out and the oldest is cut.
  const CountCall &call = COUNT_CALLS[digit - 1];
  Wave wave = silence(0.15);
  add_tone(&wave, 0.0, call.hz, call.gains, call.partials, 0.006, 0.05, 0.15, 1.3);
  normalise(&wave);
  return wave;
}

Wave make_count_3() { return make_count_call(3); }
Wave make_count_2() { return make_count_call(2); }
Wave make_count_1() { return make_count_call(1); }
Wave make_go() {
  // Replayed at 110 %, this lands an octave and a bit above the beeps as heard at 80 %. It is
  // restarted every tick too: the body fades fast so a copy cut by a newer one is already quiet,
  // and the last copy rings on after the window.
  static const double gains[4] = {1.0, 0.45, 0.25, 0.10};
  Wave wave = silence(0.60);
  add_tone(&wave, 0.0, 1280.0, gains, 4, 0.008, 0.12, 0.60, 1.25);
  add_tone(&wave, 0.0, 1280.0 * 1.5, gains, 2, 0.010, 0.09, 0.60, 1.25);
  normalise(&wave);
  return wave;
}

Wave make_lap() {
  // Bell-like: each partial rings out, the higher ones sooner; the second note rises a fourth
  // while the first still rings under it.
  static const double gains[5] = {1.0, 0.5, 0.28, 0.12, 0.06};
  Wave wave = silence(0.90);
  add_tone(&wave, 0.00, 987.77, gains, 5, 0.003, 0.18, 0.90, 1.6);
  add_tone(&wave, 0.11, 1318.51, gains, 5, 0.003, 0.30, 0.79, 1.6);
  normalise(&wave);
  return wave;
}

// Brass-like note: many harmonics, the upper ones swelling in after the attack, a slow vibrato.
static void add_brass(Wave *wave, double start, double hz, double length, double gain) {
  int first = sample_count(start);
  int count = sample_count(length);
  double phase = 0.0;
  for (int i = 0; i < count && first + i < (int)wave->size(); i++) {
    double t = (double)i / SAMPLE_RATE;
    double vibrato = 1.0 + 0.004 * std::sin(TWO_PI * 5.5 * t) * std::fmin(1.0, t / 0.2);
    phase += TWO_PI * hz * vibrato / SAMPLE_RATE;
    double bright = std::fmin(1.0, t / 0.04);
    double v = 0.0;
    for (int k = 1; k <= 8; k++) v += std::pow(0.6 + 0.25 * bright, k - 1) / k * std::sin(phase * k);
    (*wave)[first + i] += gain * envelope(t, 0.015, length * 1.5, length) * v;
  }
}

Wave make_all_finished() {
  struct Note {
    double start, hz, length;
  };
  // A rising call and a held major chord.
  static const Note notes[] = {
      {0.00, 392.00, 0.12}, {0.11, 523.25, 0.12}, {0.22, 659.25, 0.12}, {0.33, 783.99, 0.28},
      {0.60, 659.25, 0.12}, {0.71, 783.99, 0.68}, {0.71, 523.25, 0.68}, {0.71, 659.25, 0.68},
  };
  Wave wave = silence(1.40);
  for (const Note &n : notes) add_brass(&wave, n.start, n.hz, n.length, 1.0);
  normalise(&wave);
  return wave;
}

// ---- noises ---------------------------------------------------------------

Wave make_bump() {
  // A falling low thump for the body and a short band of noise for the crunch.
  Wave wave = silence(0.30);
  NoiseSource noise = noise_source(0x1234abcdu);
  Resonator crunch = {0.0, 0.0};
  double phase = 0.0;
  for (int i = 0; i < (int)wave.size(); i++) {
    double t = (double)i / SAMPLE_RATE;
    double hz = 45.0 + 110.0 * std::exp(-t / 0.05);
    phase += TWO_PI * hz / SAMPLE_RATE;
    double thump = envelope(t, 0.002, 0.07, 0.30) * std::sin(phase);
    double grit = resonate(&crunch, next_noise(&noise), 650.0, 1.0) * envelope(t, 0.001, 0.03, 0.30);
    wave[i] = thump + 0.8 * grit;
  }
  normalise(&wave);
  return wave;
}

Wave make_ramp() {
  // Air rushing past as the car lifts: noise through a band that sweeps upwards.
  Wave wave = silence(0.75);
  NoiseSource noise = noise_source(0x9e3779b9u);
  Resonator band = {0.0, 0.0};
  for (int i = 0; i < (int)wave.size(); i++) {
    double t = (double)i / SAMPLE_RATE;
    double hz = 250.0 * std::pow(12.0, t / 0.75);
    double level = envelope(t, 0.30, 0.25, 0.75);
    wave[i] = level * resonate(&band, next_noise(&noise), hz, 0.45);
  }
  normalise(&wave);
  return wave;
}

Wave make_spin() {
  // Tyre squeal: a high tone warbling fast and sagging in pitch, over a hiss of the same colour.
  Wave wave = silence(0.70);
  NoiseSource noise = noise_source(0x7f4a7c15u);
  Resonator hiss = {0.0, 0.0};
  double phase = 0.0;
  for (int i = 0; i < (int)wave.size(); i++) {
    double t = (double)i / SAMPLE_RATE;
    double hz = 1500.0 * (1.0 - 0.12 * t) * (1.0 + 0.05 * std::sin(TWO_PI * 13.0 * t));
    phase += TWO_PI * hz / SAMPLE_RATE;
    double squeal = std::sin(phase) + 0.3 * std::sin(2.0 * phase) + 0.1 * std::sin(3.0 * phase);
    double air = resonate(&hiss, next_noise(&noise), hz, 0.25);
    // Soft attack: the game restarts this every tick while a car sits on the patch.
    wave[i] = envelope(t, 0.025, 0.45, 0.70) * (squeal + 0.5 * air);
  }
  normalise(&wave);
  return wave;
}

Wave make_boost() {
  // Turbo spool-up: a buzzy tone sweeping up through an opening filter, with a whistle above it.
  Wave wave = silence(0.55);
  Resonator body = {0.0, 0.0};
  double phase = 0.0, whistle = 0.0;
  for (int i = 0; i < (int)wave.size(); i++) {
    double t = (double)i / SAMPLE_RATE;
    double hz = 180.0 * std::pow(6.0, t / 0.55);
    phase += TWO_PI * hz / SAMPLE_RATE;
    whistle += TWO_PI * hz * 3.0 / SAMPLE_RATE;
    double buzz = 0.0;
    for (int k = 1; k <= 6; k++) buzz += std::sin(phase * k) / k;
    resonate(&body, buzz, std::fmin(3000.0, hz * 3.0), 0.7);
    double v = body.low + 0.2 * std::sin(whistle);
    wave[i] = envelope(t, 0.010, 0.35, 0.55) * v;
  }
  normalise(&wave);
  return wave;
}
