// trackc: compiles a track source into a map file (and a preview picture), or checks sources.
//   trackc SOURCE MAP [PREVIEW.bmp]   exit 0 written, 1 the source breaks a rule or an output
//                                     cannot be written (none is), 2 bad arguments (an output
//                                     that is the source among them)
//   trackc --check SOURCE...          exit 0 when every source passes, 1 otherwise
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <allegro.h>

#include "tools/trackc/trackc.h"

static void usage() {
  fprintf(stderr, "usage: trackc SOURCE MAP [PREVIEW.bmp]\n       trackc --check SOURCE...\n");
}

// Reads, tiles and checks one source; 1 when it passes every rule.
static int compile_source(const char *path) {
  if (read_track_source(path)) {
    pick_road_tiles();
    validate_track();
  }
  report_messages_left_out();
  return draft.errors == 0;
}

static int check_sources(int count, char **paths) {
  int failed = 0;
  for (int i = 0; i < count; i++) {
    if (!compile_source(paths[i])) {
      failed++;
      continue;
    }
    printf("%s: ok, %d checkpoints, lap %d cells\n", paths[i], draft.checkpoint_count, lap_length_cells());
  }
  return failed ? 1 : 0;
}

// An output that is the source, or both outputs one file, would destroy what was just read.
static int outputs_clash(const char *source, const char *map, const char *preview) {
  const char *clash = same_file(source, map) ? map : preview && same_file(source, preview) ? preview : NULL;
  if (clash) {
    fprintf(stderr, "trackc: the output %s is the source itself\n", clash);
    return 1;
  }
  if (preview && same_file(map, preview)) {
    fprintf(stderr, "trackc: the map and the preview are one file, %s\n", map);
    return 1;
  }
  return 0;
}

int main(int argc, char **argv) {
  int checking = argc >= 3 && strcmp(argv[1], "--check") == 0;
  if (!checking && (argc < 3 || argc > 4 || argv[1][0] == '-')) {
    usage();
    return 2;
  }
  if (!checking && outputs_clash(argv[1], argv[2], argc == 4 ? argv[3] : NULL)) return 2;
  // The checks ask the race's own code how it treats a track, and that needs the library.
  if (!measure_race_physics()) {
    fprintf(stderr, "trackc: cannot start the graphics library\n");
    return 2;
  }
  if (checking) return check_sources(argc - 2, argv + 2);
  // A source that breaks a rule writes nothing; the build stops on the failure.
  if (!compile_source(argv[1])) return 1;
  return write_track_files(argv[2], argc == 4 ? argv[3] : NULL) ? 0 : 1;
}
