// What a race needs from a track: one start cell with a grid of road, an unbroken run of
// checkpoints inside the road, straight driving lines for the computer driver on drivable ground
// and clear of barriers, and ramps whose jumps cannot land on a barrier.
#include <cmath>
#include <cstring>
#include <cstdio>

#include "race/race.h"
#include "tools/trackc/trackc.h"

DriveLine drive_lines[MAX_DRIVE_LINES];
int drive_line_count;

// A computer car passes a checkpoint strictly within this many pixels of its point on each axis.
constexpr int PASS_REACH = CATCH_BOX_HALF - COMPUTER_BOX_SHRINK - 1;
// Points along a line are looked at this many pixels apart, well under a car's length.
constexpr int LINE_STEP = 4;
// Within its tolerance the driver holds any heading near its target, so its path bows away from
// the straight line by up to about 15% of the line's length at the loosest tolerance; barriers keep
// that much room plus two cells.
constexpr double BOW_FRACTION = 0.15;
constexpr int BARRIER_ROOM = 2 * CELL_SIZE;
constexpr double PI = 3.14159265358979323846;

static int start_box_contains(int x, int y) {
  const StartBox *box = &race_facts.box;
  return box->x_min < x && x < box->x_max && box->y_min < y && y < box->y_max;
}

static int point_x(int k) { return draft.label_x[k] * CELL_SIZE; }
static int point_y(int k) { return draft.label_y[k] * CELL_SIZE; }

static void describe_end(char *text, int size, int end, int is_from) {
  if (end >= 0) snprintf(text, size, "checkpoint %d", end);
  else if (end == -1 && is_from) snprintf(text, size, "the start grid");
  else snprintf(text, size, "the start box");
}

static void describe_line(char *text, int size, const DriveLine *line) {
  char from[32], to[32];
  describe_end(from, sizeof from, line->from, 1);
  describe_end(to, sizeof to, line->to, 0);
  snprintf(text, size, "the driving line from %s to %s", from, to);
}

// The problem just reported, if it was kept, was measured from `line`.
static void note_measured_line(int kept_before, const DriveLine *line) {
  if (track_problem_count <= kept_before) return;
  TrackProblem *p = &track_problems[track_problem_count - 1];
  p->line_x0 = line->x0;
  p->line_y0 = line->y0;
  p->line_x1 = line->x1;
  p->line_y1 = line->y1;
}

// ---- start and checkpoints ----------------------------------------------

static int count_checkpoints() {
  int n = 0;
  while (n < LABEL_COUNT && draft.label_count[n]) n++;
  for (int k = n + 1; k < LABEL_COUNT; k++)
    if (draft.label_count[k])
      report_line(draft.label_line[k], "checkpoint %d is labelled but %d is missing: checkpoints run from 0 without a gap",
                  k, n);
  if (n < 2) report_file("needs checkpoints 0 and 1 at least (it has %d)", n);
  return n;
}

static int is_plain_road(int code) {
  int kind = cell_class(code);
  return kind == CLASS_ROAD || kind == CLASS_START || kind == CLASS_MARKER;
}

// Every cell under each grid place, and the rows ahead of the grid, must be road.
static void check_start_grid() {
  int sy = draft.start_y;
  for (int k = 0; k < GRID_PLACES; k++) {
    int x = race_facts.grid_x[k], row = race_facts.grid_y[k] / CELL_SIZE;
    for (int px = x; px < x + CAR_SIZE; px += CAR_SIZE - 1)
      if (!is_plain_road(draft_cell(px / CELL_SIZE, row))) {
        report_cell(px / CELL_SIZE, row, "grid place of car %d is not on road", k);
        break;
      }
  }
  int left = race_facts.grid_x[GRID_PLACES - 1] / CELL_SIZE;
  for (int y = sy - 1; y >= sy - START_RUN_ROWS; y--)
    for (int x = left; x <= draft.start_x; x++)
      if (!is_plain_road(draft_cell(x, y))) {
        report_cell(x, y, "cars start facing up: the road must run straight up from the start grid");
        return;
      }
}

static void check_markers_inside_road() {
  for (int k = 0; k < draft.checkpoint_count; k++) {
    int x = draft.label_x[k], y = draft.label_y[k];
    if (!is_road_surface(draft_cell(x, y - 1)) || !is_road_surface(draft_cell(x + 1, y)) ||
        !is_road_surface(draft_cell(x, y + 1)) || !is_road_surface(draft_cell(x - 1, y)))
      report_cell(x, y, "checkpoint %d must lie inside the road: its four neighbours must be road", k);
  }
}

// ---- driving lines ------------------------------------------------------

static void add_line(int x0, int y0, int x1, int y1, int from, int to, int main) {
  if (drive_line_count >= MAX_DRIVE_LINES) return;
  DriveLine *line = &drive_lines[drive_line_count++];
  line->x0 = x0;
  line->y0 = y0;
  line->x1 = x1;
  line->y1 = y1;
  line->from = from;
  line->to = to;
  line->main = main;
}

// From (x, y) along the car angle `angle` (256ths of a turn, 0 up, 64 right) until the car stands in
// the start box; 1 with the place found.
static int walk_into_start_box(int x, int y, double angle, int *end_x, int *end_y) {
  double radians = angle * PI / 128.0;
  double dx = sin(radians) * LINE_STEP, dy = -cos(radians) * LINE_STEP;
  for (int step = 0; step * LINE_STEP < 2 * WORLD_SIZE; step++) {
    int px = (int)(x + dx * step), py = (int)(y + dy * step);
    if (start_box_contains(px, py)) {
      *end_x = px;
      *end_y = py;
      return 1;
    }
  }
  return 0;
}

// After the last checkpoint a computer car aims at the world origin and holds any angle within its
// tolerance of it; every such line must bring it into the start box. The low edge of that window is
// common, not rare: a car whose angle wraps past 255 comes back up from 0 and stops there. An angle
// above 255 never lasts, as the wrap takes it to 0 first.
static void angles_to_start_box(int x, int y, double angles[3]) {
  double target = atan2(-(double)x, (double)y) * 128.0 / PI + 256.0;
  int tolerance = tolerance_for_difficulty(0);
  angles[0] = target;
  angles[1] = target - tolerance;
  angles[2] = target + tolerance > 255 ? 255 : target + tolerance;
}

static int add_lines_to_start_box(int from, int x, int y, int main) {
  double angles[3];
  angles_to_start_box(x, y, angles);
  int reached = 1;
  for (int t = 0; t < 3; t++) {
    int end_x, end_y;
    if (!walk_into_start_box(x, y, angles[t], &end_x, &end_y)) {
      reached = 0;
      continue;
    }
    add_line(x, y, end_x, end_y, from, -1, main && t == 0);
  }
  return reached;
}

// 1 when a last checkpoint in cell (cx, cy) brings the cars into the start box from every place
// they pass it in.
static const int PASS_DX[5] = {0, -1, 1, -1, 1};
static const int PASS_DY[5] = {0, -1, -1, 1, 1};

static int last_checkpoint_reaches_box(int cx, int cy) {
  for (int v = 0; v < 5; v++) {
    int x = cx * CELL_SIZE + PASS_DX[v] * PASS_REACH, y = cy * CELL_SIZE + PASS_DY[v] * PASS_REACH;
    double angles[3];
    angles_to_start_box(x, y, angles);
    for (int t = 0; t < 3; t++) {
      int end_x, end_y;
      if (!walk_into_start_box(x, y, angles[t], &end_x, &end_y)) return 0;
    }
  }
  return 1;
}

// 1 when checkpoint k's number can be written with its marker in cell (cx, cy): the marker inside
// the road in the middle cell of its block, and a second digit on road in the next block.
static int label_fits(int k, int cx, int cy) {
  if (cx % draft.scale != draft.scale / 2 || cy % draft.scale != draft.scale / 2) return 0;
  if (!is_road_surface(draft_cell(cx, cy)) || !is_road_surface(draft_cell(cx - 1, cy)) ||
      !is_road_surface(draft_cell(cx + 1, cy)) || !is_road_surface(draft_cell(cx, cy - 1)) ||
      !is_road_surface(draft_cell(cx, cy + 1)))
    return 0;
  return k < 10 || is_road_surface(draft_cell((cx / draft.scale + 1) * draft.scale, cy));
}

// Where the last checkpoint k would serve: the nearest cell below the start that takes its number
// and brings the cars into the box, said as the fix; or, when none does, that the start must move.
static void describe_last_checkpoint_fix(int k, char *text, int size) {
  // Straight below first, then to the left, then one to the right.
  static const int COLUMNS[] = {0, -1, -2, -3, -4, 1};
  int sx = draft.start_x, sy = draft.start_y;
  for (int rows = 1; rows <= 6; rows++)
    for (int dx : COLUMNS) {
      int cx = sx + dx, cy = sy + rows;
      if (!label_fits(k, cx, cy) || !last_checkpoint_reaches_box(cx, cy)) continue;
      snprintf(text, size, "put it at cell (%d, %d), %d row%s below the start and %d column%s to its %s", cx, cy, rows,
               rows == 1 ? "" : "s", cx > sx ? cx - sx : sx - cx, (cx > sx ? cx - sx : sx - cx) == 1 ? "" : "s",
               cx > sx ? "right" : "left");
      return;
    }
  snprintf(text, size, "no place below the start (%d, %d) that takes checkpoint %d brings them in: move the start "
           "lower down the road or further left (the further right it stands, the lower it must be)", sx, sy, k);
}

// The places a computer car can stand in when it passes checkpoint k: the point and the corners of
// the box it must enter.
static void pass_place(int k, int variant, int *x, int *y) {
  *x = point_x(k) + PASS_DX[variant] * PASS_REACH;
  *y = point_y(k) + PASS_DY[variant] * PASS_REACH;
}

// Which of the places a car passes checkpoint k in a line leaves from, for the messages.
static const char *const PASS_PLACE_NAMES[5] = {"its point", "the top-left corner", "the top-right corner",
                                                "the bottom-left corner", "the bottom-right corner"};

static void collect_drive_lines() {
  int n = draft.checkpoint_count;
  drive_line_count = 0;
  for (int k = 0; k < GRID_PLACES; k++)
    add_line(race_facts.grid_x[k], race_facts.grid_y[k], point_x(1), point_y(1), -1, 1, k == 0);
  for (int k = 1; k < n - 1; k++)
    for (int v = 0; v < 5; v++) {
      int x, y;
      pass_place(k, v, &x, &y);
      add_line(x, y, point_x(k + 1), point_y(k + 1), k, k + 1, v == 0);
    }
  for (int v = 0; v < 5; v++) {
    int x, y;
    pass_place(n - 1, v, &x, &y);
    if (!add_lines_to_start_box(n - 1, x, y, v == 0)) {
      char fix[320];
      describe_last_checkpoint_fix(n - 1, fix, sizeof fix);
      report_cell(draft.label_x[n - 1], draft.label_y[n - 1],
                  "after the last checkpoint %d computer cars head for the top-left corner of the world, "
                  "within %d degrees: from here they can miss the start box; %s",
                  n - 1, (int)(tolerance_for_difficulty(0) * 360 / 256), fix);
      return;
    }
  }
  // The lap ends where the main line enters the box; from there cars aim at checkpoint 1 again.
  for (int i = 0; i < drive_line_count; i++)
    if (drive_lines[i].to == -1 && drive_lines[i].main)
      add_line(drive_lines[i].x1, drive_lines[i].y1, point_x(1), point_y(1), -2, 1, 1);
}

static int blocks_cars(int code) {
  int kind = cell_class(code);
  return kind == CLASS_EMPTY || kind == CLASS_BARRIER;
}

// The first cell under the car's box along the line that holds or loses a car; 0 when clear.
static int first_blocking_cell(const DriveLine *line, int *cx, int *cy) {
  double length = hypot(line->x1 - line->x0, line->y1 - line->y0);
  int steps = (int)(length / LINE_STEP) + 1;
  for (int s = 0; s <= steps; s++) {
    int px = line->x0 + (int)lround((line->x1 - line->x0) * (double)s / steps);
    int py = line->y0 + (int)lround((line->y1 - line->y0) * (double)s / steps);
    for (int corner = 0; corner < 4; corner++) {
      // The car's probes reach its box's right and bottom edges, one pixel past its picture.
      int qx = px + (corner & 1) * CAR_SIZE, qy = py + (corner >> 1) * CAR_SIZE;
      int x = qx < 0 ? -1 : qx / CELL_SIZE, y = qy < 0 ? -1 : qy / CELL_SIZE;
      if (blocks_cars(draft_cell(x, y))) {
        *cx = x;
        *cy = y;
        return 1;
      }
    }
  }
  return 0;
}

static int same_stretch(const DriveLine *a, const DriveLine *b) { return a->from == b->from && a->to == b->to; }

// Which place of the checkpoint's square a line leaves from (0 its point); 0 for a line that
// leaves from the grid or the start box.
static int pass_variant(const DriveLine *line) {
  if (line->from < 0) return 0;
  for (int v = 0; v < 5; v++) {
    int x, y;
    pass_place(line->from, v, &x, &y);
    if (x == line->x0 && y == line->y0) return v;
  }
  return 0;
}

// One message for each stretch between two aims, however many of its lines are blocked.
static void check_drive_lines_drivable() {
  const DriveLine *reported = NULL;
  for (int i = 0; i < drive_line_count; i++) {
    int x, y;
    if (reported && same_stretch(reported, &drive_lines[i])) continue;
    if (!first_blocking_cell(&drive_lines[i], &x, &y)) continue;
    reported = &drive_lines[i];
    char what[96], from[96] = "";
    describe_line(what, sizeof what, reported);
    // The lines from the corners of the square a car passes a checkpoint in are not the middle
    // one a map draws: the message says which it is.
    int variant = pass_variant(reported);
    if (variant > 0) snprintf(from, sizeof from, " where it leaves %s of the square cars pass the checkpoint in",
                              PASS_PLACE_NAMES[variant]);
    int kept = track_problem_count;
    if (draft_cell(x, y) == CELL_BARRIER)
      report_cell(x, y, "%s crosses a barrier%s: move the barrier off it, or the checkpoints", what, from);
    else report_cell(x, y, "%s runs over an empty cell, off the ground cars drive on%s", what, from);
    note_measured_line(kept, reported);
  }
}

// Distance from the centre of a car on the line to the centre of cell (x, y), in pixels.
static double distance_to_line(const DriveLine *line, int x, int y) {
  double half = CAR_SIZE / 2.0;
  double ax = line->x0 + half, ay = line->y0 + half;
  double bx = line->x1 + half, by = line->y1 + half;
  double px = x * CELL_SIZE + CELL_SIZE / 2.0, py = y * CELL_SIZE + CELL_SIZE / 2.0;
  double lx = bx - ax, ly = by - ay;
  double span = lx * lx + ly * ly;
  double t = span > 0 ? ((px - ax) * lx + (py - ay) * ly) / span : 0.0;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return hypot(px - (ax + t * lx), py - (ay + t * ly));
}

// The nearest barrier cell to a line closer than `room`, and how near; 0 when there is none.
static int barrier_within(const DriveLine *line, double room, int *bx, int *by, double *found) {
  double nearest = room;
  for (int x = 0; x < MAP_CELLS; x++)
    for (int y = 0; y < MAP_CELLS; y++) {
      if (draft_cell(x, y) != CELL_BARRIER) continue;
      double d = distance_to_line(line, x, y);
      if (d >= nearest) continue;
      nearest = d;
      *bx = x;
      *by = y;
    }
  *found = nearest;
  return nearest < room;
}

static void check_barrier_room() {
  for (int i = 0; i < drive_line_count; i++) {
    const DriveLine *line = &drive_lines[i];
    if (!line->main) continue;
    double length = hypot(line->x1 - line->x0, line->y1 - line->y0);
    double room = CAR_SIZE + BARRIER_ROOM + BOW_FRACTION * length;
    int x = 0, y = 0;
    double found = 0;
    if (!barrier_within(line, room, &x, &y, &found)) continue;
    char what[96];
    describe_line(what, sizeof what, line);
    int kept = track_problem_count;
    report_cell(x, y,
                "barrier too close to %s: its middle is %.1f cells from the line, where %.1f are needed (%d cells "
                "and 15%% of the line's %d); a computer car held against it can stay there",
                what, found / CELL_SIZE, room / CELL_SIZE, (CAR_SIZE + BARRIER_ROOM) / CELL_SIZE,
                (int)(length / CELL_SIZE + 0.5));
    note_measured_line(kept, line);
  }
}

// ---- ramps --------------------------------------------------------------

static int boost_within(int x, int y, int reach) {
  for (int bx = x - reach; bx <= x + reach; bx++)
    for (int by = y - reach; by <= y + reach; by++)
      if (cell_class(draft_cell(bx, by)) == CLASS_BOOST) return 1;
  return 0;
}

// Reports a barrier a jump from ramp cell (x, y) can land on; 1 when one was found. The ramp is
// taken at the road's top speed, or at a boost's when a boost lies close enough before it for the
// boosted speed to last until the ramp.
static int check_ramp_landing(int x, int y) {
  int boosted = boost_within(x, y, race_facts.boost_reach / CELL_SIZE + 1);
  int speed = boosted ? race_facts.boost_speed : race_facts.road_top_speed;
  int ticks = boosted ? race_facts.jump_ticks_boost : race_facts.jump_ticks_road;
  double reach = (double)ticks * speed + 2 * CAR_SIZE;
  int cells = (int)(reach / CELL_SIZE) + 1;
  for (int bx = x - cells; bx <= x + cells; bx++)
    for (int by = y - cells; by <= y + cells; by++) {
      if (draft_cell(bx, by) != CELL_BARRIER) continue;
      if (hypot(bx - x, by - y) * CELL_SIZE > reach) continue;
      report_cell(x, y, "a jump from this ramp at speed %d can land on the barrier at cell (%d, %d)", speed, bx, by);
      return 1;
    }
  return 0;
}

// One message for each ramp: a ramp cell next to one already reported belongs to the same ramp.
static void check_ramps() {
  static unsigned char reported[MAP_CELLS][MAP_CELLS];
  for (int x = 0; x < MAP_CELLS; x++)
    for (int y = 0; y < MAP_CELLS; y++) {
      reported[x][y] = 0;
      if (cell_class(draft_cell(x, y)) != CLASS_RAMP) continue;
      int joined = (x > 0 && reported[x - 1][y]) || (y > 0 && reported[x][y - 1]);
      reported[x][y] = (unsigned char)(joined || check_ramp_landing(x, y));
    }
}

// ---- road in pieces ------------------------------------------------------

// Road and the patches laid on it; mud is ground a car crawls through, not road.
static int joins_road(int code) { return is_road_surface(code) && cell_class(code) != CLASS_CRAWL; }

// The piece of road (cells of road and its patches joined along their edges) that holds cell (x, y), found
// from there and numbered `piece` in `pieces`; whether the start or a checkpoint is in it, and
// whether it has any plain road (a lone patch of oil on grass is no road).
static int fill_road_piece(int x, int y, int piece, int *pieces, int *road) {
  static int queue[MAP_BYTES];
  static const int DX[4] = {1, -1, 0, 0}, DY[4] = {0, 0, 1, -1};
  int head = 0, tail = 0, used = 0;
  *road = 0;
  pieces[x * MAP_CELLS + y] = piece;
  queue[tail++] = x * MAP_CELLS + y;
  while (head < tail) {
    int cx = queue[head] / MAP_CELLS, cy = queue[head] % MAP_CELLS;
    head++;
    int kind = cell_class(draft_cell(cx, cy));
    *road |= kind == CLASS_ROAD;
    used |= kind == CLASS_START || kind == CLASS_MARKER;
    for (int d = 0; d < 4; d++) {
      int nx = cx + DX[d], ny = cy + DY[d];
      if (nx < 0 || ny < 0 || nx >= MAP_CELLS || ny >= MAP_CELLS) continue;
      if (pieces[nx * MAP_CELLS + ny] || !joins_road(draft_cell(nx, ny))) continue;
      pieces[nx * MAP_CELLS + ny] = piece;
      queue[tail++] = nx * MAP_CELLS + ny;
    }
  }
  return used;
}

// The piece of road another piece touches at a corner of cell (x, y) only, or 0.
static int piece_at_corner(const int *pieces, int x, int y) {
  int own = pieces[x * MAP_CELLS + y];
  for (int dx = -1; dx <= 1; dx += 2)
    for (int dy = -1; dy <= 1; dy += 2) {
      int nx = x + dx, ny = y + dy;
      if (nx < 0 || ny < 0 || nx >= MAP_CELLS || ny >= MAP_CELLS) continue;
      int other = pieces[nx * MAP_CELLS + ny];
      if (other && other != own) return other;
    }
  return 0;
}

// Road that falls apart: a piece of road with neither the start nor a checkpoint in it that
// touches other road only at cell corners, as a line drawn on a diagonal does. Cars cannot drive
// from corner to corner, so no lap uses it. Each such piece is reported once, at the corner.
static void check_road_pieces() {
  static int pieces[MAP_BYTES];
  static unsigned char used[MAP_BYTES + 1], road[MAP_BYTES + 1];
  memset(pieces, 0, sizeof pieces);
  int count = 0;
  for (int x = 0; x < MAP_CELLS; x++)
    for (int y = 0; y < MAP_CELLS; y++) {
      if (pieces[x * MAP_CELLS + y] || !joins_road(draft_cell(x, y))) continue;
      int has_road;
      count++;
      used[count] = (unsigned char)fill_road_piece(x, y, count, pieces, &has_road);
      road[count] = (unsigned char)has_road;
    }
  static unsigned char reported[MAP_BYTES + 1];
  memset(reported, 0, (size_t)count + 1);
  for (int x = 0; x < MAP_CELLS; x++)
    for (int y = 0; y < MAP_CELLS; y++) {
      int piece = pieces[x * MAP_CELLS + y];
      if (!piece || used[piece] || !road[piece] || reported[piece] || !piece_at_corner(pieces, x, y)) continue;
      reported[piece] = 1;
      report_cell(x, y, "road falls apart here: this piece touches the rest only at cell corners, which no car "
                        "drives across, and no lap uses it (join it along an edge, or take it away)");
    }
}

// ---- the whole check ----------------------------------------------------

int validate_track() {
  int before = draft.errors;
  drive_line_count = 0;
  if (draft.start_count == 0)
    report_file("has no start cell: mark one with %c in the grid on a stretch that runs up", START_SYMBOL);
  draft.checkpoint_count = count_checkpoints();
  if (draft.errors > before) {
    // A start that stands wrong is said at once, before there are checkpoints to race to.
    if (draft.start_count == 1) {
      measure_race_setup();
      check_start_grid();
    }
    return draft.errors - before;
  }
  measure_race_setup();
  if (race_facts.checkpoints_found != draft.checkpoint_count)
    report_file("the race's scan finds %d checkpoints of %d", race_facts.checkpoints_found, draft.checkpoint_count);
  check_start_grid();
  check_markers_inside_road();
  collect_drive_lines();
  check_drive_lines_drivable();
  check_barrier_room();
  check_ramps();
  check_road_pieces();
  return draft.errors - before;
}

int lap_length_cells() {
  double length = 0;
  for (int i = 0; i < drive_line_count; i++)
    if (drive_lines[i].main && drive_lines[i].from != -1)
      length += hypot(drive_lines[i].x1 - drive_lines[i].x0, drive_lines[i].y1 - drive_lines[i].y0);
  return (int)(length / CELL_SIZE);
}
