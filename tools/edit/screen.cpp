// Drawing the editor: the map view of real cell pictures with the marks, the route and the grid
// over them, the overview, the panel of tools, grounds and problems, the menu bar and the status.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/assets.h"
#include "tools/edit/program.h"

// Indexed by ed.zoom, so a larger index means a smaller cell. Index 1 has to stay at 16 pixels:
// the legend and the row of grounds below it draw pictures[1] into slots laid out 18 pixels apart.
const int ZOOM_PIXELS[ZOOM_COUNT] = {32, 16, 8, 4};
// Indexed by tool number, as TOOL_HINTS is; the order of both has to follow the TOOL_ constants,
// or a button would carry another tool's name.
const char *const TOOL_NAMES[TOOL_COUNT] = {"Brush", "Line", "Rectangle", "Fill", "Select", "Start", "Checkpoint"};
const char *const TOOL_HINTS[TOOL_COUNT] = {
    "paints the ground where you drag",
    "drag from end to end: a line of ground",
    "drag corner to corner: a filled rectangle",
    "fills the ground of one colour round the click",
    "drag a rectangle to copy (Ctrl+C, Ctrl+V)",
    "click where the cars start; they face up",
    "click to place the next; drag one to move it",
};

// The state the drawing here works from. layout_areas fills in its rectangles, and both the
// drawing and the tests for what lies under the pointer read them, so a picture and its clickable
// place agree as long as the layout is redone after a change of size or legend.
EditorState ed;
// Everything is drawn here first; draw_editor copies it to the screen once the frame is complete.
BITMAP *canvas;
// Empty until find_colours has run, which prepare_pictures does before it makes the first picture.
EditorColours colours;

// Cell pictures at each zoom, by code of the cell kinds (black for a kind with no picture).
static BITMAP *pictures[ZOOM_COUNT][CELL_KIND_COUNT];
// One colour per cell kind, sampled from the picture's middle, so that the overview can show a
// cell as a plain square of a few pixels.
static int overview_colour[CELL_KIND_COUNT];

// The map view and the overview both pass a cell's code through here before they use it as an
// index into their tables.
static int picture_code(int code) {
  if (code >= CELL_MARKER_FIRST) return ROAD_PLAIN; // markers are road once the race has read them
  return code;
}

// Breaks text at spaces into rows of line_size bytes lying one after another, so line_size has to
// be the row length of the caller's array. With width 8 and indent 2, "long grass verge" becomes
// "long", "  grass" and "  verge". Empty text gives 0 lines, and text beyond max lines is dropped.
// The width has to exceed the indent, since a later line with no room would take nothing from the
// text.
int wrap_text(const char *text, int width, int indent, char *lines, int line_size, int max) {
  int n = 0;
  const char *p = text;
  // A row also holds the closing zero, so a line can have at most line_size - 1 characters.
  if (width > line_size - 1) width = line_size - 1;
  while (*p && n < max) {
    int lead = n ? indent : 0, room = width - lead;
    int len = (int)strlen(p), cut = len <= room ? len : room;
    // The search starts at the character just after the cut: when that is a space, the word before
    // it fits exactly and stays whole.
    if (cut < len) {
      int space = cut;
      while (space > 0 && p[space] != ' ') space--;
      // With no space to break at, the word is cut at the full width, which keeps the loop moving
      // forward.
      if (space > 0) cut = space;
    }
    snprintf(lines + n * line_size, line_size, "%*s%.*s", lead, "", cut, p);
    n++;
    p += cut;
    while (*p == ' ') p++;
  }
  return n;
}

// makecol packs a colour for the colour depth in force, so this has to run after the depth is set,
// and again if the depth changes.
static void find_colours() {
  colours.text = makecol(255, 255, 255);
  colours.dim_text = makecol(170, 170, 170);
  colours.panel = makecol(40, 40, 48);
  colours.panel_light = makecol(80, 80, 96);
  colours.highlight = makecol(255, 220, 0);
  colours.warning = makecol(255, 60, 60);
  colours.good = makecol(80, 230, 80);
  colours.grid = makecol(0, 0, 0);
  colours.route = makecol(255, 255, 0);
  colours.route_home = makecol(0, 255, 255);
  colours.start = makecol(255, 255, 255);
  colours.mark = makecol(255, 0, 255);
  colours.black = makecol(0, 0, 0);
  colours.white = makecol(255, 255, 255);
  colours.selection = makecol(0, 200, 255);
  for (int i = 0; i < PATH_COLOUR_COUNT; i++)
    colours.path[i] = makecol(PATH_COLOURS[i].r, PATH_COLOURS[i].g, PATH_COLOURS[i].b);
}

// Entry i becomes colours.path[i] in find_colours, so the two are matched by index.
const PathColour PATH_COLOURS[PATH_COLOUR_COUNT] = {
    {255, 80, 80, "red"}, {80, 160, 255, "blue"}, {255, 160, 0, "orange"}, {200, 90, 255, "purple"}};

// Scales each cell picture to the four zooms ahead of time, so that drawing the map is a plain
// copy per cell. It returns 0 as soon as a bitmap cannot be made; the pictures after that one are
// then not set, and nothing should be drawn from the table.
int prepare_pictures() {
  find_colours();
  for (int z = 0; z < ZOOM_COUNT; z++)
    for (int code = 0; code < CELL_KIND_COUNT; code++) {
      int size = ZOOM_PIXELS[z];
      BITMAP *b = create_bitmap(size, size);
      if (!b) return 0;
      // The kind's picture is tested first, here and for the overview below, so that cell_picture
      // is asked only for kinds that have one.
      if (!cell_kind(code)->picture) clear_to_color(b, colours.black);
      else stretch_blit(cell_picture(code), b, 0, 0, CELL_SIZE, CELL_SIZE, 0, 0, size, size);
      pictures[z][code] = b;
    }
  // A single pixel from the middle stands for the whole picture; it is not an average, so a kind
  // with a mark in its middle takes the colour of that mark.
  for (int code = 0; code < CELL_KIND_COUNT; code++)
    overview_colour[code] = cell_kind(code)->picture ? getpixel(cell_picture(code), CELL_SIZE / 2, CELL_SIZE / 2) : colours.black;
  return 1;
}

// The name a legend entry shows for symbol c, wrapped to the entry's width; how many lines.
static int legend_label_lines(int c, char lines[][LEGEND_LINE_SIZE], int max) {
  // The extra bytes hold the symbol and the space put before the name.
  char name[KEPT_LINE_SIZE], label[KEPT_LINE_SIZE + 4];
  ground_name(c, name, sizeof name);
  snprintf(label, sizeof label, "%c %s", c, name);
  // The 20 pixels are the picture's column, where draw_palette starts the text. A panel of 240
  // pixels in two columns, with letters 8 wide, would give (120 - 20) / 8 = 12 characters a line.
  int width = (PANEL_W / ed.legend_columns - 20) / TEXT_W;
  return wrap_text(label, width, 2, lines[0], LEGEND_LINE_SIZE, max);
}

// At least 18 pixels, the 16 of the picture and a gap of 2. With text 8 high, one line needs 11
// and so gets 18, while two lines need 20 and get it.
static int legend_entry_height(int c) {
  char lines[LEGEND_MAX_LINES][LEGEND_LINE_SIZE];
  int count = legend_label_lines(c, lines, LEGEND_MAX_LINES);
  return count * (TEXT_H + 1) + 2 > 18 ? count * (TEXT_H + 1) + 2 : 18;
}

// Legend entry i: in rows of ed.legend_columns entries, each row as tall as its tallest name's
// lines (and the pictures); LEGEND_ROWS_END gives the row after the last.
Rect legend_row(int i) {
  // The rows are measured afresh on each call, because their heights depend on the names, the
  // column count and the legend's symbols. The drawing, the hit test and layout_areas share this
  // one calculation.
  char symbols[256];
  int n = legend_symbols(symbols, sizeof symbols);
  int columns = ed.legend_columns, w = PANEL_W / columns;
  // The first 12 pixels of the area belong to the heading.
  int y = ed.palette_area.y + 12;
  for (int first = 0; first < n; first += columns) {
    int h = 0;
    for (int r = first; r < first + columns && r < n; r++) {
      int entry = legend_entry_height((unsigned char)symbols[r]);
      if (entry > h) h = entry;
    }
    // The rectangle has the height of the whole row, not of the entry alone. With two columns,
    // entry 3 is found in the row that starts at 2, one column in, and is as tall as the taller of
    // entries 2 and 3.
    if (i >= first && i < first + columns) return Rect{ed.palette_area.x + (i - first) * w, y, w, h};
    y += h;
  }
  // Reached for an index past the last entry: y is then the first pixel below the legend, which is
  // how layout_areas learns its height.
  return Rect{ed.palette_area.x, y, PANEL_W, 0};
}

// Lines of problems the panel keeps room for below the legend before it puts the legend in two
// columns.
constexpr int PROBLEM_LINES_KEPT = 8;

// Stacks the panel from top to bottom, each area placed from the end of the one above, so the
// order of these steps matters. The problems come last and take whatever height remains.
void layout_areas() {
  int panel_x = ed.width - PANEL_W;
  ed.map_area = Rect{0, MENU_BAR_H, panel_x, ed.height - MENU_BAR_H - STATUS_BAR_H};
  // A short window gives the overview half the size, so that the legend and the problems fit.
  ed.overview_cell = ed.height < OVERVIEW_HALF_BELOW_H ? OVERVIEW_CELL / 2 : OVERVIEW_CELL;
  ed.overview_area = Rect{panel_x, MENU_BAR_H, MAP_CELLS * ed.overview_cell, MAP_CELLS * ed.overview_cell};
  // The 54 pixels are three rows of 18: two of tool buttons and one with the brush sizes and the
  // zoom.
  ed.tools_area = Rect{panel_x, ed.overview_area.y + ed.overview_area.h + 4, PANEL_W, 54};
  // Position and width have to be set before the loop below, because legend_row works from them;
  // the height is filled in once it has been measured.
  ed.palette_area = Rect{panel_x, ed.tools_area.y + ed.tools_area.h + 4, PANEL_W, 0};
  // Room for the heading and two rows of pictures, which at 16 to a row is 32 grounds.
  const int grounds_h = 12 + 2 * 18;
  // The loop counts in ed.legend_columns itself because legend_row and the label wrapping read it:
  // narrower columns wrap names differently, so each layout has to be measured for real.
  for (ed.legend_columns = 1;; ed.legend_columns++) {
    ed.palette_area.h = legend_row(LEGEND_ROWS_END).y - ed.palette_area.y;
    // What the problems would get with this layout, after the gap of 2, the grounds and the gap of
    // 4 that the lines below put between the areas.
    int left = ed.height - STATUS_BAR_H - (ed.palette_area.y + ed.palette_area.h + 2 + grounds_h + 4);
    // One column is kept if the title and the wanted lines fit; with text 8 high that takes 12 + 8
    // * 10 = 92 pixels. Two columns are accepted however little is left, which ends the loop.
    if (ed.legend_columns == 2 || left >= 12 + PROBLEM_LINES_KEPT * (TEXT_H + 2)) break;
  }
  ed.grounds_area = Rect{panel_x, ed.palette_area.y + ed.palette_area.h + 2, PANEL_W, grounds_h};
  int top = ed.grounds_area.y + ed.grounds_area.h + 4;
  ed.problems_area = Rect{panel_x, top, PANEL_W, ed.height - STATUS_BAR_H - top};
}

// ---- the map view ---------------------------------------------------------

static int zoom_px() { return ZOOM_PIXELS[ed.zoom]; }

// ed.view_x and ed.view_y are the world point at the map area's top left corner. The product comes
// before the division to keep the fraction: with cells 16 units wide shown at 8 pixels, 5 pixels
// in is 5 * 16 / 8 = 10 units, while dividing first would give 0.
void window_to_world(int x, int y, int *wx, int *wy) {
  *wx = ed.view_x + (x - ed.map_area.x) * CELL_SIZE / zoom_px();
  *wy = ed.view_y + (y - ed.map_area.y) * CELL_SIZE / zoom_px();
}

// Goes from window to world, then to cells, then to blocks of doc.scale cells. The result is not
// limited to the map, so a caller has to check the range before using it as an index.
void block_at(int x, int y, int *gx, int *gy) {
  int wx, wy;
  window_to_world(x, y, &wx, &wy);
  *gx = wx / CELL_SIZE / doc.scale;
  *gy = wy / CELL_SIZE / doc.scale;
}

// The reverse of window_to_world, except that world units sharing one pixel cannot be told apart
// on the way back. Points outside the view give coordinates outside the map area, and the clipping
// set in draw_map_view cuts those off.
void world_to_window(int wx, int wy, int *x, int *y) {
  *x = ed.map_area.x + (wx - ed.view_x) * zoom_px() / CELL_SIZE;
  *y = ed.map_area.y + (wy - ed.view_y) * zoom_px() / CELL_SIZE;
}

void clamp_map_view() {
  int seen_w = ed.map_area.w * CELL_SIZE / zoom_px(), seen_h = ed.map_area.h * CELL_SIZE / zoom_px();
  // Negative when the window shows more than the whole world. The lower limit is applied last for
  // that reason: with a world of 1000 and 1200 units in view, the upper limit gives -200 and the
  // lower one brings the view back to 0.
  int max_x = WORLD_SIZE - seen_w, max_y = WORLD_SIZE - seen_h;
  if (ed.view_x > max_x) ed.view_x = max_x;
  if (ed.view_y > max_y) ed.view_y = max_y;
  if (ed.view_x < 0) ed.view_x = 0;
  if (ed.view_y < 0) ed.view_y = 0;
}

// Half the visible width and height are taken off the cell's middle. Near the edge of the world
// the clamp wins, and the cell then appears off centre.
void centre_view_on_cell(int cx, int cy) {
  ed.view_x = cx * CELL_SIZE + CELL_SIZE / 2 - ed.map_area.w * CELL_SIZE / zoom_px() / 2;
  ed.view_y = cy * CELL_SIZE + CELL_SIZE / 2 - ed.map_area.h * CELL_SIZE / zoom_px() / 2;
  clamp_map_view();
}

// The world point under window point (keep_x, keep_y) stays under it.
void set_zoom(int zoom, int keep_x, int keep_y) {
  // An index past either end is ignored, leaving the view as it was.
  if (zoom < 0 || zoom >= ZOOM_COUNT) return;
  int wx, wy;
  // Has to be read before ed.zoom changes, as the conversion uses the current zoom.
  window_to_world(keep_x, keep_y, &wx, &wy);
  ed.zoom = zoom;
  // With cells of 16 units, a point 80 pixels into the map lies 160 units from the view's edge at
  // 8 pixels a cell, but 80 units at 16 pixels a cell, so the view moves 80 units right to keep
  // that point still.
  ed.view_x = wx - (keep_x - ed.map_area.x) * CELL_SIZE / zoom_px();
  ed.view_y = wy - (keep_y - ed.map_area.y) * CELL_SIZE / zoom_px();
  // At the world's edges this can shift the kept point.
  clamp_map_view();
}

static void draw_cells() {
  const Rect &a = ed.map_area;
  int z = zoom_px();
  // The division rounds down, so a cell cut by the left or top edge is included. The loops below
  // test just the upper bound and depend on the view not being negative, as clamp_map_view leaves
  // it.
  int first_x = ed.view_x / CELL_SIZE, first_y = ed.view_y / CELL_SIZE;
  // One cell more than the division gives, for the cell that the right edge cuts through; the
  // clipping trims the excess.
  int last_x = (ed.view_x + a.w * CELL_SIZE / z) / CELL_SIZE + 1;
  int last_y = (ed.view_y + a.h * CELL_SIZE / z) / CELL_SIZE + 1;
  for (int cx = first_x; cx <= last_x && cx < MAP_CELLS; cx++)
    for (int cy = first_y; cy <= last_y && cy < MAP_CELLS; cy++) {
      int x, y;
      world_to_window(cx * CELL_SIZE, cy * CELL_SIZE, &x, &y);
      // draw_sprite skips pixels in the mask colour, so the black laid down by draw_map_view shows
      // through them.
      draw_sprite(canvas, pictures[ed.zoom][picture_code(draft_cell(cx, cy))], x, y);
    }
}

static void draw_block_grid() {
  if (!ed.grid_shown) return;
  int step = doc.scale * zoom_px();
  if (step < 4) return; // a line on every pixel would hide the cells
  // One line more than there are blocks, so that the last block is closed at its far edge too. The
  // map is square, so one counter serves both directions.
  for (int g = 0; g <= doc.blocks; g++) {
    int x, y;
    world_to_window(g * doc.scale * CELL_SIZE, g * doc.scale * CELL_SIZE, &x, &y);
    vline(canvas, x, ed.map_area.y, ed.map_area.y + ed.map_area.h, colours.grid);
    hline(canvas, ed.map_area.x, y, ed.map_area.x + ed.map_area.w, colours.grid);
  }
}

static void cell_centre(int cx, int cy, int *x, int *y) {
  world_to_window(cx * CELL_SIZE + CELL_SIZE / 2, cy * CELL_SIZE + CELL_SIZE / 2, x, y);
}

// Where the document's mark k stands in cells: the middle of its block, as the compiler places it.
static void mark_cell(int gx, int gy, int *cx, int *cy) {
  *cx = gx * doc.scale + doc.scale / 2;
  *cy = gy * doc.scale + doc.scale / 2;
}

// A negative k stands for the start, which both opens and closes the lap. Nothing here checks that
// the start has been placed: draw_gaps and gap_readout test for NO_BLOCK before they ask.
static void mark_cell_of(int k, int *cx, int *cy) {
  if (k < 0) mark_cell(doc.start_gx, doc.start_gy, cx, cy);
  else mark_cell(doc.checkpoint_gx[k], doc.checkpoint_gy[k], cx, cy);
}

// The lines the computer cars drive once the rules have run; before that, the checkpoints in order.
static void draw_route() {
  // The ends of a driving line are positions of the car's top left corner; half a car is added so
  // that the line runs through its middle.
  int half = CAR_SIZE / 2;
  int drawn = 0;
  for (int i = 0; i < drive_line_count; i++) {
    const DriveLine *l = &drive_lines[i];
    if (!l->main) continue;
    int x0, y0, x1, y1;
    world_to_window(l->x0 + half, l->y0 + half, &x0, &y0);
    world_to_window(l->x1 + half, l->y1 + half, &x1, &y1);
    // A line whose target is -1 leads back to the start and gets its own colour, so the end of the
    // lap can be told from the rest.
    line(canvas, x0, y0, x1, y1, l->to == -1 ? colours.route_home : colours.route);
    drawn++;
  }
  // The plain joining of checkpoints is a fallback for when no main driving line was drawn.
  if (drawn) return;
  // Joins neighbours from checkpoint 1 on. With four checkpoints this draws 1 to 2 and 2 to 3;
  // checkpoint 0 and the start are left unjoined.
  for (int k = 1; k + 1 < doc.checkpoint_count; k++) {
    int cx0, cy0, cx1, cy1, x0, y0, x1, y1;
    mark_cell(doc.checkpoint_gx[k], doc.checkpoint_gy[k], &cx0, &cy0);
    mark_cell(doc.checkpoint_gx[k + 1], doc.checkpoint_gy[k + 1], &cx1, &cy1);
    cell_centre(cx0, cy0, &x0, &y0);
    cell_centre(cx1, cy1, &x1, &y1);
    line(canvas, x0, y0, x1, y1, colours.route);
  }
}

static void draw_marks() {
  for (int k = 0; k < doc.checkpoint_count; k++) {
    int cx, cy, x, y;
    mark_cell(doc.checkpoint_gx[k], doc.checkpoint_gy[k], &cx, &cy);
    cell_centre(cx, cy, &x, &y);
    int colour = k == ed.selected_checkpoint ? colours.highlight : colours.mark;
    circlefill(canvas, x, y, 7, colour);
    circle(canvas, x, y, 7, colours.black);
    // A background of -1 makes the text transparent, so the number does not cut a box out of the
    // circle.
    textprintf_centre_ex(canvas, font, x, y - 3, colours.black, -1, "%d", k);
  }
  if (doc.start_gx != NO_BLOCK) {
    int cx, cy, x, y;
    mark_cell(doc.start_gx, doc.start_gy, &cx, &cy);
    world_to_window(cx * CELL_SIZE, cy * CELL_SIZE, &x, &y);
    int z = zoom_px();
    // The frame runs one pixel outside the cell, leaving the ground under the start visible round
    // the letter.
    rect(canvas, x - 1, y - 1, x + z, y + z, colours.start);
    textout_centre_ex(canvas, font, "S", x + z / 2, y + z / 2 - 3, colours.black, colours.start);
    if (draft.errors == 0 || race_facts.box.x_max > race_facts.box.x_min) {
      int bx0, by0, bx1, by1;
      world_to_window(race_facts.box.x_min, race_facts.box.y_min, &bx0, &by0);
      world_to_window(race_facts.box.x_max, race_facts.box.y_max, &bx1, &by1);
      // The counts come from the draft while the marks above come from the document; the box is
      // drawn just when the draft has exactly one start and at least two checkpoints.
      if (draft.start_count == 1 && draft.checkpoint_count >= 2) rect(canvas, bx0, by0, bx1, by1, colours.start);
    }
  }
}

// The five places the race's own set-up puts the cars of a full field, numbered from the front.
static void draw_grid_places() {
  if (draft.start_count != 1) return;
  for (int k = 0; k < GRID_PLACES; k++) {
    int x0, y0, x1, y1;
    world_to_window(race_facts.grid_x[k], race_facts.grid_y[k], &x0, &y0);
    world_to_window(race_facts.grid_x[k] + CAR_SIZE, race_facts.grid_y[k] + CAR_SIZE, &x1, &y1);
    rect(canvas, x0, y0, x1 - 1, y1 - 1, colours.start);
    // The cars face up the straight.
    int mid = (x0 + x1) / 2;
    // The triangle fills about the top third of the car: 24 pixels tall gives a nose of 8. Below 8
    // pixels of width it would be a blot, so it is left out.
    if (x1 - x0 >= 8) triangle(canvas, mid, y0 + 1, x0 + 1, y0 + (y1 - y0) / 3, x1 - 2, y0 + (y1 - y0) / 3, colours.start);
    // With letters 8 pixels wide the number needs a car at least 12 pixels wide. Places count from
    // 0 in the facts and from 1 on the screen.
    if (x1 - x0 >= 3 * TEXT_W / 2) textprintf_centre_ex(canvas, font, mid, (y0 + y1) / 2 - 2, colours.start, -1, "%d", k + 1);
  }
}

static int stretch_has_problem(int from, int to) {
  for (int p = 0; p < track_problem_count; p++) {
    int f, t;
    // The direction counts: a problem from 1 to 2 does not flag a stretch from 2 to 1.
    if (problem_stretch(track_problems[p].rule, &f, &t) && f == from && t == to) return 1;
  }
  return 0;
}

// The straight distance between the middles of the two blocks, not the length of road, rounded to
// the nearest cell: 3 across and 4 down is 5, and 2 by 2 is 2.83, shown as 3.
int checkpoint_gap_cells(int from, int to) {
  int x0, y0, x1, y1;
  mark_cell_of(from, &x0, &y0);
  mark_cell_of(to, &x1, &y1);
  return (int)(hypot(x1 - x0, y1 - y0) + 0.5);
}

// A gap of exactly the maximum passes. The test uses the same rounded number that the labels show,
// so a label at the limit is not flagged for a hidden fraction.
int gap_too_far(int from, int to) {
  return checkpoint_gap_cells(from, to) > CHECKPOINT_GAP_MAX_CELLS || stretch_has_problem(from, to);
}

// The gap of each stretch of the lap in cells at its middle, in the warning colour where it is
// longer than the guide's spacing or a rule refuses its driving line.
static void draw_gaps() {
  int n = doc.checkpoint_count;
  // Shown while checkpoints are being placed or one is selected. The start has to exist because it
  // is an end of the first and last stretch.
  if ((ed.tool != TOOL_CHECKPOINT && ed.selected_checkpoint < 0) || n < 2 || doc.start_gx == NO_BLOCK) return;
  for (int k = 1; k <= n; k++) {
    // Checkpoint 0 takes no part in the stretches. With three checkpoints the loop gives start to
    // 1, 1 to 2, and 2 to start; -1 is the start as mark_cell_of reads it.
    int from = k == 1 ? -1 : k - 1, to = k == n ? -1 : k;
    int x0, y0, x1, y1, cx, cy;
    mark_cell_of(from, &cx, &cy);
    cell_centre(cx, cy, &x0, &y0);
    mark_cell_of(to, &cx, &cy);
    cell_centre(cx, cy, &x1, &y1);
    char label[16];
    snprintf(label, sizeof label, "%d", checkpoint_gap_cells(from, to));
    int w = text_length(font, label);
    int x = (x0 + x1) / 2, y = (y0 + y1) / 2;
    int flagged = gap_too_far(from, to);
    rectfill(canvas, x - w / 2 - 2, y - 6, x + w / 2 + 1, y + 5, flagged ? colours.warning : colours.black);
    textout_centre_ex(canvas, font, label, x, y - 3, colours.white, -1);
  }
}

// Width x height of the rectangle being dragged or chosen, beside its corner.
static void draw_selection_size() {
  if (!ed.has_selection) return;
  // A drag may run in any direction, and both end blocks count: from block 5 back to block 2 is a
  // width of 4.
  int w = abs(ed.selection[2] - ed.selection[0]) + 1, h = abs(ed.selection[3] - ed.selection[1]) + 1;
  char label[64];
  if (doc.scale > 1) snprintf(label, sizeof label, "%d x %d blocks (%d x %d cells)", w, h, w * doc.scale, h * doc.scale);
  else snprintf(label, sizeof label, "%d x %d cells", w, h);
  // Finds the outer edge at the corner where the drag ended. Dragging right from 2 to 5 puts the
  // label at the far side of block 5, which is edge 6; dragging left from 5 to 2 puts it at edge
  // 2.
  int gx = ed.selection[2] > ed.selection[0] ? ed.selection[2] + 1 : ed.selection[2];
  int gy = ed.selection[3] > ed.selection[1] ? ed.selection[3] + 1 : ed.selection[3];
  int x, y;
  world_to_window(gx * doc.scale * CELL_SIZE, gy * doc.scale * CELL_SIZE, &x, &y);
  int tw = text_length(font, label);
  // Slides the label back inside the map area, where the clipping would otherwise cut it off.
  if (x + tw + 6 > ed.map_area.x + ed.map_area.w) x = ed.map_area.x + ed.map_area.w - tw - 6;
  if (y + 14 > ed.map_area.y + ed.map_area.h) y = ed.map_area.y + ed.map_area.h - 14;
  rectfill(canvas, x + 2, y + 2, x + tw + 5, y + 13, colours.black);
  textout_ex(canvas, font, label, x + 4, y + 4, colours.selection, -1);
}

// Declared ahead because the paste preview needs it before its definition among the panel's
// functions.
static BITMAP *symbol_picture(int c, int zoom);

// The copied blocks drawn where a click would put them, their top-left block under the pointer.
static void draw_paste_preview() {
  if (!ed.paste_pending || !clip.width || !rect_holds(ed.map_area, mouse_x, mouse_y)) return;
  int gx0, gy0;
  block_at(mouse_x, mouse_y, &gx0, &gy0);
  int block_px = doc.scale * CELL_SIZE;
  // Blocks that would fall past the right or bottom edge of the map are left out, though the frame
  // drawn below still shows the full size of the copy.
  for (int j = 0; j < clip.height && gy0 + j < doc.blocks; j++)
    for (int i = 0; i < clip.width && gx0 + i < doc.blocks; i++) {
      BITMAP *p = symbol_picture((unsigned char)clip.symbols[j][i], ed.zoom);
      // A symbol with no picture is skipped, and the ground already drawn there stays visible.
      if (!p) continue;
      // A block at scale 3 is drawn as 9 sprites, one for each of its cells.
      for (int cy = 0; cy < doc.scale; cy++)
        for (int cx = 0; cx < doc.scale; cx++) {
          int x, y;
          world_to_window(((gx0 + i) * doc.scale + cx) * CELL_SIZE, ((gy0 + j) * doc.scale + cy) * CELL_SIZE, &x, &y);
          draw_sprite(canvas, p, x, y);
        }
    }
  int x0, y0, x1, y1;
  world_to_window(gx0 * block_px, gy0 * block_px, &x0, &y0);
  world_to_window((gx0 + clip.width) * block_px, (gy0 + clip.height) * block_px, &x1, &y1);
  rect(canvas, x0, y0, x1 - 1, y1 - 1, colours.selection);
  rect(canvas, x0 + 1, y0 + 1, x1 - 2, y1 - 2, colours.selection);
}

static void draw_selected_problem() {
  const TrackProblem *p = listed_problem(ed.selected_problem);
  // The selection may no longer name a listed problem, and a problem with a negative x has no
  // place on the map; neither draws anything.
  if (!p || p->x < 0) return;
  // The driving line the rule measured from, with the cells at its ends, over the route drawn.
  if (p->line_x0 >= 0) {
    int half = CAR_SIZE / 2, x0, y0, x1, y1;
    world_to_window(p->line_x0 + half, p->line_y0 + half, &x0, &y0);
    world_to_window(p->line_x1 + half, p->line_y1 + half, &x1, &y1);
    // Shifting sideways alone would not thicken a level line, nor shifting up and down an upright
    // one, so both are done to get a stroke of three pixels at such slopes.
    for (int d = -1; d <= 1; d++) {
      line(canvas, x0 + d, y0, x1 + d, y1, colours.warning);
      line(canvas, x0, y0 + d, x1, y1 + d, colours.warning);
    }
    int z = zoom_px();
    // Dividing and multiplying again rounds down to the corner of the cell: with cells of 16
    // units, 37 becomes 32.
    world_to_window(p->line_x0 / CELL_SIZE * CELL_SIZE, p->line_y0 / CELL_SIZE * CELL_SIZE, &x0, &y0);
    world_to_window(p->line_x1 / CELL_SIZE * CELL_SIZE, p->line_y1 / CELL_SIZE * CELL_SIZE, &x1, &y1);
    rect(canvas, x0 - 1, y0 - 1, x0 + z, y0 + z, colours.warning);
    rect(canvas, x1 - 1, y1 - 1, x1 + z, y1 + z, colours.warning);
  }
  int x, y;
  // The problem's place is in cells, unlike the ends of its driving line, which are in world
  // units.
  world_to_window(p->x * CELL_SIZE, p->y * CELL_SIZE, &x, &y);
  int z = zoom_px();
  // Three nested frames that leave two pixels clear round the cell, so that the ground at fault
  // stays readable.
  for (int r = 0; r < 3; r++) rect(canvas, x - 3 - r, y - 3 - r, x + z + 2 + r, y + z + 2 + r, colours.warning);
}

static void draw_selection() {
  if (!ed.has_selection) return;
  int x0, y0, x1, y1;
  // The selection keeps the corners in the order they were dragged; they are sorted here so that
  // the far edge can be found by adding one block.
  int gx0 = ed.selection[0] < ed.selection[2] ? ed.selection[0] : ed.selection[2];
  int gx1 = ed.selection[0] < ed.selection[2] ? ed.selection[2] : ed.selection[0];
  int gy0 = ed.selection[1] < ed.selection[3] ? ed.selection[1] : ed.selection[3];
  int gy1 = ed.selection[1] < ed.selection[3] ? ed.selection[3] : ed.selection[1];
  world_to_window(gx0 * doc.scale * CELL_SIZE, gy0 * doc.scale * CELL_SIZE, &x0, &y0);
  world_to_window((gx1 + 1) * doc.scale * CELL_SIZE, (gy1 + 1) * doc.scale * CELL_SIZE, &x1, &y1);
  rect(canvas, x0, y0, x1 - 1, y1 - 1, colours.selection);
  rect(canvas, x0 + 1, y0 + 1, x1 - 2, y1 - 2, colours.selection);
}

// The brush's reach under the pointer, in blocks.
static void draw_pointer_outline() {
  if (!rect_holds(ed.map_area, mouse_x, mouse_y)) return;
  int wx, wy;
  window_to_world(mouse_x, mouse_y, &wx, &wy);
  int block_px = doc.scale * CELL_SIZE;
  int gx = wx / block_px, gy = wy / block_px;
  // The brush and line tools use the brush size; for the other tools the outline is a single
  // block.
  int size = ed.tool == TOOL_BRUSH || ed.tool == TOOL_LINE ? BRUSH_SIZES[ed.brush] : 1;
  // An odd size is centred on the pointer's block; an even one reaches one block further right and
  // down. Size 4 at block 10 has low = 1 and covers blocks 9 to 12.
  int low = (size - 1) / 2;
  int x0, y0, x1, y1;
  world_to_window((gx - low) * block_px, (gy - low) * block_px, &x0, &y0);
  world_to_window((gx - low + size) * block_px, (gy - low + size) * block_px, &x1, &y1);
  rect(canvas, x0, y0, x1 - 1, y1 - 1, colours.white);
}

static void draw_map_view() {
  const Rect &a = ed.map_area;
  // The layers below do not check their own coordinates, so this clipping is what keeps them off
  // the panel and the bars. Later calls draw over earlier ones: marks cover the route, and the
  // selected problem covers both.
  set_clip_rect(canvas, a.x, a.y, a.x + a.w - 1, a.y + a.h - 1);
  rectfill(canvas, a.x, a.y, a.x + a.w - 1, a.y + a.h - 1, colours.black);
  draw_cells();
  draw_block_grid();
  draw_route();
  draw_grid_places();
  draw_marks();
  draw_gaps();
  draw_check_paths();
  draw_paste_preview();
  draw_selection();
  draw_selection_size();
  draw_selected_problem();
  draw_pointer_outline();
  // Without this the panel, menus and status drawn next would be clipped away.
  set_clip_rect(canvas, 0, 0, canvas->w - 1, canvas->h - 1);
}

// ---- the panel ------------------------------------------------------------

static void draw_overview() {
  const Rect &a = ed.overview_area;
  for (int cx = 0; cx < MAP_CELLS; cx++)
    for (int cy = 0; cy < MAP_CELLS; cy++) {
      int x = a.x + cx * ed.overview_cell, y = a.y + cy * ed.overview_cell;
      rectfill(canvas, x, y, x + ed.overview_cell - 1, y + ed.overview_cell - 1,
               overview_colour[picture_code(draft_cell(cx, cy))]);
    }
  for (int k = 0; k < doc.checkpoint_count; k++) {
    int cx, cy;
    mark_cell(doc.checkpoint_gx[k], doc.checkpoint_gy[k], &cx, &cy);
    circlefill(canvas, a.x + cx * ed.overview_cell, a.y + cy * ed.overview_cell, 2, colours.mark);
  }
  int seen_w = ed.map_area.w * CELL_SIZE / zoom_px(), seen_h = ed.map_area.h * CELL_SIZE / zoom_px();
  // Turns world units into overview pixels. With cells of 16 units and 3 pixels a cell, a view at
  // 160 starts 30 pixels in.
  int x0 = a.x + ed.view_x * ed.overview_cell / CELL_SIZE, y0 = a.y + ed.view_y * ed.overview_cell / CELL_SIZE;
  int x1 = a.x + (ed.view_x + seen_w) * ed.overview_cell / CELL_SIZE, y1 = a.y + (ed.view_y + seen_h) * ed.overview_cell / CELL_SIZE;
  // A window that sees past the end of the world would otherwise push the frame out of the
  // overview.
  if (x1 > a.x + a.w - 1) x1 = a.x + a.w - 1;
  if (y1 > a.y + a.h - 1) y1 = a.y + a.h - 1;
  rect(canvas, x0, y0, x1, y1, colours.white);
}

static void draw_button(int x, int y, int w, const char *label, int active) {
  // The fill stops one pixel short of the button's width, which leaves a gap between neighbours.
  rectfill(canvas, x, y, x + w - 2, y + 15, active ? colours.highlight : colours.panel_light);
  textout_centre_ex(canvas, font, label, x + w / 2, y + 4, active ? colours.black : colours.text, -1);
}

// Where tool t's button is: four on the first row, three on the second beside the grid switch.
Rect tool_button(int t) {
  const Rect &a = ed.tools_area;
  int w = a.w / 4;
  // Tool 5 goes to the second row, one column in. draw_tools and hover_text both use this
  // rectangle, so moving a button here moves its hint as well.
  return t < 4 ? Rect{a.x + t * w, a.y, w, 16} : Rect{a.x + (t - 4) * w, a.y + 18, w, 16};
}

Rect grid_button() { return Rect{ed.tools_area.x + 3 * (ed.tools_area.w / 4), ed.tools_area.y + 18, ed.tools_area.w / 4, 16}; }

// The first 48 pixels of the row are left for the word "Brush".
Rect brush_button(int b) { return Rect{ed.tools_area.x + 48 + b * 28, ed.tools_area.y + 36, 28, 16}; }

static void draw_tools() {
  const Rect &a = ed.tools_area;
  for (int t = 0; t < TOOL_COUNT; t++) {
    Rect r = tool_button(t);
    draw_button(r.x, r.y, r.w, TOOL_NAMES[t], ed.tool == t);
  }
  Rect g = grid_button();
  draw_button(g.x, g.y, g.w, "Grid", ed.grid_shown);
  textout_ex(canvas, font, "Brush", a.x + 2, a.y + 40, colours.text, -1);
  for (int b = 0; b < BRUSH_SIZE_COUNT; b++) {
    char label[4];
    snprintf(label, sizeof label, "%d", BRUSH_SIZES[b]);
    Rect r = brush_button(b);
    draw_button(r.x, r.y, r.w, label, ed.brush == b);
  }
  char zoom[32];
  snprintf(zoom, sizeof zoom, "Zoom %d px/cell", zoom_px());
  textout_ex(canvas, font, zoom, a.x + a.w - 2 - text_length(font, zoom), a.y + 40, colours.text, -1);
}

static BITMAP *symbol_picture(int c, int zoom) {
  int meaning = symbol_meaning(c);
  // Road has no single cell code, as its kerbs depend on the ground around it, so plain road
  // stands in for it in the legend and the paste preview.
  int code = meaning == SYMBOL_ROAD ? ROAD_PLAIN : meaning;
  // A meaning that is no cell code gives NULL, which callers have to test before drawing.
  if (code < 0 || code >= CELL_KIND_COUNT) return NULL;
  return pictures[zoom][code];
}

static void draw_palette() {
  const Rect &a = ed.palette_area;
  textout_ex(canvas, font, "Legend (click to paint with it)", a.x + 2, a.y, colours.dim_text, -1);
  char symbols[256];
  int n = legend_symbols(symbols, sizeof symbols);
  for (int i = 0; i < n; i++) {
    int c = (unsigned char)symbols[i];
    Rect r = legend_row(i);
    int x = r.x, y = r.y;
    if (c == ed.symbol) rectfill(canvas, x, y - 1, x + r.w - 2, y + r.h - 2, colours.highlight);
    BITMAP *p = symbol_picture(c, 1);
    // A symbol without a picture gets a square in the warning colour, so the entry can still be
    // seen and chosen.
    if (p) draw_sprite(canvas, p, x + 1, y);
    else rectfill(canvas, x + 1, y, x + 16, y + 15, colours.warning);
    char lines[LEGEND_MAX_LINES][LEGEND_LINE_SIZE];
    // The same wrapping that legend_row measured, so the lines fit the height of the row.
    int count = legend_label_lines(c, lines, LEGEND_MAX_LINES);
    // A single line sits in the middle of the picture's height.
    int top = count == 1 ? y + 4 : y + 1;
    for (int l = 0; l < count; l++)
      textout_ex(canvas, font, lines[l], x + 20, top + l * (TEXT_H + 1), c == ed.symbol ? colours.black : colours.text,
                 -1);
  }
}

// Lists the kinds meant for the legend that no symbol there stands for, in order of code. Adding
// one moves the later ones up a place, so an index into this list holds just until the legend
// changes.
int ground_codes_missing(int *codes, int max) {
  int n = 0;
  for (int code = 0; code < CELL_KIND_COUNT && n < max; code++) {
    if (!cell_kind(code)->in_legend) continue;
    char symbols[256];
    int count = legend_symbols(symbols, sizeof symbols), found = 0;
    for (int i = 0; i < count; i++) found |= symbol_meaning((unsigned char)symbols[i]) == code;
    if (!found) codes[n++] = code;
  }
  return n;
}

static void draw_grounds() {
  const Rect &a = ed.grounds_area;
  textout_ex(canvas, font, "Add a ground to the legend:", a.x + 2, a.y, colours.dim_text, -1);
  int codes[CELL_KIND_COUNT];
  int n = ground_codes_missing(codes, CELL_KIND_COUNT);
  for (int i = 0; i < n; i++) {
    // Rows of 16, as ground_picture_under assumes: entry 18 is the third picture of the second
    // row.
    int x = a.x + 2 + (i % 16) * 18, y = a.y + 12 + (i / 16) * 18;
    draw_sprite(canvas, pictures[1][codes[i]], x, y);
  }
}

// Problems and warnings share one numbering: problems count from 0, warnings from FIRST_WARNING. A
// number outside both lists gives NULL, so a stale selection is harmless to look up. The result
// points into the list itself and is not a copy.
const TrackProblem *listed_problem(int owner) {
  if (owner >= 0 && owner < track_problem_count) return &track_problems[owner];
  if (owner >= FIRST_WARNING && owner < FIRST_WARNING + track_warning_count) return &track_warnings[owner - FIRST_WARNING];
  return NULL;
}

// Fills two arrays in step: the text of each line, and the number of the problem it belongs to, so
// that a wrapped problem can be recognised from whichever of its lines is touched.
int problem_list_lines(int *owner, char lines[][PANEL_W / TEXT_W + 1], int max) {
  const int width = PANEL_W / TEXT_W - 1;
  int n = 0;
  for (int i = 0; i < track_problem_count + track_warning_count && n < max; i++) {
    int who = i < track_problem_count ? i : FIRST_WARNING + i - track_problem_count;
    const TrackProblem *p = listed_problem(who);
    char place[48], text[PROBLEM_TEXT_SIZE + 64];
    describe_problem_place(p, place, sizeof place);
    snprintf(text, sizeof text, "%s: %s", place, p->rule);
    // Words wrapped to the panel, the later lines indented.
    int count = wrap_text(text, width, 2, lines[n], PANEL_W / TEXT_W + 1, max - n);
    for (int l = 0; l < count; l++) owner[n++] = who;
  }
  return n;
}

// The check's report first while it is shown, then the problems.
static void draw_problems() {
  // A copy on purpose: the report pushes the list down below, and through a reference that would
  // move the real area further on each frame.
  Rect a = ed.problems_area;
  static char report[64][PANEL_W / TEXT_W + 1];
  int lines = check_report_lines(report, 64);
  for (int i = 0; i < lines; i++)
    textout_ex(canvas, font, report[i], a.x + 2, a.y + i * (TEXT_H + 2),
               i == 0 ? (check_all_finished() ? colours.good : colours.warning) : colours.text, -1);
  if (lines) {
    a.y += lines * (TEXT_H + 2) + 6;
    a.h -= lines * (TEXT_H + 2) + 6;
  }
  // Kept because the list's top changes with the length of the report; the first line of the list
  // is 12 pixels below it, under the title.
  ed.problem_list_top = a.y;
  static int owner[512];
  static char text[512][PANEL_W / TEXT_W + 1];
  int n = problem_list_lines(owner, text, 512);
  char title[64];
  // With no warnings the chosen format has no conversions, and the arguments that follow are
  // ignored.
  if (ed.problems == 0)
    snprintf(title, sizeof title, track_warning_count ? "No problems; %d warning%s" : "No problems: ready to export",
             track_warning_count, track_warning_count == 1 ? "" : "s");
  else snprintf(title, sizeof title, "Problems: %d (click one to see it)", ed.problems);
  textout_ex(canvas, font, title, a.x + 2, a.y, ed.problems ? colours.warning : colours.good, -1);
  if (!n) return;
  // Whole lines that fit under the title: an area of 112 pixels with text 8 high holds 10.
  int shown = (a.h - 12) / (TEXT_H + 2);
  // The list can shrink while it is scrolled down; this keeps at least its last line in view.
  if (ed.problem_scroll > n - 1) ed.problem_scroll = n > 0 ? n - 1 : 0;
  for (int i = 0; i < shown && ed.problem_scroll + i < n; i++) {
    int l = ed.problem_scroll + i;
    int y = a.y + 12 + i * (TEXT_H + 2);
    if (owner[l] == ed.selected_problem) rectfill(canvas, a.x, y - 1, a.x + a.w - 1, y + TEXT_H, colours.panel_light);
    textout_ex(canvas, font, text[l], a.x + 2, y, owner[l] >= FIRST_WARNING ? colours.highlight : colours.text, -1);
  }
}

static void draw_panel() {
  rectfill(canvas, ed.width - PANEL_W, MENU_BAR_H, ed.width - 1, ed.height - STATUS_BAR_H - 1, colours.panel);
  draw_overview();
  draw_tools();
  draw_palette();
  draw_grounds();
  draw_problems();
}

// ---- menus, status and help -----------------------------------------------

static int menu_title_x(int m) {
  int x = 4;
  for (int i = 0; i < m; i++) x += (int)strlen(MENU_TITLES[i]) * TEXT_W + 16;
  return x;
}

int menu_at(int x) {
  for (int m = 0; m < MENU_COUNT; m++) {
    // Each title reaches 6 pixels to either side, so 4 of the 16 pixels between two titles belong
    // to neither.
    int left = menu_title_x(m) - 6, right = menu_title_x(m) + (int)strlen(MENU_TITLES[m]) * TEXT_W + 6;
    if (x >= left && x < right) return m;
  }
  return -1;
}

// The entries of menu m in the order of ACTIONS, with actions[n] and rects[n] describing the same
// row.
int menu_entries(int m, int *actions, Rect *rects, int max) {
  int n = 0;
  for (int i = 0; i < ACTION_COUNT && n < max; i++) {
    if (ACTIONS[i].menu != m) continue;
    actions[n] = i;
    rects[n] = Rect{menu_title_x(m) - 6, MENU_BAR_H + n * 14, 320, 14};
    n++;
  }
  return n;
}

static void draw_menus() {
  rectfill(canvas, 0, 0, ed.width - 1, MENU_BAR_H - 1, colours.panel_light);
  for (int m = 0; m < MENU_COUNT; m++) {
    int x = menu_title_x(m);
    if (m == ed.open_menu) rectfill(canvas, x - 6, 0, x + (int)strlen(MENU_TITLES[m]) * TEXT_W + 5, MENU_BAR_H - 1, colours.highlight);
    textout_ex(canvas, font, MENU_TITLES[m], x, 4, m == ed.open_menu ? colours.black : colours.text, -1);
  }
  if (ed.open_menu < 0) return;
  int actions[64];
  Rect rects[64];
  int n = menu_entries(ed.open_menu, actions, rects, 64);
  // The frame below needs a first and a last entry.
  if (!n) return;
  rectfill(canvas, rects[0].x, rects[0].y, rects[0].x + rects[0].w, rects[n - 1].y + rects[n - 1].h, colours.panel);
  rect(canvas, rects[0].x, rects[0].y, rects[0].x + rects[0].w, rects[n - 1].y + rects[n - 1].h, colours.white);
  for (int i = 0; i < n; i++) {
    const EditorAction *a = &ACTIONS[actions[i]];
    const Rect &r = rects[i];
    int hover = rect_holds(r, mouse_x, mouse_y);
    if (hover) rectfill(canvas, r.x + 1, r.y + 1, r.x + r.w - 1, r.y + r.h - 1, colours.highlight);
    textout_ex(canvas, font, a->label, r.x + 6, r.y + 3, hover ? colours.black : colours.text, -1);
    char keys[64] = "";
    key_text(a->key, a->shifts, keys, sizeof keys);
    if (a->key2) {
      size_t used = strlen(keys);
      snprintf(keys + used, sizeof keys - used, ", ");
      // Starts over the closing zero of the separator. If the first key takes 6 characters, the
      // comma and space fill bytes 6 and 7, and the second key goes in from 8 with 56 bytes left.
      key_text(a->key2, a->shifts2, keys + used + 2, (int)(sizeof keys - used - 2));
    }
    textout_right_ex(canvas, font, keys, r.x + r.w - 6, r.y + 3, hover ? colours.black : colours.dim_text, -1);
  }
}

// What the ground under the pointer is: its cell and block, the legend's symbol and name there,
// and the code the map holds.
static void describe_pointer(char *text, int size) {
  text[0] = '\0';
  int wx, wy;
  // Both tests are needed: a large window shows map area beyond the edge of the world, where there
  // is no cell to read. The second also fills wx and wy.
  if (!rect_holds(ed.map_area, mouse_x, mouse_y) || !pointer_on_world(&wx, &wy)) return;
  int cx = wx / CELL_SIZE, cy = wy / CELL_SIZE, gx = cx / doc.scale, gy = cy / doc.scale;
  int code = draft_cell(cx, cy), c = ground_at(gx, gy);
  char name[KEPT_LINE_SIZE] = "", what[48];
  if (c) ground_name(c, name, sizeof name);
  // The distance from the first marker is the checkpoint's number, so CELL_MARKER_FIRST + 3 reads
  // as checkpoint 3.
  if (code >= CELL_MARKER_FIRST) snprintf(what, sizeof what, "checkpoint %d", code - CELL_MARKER_FIRST);
  else if (code == CELL_START) snprintf(what, sizeof what, "start line");
  else if (code >= CELL_ROAD_FIRST && code <= CELL_ROAD_LAST) snprintf(what, sizeof what, "road");
  else snprintf(what, sizeof what, "%s", cell_code_name(code));
  snprintf(text, size, "cell (%d, %d) block (%d, %d): '%c' %s, code %d %s", cx, cy, gx, gy, c ? c : ' ', name, code,
           what);
}

void gap_readout(int k, char *text, int size) {
  int n = doc.checkpoint_count;
  text[0] = '\0';
  // Turns away -1, meaning none selected, and also checkpoint 0, which has no stretch of its own.
  // The text is then empty and the status bar skips it.
  if (k < 1 || k >= n || doc.start_gx == NO_BLOCK) return;
  // With four checkpoints, checkpoint 3 is measured from 2 and on to the start, and checkpoint 1
  // from the start and on to 2.
  int before = k == 1 ? -1 : k - 1, after = k + 1 == n ? -1 : k + 1;
  char from[16], to[16];
  snprintf(from, sizeof from, before < 0 ? "the start" : "%d", before);
  snprintf(to, sizeof to, after < 0 ? "the start" : "%d", after);
  snprintf(text, size, "checkpoint %d: %d cells from %s%s, %d to %s%s", k, checkpoint_gap_cells(before, k), from,
           gap_too_far(before, k) ? " (too far)" : "", checkpoint_gap_cells(k, after), to,
           gap_too_far(k, after) ? " (too far)" : "");
}

// The status bar: the file, the ground under the pointer, the selected checkpoint's gaps and the
// last message, as many of them whole as it has room for; the rest are shown whole in a band above
// it, wrapped.
static void draw_status() {
  int y = ed.height - STATUS_BAR_H;
  rectfill(canvas, 0, y, ed.width - 1, ed.height - 1, colours.panel_light);
  char file[FILE_NAME_SIZE + 4], where[KEPT_LINE_SIZE + 96], gaps[128];
  snprintf(file, sizeof file, "%s%s", doc.path[0] ? base_name(doc.path) : "(new track)", doc.modified ? " *" : "");
  describe_pointer(where, sizeof where);
  gap_readout(ed.selected_checkpoint, gaps, sizeof gaps);
  // The order is also the priority for space in the bar.
  const char *parts[4] = {file, where, gaps, ed.message};
  static char bar[MAX_WINDOW_W / TEXT_W + 1], rest[FILE_NAME_SIZE + sizeof ed.message + 320];
  int fits = (ed.width - 8) / TEXT_W, used = 0, left = 0;
  bar[0] = rest[0] = '\0';
  for (const char *part : parts) {
    int length = (int)strlen(part);
    if (!length) continue;
    // Once one part has gone to the band, those after it follow even if they would fit, which
    // keeps the order. With room for 40, a file name of 12 and a description of 30 need 44 with
    // the gap, so the description and what comes after it move up.
    if (!left && used + length + (used ? 2 : 0) <= fits) {
      used += snprintf(bar + used, sizeof bar - used, "%s%s", used ? "  " : "", part);
    } else {
      left += snprintf(rest + left, sizeof rest - left, "%s%s", left ? "  " : "", part);
      // snprintf returns the length it wanted to write, not what it wrote. Without this, left
      // could pass the end of the buffer, and the size worked out for the next part would wrap to
      // a huge number.
      if (left >= (int)sizeof rest) left = (int)sizeof rest - 1;
    }
  }
  textout_ex(canvas, font, bar, 4, y + 4, colours.text, -1);
  if (!left) return;
  static char band[16][MAX_WINDOW_W / TEXT_W + 1];
  // Wrapped to the map's width, so that the band covers part of the map but not the panel.
  int count = wrap_text(rest, (ed.map_area.w - 8) / TEXT_W, 2, band[0], sizeof band[0], 16);
  int top = y - count * (TEXT_H + 3) - 3;
  rectfill(canvas, 0, top, ed.map_area.w - 1, y - 1, colours.black);
  for (int l = 0; l < count; l++) textout_ex(canvas, font, band[l], 4, top + 3 + l * (TEXT_H + 3), colours.white, -1);
}

// The world point is written even when the answer is 0, so callers have to test the result before
// using it.
int pointer_on_world(int *wx, int *wy) {
  window_to_world(mouse_x, mouse_y, wx, wy);
  return *wx >= 0 && *wy >= 0 && *wx < WORLD_SIZE && *wy < WORLD_SIZE;
}

// ---- names under the pointer ----------------------------------------------

int legend_entry_under(int x, int y) {
  if (!rect_holds(ed.palette_area, x, y)) return -1;
  char symbols[256];
  int n = legend_symbols(symbols, sizeof symbols);
  // An entry's rectangle is as tall as its row, so the space under a short name still counts as
  // that entry.
  for (int i = 0; i < n; i++)
    if (rect_holds(legend_row(i), x, y)) return (unsigned char)symbols[i];
  return -1;
}

int ground_picture_under(int x, int y) {
  const Rect &a = ed.grounds_area;
  // The heading and the left margin are ruled out before the divisions, which round towards zero
  // and would count a point just above the pictures as the first row.
  if (!rect_holds(a, x, y) || y < a.y + 12 || x < a.x + 2) return -1;
  int codes[CELL_KIND_COUNT];
  int n = ground_codes_missing(codes, CELL_KIND_COUNT);
  int column = (x - a.x - 2) / 18;
  // Past the sixteenth column the index would run on into the next row: column 17 of the first row
  // would name the second picture of the second.
  if (column >= 16) return -1;
  int i = ((y - a.y - 12) / 18) * 16 + column;
  return i < n ? codes[i] : -1;
}

// The name of what is under the pointer in the panel, with its key; 0 when nothing there has one.
static int hover_text(char *text, int size) {
  int x = mouse_x, y = mouse_y;
  char keys[32];
  for (int t = 0; t < TOOL_COUNT; t++)
    if (rect_holds(tool_button(t), x, y)) {
      tool_key_text(t, keys, sizeof keys);
      snprintf(text, size, "%s (%s): %s", TOOL_NAMES[t], keys, TOOL_HINTS[t]);
      return 1;
    }
  if (rect_holds(grid_button(), x, y)) {
    snprintf(text, size, "Grid (G): the lines between blocks on or off");
    return 1;
  }
  for (int b = 0; b < BRUSH_SIZE_COUNT; b++)
    if (rect_holds(brush_button(b), x, y)) {
      snprintf(text, size, "Brush size %d (%d): %d x %d blocks", BRUSH_SIZES[b], BRUSH_SIZES[b], BRUSH_SIZES[b],
               BRUSH_SIZES[b]);
      return 1;
    }
  int c = legend_entry_under(x, y);
  if (c >= 0) {
    char name[KEPT_LINE_SIZE];
    ground_name(c, name, sizeof name);
    int meaning = symbol_meaning(c);
    // Road and unknown symbols are settled first, since their meanings are not cell codes that
    // could be named.
    if (meaning == SYMBOL_ROAD) snprintf(text, size, "'%c' %s: road, kerbs laid where it meets other ground", c, name);
    else if (meaning == SYMBOL_UNKNOWN) snprintf(text, size, "'%c' %s: not a ground the compiler knows", c, name);
    else snprintf(text, size, "'%c' %s: code %d, %s", c, name, meaning, cell_code_name(meaning));
    return 1;
  }
  int code = ground_picture_under(x, y);
  if (code >= 0) {
    snprintf(text, size, "%s (code %d): click to add it to the legend", cell_code_name(code), code);
    return 1;
  }
  if (rect_holds(ed.overview_area, x, y)) {
    snprintf(text, size, "The whole map: click or drag to move the view");
    return 1;
  }
  return 0;
}

// The name under the pointer in a box beside it, kept inside the window.
static void draw_hover() {
  char text[KEPT_LINE_SIZE + 128];
  // An open menu hides the box, which would otherwise cover the entries being read.
  if (ed.open_menu >= 0 || !hover_text(text, sizeof text)) return;
  // Wider than the window, the text takes more lines.
  static char lines[8][MAX_WINDOW_W / TEXT_W + 1];
  int count = wrap_text(text, (ed.width - 16) / TEXT_W, 2, lines[0], sizeof lines[0], 8), w = 0;
  for (int l = 0; l < count; l++)
    if (text_length(font, lines[l]) > w) w = text_length(font, lines[l]);
  w += 8;
  int h = count * (TEXT_H + 2) + 4;
  int x = mouse_x + 12, y = mouse_y + 16;
  // The right edge is dealt with first and the left last, so a box that cannot fit still shows the
  // start of its text.
  if (x + w > ed.width) x = ed.width - w;
  if (x < 0) x = 0;
  // Moves above the pointer instead of sliding up, which would put the box under the arrow and
  // hide what it names.
  if (y + h > ed.height) y = mouse_y - h - 2;
  rectfill(canvas, x, y, x + w - 1, y + h - 1, colours.white);
  rect(canvas, x, y, x + w - 1, y + h - 1, colours.black);
  for (int l = 0; l < count; l++) textout_ex(canvas, font, lines[l], x + 4, y + 3 + l * (TEXT_H + 2), colours.black, -1);
}

// Every message since the editor started, the newest at the foot of the page, with its time.
static void draw_message_log() {
  clear_to_color(canvas, colours.panel);
  int x = 16, y = 12;
  textout_ex(canvas, font, "Messages since the editor started (any key or click closes this page)", x, y,
             colours.highlight, -1);
  // Ten characters of each row are set aside for the time.
  const int top = y + 20, width = (ed.width - 2 * x) / TEXT_W - 10;
  int bottom = ed.height - 12 - TEXT_H;
  // The log is a ring that keeps the last MESSAGE_LOG_SIZE messages. If it held 100 and 130 had
  // been said, the oldest left would be message 30, and the newest, 129, would sit in slot 29.
  int first = messages_said > MESSAGE_LOG_SIZE ? messages_said - MESSAGE_LOG_SIZE : 0;
  for (int i = messages_said - 1; i >= first && bottom >= top; i--) {
    const LoggedMessage *m = &message_log[i % MESSAGE_LOG_SIZE];
    // A long message takes as many lines as it needs, the time on its first.
    int length = (int)strlen(m->text), lines = length ? (length + width - 1) / width : 1;
    // Drawn from the bottom up, so a message's last line comes first and its first line, with the
    // time, ends on top. A message of 25 characters at width 10 takes 3 lines; an empty one still
    // takes 1. Older messages stop when the page is full.
    for (int l = lines - 1; l >= 0 && bottom >= top; l--, bottom -= TEXT_H + 3) {
      if (l == 0) textout_ex(canvas, font, m->time, x, bottom, colours.dim_text, -1);
      textprintf_ex(canvas, font, x + 10 * TEXT_W, bottom, colours.text, -1, "%.*s", width, m->text + l * width);
    }
  }
  if (!messages_said) textout_ex(canvas, font, "Nothing said yet.", x, top, colours.text, -1);
}

// Every action with its keys, and what the mouse does, over the whole window.
static void draw_help() {
  clear_to_color(canvas, colours.panel);
  int x = 16, y = 12;
  textout_ex(canvas, font, "gridrush-edit: keys and mouse (any key or click closes this page)", x, y, colours.highlight, -1);
  y += 20;
  static const char *const MOUSE_HELP[] = {
      "Left button on the map: use the tool (paint, draw a line or rectangle, fill, place).",
      "Right button drag or middle drag: scroll the map.  Wheel: scroll; Shift+wheel: sideways;",
      "  Ctrl+wheel: zoom.  Arrow keys scroll too.  Click the overview to move the view there.",
      "Checkpoint tool: click places the next number; Shift+click inserts where the route needs",
      "  it (the rest are renumbered); drag one to move it; right click deletes it.",
      "Select tool: drag a rectangle, Ctrl+C copies it; after Ctrl+V the copy follows the pointer",
      "  and a click puts it down (Esc or the right button cancels).  Alt+click picks a ground.",
      "Legend: click a ground to paint with it; click a picture under it to add that ground.",
      "Problems: every rule the track breaks; click one to see its place.  Export needs none.",
      "Drive (F5): Left and Right steer, Enter accelerates (let go to slow down), Esc ends it.",
      "Files: Save As and Export ask before replacing a file.  Ended from outside (a signal),",
      "  the editor keeps unsaved changes in NAME~recovered beside the file (untitled.txt~recovered",
      "  for a new track) and offers them the next time that file is opened.",
  };
  for (const char *line : MOUSE_HELP) {
    textout_ex(canvas, font, line, x, y, colours.text, -1);
    y += 11;
  }
  y += 8;
  int column_y = y, column = 0, label_width = 0;
  // The key column starts after the longest label, so that no label runs into it.
  for (int i = 0; i < ACTION_COUNT; i++)
    if ((int)strlen(ACTIONS[i].label) > label_width) label_width = (int)strlen(ACTIONS[i].label);
  for (int m = 0; m < MENU_COUNT; m++) {
    // Tested between menus, so a menu is not split at this point; the next one starts at the top
    // of a new column, half a window further right.
    if (y > ed.height - 80) {
      column++;
      y = column_y;
    }
    int cx = x + column * (ed.width / 2);
    textout_ex(canvas, font, MENU_TITLES[m], cx, y, colours.highlight, -1);
    y += 11;
    for (int i = 0; i < ACTION_COUNT; i++) {
      if (ACTIONS[i].menu != m) continue;
      char keys[64] = "";
      key_text(ACTIONS[i].key, ACTIONS[i].shifts, keys, sizeof keys);
      if (ACTIONS[i].key2) {
        size_t used = strlen(keys);
        snprintf(keys + used, sizeof keys - used, ", ");
        key_text(ACTIONS[i].key2, ACTIONS[i].shifts2, keys + used + 2, (int)(sizeof keys - used - 2));
      }
      // The label is padded to the longest one, which lines up the keys in a font of fixed width.
      textprintf_ex(canvas, font, cx + 8, y, colours.text, -1, "%-*s %s", label_width, ACTIONS[i].label, keys);
      y += 10;
    }
    y += 6;
  }
}

void draw_editor() {
  // Help and the log replace the whole editor page, and help wins when both are set.
  if (ed.help_shown) {
    draw_help();
  } else if (ed.log_shown) {
    draw_message_log();
  } else {
    clear_to_color(canvas, colours.panel);
    draw_map_view();
    draw_panel();
    draw_status();
    // The menus come after the map and panel because an open one hangs down over them; the hover
    // box follows so that nothing but the pointer covers it.
    draw_menus();
    draw_hover();
  }
  // The pointer: an arrow drawn by the editor, so that screenshots show it too.
  int x = mouse_x, y = mouse_y;
  triangle(canvas, x, y, x, y + 12, x + 8, y + 9, colours.white);
  line(canvas, x, y, x, y + 12, colours.black);
  line(canvas, x, y, x + 8, y + 9, colours.black);
  // One copy of the finished frame, so the screen does not show the steps of drawing it.
  blit(canvas, screen, 0, 0, 0, 0, canvas->w, canvas->h);
}
