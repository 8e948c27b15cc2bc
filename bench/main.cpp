// gridrush_bench: the benchmarks, run from the game folder so the real datafiles and tracks load.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "scene.h"

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!start_bench_scene()) return 1;
  fprintf(stderr, "shipped tracks: %d; largest: track %d; most checkpoints: track %d\n",
          shipped_track_count(), largest_track(), busiest_track());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
