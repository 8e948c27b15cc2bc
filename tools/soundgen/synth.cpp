#include "synth.h"

#include <cmath>
#include <cstdio>

Wave silence(double seconds) { return Wave(sample_count(seconds), 0.0); }

int sample_count(double seconds) { return (int)std::lround(seconds * SAMPLE_RATE); }

NoiseSource noise_source(uint32_t seed) {
  NoiseSource noise;
  noise.state = seed ? seed : 1;
  return noise;
}

double next_noise(NoiseSource *noise) {
  // xorshift32: integer-only, so every build and machine gives the same stream.
  uint32_t x = noise->state;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  noise->state = x;
  return (double)(x >> 8) / 8388608.0 - 1.0;
}

double resonate(Resonator *filter, double input, double cutoff_hz, double q_damp) {
  // The Chamberlin form is stable only well below a sixth of the rate; the effects stay under it.
  double f = 2.0 * std::sin(TWO_PI * 0.5 * cutoff_hz / SAMPLE_RATE);
  filter->low += f * filter->band;
  double high = input - filter->low - q_damp * filter->band;
  filter->band += f * high;
  return filter->band;
}

double envelope(double t, double attack, double decay, double length) {
  if (t < 0.0 || t >= length) return 0.0;
  double level = t < attack ? t / attack : std::exp(-(t - attack) / decay);
  // A 10 ms linear tail takes whatever is left to zero, so no effect ends on a click.
  const double tail = 0.010;
  if (t > length - tail) level *= (length - t) / tail;
  return level;
}

void mix_into(Wave *target, const Wave &source, int offset, double gain, int circular) {
  int size = (int)target->size();
  for (int i = 0; i < (int)source.size(); i++) {
    int at = offset + i;
    if (circular) at = ((at % size) + size) % size;
    if (at < 0 || at >= size) continue;
    (*target)[at] += gain * source[i];
  }
}

void normalise(Wave *wave) {
  double peak = 0.0;
  for (double v : *wave) peak = std::fmax(peak, std::fabs(v));
  if (peak <= 0.0) return;
  for (double &v : *wave) v *= PEAK_LEVEL / peak;
}

void remove_dc(Wave *wave) {
  if (wave->empty()) return;
  double sum = 0.0;
  for (double v : *wave) sum += v;
  double mean = sum / wave->size();
  for (double &v : *wave) v -= mean;
}

static void put_u32(FILE *f, uint32_t v) {
  unsigned char b[4] = {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16),
                        (unsigned char)(v >> 24)};
  fwrite(b, 1, 4, f);
}

static void put_u16(FILE *f, uint32_t v) {
  unsigned char b[2] = {(unsigned char)v, (unsigned char)(v >> 8)};
  fwrite(b, 1, 2, f);
}

int write_wav(const char *path, const Wave &wave) {
  FILE *f = fopen(path, "wb");
  if (!f) return 0;
  uint32_t data_bytes = (uint32_t)wave.size() * 2;
  fwrite("RIFF", 1, 4, f);
  put_u32(f, 36 + data_bytes);
  fwrite("WAVEfmt ", 1, 8, f);
  put_u32(f, 16);              // format chunk size
  put_u16(f, 1);               // PCM
  put_u16(f, 1);               // mono
  put_u32(f, SAMPLE_RATE);
  put_u32(f, SAMPLE_RATE * 2); // bytes per second
  put_u16(f, 2);               // bytes per frame
  put_u16(f, 16);              // bits per sample
  fwrite("data", 1, 4, f);
  put_u32(f, data_bytes);
  for (double v : wave) {
    long s = std::lround(v * 32767.0);
    if (s > 32767) s = 32767;
    if (s < -32767) s = -32767;
    put_u16(f, (uint32_t)(uint16_t)(int16_t)s);
  }
  int ok = ferror(f) == 0;
  return fclose(f) == 0 && ok;
}
