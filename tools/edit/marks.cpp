// The start and the checkpoints: placing, moving, deleting and renumbering them so that the source
// always reads them back as they stand.
#include <cctype>
#include <cmath>
#include <cstring>

#include "tools/edit/edit.h"

struct MarkState {
  int start_gx, start_gy, count;
  int gx[LABEL_COUNT], gy[LABEL_COUNT];
};

static void save_marks(MarkState *m) {
  m->start_gx = doc.start_gx;
  m->start_gy = doc.start_gy;
  m->count = doc.checkpoint_count;
  memcpy(m->gx, doc.checkpoint_gx, sizeof m->gx);
  memcpy(m->gy, doc.checkpoint_gy, sizeof m->gy);
}

static void restore_marks(const MarkState *m) {
  doc.start_gx = m->start_gx;
  doc.start_gy = m->start_gy;
  doc.checkpoint_count = m->count;
  memcpy(doc.checkpoint_gx, m->gx, sizeof m->gx);
  memcpy(doc.checkpoint_gy, m->gy, sizeof m->gy);
}

static int digits_of(int k) { return k >= 10 ? 2 : 1; }

int checkpoint_at(int gx, int gy) {
  for (int k = 0; k < doc.checkpoint_count; k++)
    if (doc.checkpoint_gy[k] == gy && gx >= doc.checkpoint_gx[k] && gx < doc.checkpoint_gx[k] + digits_of(k)) return k;
  return -1;
}

int start_at(int gx, int gy) { return doc.start_gx != NO_BLOCK && doc.start_gx == gx && doc.start_gy == gy; }

// A mark written at column gx of row gy, with `length` characters; its neighbours along the row
// must hold no digit, or the numbers would run together.
static int reads_apart(const char *row, int gx, int length) {
  if (gx < 0 || gx + length > doc.blocks) return 0;
  if (gx > 0 && isdigit((unsigned char)row[gx - 1])) return 0;
  return gx + length >= doc.blocks || !isdigit((unsigned char)row[gx + length]);
}

// 1 when the source reads every mark back where the document holds it.
static int marks_readable() {
  char row[MAP_CELLS + 1];
  for (int k = 0; k < doc.checkpoint_count; k++) {
    written_row(doc.checkpoint_gy[k], row);
    if (!reads_apart(row, doc.checkpoint_gx[k], digits_of(k))) return 0;
    for (int j = 0; j < k; j++)
      if (doc.checkpoint_gx[j] == doc.checkpoint_gx[k] && doc.checkpoint_gy[j] == doc.checkpoint_gy[k]) return 0;
    if (start_at(doc.checkpoint_gx[k], doc.checkpoint_gy[k])) return 0;
  }
  return 1;
}

// Raw marks left in the ground (a second start, a repeated number) count as marks too.
static int ground_holds_mark(int gx, int gy) {
  int c = ground_at(gx, gy);
  return c == 'S' || isdigit(c);
}

int mark_fits(int gx, int gy, int ignore_checkpoint, int ignore_start) {
  if (gx < 0 || gy < 0 || gy >= doc.blocks || gx + MARK_WIDTH > doc.blocks) return 0;
  int reach = MARK_WIDTH + MARK_GAP;
  for (int x = gx - MARK_GAP; x < gx + reach; x++)
    if (ground_holds_mark(x, gy)) return 0;
  for (int k = 0; k < doc.checkpoint_count; k++)
    if (k != ignore_checkpoint && doc.checkpoint_gy[k] == gy && abs(doc.checkpoint_gx[k] - gx) < reach) return 0;
  if (!ignore_start && doc.start_gx != NO_BLOCK && doc.start_gy == gy && abs(doc.start_gx - gx) < reach) return 0;
  return 1;
}

// Keeps the change when every mark still reads back; otherwise puts the marks back. 1 kept.
static int keep_if_readable(const MarkState *before) {
  if (!marks_readable()) {
    restore_marks(before);
    return 0;
  }
  doc.modified = 1;
  return 1;
}

int place_start(int gx, int gy) {
  if (!mark_fits(gx, gy, -1, 1)) return 0;
  MarkState before;
  save_marks(&before);
  doc.start_gx = gx;
  doc.start_gy = gy;
  return keep_if_readable(&before);
}

int remove_start() {
  if (doc.start_gx == NO_BLOCK) return 0;
  doc.start_gx = doc.start_gy = NO_BLOCK;
  doc.modified = 1;
  return 1;
}

int insert_checkpoint(int k, int gx, int gy) {
  if (k < 0 || k > doc.checkpoint_count || doc.checkpoint_count >= LABEL_COUNT) return 0;
  if (!mark_fits(gx, gy, -1, 0)) return 0;
  MarkState before;
  save_marks(&before);
  for (int j = doc.checkpoint_count; j > k; j--) {
    doc.checkpoint_gx[j] = doc.checkpoint_gx[j - 1];
    doc.checkpoint_gy[j] = doc.checkpoint_gy[j - 1];
  }
  doc.checkpoint_gx[k] = gx;
  doc.checkpoint_gy[k] = gy;
  doc.checkpoint_count++;
  return keep_if_readable(&before);
}

int add_checkpoint(int gx, int gy) { return insert_checkpoint(doc.checkpoint_count, gx, gy); }

int delete_checkpoint(int k) {
  if (k < 0 || k >= doc.checkpoint_count) return 0;
  MarkState before;
  save_marks(&before);
  for (int j = k; j + 1 < doc.checkpoint_count; j++) {
    doc.checkpoint_gx[j] = doc.checkpoint_gx[j + 1];
    doc.checkpoint_gy[j] = doc.checkpoint_gy[j + 1];
  }
  doc.checkpoint_count--;
  return keep_if_readable(&before);
}

int move_checkpoint(int k, int gx, int gy) {
  if (k < 0 || k >= doc.checkpoint_count || !mark_fits(gx, gy, k, 0)) return 0;
  MarkState before;
  save_marks(&before);
  doc.checkpoint_gx[k] = gx;
  doc.checkpoint_gy[k] = gy;
  return keep_if_readable(&before);
}

int renumber_checkpoint(int k, int to) {
  if (k < 0 || k >= doc.checkpoint_count || to < 0 || to >= doc.checkpoint_count) return 0;
  if (k == to) return 1;
  MarkState before;
  save_marks(&before);
  int gx = doc.checkpoint_gx[k], gy = doc.checkpoint_gy[k];
  int step = to > k ? 1 : -1;
  for (int j = k; j != to; j += step) {
    doc.checkpoint_gx[j] = doc.checkpoint_gx[j + step];
    doc.checkpoint_gy[j] = doc.checkpoint_gy[j + step];
  }
  doc.checkpoint_gx[to] = gx;
  doc.checkpoint_gy[to] = gy;
  return keep_if_readable(&before);
}

// Block positions along the route: the start stands where the lap begins and ends.
static double route_gap(double x0, double y0, double x1, double y1) { return hypot(x1 - x0, y1 - y0); }

// The route runs from the start to checkpoint 1, on through each checkpoint, and from the last back
// to the start; checkpoint 0 keeps its number. Where the new point adds the least length.
int best_insert_position(int gx, int gy) {
  int n = doc.checkpoint_count;
  if (n < 2) return n;
  int has_start = doc.start_gx != NO_BLOCK;
  double best = 1e30;
  int best_k = n;
  for (int k = 1; k <= n; k++) {
    int from = k - 1, to = k;
    double fx = doc.checkpoint_gx[from], fy = doc.checkpoint_gy[from];
    double tx = to < n ? doc.checkpoint_gx[to] : doc.checkpoint_gx[1], ty = to < n ? doc.checkpoint_gy[to] : doc.checkpoint_gy[1];
    if (from == 0 && has_start) fx = doc.start_gx, fy = doc.start_gy;
    if (to == n && has_start) tx = doc.start_gx, ty = doc.start_gy;
    double added = route_gap(fx, fy, gx, gy) + route_gap(gx, gy, tx, ty) - route_gap(fx, fy, tx, ty);
    if (added < best) {
      best = added;
      best_k = k;
    }
  }
  return best_k;
}
