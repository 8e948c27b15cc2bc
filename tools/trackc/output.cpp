// The compiled track: the map file the game loads, and a picture of it for track authors.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <allegro.h>

#include "race/race.h"
#include "tools/trackc/trackc.h"

// Preview: pixels per cell, and a strip above the map for the title.
constexpr int PREVIEW_CELL = 4;
constexpr int PREVIEW_HEADER = 20;
constexpr int PREVIEW_DEPTH = 24;

// The map file's bytes: signature, version and cells.
static const unsigned char *map_file_bytes() {
  static unsigned char bytes[MAP_FILE_SIZE];
  memcpy(bytes, MAP_SIGNATURE, MAP_SIGNATURE_SIZE);
  for (int b = 0; b < 4; b++) bytes[MAP_SIGNATURE_SIZE + b] = (unsigned char)((unsigned)MAP_VERSION >> (8 * b));
  memcpy(bytes + MAP_HEADER_SIZE, draft.cells, MAP_BYTES);
  return bytes;
}

int write_track_map(const char *path, char *why, int why_size) {
  return write_file_safely(path, map_file_bytes(), MAP_FILE_SIZE, why, why_size);
}

static int rgb(int r, int g, int b) { return makecol_depth(PREVIEW_DEPTH, r, g, b); }

// Each kind in the colour of its look: the grounds as their pictures show them, so that a
// preview shows the track's setting.
static int cell_colour(int code) {
  const CellColour &look = cell_kind(code)->look;
  return rgb(look.r, look.g, look.b);
}

static void draw_cell(BITMAP *bmp, int x, int y) {
  int code = draft_cell(x, y);
  int left = x * PREVIEW_CELL, top = PREVIEW_HEADER + y * PREVIEW_CELL;
  int right = left + PREVIEW_CELL - 1, bottom = top + PREVIEW_CELL - 1;
  rectfill(bmp, left, top, right, bottom, cell_colour(code));
  int kerb = rgb(230, 40, 40);
  int kerbs = cell_kind(code)->kerbs;
  if (kerbs & KERB_N) hline(bmp, left, top, right, kerb);
  if (kerbs & KERB_S) hline(bmp, left, bottom, right, kerb);
  if (kerbs & KERB_E) vline(bmp, right, top, bottom, kerb);
  if (kerbs & KERB_W) vline(bmp, left, top, bottom, kerb);
}

static int preview_x(int world_x) { return world_x * PREVIEW_CELL / CELL_SIZE; }
static int preview_y(int world_y) { return PREVIEW_HEADER + world_y * PREVIEW_CELL / CELL_SIZE; }

// Lines are drawn from the centre of the car's box, where a player sees the car.
static void draw_drive_lines(BITMAP *bmp) {
  int half = CAR_SIZE / 2;
  for (int i = 0; i < drive_line_count; i++) {
    const DriveLine *l = &drive_lines[i];
    if (!l->main) continue;
    line(bmp, preview_x(l->x0 + half), preview_y(l->y0 + half), preview_x(l->x1 + half), preview_y(l->y1 + half),
         l->to == -1 ? rgb(0, 255, 255) : rgb(255, 255, 0));
  }
}

static void draw_start_box(BITMAP *bmp) {
  const StartBox *box = &race_facts.box;
  rect(bmp, preview_x(box->x_min), preview_y(box->y_min), preview_x(box->x_max), preview_y(box->y_max),
       rgb(255, 255, 255));
}

static void draw_labels(BITMAP *bmp) {
  for (int k = 0; k < draft.checkpoint_count; k++) {
    int x = preview_x(draft.label_x[k] * CELL_SIZE), y = preview_y(draft.label_y[k] * CELL_SIZE);
    circlefill(bmp, x, y, 2, rgb(255, 0, 255));
    textprintf_ex(bmp, font, x + 4, y - 3, rgb(255, 255, 255), rgb(0, 0, 0), "%d", k);
  }
}

// The picture library writes by name: the new file's descriptor is closed first.
static int write_preview_file(NewFile *f, char *why, int why_size) {
  close(f->fd);
  f->fd = -1;
  BITMAP *bmp = create_bitmap_ex(PREVIEW_DEPTH, MAP_CELLS * PREVIEW_CELL, PREVIEW_HEADER + MAP_CELLS * PREVIEW_CELL);
  if (!bmp) {
    snprintf(why, why_size, "cannot draw the preview %.*s", FILE_NAME_SIZE, f->shown);
    return 0;
  }
  clear_to_color(bmp, rgb(0, 0, 0));
  for (int x = 0; x < MAP_CELLS; x++)
    for (int y = 0; y < MAP_CELLS; y++) draw_cell(bmp, x, y);
  draw_start_box(bmp);
  draw_drive_lines(bmp);
  draw_labels(bmp);
  textprintf_ex(bmp, font, 4, 6, rgb(255, 255, 255), -1, "%s  -  %d checkpoints, lap %d cells", draft.title,
                draft.checkpoint_count, lap_length_cells());
  int ok = save_bitmap(f->temp, bmp, NULL) == 0;
  destroy_bitmap(bmp);
  if (!ok) snprintf(why, why_size, "cannot write the preview %.*s", FILE_NAME_SIZE, f->shown);
  return ok;
}

int write_track_preview(const char *path) { return write_track_files(NULL, path); }

int same_file(const char *a, const char *b) {
  struct stat sa, sb;
  int has_a = stat(a, &sa) == 0, has_b = stat(b, &sb) == 0;
  if (has_a && has_b) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return !has_a && !has_b && strcmp(a, b) == 0;
}

int write_track_files(const char *map, const char *preview) {
  const char *paths[2] = {map, preview};
  static NewFile files[2];
  char why[FILE_NAME_SIZE + 160] = "";
  int ok = 1;
  for (int i = 0; i < 2; i++) files[i].fd = -1, files[i].temp[0] = '\0';
  for (int i = 0; i < 2 && ok; i++) {
    if (!paths[i]) continue;
    ok = begin_new_file(&files[i], paths[i], why, sizeof why) &&
         (i == 0 ? write_new_file(&files[i], map_file_bytes(), MAP_FILE_SIZE, why, sizeof why)
                 : write_preview_file(&files[i], why, sizeof why)) &&
         finish_new_file(&files[i], why, sizeof why);
  }
  // Every output is whole and on the disk before any takes the place of an old one. The map goes
  // first: a crash between the two renames leaves the new map beside the old preview.
  for (int i = 0; i < 2 && ok; i++)
    if (paths[i]) ok = put_new_file_in_place(&files[i], why, sizeof why);
  for (int i = 0; i < 2; i++) abandon_new_file(&files[i]);
  if (!ok) report_file("%s", why);
  return ok;
}
