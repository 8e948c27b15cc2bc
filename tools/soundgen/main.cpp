// soundgen OUTPUT_FOLDER: writes the twelve race sound effects there as WAV files.
#include <cstdio>
#include <string>

#include "effects.h"

// Pairs each output name with the function that makes its wave, then renders and writes the
// table's entries in order, stopping at the first failure.
struct EffectFile {
  const char *name;
  Wave (*make)();
};

static const EffectFile EFFECT_FILES[] = {
    {"engine_0.wav", make_engine_0}, {"engine_1.wav", make_engine_1},
    {"count_3.wav", make_count_3},    {"count_2.wav", make_count_2},
    {"count_1.wav", make_count_1},    {"go.wav", make_go},
    {"bump.wav", make_bump},          {"ramp.wav", make_ramp},
    {"lap.wav", make_lap},            {"spin.wav", make_spin},
    {"boost.wav", make_boost},        {"all_finished.wav", make_all_finished},
};

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: soundgen OUTPUT_FOLDER\n");
    return 2;
  }
  for (const EffectFile &effect : EFFECT_FILES) {
    // The folder must already exist, since write_wav only opens the file and fails without it.
    std::string path = std::string(argv[1]) + "/" + effect.name;
    if (!write_wav(path.c_str(), effect.make())) {
      fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
      // Files written before the failure stay in the folder; status 2 is kept for bad arguments.
      return 1;
    }
  }
  return 0;
}
