// The compiled track: the map file the game loads, and a picture of it for track authors.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <allegro.h>

#include "race/race.h"
#include "tools/grounds.h"
#include "tools/trackc/trackc.h"

// Preview: pixels per cell, and a strip above the map for the title.
constexpr int PREVIEW_CELL = 4;
constexpr int PREVIEW_HEADER = 20;
constexpr int PREVIEW_DEPTH = 24;

// The map file's bytes, written to `file`; `shown` names it in a message.
static int write_map_file(const char *file, const char *shown) {
  FILE *out = fopen(file, "wb");
  if (!out) {
    report_file("cannot write the map %s", shown);
    return 0;
  }
  unsigned char version[4];
  for (int b = 0; b < 4; b++) version[b] = (unsigned char)((unsigned)MAP_VERSION >> (8 * b));
  int ok = fwrite(MAP_SIGNATURE, 1, MAP_SIGNATURE_SIZE, out) == (size_t)MAP_SIGNATURE_SIZE &&
           fwrite(version, 1, 4, out) == 4 && fwrite(draft.cells, 1, MAP_BYTES, out) == (size_t)MAP_BYTES;
  ok = fclose(out) == 0 && ok;
  if (!ok) report_file("cannot write the map %s", shown);
  return ok;
}

int write_track_map(const char *path) { return write_track_files(path, NULL); }

static int rgb(int r, int g, int b) { return makecol_depth(PREVIEW_DEPTH, r, g, b); }

// A colour per cell class; each ground in the colour its picture shows, so that a preview shows
// the track's setting.
static int cell_colour(int code) {
  const Ground *ground = ground_of(code);
  if (ground) return rgb(ground->colour.r, ground->colour.g, ground->colour.b);
  switch (cell_class(code)) {
  case CLASS_ROAD:
  case CLASS_MARKER: return rgb(104, 104, 112);
  case CLASS_START: return rgb(255, 255, 255);
  case CLASS_RAMP: return rgb(255, 140, 0);
  case CLASS_SPIN: return rgb(40, 20, 60);
  case CLASS_SWERVE: return rgb(0, 200, 220);
  case CLASS_BOOST: return rgb(255, 240, 0);
  case CLASS_BARRIER: return rgb(220, 0, 0);
  case CLASS_CRAWL: return rgb(110, 70, 30);
  default: return rgb(0, 0, 0);
  }
}

static void draw_cell(BITMAP *bmp, int x, int y) {
  int code = draft_cell(x, y);
  int left = x * PREVIEW_CELL, top = PREVIEW_HEADER + y * PREVIEW_CELL;
  int right = left + PREVIEW_CELL - 1, bottom = top + PREVIEW_CELL - 1;
  rectfill(bmp, left, top, right, bottom, cell_colour(code));
  int kerb = rgb(230, 40, 40);
  if (code == ROAD_KERB_N || code == ROAD_KERB_NE || code == ROAD_KERB_NW) hline(bmp, left, top, right, kerb);
  if (code == ROAD_KERB_S || code == ROAD_KERB_SE || code == ROAD_KERB_SW) hline(bmp, left, bottom, right, kerb);
  if (code == ROAD_KERB_E || code == ROAD_KERB_NE || code == ROAD_KERB_SE) vline(bmp, right, top, bottom, kerb);
  if (code == ROAD_KERB_W || code == ROAD_KERB_NW || code == ROAD_KERB_SW) vline(bmp, left, top, bottom, kerb);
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

static int write_preview_file(const char *file, const char *shown) {
  BITMAP *bmp = create_bitmap_ex(PREVIEW_DEPTH, MAP_CELLS * PREVIEW_CELL, PREVIEW_HEADER + MAP_CELLS * PREVIEW_CELL);
  if (!bmp) {
    report_file("cannot draw the preview %s", shown);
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
  int ok = save_bitmap(file, bmp, NULL) == 0;
  destroy_bitmap(bmp);
  if (!ok) report_file("cannot write the preview %s", shown);
  return ok;
}

int write_track_preview(const char *path) { return write_track_files(NULL, path); }

int same_file(const char *a, const char *b) {
  struct stat sa, sb;
  int has_a = stat(a, &sa) == 0, has_b = stat(b, &sb) == 0;
  if (has_a && has_b) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  return !has_a && !has_b && strcmp(a, b) == 0;
}

// A new file beside `path` that nothing else has: the path, the process and a count, and the
// path's own extension last, since the picture's format is chosen by it. Empty when none is made.
static std::string new_file_beside(const char *path) {
  static int made = 0;
  const char *extension = get_extension(path);
  for (int attempt = 0; attempt < 100; attempt++) {
    std::string name = std::string(path) + "." + std::to_string((long)getpid()) + "-" + std::to_string(made++) +
                       ".new" + (*extension ? std::string(".") + extension : std::string());
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) {
      close(fd);
      return name;
    }
    if (errno != EEXIST) break;
  }
  return "";
}

int write_track_files(const char *map, const char *preview) {
  const char *paths[2] = {map, preview};
  std::string files[2];
  int ok = 1;
  for (int i = 0; i < 2 && ok; i++) {
    if (!paths[i]) continue;
    files[i] = new_file_beside(paths[i]);
    if (files[i].empty()) {
      report_file("cannot write a new file beside %s", paths[i]);
      ok = 0;
    } else {
      ok = i == 0 ? write_map_file(files[i].c_str(), paths[i]) : write_preview_file(files[i].c_str(), paths[i]);
    }
  }
  // Every output is whole before any takes the place of an old one.
  for (int i = 0; i < 2 && ok; i++) {
    if (!paths[i]) continue;
    if (rename(files[i].c_str(), paths[i]) != 0) {
      report_file("cannot put the new %s in place", paths[i]);
      ok = 0;
    } else {
      files[i].clear();
    }
  }
  for (int i = 0; i < 2; i++)
    if (!files[i].empty()) remove(files[i].c_str());
  return ok;
}
