// e2e_reference: what a screen should show, drawn headlessly from the game's own datafiles, for the
// end-to-end journeys to hold their screenshots against. Run from the game folder.
//   e2e_reference palette          the game palette, one "r g b" line (0..63) per entry
//   e2e_reference text FONT TEXT   "width height" of TEXT in FONT (menu, big or builtin)
//   e2e_reference scene OUT.pgm    draws the scene read from standard input, one command a line:
//     blit PICTURE X Y             a bigpics.dat picture copied whole (colour 0 included)
//     sprite PICTURE X Y           the same picture drawn masked (colour 0 transparent)
//     text FONT X Y COLOUR TEXT    TEXT (the rest of the line) with a transparent background
//   and writes the 640 x 480 palette indices as a binary PGM.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <allegro.h>

#include "shell/assets.h"
#include "shell/shell.h"

struct NamedPicture {
  const char *name;
  int entry;
};

static const NamedPicture PICTURES[] = {
    {"menu_background", MENU_BACKGROUND},
    {"records_background", RECORDS_BACKGROUND},
    {"title_background", TITLE_BACKGROUND},
    {"title_drop_picture", TITLE_DROP_PICTURE},
    {"title_piece_1", TITLE_PIECE_1},
    {"title_piece_2", TITLE_PIECE_2},
    {"title_piece_3", TITLE_PIECE_3},
    {"title_piece_4", TITLE_PIECE_4},
    {"title_piece_5", TITLE_PIECE_5},
};

constexpr int LINE_SIZE = 512;

static int fail(const char *what, const char *detail) {
  fprintf(stderr, "e2e_reference: %s %s\n", what, detail);
  return 1;
}

// The bigpics.dat picture of that name, or null.
static BITMAP *picture_named(const char *name) {
  for (const NamedPicture &p : PICTURES)
    if (strcmp(p.name, name) == 0) return bigpics_bitmap(p.entry);
  return nullptr;
}

// The font of that name, or null.
static FONT *font_named(const char *name) {
  if (strcmp(name, "menu") == 0) return menu_font();
  if (strcmp(name, "big") == 0) return big_font();
  if (strcmp(name, "builtin") == 0) return font;
  return nullptr;
}

static int print_palette() {
  const RGB *pal = game_palette();
  for (int i = 0; i < PAL_SIZE; i++) printf("%d %d %d\n", pal[i].r, pal[i].g, pal[i].b);
  return 0;
}

static int print_text_size(const char *font_name, const char *text) {
  FONT *f = font_named(font_name);
  if (!f) return fail("no font named", font_name);
  printf("%d %d\n", text_length(f, text), text_height(f));
  return 0;
}

// One picture command ("blit" or "sprite") of a scene.
static int draw_picture(BITMAP *b, const char *verb, const char *rest) {
  char name[64];
  int x, y;
  if (sscanf(rest, "%63s %d %d", name, &x, &y) != 3) return fail("bad picture command:", rest);
  BITMAP *p = picture_named(name);
  if (!p) return fail("no picture named", name);
  if (strcmp(verb, "blit") == 0) blit(p, b, 0, 0, x, y, p->w, p->h);
  else draw_sprite(b, p, x, y);
  return 0;
}

// One text command of a scene: the text is everything after the colour and one space.
static int draw_text(BITMAP *b, const char *rest) {
  char name[16];
  int x, y, colour, used = 0;
  if (sscanf(rest, "%15s %d %d %d%n", name, &x, &y, &colour, &used) != 4 || rest[used] != ' ')
    return fail("bad text command:", rest);
  // Leading spaces of the text are its own (" %d" on the records screen).
  used++;
  FONT *f = font_named(name);
  if (!f) return fail("no font named", name);
  textout_ex(b, f, rest + used, x, y, colour, -1);
  return 0;
}

static int draw_command(BITMAP *b, char *line) {
  line[strcspn(line, "\r\n")] = '\0';
  if (line[0] == '\0' || line[0] == '#') return 0;
  char verb[16];
  int used = 0;
  if (sscanf(line, "%15s %n", verb, &used) != 1) return fail("bad line:", line);
  if (strcmp(verb, "blit") == 0 || strcmp(verb, "sprite") == 0) return draw_picture(b, verb, line + used);
  if (strcmp(verb, "text") == 0) return draw_text(b, line + used);
  return fail("unknown command", verb);
}

static int write_pgm(BITMAP *b, const char *path) {
  FILE *f = fopen(path, "wb");
  if (!f) return fail("cannot write", path);
  fprintf(f, "P5\n%d %d\n255\n", b->w, b->h);
  for (int y = 0; y < b->h; y++) fwrite(b->line[y], 1, b->w, f);
  return fclose(f) == 0 ? 0 : fail("cannot write", path);
}

static int draw_scene(const char *out) {
  BITMAP *b = create_bitmap(SCREEN_W_PIXELS, SCREEN_H_PIXELS);
  clear_bitmap(b);
  char line[LINE_SIZE];
  while (fgets(line, sizeof line, stdin))
    if (draw_command(b, line) != 0) return 1;
  int result = write_pgm(b, out);
  destroy_bitmap(b);
  return result;
}

static int usage() {
  fprintf(stderr, "usage: e2e_reference palette | text FONT TEXT | scene OUT.pgm\n");
  return 2;
}

int main(int argc, char **argv) {
  if (argc < 2) return usage();
  install_allegro(SYSTEM_NONE, &errno, atexit);
  set_color_depth(8);
  track_data = load_checked_datafile("track.dat", TRACK_ENTRY_KINDS, TRACK_ENTRY_COUNT);
  bigpics_data = load_checked_datafile("bigpics.dat", BIGPICS_ENTRY_KINDS, BIGPICS_ENTRY_COUNT);
  if (!track_data || !bigpics_data) return fail("cannot load", "track.dat and bigpics.dat");
  if (strcmp(argv[1], "palette") == 0 && argc == 2) return print_palette();
  if (strcmp(argv[1], "text") == 0 && argc == 4) return print_text_size(argv[2], argv[3]);
  if (strcmp(argv[1], "scene") == 0 && argc == 3) return draw_scene(argv[2]);
  return usage();
}
END_OF_MAIN()
