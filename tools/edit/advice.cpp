// The rules' advice in the editor's words, and the warnings the editor adds: what the rules let
// pass but the track guide advises against, each with its place.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "tools/edit/edit.h"

TrackProblem track_warnings[MAX_TRACK_WARNINGS];
int track_warning_count;

// The words a rule uses for the source's grid, and what to do in the editor instead; a rule that
// holds `source` has it replaced by `editor`.
struct Advice {
  const char *source;
  const char *editor;
};

static const Advice ADVICE[] = {
    {"mark one with S in the grid on a stretch that runs up",
     "choose Start (S) and click on a stretch that runs upwards"},
    {"the road must run straight up from the start grid",
     "the road must run straight up from the start grid: choose Start (S) and click on a stretch that runs upwards"},
    {"is not on road",
     "is not on road: the cars stand in a row to the left of the start, so choose Start (S) and click further "
     "right on a stretch that runs upwards"},
    {"needs checkpoints 0 and 1 at least (it has ",
     "needs checkpoints 0 and 1 at least: choose Checkpoint (K) and click on the road, or Ctrl+K places them all "
     "(it has "},
    {"its four neighbours must be road",
     "its four neighbours must be road: drag it to the middle of the road with the Checkpoint tool (K)"},
};

void advise_in_editor_words() {
  for (int p = 0; p < track_problem_count; p++) {
    char *rule = track_problems[p].rule;
    for (const Advice &a : ADVICE) {
      char *at = strstr(rule, a.source);
      if (!at) continue;
      char rest[PROBLEM_TEXT_SIZE];
      snprintf(rest, sizeof rest, "%s", at + strlen(a.source));
      *at = '\0';
      size_t used = strlen(rule);
      snprintf(rule + used, PROBLEM_TEXT_SIZE - used, "%s%s", a.editor, rest);
      break;
    }
  }
}

// ---- warnings -------------------------------------------------------------

// The road's width across a driving line at cell (x, y): road cells in a row through it, square
// to the line's heading (dx, dy).
static int width_across(int x, int y, double dx, double dy) {
  double length = hypot(dx, dy);
  if (length == 0) return 0;
  double nx = -dy / length, ny = dx / length;
  int width = 1;
  for (int side = -1; side <= 1; side += 2)
    for (int step = 1; step < MAP_CELLS; step++) {
      int cx = (int)floor(x + 0.5 + side * nx * step), cy = (int)floor(y + 0.5 + side * ny * step);
      if (!is_road_surface(draft_cell(cx, cy))) break;
      width++;
    }
  return width;
}

static void warn(int x, int y, const char *text) {
  if (track_warning_count >= MAX_TRACK_WARNINGS) return;
  TrackProblem *w = &track_warnings[track_warning_count++];
  memset(w, 0, sizeof *w);
  w->x = x;
  w->y = y;
  w->line_x0 = w->line_y0 = w->line_x1 = w->line_y1 = -1;
  snprintf(w->rule, sizeof w->rule, "%s", text);
}

// Each stretch of the lap whose road is narrower than the guide's width somewhere along the middle
// driving line: the narrowest place of it.
static void warn_narrow_road() {
  for (int i = 0; i < drive_line_count; i++) {
    const DriveLine *l = &drive_lines[i];
    if (!l->main || l->from == -1 || l->from == -2) continue;
    double dx = l->x1 - l->x0, dy = l->y1 - l->y0;
    int steps = (int)(hypot(dx, dy) / CELL_SIZE);
    int narrowest = GUIDE_ROAD_WIDTH, at_x = -1, at_y = -1;
    // The ends are left out: round a checkpoint in a bend the road is wide across the line.
    for (int s = 1; s < steps; s++) {
      int cx = (l->x0 + CAR_SIZE / 2 + (int)(dx * s / steps)) / CELL_SIZE;
      int cy = (l->y0 + CAR_SIZE / 2 + (int)(dy * s / steps)) / CELL_SIZE;
      if (!is_road_surface(draft_cell(cx, cy))) continue;
      int w = width_across(cx, cy, dx, dy);
      if (w < narrowest) {
        narrowest = w;
        at_x = cx;
        at_y = cy;
      }
    }
    if (at_x < 0) continue;
    char text[PROBLEM_TEXT_SIZE], from[32], to[32];
    snprintf(from, sizeof from, "checkpoint %d", l->from);
    if (l->to < 0) snprintf(to, sizeof to, "the start box");
    else snprintf(to, sizeof to, "checkpoint %d", l->to);
    snprintf(text, sizeof text,
             "warning: the road from %s to %s is %d cells wide here, under the %d the guide asks for: an easy "
             "computer car strays off it now and then (widen it to make the track easier)",
             from, to, narrowest, GUIDE_ROAD_WIDTH);
    warn(at_x, at_y, text);
  }
}

// A start on a stretch that runs across: the rows of road straight up from the start are fewer
// than the guide's start straight, and fewer than the road runs on across the start's row.
static void warn_start_across() {
  if (draft.start_count != 1) return;
  int x = draft.start_x, y = draft.start_y, up = 0, across = 1;
  while (up < MAP_CELLS && is_road_surface(draft_cell(x, y - up - 1))) up++;
  for (int side = -1; side <= 1; side += 2)
    for (int step = 1; is_road_surface(draft_cell(x + side * step, y)); step++) across++;
  if (up >= GUIDE_START_STRAIGHT || up >= across) return;
  warn(x, y, "warning: the road runs across at the start: cars start facing up, so choose Start (S) and click on a "
             "stretch that runs upwards, with a long straight above it");
}

void find_track_warnings() {
  track_warning_count = 0;
  warn_start_across();
  if (!draft.errors) warn_narrow_road();
}
