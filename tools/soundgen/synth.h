// Sound synthesis primitives: a mono float buffer at one rate, oscillators, noise, filters, WAV out.
#pragma once

#include <cstdint>
#include <vector>

// Every effect is made at this rate; the game replays them at 800 to 1400 per mille of it.
constexpr int SAMPLE_RATE = 22050;
constexpr double TWO_PI = 6.283185307179586;

// Loudest sample value after normalising, below full scale so nothing clips.
constexpr double PEAK_LEVEL = 0.89;

typedef std::vector<double> Wave;

// ---- synth.cpp ----------------------------------------------------------

// A buffer of `seconds` of silence.
Wave silence(double seconds);

// Number of samples in `seconds`.
int sample_count(double seconds);

// Deterministic noise source: the same seed gives the same values on every machine.
struct NoiseSource {
  uint32_t state;
};
NoiseSource noise_source(uint32_t seed);
// Next value, uniform in [-1, 1).
double next_noise(NoiseSource *noise);

// Two-pole resonant filter (state-variable form); cutoff may change every sample.
struct Resonator {
  double low, band;
};
// Advances the filter by one input sample; `q_damp` is 2/Q (smaller rings longer). Returns the
// band-pass output, with the low-pass output left in `low`.
double resonate(Resonator *filter, double input, double cutoff_hz, double q_damp);

// Attack-hold-release envelope at time t (seconds): 0 at the start, 1 after `attack`, then an
// exponential fall with time constant `decay`, forced to 0 by `length` with a short linear tail.
double envelope(double t, double attack, double decay, double length);

// Adds `source` into `target` starting at sample `offset`, scaled by `gain`; wraps around the end
// when `circular` is set (for loops), otherwise drops what does not fit.
void mix_into(Wave *target, const Wave &source, int offset, double gain, int circular);

// Scales the wave so its largest magnitude is PEAK_LEVEL (silence stays silence).
void normalise(Wave *wave);

// Removes any constant offset so a loop's mean is zero.
void remove_dc(Wave *wave);

// Writes the wave as a mono 16-bit PCM WAV file; 1 on success, 0 when the file cannot be written.
int write_wav(const char *path, const Wave &wave);
