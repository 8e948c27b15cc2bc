// Checkpoints placed along the road: the middle of the road is followed from the start, up the
// start straight and round the lap back to the start from below, and a checkpoint is set at every
// guide's spacing on it. The compiler's rules then judge the result; a stretch they refuse gets a
// checkpoint halfway along it, and a last checkpoint that misses the start box moves, until the
// rules are met or nothing more can be tried.
#include <cstdio>
#include <cstring>
#include <queue>
#include <utility>
#include <vector>

#include "tools/edit/edit.h"

// A step along the road is 10 straight and 14 diagonally, so path lengths are tenths of a cell.
constexpr int STRAIGHT_STEP = 10;
constexpr int DIAGONAL_STEP = 14;
// Cells near the edge of the road cost more to cross, so the path keeps to the middle; ground off
// the road (a sand trap across it, grass beside it) is crossed only where the road gives no way
// round, and never as a short cut between two stretches of road.
constexpr int EDGE_COST = 8;
constexpr int OFF_ROAD_COST = 500;
// Off the road, the start's row is closed this many cells either side of the start's road, so that
// the way round cannot slip past the end of the closed row.
constexpr int CLOSED_MARGIN = 10;
// A way round that leaves the road for longer than this, in cells, is no road round the lap.
constexpr int OFF_ROAD_RUN_MAX = 12;
// Rounds of mending after the first placing.
constexpr int MEND_ROUNDS = 12;
// How far from the path, in cells, a checkpoint may be moved to find a block it fits on.
constexpr int SNAP_REACH = 4;
// Checkpoint 0 stands this many rows above the start, where the lap's count begins.
constexpr int FIRST_MARK_ROWS = 2;

static unsigned char on_road[MAP_CELLS][MAP_CELLS];  // [x][y]
static unsigned char drivable[MAP_CELLS][MAP_CELLS]; // neither a barrier nor empty
static unsigned char flown[MAP_CELLS][MAP_CELLS];    // ground off the road a jump carries a car over
static short depth[MAP_CELLS][MAP_CELLS];           // cells to the nearest ground off the road
static int cost_to[MAP_CELLS][MAP_CELLS];
static int came_from[MAP_CELLS][MAP_CELLS];

static int path_count;
static int path_x[MAP_BYTES], path_y[MAP_BYTES];
static int path_length[MAP_BYTES]; // tenths of a cell from the start of the path

static int inside(int x, int y) { return x >= 0 && y >= 0 && x < MAP_CELLS && y < MAP_CELLS; }
static int road_cell(int x, int y) { return inside(x, y) && on_road[x][y]; }
static int road_surface_cell(int x, int y) { return is_road_surface(draft_cell(x, y)); }
static int drivable_cell(int x, int y) { return inside(x, y) && drivable[x][y]; }

static void measure_road() {
  std::queue<int> queue;
  for (int x = 0; x < MAP_CELLS; x++)
    for (int y = 0; y < MAP_CELLS; y++) {
      int kind = cell_class(draft_cell(x, y));
      // Patches on the road count as ground off it: the boost pads that rim a world would
      // otherwise be a road round the edge of it.
      on_road[x][y] = (unsigned char)(kind == CLASS_ROAD || kind == CLASS_START || kind == CLASS_MARKER);
      drivable[x][y] = kind != CLASS_EMPTY && kind != CLASS_BARRIER;
      depth[x][y] = on_road[x][y] ? 0 : 1;
      if (!on_road[x][y]) queue.push(x * MAP_CELLS + y);
    }
  // A jump over a trap is part of the road: the ground within a jump's reach along a ramp's
  // heading costs no more than the road's edge.
  memset(flown, 0, sizeof flown);
  int reach = race_facts.jump_ticks_road * race_facts.road_top_speed / CELL_SIZE + 1;
  for (int x = 0; x < MAP_CELLS; x++)
    for (int y = 0; y < MAP_CELLS; y++) {
      int code = draft_cell(x, y);
      if (cell_class(code) != CLASS_RAMP) continue;
      int heading = cell_kind(code)->heading;
      int ax = heading == HEADING_RIGHT || heading == HEADING_LEFT, ay = !ax;
      for (int r = -reach; r <= reach; r++)
        if (inside(x + ax * r, y + ay * r)) flown[x + ax * r][y + ay * r] = 1;
    }
  // The world's edge counts as ground off the road.
  for (int x = 0; x < MAP_CELLS; x++)
    for (int y = 0; y < MAP_CELLS; y++)
      if (on_road[x][y] && (x == 0 || y == 0 || x == MAP_CELLS - 1 || y == MAP_CELLS - 1)) {
        depth[x][y] = 1;
        queue.push(x * MAP_CELLS + y);
      }
  while (!queue.empty()) {
    int at = queue.front();
    queue.pop();
    int x = at / MAP_CELLS, y = at % MAP_CELLS;
    static const int DX[4] = {1, -1, 0, 0}, DY[4] = {0, 0, 1, -1};
    for (int d = 0; d < 4; d++) {
      int nx = x + DX[d], ny = y + DY[d];
      if (!road_cell(nx, ny) || depth[nx][ny]) continue;
      depth[nx][ny] = (short)(depth[x][y] + 1);
      queue.push(nx * MAP_CELLS + ny);
    }
  }
}

// The cheapest way round the lap: from above the start to below it, with the start's row of road
// closed between them so that the way must go all round.
static int find_lap_path(int sx, int sy) {
  unsigned char closed[MAP_CELLS];
  memset(closed, 0, sizeof closed);
  int right = sx, left = sx;
  while (road_cell(right + 1, sy)) right++;
  while (road_cell(left - 1, sy)) left--;
  for (int x = left - CLOSED_MARGIN; x <= right + CLOSED_MARGIN; x++)
    if (inside(x, sy) && (!on_road[x][sy] || (x >= left && x <= right))) closed[x] = 1;
  if (!road_cell(sx, sy - 1) || !road_cell(sx, sy + 1)) return 0;
  for (int x = 0; x < MAP_CELLS; x++)
    for (int y = 0; y < MAP_CELLS; y++) {
      cost_to[x][y] = -1;
      came_from[x][y] = -1;
    }
  typedef std::pair<int, int> Entry; // cost, cell
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry> > open;
  cost_to[sx][sy - 1] = 0;
  open.push(Entry(0, sx * MAP_CELLS + sy - 1));
  while (!open.empty()) {
    Entry e = open.top();
    open.pop();
    int x = e.second / MAP_CELLS, y = e.second % MAP_CELLS;
    if (e.first != cost_to[x][y]) continue;
    if (x == sx && y == sy + 1) break;
    for (int dx = -1; dx <= 1; dx++)
      for (int dy = -1; dy <= 1; dy++) {
        int nx = x + dx, ny = y + dy;
        if ((!dx && !dy) || !drivable_cell(nx, ny) || (ny == sy && closed[nx])) continue;
        // A diagonal step needs ground a car drives on at both sides of the corner it cuts.
        if (dx && dy && (!drivable_cell(x + dx, y) || !drivable_cell(x, y + dy))) continue;
        if (dx && dy && ((y == sy && closed[x + dx]) || (y + dy == sy && closed[x]))) continue;
        int d = depth[nx][ny], step = dx && dy ? DIAGONAL_STEP : STRAIGHT_STEP;
        if (on_road[nx][ny]) step = step * (d * d + EDGE_COST) / (d * d);
        else step = flown[nx][ny] ? step * (1 + EDGE_COST) : step * OFF_ROAD_COST;
        int cost = e.first + step;
        if (cost_to[nx][ny] >= 0 && cost_to[nx][ny] <= cost) continue;
        cost_to[nx][ny] = cost;
        came_from[nx][ny] = x * MAP_CELLS + y;
        open.push(Entry(cost, nx * MAP_CELLS + ny));
      }
  }
  if (cost_to[sx][sy + 1] < 0) return 0;
  path_count = 0;
  for (int at = sx * MAP_CELLS + sy + 1; at >= 0; at = came_from[at / MAP_CELLS][at % MAP_CELLS]) {
    path_x[path_count] = at / MAP_CELLS;
    path_y[path_count] = at % MAP_CELLS;
    path_count++;
  }
  for (int i = 0, j = path_count - 1; i < j; i++, j--) {
    std::swap(path_x[i], path_x[j]);
    std::swap(path_y[i], path_y[j]);
  }
  int off_road = 0;
  for (int i = 0; i < path_count; i++) {
    int x = path_x[i], y = path_y[i];
    off_road = on_road[x][y] || flown[x][y] ? 0 : off_road + 1;
    if (off_road > OFF_ROAD_RUN_MAX) return 0;
  }
  path_length[0] = 0;
  for (int i = 1; i < path_count; i++) {
    int diagonal = path_x[i] != path_x[i - 1] && path_y[i] != path_y[i - 1];
    path_length[i] = path_length[i - 1] + (diagonal ? DIAGONAL_STEP : STRAIGHT_STEP);
  }
  return 1;
}

// The first path point at least `length` tenths of a cell along.
static int path_index_at(int length) {
  for (int i = 0; i < path_count; i++)
    if (path_length[i] >= length) return i;
  return path_count - 1;
}

static int road_block(int gx, int gy) { return symbol_meaning(ground_at(gx, gy)) == SYMBOL_ROAD; }

// 1 when checkpoint k may stand on block (gx, gy) without changing the ground: its digits on plain
// road, its marker with road on all four sides, clear of the other marks.
static int checkpoint_fits(int k, int gx, int gy) {
  int digits = k >= 10 ? 2 : 1;
  for (int d = 0; d < digits; d++)
    if (!road_block(gx + d, gy)) return 0;
  int cx = gx * doc.scale + doc.scale / 2, cy = gy * doc.scale + doc.scale / 2;
  if (!road_cell(cx, cy) || !road_surface_cell(cx - 1, cy) || !road_surface_cell(cx + 1, cy) ||
      !road_surface_cell(cx, cy - 1) || !road_surface_cell(cx, cy + 1))
    return 0;
  return mark_fits(gx, gy, -1, 0);
}

// Checkpoint k placed as near path point i as it fits, the middle of the road preferred; 0 when no
// block within reach takes it.
static int place_near(int k, int i) {
  int best_score = -1, best_gx = 0, best_gy = 0;
  int reach = SNAP_REACH / doc.scale + 1;
  int pgx = path_x[i] / doc.scale, pgy = path_y[i] / doc.scale;
  for (int gy = pgy - reach; gy <= pgy + reach; gy++)
    for (int gx = pgx - reach; gx <= pgx + reach; gx++) {
      if (!checkpoint_fits(k, gx, gy)) continue;
      int cx = gx * doc.scale + doc.scale / 2, cy = gy * doc.scale + doc.scale / 2;
      int ddx = cx - path_x[i], ddy = cy - path_y[i];
      // On a coarse grid the nearest block's middle can lie half a block away.
      int limit = SNAP_REACH + doc.scale;
      if (ddx * ddx + ddy * ddy > limit * limit) continue;
      int score = 1000 - 10 * (ddx * ddx + ddy * ddy) + depth[cx][cy];
      if (score > best_score) {
        best_score = score;
        best_gx = gx;
        best_gy = gy;
      }
    }
  if (best_score < 0) return 0;
  return insert_checkpoint(k, best_gx, best_gy);
}

// The path points the checkpoints stand nearest, in order; checkpoint 0 first.
static int wanted[LABEL_COUNT];
static int wanted_count;

// Puts the checkpoints on the map from `wanted`; a point where none fits is dropped. The number placed.
static int lay_checkpoints() {
  doc.checkpoint_count = 0;
  int placed = 0;
  for (int w = 0; w < wanted_count; w++)
    if (place_near(placed, wanted[w])) wanted[placed++] = wanted[w];
  wanted_count = placed;
  return placed;
}

static void insert_wanted(int at, int index) {
  if (wanted_count >= LABEL_COUNT) return;
  memmove(&wanted[at + 1], &wanted[at], sizeof wanted[0] * (wanted_count - at));
  wanted[at] = index;
  wanted_count++;
}

int problem_stretch(const char *rule, int *from, int *to) {
  const char *p = strstr(rule, "the driving line from ");
  if (!p) return 0;
  p += strlen("the driving line from ");
  *from = -1;
  if (sscanf(p, "checkpoint %d", from) != 1 && strncmp(p, "the start", 9) != 0) return 0;
  const char *q = strstr(p, " to ");
  if (!q) return 0;
  *to = -1;
  sscanf(q, " to checkpoint %d", to);
  return 1;
}

// One round of mending from the rules' problems: 1 when something changed.
static int mend(int *last_choice, const int *last_choices, int last_choice_count) {
  static int shorten[LABEL_COUNT]; // stretch ending at checkpoint k is too long
  memset(shorten, 0, sizeof shorten);
  int move_last = 0, changed = 0;
  int n = wanted_count;
  for (int p = 0; p < track_problem_count; p++) {
    const char *rule = track_problems[p].rule;
    int from, to;
    if (strstr(rule, "after the last checkpoint")) move_last = 1;
    else if (problem_stretch(rule, &from, &to)) {
      if (to == -1) move_last = 1;
      else if (to >= 1 && to < n) shorten[to] = 1;
    }
  }
  if (move_last && *last_choice + 1 < last_choice_count) {
    wanted[n - 1] = last_choices[++*last_choice];
    changed = 1;
  }
  for (int k = n - 1; k >= 1; k--) {
    if (!shorten[k]) continue;
    // The stretch into checkpoint 1 starts at the start itself, not at checkpoint 0.
    int from = k == 1 ? 0 : wanted[k - 1];
    int middle = path_index_at((path_length[from] + path_length[wanted[k]]) / 2);
    if (middle <= from || middle >= wanted[k]) continue;
    insert_wanted(k, middle);
    changed = 1;
  }
  return changed;
}

// The checkpoints as they were, put back when none can be placed.
static int kept_count, kept_modified;
static int kept_gx[LABEL_COUNT], kept_gy[LABEL_COUNT];

static int refuse(char *why, int why_size, const char *reason) {
  snprintf(why, why_size, "%s", reason);
  doc.checkpoint_count = kept_count;
  memcpy(doc.checkpoint_gx, kept_gx, sizeof kept_gx);
  memcpy(doc.checkpoint_gy, kept_gy, sizeof kept_gy);
  doc.modified = kept_modified;
  compile_document();
  return 0;
}

int place_checkpoints_along_road(char *why, int why_size) {
  kept_count = doc.checkpoint_count;
  kept_modified = doc.modified;
  memcpy(kept_gx, doc.checkpoint_gx, sizeof kept_gx);
  memcpy(kept_gy, doc.checkpoint_gy, sizeof kept_gy);
  if (doc.start_gx == NO_BLOCK) return refuse(why, why_size, "place the start first: the checkpoints run from it");
  doc.checkpoint_count = 0;
  doc.modified = 1;
  compile_document();
  if (draft.start_count != 1) return refuse(why, why_size, "the track needs exactly one start");
  measure_road();
  int sx = draft.start_x, sy = draft.start_y;
  if (!find_lap_path(sx, sy))
    return refuse(why, why_size, "no road leads from the start, up and round, back to the start from below");
  int total = path_length[path_count - 1];
  int spacing = CHECKPOINT_SPACING_CELLS * STRAIGHT_STEP;
  // Long laps get wider spacing, so that the checkpoints, and some room for mending, fit in the
  // map's table.
  const int most = LABEL_COUNT - 9;
  if (total / spacing > most) spacing = total / most;
  wanted_count = 0;
  int first = 0;
  while (first + 1 < path_count && path_y[first] > sy - FIRST_MARK_ROWS) first++;
  wanted[wanted_count++] = first;
  for (int length = spacing; length < total - spacing / 2 && wanted_count < LABEL_COUNT - 1; length += spacing)
    wanted[wanted_count++] = path_index_at(length);
  // The last checkpoint sits a little below the start, from where the cars' heading for the top-left
  // corner of the world takes them into the start box; the nearer choices are tried first.
  int last_choices[8], last_choice_count = 0;
  static const int ROWS_BELOW[] = {2, 3, 1, 4, 5};
  for (int rows : ROWS_BELOW) {
    int i = path_count - rows;
    if (i > wanted[wanted_count - 1]) last_choices[last_choice_count++] = i;
  }
  if (!last_choice_count) return refuse(why, why_size, "the lap is too short for checkpoints");
  int last_choice = 0;
  wanted[wanted_count++] = last_choices[0];
  for (int round = 0;; round++) {
    lay_checkpoints();
    if (doc.checkpoint_count < 2)
      return refuse(why, why_size, "no checkpoint fits on the road: it must be three cells wide where one stands");
    if (compile_document() == 0 || round == MEND_ROUNDS) break;
    if (!mend(&last_choice, last_choices, last_choice_count)) break;
  }
  return doc.checkpoint_count;
}
