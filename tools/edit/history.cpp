// Undo and redo without a limit: each step keeps the document's whole text from before (or after)
// a change, and going back reads that text as a file is read.
#include <cstdlib>
#include <cstring>

#include "tools/edit/edit.h"

struct HistoryStack {
  char **texts;
  int count;
  int room;
};

static HistoryStack undo_stack, redo_stack;
static char *pending; // the text before the change under way

static char *document_copy() {
  static char text[MAX_DOCUMENT_TEXT];
  int n = document_text(text, sizeof text);
  if (n < 0) return NULL;
  char *copy = (char *)malloc(n + 1);
  if (copy) memcpy(copy, text, n + 1);
  return copy;
}

static void push(HistoryStack *s, char *text) {
  if (s->count == s->room) {
    int room = s->room ? 2 * s->room : 64;
    char **texts = (char **)realloc(s->texts, sizeof(char *) * room);
    if (!texts) {
      free(text);
      return;
    }
    s->texts = texts;
    s->room = room;
  }
  s->texts[s->count++] = text;
}

static void empty(HistoryStack *s) {
  for (int i = 0; i < s->count; i++) free(s->texts[i]);
  s->count = 0;
}

void clear_history() {
  empty(&undo_stack);
  empty(&redo_stack);
  free(pending);
  pending = NULL;
}

void begin_change() {
  free(pending);
  pending = document_copy();
}

void end_change() {
  if (!pending) return;
  char *now = document_copy();
  if (now && strcmp(now, pending) != 0) {
    push(&undo_stack, pending);
    empty(&redo_stack);
    pending = NULL;
  }
  free(now);
  free(pending);
  pending = NULL;
}

// The document becomes `text` again; the file it belongs to and its unsaved state stay.
static void return_to(const char *text) {
  char path[FILE_NAME_SIZE], why[PROBLEM_TEXT_SIZE];
  memcpy(path, doc.path, sizeof path);
  document_from_text(text, why, sizeof why);
  memcpy(doc.path, path, sizeof path);
  doc.modified = !document_is_saved_text(text);
}

// Moves one step from `from` to `to`, keeping the present text on `to`.
static int step(HistoryStack *from, HistoryStack *to) {
  if (!from->count) return 0;
  char *now = document_copy();
  if (!now) return 0;
  char *text = from->texts[--from->count];
  push(to, now);
  return_to(text);
  free(text);
  return 1;
}

int undo_change() { return step(&undo_stack, &redo_stack); }
int redo_change() { return step(&redo_stack, &undo_stack); }
int can_undo() { return undo_stack.count > 0; }
int can_redo() { return redo_stack.count > 0; }
