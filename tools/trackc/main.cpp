// trackc: compiles a track source into a map file (and a preview picture), or checks sources. What
// it takes, and its exit statuses, are in HELP, which --help prints.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <allegro.h>

#include "tools/prove/prove.h"
#include "tools/trackc/trackc.h"

static const char HELP[] =
    "usage: trackc SOURCE MAP [PREVIEW.bmp]\n"
    "       trackc --check SOURCE...\n"
    "       trackc --prove SOURCE...\n"
    "       trackc --help\n"
    "\n"
    "  trackc SOURCE MAP [PREVIEW.bmp]  compiles the track source SOURCE into the map MAP (and a\n"
    "                                   preview picture); exit 0 written, 1 the source breaks a rule\n"
    "                                   or an output cannot be written (none is), 2 bad arguments\n"
    "                                   (an output that is the source among them)\n"
    "  trackc --check SOURCE...         checks each source against the rules; exit 0 when every\n"
    "                                   source passes, 1 otherwise\n"
    "  trackc --prove SOURCE...         the checks, then computer cars race each track that passes\n"
    "                                   them; exit 0 when every car of every race finished\n"
    "\n"
    "Every output is written to a new file beside it and renamed into place once all are written. A\n"
    "report on standard output that cannot be written is a failure (exit 1); an argument that starts\n"
    "with '-' anywhere but first is refused (exit 2).\n";

static void usage() {
  fprintf(stderr, "usage: trackc SOURCE MAP [PREVIEW.bmp]\n       trackc --check SOURCE...\n"
                  "       trackc --prove SOURCE...\n");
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

// Runs `passed` on each source that passes the rules; 0 when every source passed both.
static int for_each_source(int count, char **paths, int (*passed)(const char *path)) {
  int failed = 0;
  for (int i = 0; i < count; i++)
    if (!compile_source(paths[i]) || !passed(paths[i])) failed++;
  return failed ? 1 : 0;
}

static int report_checked(const char *path) {
  printf("%s: ok, %d checkpoints, lap %d cells\n", path, draft.checkpoint_count, lap_length_cells());
  return 1;
}

// The check with computer cars on the source just compiled, with its report.
static int report_proved(const char *path) {
  int proved = prove_track(draft.cells, NULL) == 1;
  if (!proved)
    report_file("a computer car did not finish %d laps within %ld seconds", PROVE_LAPS,
                PROVE_MAX_TICKS / LOGIC_TICKS_PER_SECOND);
  printf("%s: %s\n", path, proved ? "every computer car finished" : "not proved");
  print_prove_report(stdout, &prove_report);
  return proved;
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

// Past the mode every argument is a file, and a file named like an option is a mistake:
// `trackc t.txt --check` must not write a map named --check.
static int option_among_files(int argc, char **argv, int first) {
  for (int i = first; i < argc; i++) {
    if (argv[i][0] != '-') continue;
    fprintf(stderr, "trackc: '%s' is not a file: the one option goes first\n", argv[i]);
    return 1;
  }
  return 0;
}

static int run(int argc, char **argv) {
  if (argc == 2 && strcmp(argv[1], "--help") == 0) {
    fputs(HELP, stdout);
    return 0;
  }
  int checking = argc >= 3 && strcmp(argv[1], "--check") == 0;
  int proving = argc >= 3 && strcmp(argv[1], "--prove") == 0;
  if ((!checking && !proving && (argc < 3 || argc > 4)) ||
      option_among_files(argc, argv, checking || proving ? 2 : 1)) {
    usage();
    return 2;
  }
  if (!checking && !proving && outputs_clash(argv[1], argv[2], argc == 4 ? argv[3] : NULL)) return 2;
  // The checks ask the race's own code how it treats a track, and that needs the library.
  if (!measure_race_physics()) {
    fprintf(stderr, "trackc: cannot start the graphics library\n");
    return 2;
  }
  if (checking) return for_each_source(argc - 2, argv + 2, report_checked);
  if (proving) return for_each_source(argc - 2, argv + 2, report_proved);
  // A source that breaks a rule writes nothing; the build stops on the failure.
  if (!compile_source(argv[1])) return 1;
  return write_track_files(argv[2], argc == 4 ? argv[3] : NULL) ? 0 : 1;
}

int main(int argc, char **argv) {
  int status = run(argc, argv);
  // A report that never reached its reader is no success.
  if (!output_written(stdout, "trackc") && status == 0) status = 1;
  return status;
}
