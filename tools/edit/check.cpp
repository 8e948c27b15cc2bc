// Check with computer cars: the track being edited raced off the screen with the simulator's code
// (four computer cars at each difficulty, three laps) behind a progress bar; then the report in the
// panel, and the path each car drove and every place it made no progress drawn on the map.
#include <cstdio>
#include <cstring>

#include "shell/shell.h"
#include "tools/edit/program.h"
#include "tools/prove/prove.h"

// The cells the report belongs to: a change to the track puts the report away.
static unsigned char checked_cells[MAP_BYTES];
static int report_ready;

// A lap time in hundredths as the race's display writes it: 0'31"47.
static void lap_text(int hundredths, char *text, int size) {
  snprintf(text, size, "%d'%02d\"%02d", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
}

// Esc stops the check; the bar shows the ticks raced of all it may take.
static int show_progress(long done, long total) {
  const int w = 400, h = 60;
  int x = (ed.width - w) / 2, y = (ed.height - h) / 2;
  rectfill(screen, x, y, x + w - 1, y + h - 1, colours.panel);
  rect(screen, x, y, x + w - 1, y + h - 1, colours.white);
  textout_centre_ex(screen, font, "Checking with computer cars (Esc stops)", x + w / 2, y + 10, colours.text, -1);
  int filled = total > 0 ? (int)((w - 40) * done / total) : 0;
  rect(screen, x + 20, y + 30, x + w - 21, y + 45, colours.white);
  if (filled > 2) rectfill(screen, x + 21, y + 31, x + 20 + filled - 1, y + 44, colours.good);
  return key[KEY_ESC] || close_requested.load() ? 1 : 0;
}

void check_with_computer_cars() {
  if (!track_can_race("The check")) return;
  memcpy(checked_cells, draft.cells, sizeof checked_cells);
  flush_input_events();
  int result = prove_track(checked_cells, show_progress);
  flush_input_events();
  report_ready = 1;
  ed.check_shown = 1;
  ed.check_race = 0;
  ed.needs_redraw = 1;
  int finished = 0, cars = 0;
  for (int r = 0; r < prove_report.races_run; r++)
    for (int i = 0; i < PROVE_CARS; i++) {
      cars++;
      finished += prove_report.races[r].cars[i].finished != 0;
    }
  if (result == -1) say("Check stopped after %d race%s", prove_report.races_run, prove_report.races_run == 1 ? "" : "s");
  else if (result == 1) say("Check: every car of every race finished");
  else say("Check: %d of %d cars did not finish", cars - finished, cars);
}

void next_check_race() {
  if (!report_ready || !prove_report.races_run) {
    say("No check to show: F6 runs one");
    return;
  }
  ed.check_shown = 1;
  ed.check_race = (ed.check_race + 1) % prove_report.races_run;
  say("Paths of the %s race", DIFFICULTY_NAMES[prove_report.races[ed.check_race].difficulty]);
}

void toggle_check_report() {
  if (!report_ready) {
    say("No check to show: F6 runs one");
    return;
  }
  ed.check_shown = !ed.check_shown;
  ed.needs_redraw = 1;
}

void forget_stale_check() {
  if (report_ready && memcmp(checked_cells, draft.cells, sizeof checked_cells) != 0) {
    report_ready = 0;
    ed.check_shown = 0;
  }
}

int check_report_shown() { return report_ready && ed.check_shown; }

int check_all_finished() { return prove_report.all_finished; }

void draw_check_paths() {
  if (!check_report_shown() || ed.check_race >= prove_report.races_run) return;
  const ProvedRace *race = &prove_report.races[ed.check_race];
  for (int i = 0; i < PROVE_CARS; i++) {
    const ProvedCar *car = &race->cars[i];
    for (int p = 1; p < car->path_count; p++) {
      int x0, y0, x1, y1;
      world_to_window(car->path[p - 1].x, car->path[p - 1].y, &x0, &y0);
      world_to_window(car->path[p].x, car->path[p].y, &x1, &y1);
      line(canvas, x0, y0, x1, y1, colours.path[i % PATH_COLOUR_COUNT]);
    }
  }
  // Every race's marks: a trap that holds a car at one difficulty is worth seeing at all of them.
  for (int r = 0; r < prove_report.races_run; r++)
    for (int i = 0; i < PROVE_CARS; i++) {
      const ProvedCar *car = &prove_report.races[r].cars[i];
      for (int s = 0; s < car->stuck_count; s++) {
        int x, y;
        world_to_window(car->stuck[s].x, car->stuck[s].y, &x, &y);
        circle(canvas, x, y, 7, colours.warning);
        line(canvas, x - 5, y - 5, x + 5, y + 5, colours.warning);
        line(canvas, x - 5, y + 5, x + 5, y - 5, colours.warning);
      }
    }
}

// `text` as panel lines from lines[*n] on, wrapped at the panel's width.
static void panel_lines(char lines[][PANEL_W / TEXT_W + 1], int *n, int max, const char *text) {
  *n += wrap_text(text, PANEL_W / TEXT_W - 1, 3, lines[*n], PANEL_W / TEXT_W + 1, max - *n);
}

// A key to the lines, then a race's line, then one line a car: its number and the colour of its
// path, its lap times or that it did not finish, and how often it was stuck.
int check_report_lines(char lines[][PANEL_W / TEXT_W + 1], int max) {
  int n = 0;
  if (!check_report_shown() || max < 3) return 0;
  panel_lines(lines, &n, max, prove_report.all_finished ? "Check: every car finished" : "Check: NOT every car finished");
  panel_lines(lines, &n, max, "Car, path colour, laps; stuck N: N spells of 2 s with no progress (X)");
  for (int r = 0; r < prove_report.races_run && n + 1 < max; r++) {
    const ProvedRace *race = &prove_report.races[r];
    char slowest[32], text[128];
    if (race->slowest_lap > 0) {
      snprintf(slowest, sizeof slowest, "slowest ");
      lap_text(race->slowest_lap, slowest + 8, sizeof slowest - 8);
    } else {
      snprintf(slowest, sizeof slowest, "no lap done");
    }
    snprintf(text, sizeof text, "%s%s: %s, %s", r == ed.check_race ? "> " : "", DIFFICULTY_NAMES[race->difficulty],
             race->all_finished ? "all finished" : "NOT ALL", slowest);
    panel_lines(lines, &n, max, text);
    for (int i = 0; i < PROVE_CARS && n < max; i++) {
      const ProvedCar *car = &race->cars[i];
      int used = snprintf(text, sizeof text, " %d %s%s", i + 1, PATH_COLOURS[i % PATH_COLOUR_COUNT].name,
                          car->finished ? "" : " did not finish");
      for (int l = 0; car->finished && l < car->laps && l < PROVE_LAPS; l++) {
        char t[16];
        lap_text(car->lap_time[l], t, sizeof t);
        used += snprintf(text + used, sizeof text - used, " %s", t);
      }
      if (car->stuck_spells) snprintf(text + used, sizeof text - used, " stuck %d", car->stuck_spells);
      panel_lines(lines, &n, max, text);
    }
  }
  return n;
}
