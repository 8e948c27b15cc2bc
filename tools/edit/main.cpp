// gridrush-edit [--size WxH] [FILE]: the track editor. Without FILE it starts a new track; a FILE
// that does not exist yet is where the new track will be saved.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "shell/assets.h"
#include "shell/shell.h"
#include "tools/edit/program.h"

// Pixels the view moves for each arrow-key step and each wheel step.
constexpr int KEY_SCROLL_PX = 12;
constexpr int WHEEL_SCROLL_PX = 48;
// A right button released within this many pixels of its press is a click, not a drag.
constexpr int CLICK_SLOP = 3;

enum DragKind { DRAG_NONE, DRAG_TOOL, DRAG_PAN, DRAG_OVERVIEW, DRAG_CHECKPOINT };

struct Drag {
  int kind;
  int button;
  int start_x, start_y; // window point of the press
  int last_x, last_y;
  int start_gx, start_gy; // blocks
  int last_gx, last_gy;
  int moved;
};

static Drag drag;
static volatile int close_clicked;

static void on_close_button() { close_clicked = 1; }
END_OF_STATIC_FUNCTION(on_close_button)

static void fail_start_up(const char *message) {
  show_start_up_message(message);
  // The library ends in its own order before the C library ends the process, as the game's does.
  allegro_exit();
  exit(1);
}

static const char USAGE[] = "usage: gridrush-edit [--size WIDTHxHEIGHT] [TRACK.txt | TRACK.map]\n";

static void usage() {
  fputs(USAGE, stderr);
  exit(2);
}

// A window size written WIDTHxHEIGHT in plain digits and nothing else; 1 when it is one.
static int read_window_size(const char *text, int *width, int *height) {
  long w = 0, h = 0;
  const char *p = text;
  int digits = 0;
  for (; *p >= '0' && *p <= '9' && digits < 6; p++, digits++) w = w * 10 + (*p - '0');
  if (!digits || *p++ != 'x') return 0;
  for (digits = 0; *p >= '0' && *p <= '9' && digits < 6; p++, digits++) h = h * 10 + (*p - '0');
  if (!digits || *p) return 0;
  *width = (int)w;
  *height = (int)h;
  return 1;
}

static int window_size_fits(int width, int height) {
  return width >= MIN_WINDOW_W && height >= MIN_WINDOW_H && width <= MAX_WINDOW_W && height <= MAX_WINDOW_H;
}

static const char *read_arguments(int argc, char **argv) {
  const char *file = NULL;
  ed.width = DEFAULT_WINDOW_W;
  ed.height = DEFAULT_WINDOW_H;
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "--help") == 0) {
      fputs(USAGE, stdout);
      exit(output_written(stdout, "gridrush-edit") ? 0 : 1);
    } else if (strcmp(argv[i], "--size") == 0 && i + 1 < argc) {
      if (!read_window_size(argv[++i], &ed.width, &ed.height) || !window_size_fits(ed.width, ed.height)) {
        fprintf(stderr, "gridrush-edit: the window size is WIDTHxHEIGHT, from %dx%d to %dx%d\n", MIN_WINDOW_W,
                MIN_WINDOW_H, MAX_WINDOW_W, MAX_WINDOW_H);
        usage();
      }
    } else if (argv[i][0] == '-' || file) {
      usage();
    } else {
      file = argv[i];
    }
  }
  char why[128];
  if (file && !track_path_fits(file, why, sizeof why)) {
    fprintf(stderr, "gridrush-edit: %s\n", why);
    exit(2);
  }
  return file;
}

static void start_up(int argc, char **argv) {
  const char *file = read_arguments(argc, argv);
  if (install_library(SYSTEM_AUTODETECT) != 0) {
    explain_library_failure();
    fprintf(stderr, "gridrush-edit: cannot start the graphics library: %s\n", allegro_error);
    exit(1);
  }
  // The library's own handlers for the end signals shut it down inside the handler, which can
  // abort; ours only set a flag that the main loop acts on.
  install_end_signal_handlers();
  install_timer();
  install_keyboard();
  install_mouse();
  set_color_depth(8);
  if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, ed.width, ed.height, 0, 0) != 0) {
    char message[512];
    snprintf(message, sizeof message, "Unable to open the editor's window\n%s\n", allegro_error);
    fail_start_up(message);
  }
  set_palette(black_palette);
  // The game's datafiles, found as the game finds them: beside the program, or in the data folder of
  // the installation it belongs to.
  find_data_folder();
  // Whoever runs the editor mends files: why one was refused always goes to standard error.
  verbose_reasons = -1;
  if (!load_game_datafiles()) fail_start_up("Error loading data file.\n");
  set_palette(game_palette());
  sound_on = 0;
  print_track_problems = 0;
  // The rules race the track in memory after every change: the window's palette stays.
  race_fade = no_race_fade;
  install_tick_counters();
  measure_race_numbers();
  canvas = create_bitmap(ed.width, ed.height);
  if (!canvas || !prepare_pictures()) fail_start_up("Not enough memory for the editor's pictures.\n");
  set_close_button_callback(on_close_button);
  end_boxes_on_close_request();
  ed.zoom = 1;
  ed.grid_shown = 0;
  ed.open_menu = -1;
  ed.computer_cars = 3;
  new_document();
  document_replaced();
  layout_areas();
  if (file && access(file, F_OK) == 0) {
    open_file(file);
  } else if (!offer_recovery(file)) {
    if (file) {
      set_document_path(file);
      say("New track, to be saved as %s", file);
    }
  }
  ed.needs_compile = 1;
  start_input_queue();
}

// ---- the map under the pointer ----------------------------------------------

static void changed() {
  ed.needs_compile = 1;
  ed.needs_redraw = 1;
}

// While a stroke is painted the rules wait for its end, but the road is laid at once.
static void lay_stroke() {
  static char text[MAX_DOCUMENT_TEXT];
  if (document_text(text, sizeof text) < 0) return;
  read_track_source_text("track", text);
  pick_road_tiles();
}

static void press_with_tool(int gx, int gy, int shifts) {
  int size = BRUSH_SIZES[ed.brush];
  switch (ed.tool) {
  case TOOL_BRUSH:
    begin_change();
    if (paint_brush(gx, gy, size, ed.symbol)) lay_stroke();
    break;
  case TOOL_LINE:
  case TOOL_RECTANGLE:
  case TOOL_SELECT:
    ed.has_selection = 1;
    ed.selection[0] = ed.selection[2] = gx;
    ed.selection[1] = ed.selection[3] = gy;
    break;
  case TOOL_FILL:
    begin_change();
    flood_fill(gx, gy, ed.symbol);
    end_change();
    break;
  case TOOL_START:
    begin_change();
    if (!place_start(gx, gy)) say("No room for the start there: marks need a free block between them");
    end_change();
    break;
  case TOOL_CHECKPOINT: {
    int k = checkpoint_at(gx, gy);
    if (k >= 0) {
      // The drag moves it as the pointer goes, and the whole drag is one step to undo.
      ed.selected_checkpoint = k;
      drag.kind = DRAG_CHECKPOINT;
      begin_change();
      return;
    }
    k = (shifts & KB_SHIFT_FLAG) ? best_insert_position(gx, gy) : doc.checkpoint_count;
    begin_change();
    int placed = insert_checkpoint(k, gx, gy);
    end_change();
    if (placed) {
      ed.selected_checkpoint = k;
      say("Checkpoint %d placed%s", k, k < doc.checkpoint_count - 1 ? "; the later ones are renumbered" : "");
    } else {
      say("No room for a checkpoint there: marks need a free block between them");
    }
    break;
  }
  }
  changed();
}

static void drag_with_tool(int gx, int gy) {
  if (ed.tool == TOOL_BRUSH && paint_line(drag.last_gx, drag.last_gy, gx, gy, BRUSH_SIZES[ed.brush], ed.symbol))
    lay_stroke();
  if (ed.tool == TOOL_LINE || ed.tool == TOOL_RECTANGLE || ed.tool == TOOL_SELECT) {
    ed.selection[2] = gx;
    ed.selection[3] = gy;
  }
  changed();
}

static void release_tool(int gx, int gy) {
  switch (ed.tool) {
  case TOOL_BRUSH: end_change(); break;
  case TOOL_LINE:
    begin_change();
    paint_line(ed.selection[0], ed.selection[1], gx, gy, BRUSH_SIZES[ed.brush], ed.symbol);
    end_change();
    ed.has_selection = 0;
    break;
  case TOOL_RECTANGLE:
    begin_change();
    paint_rectangle(ed.selection[0], ed.selection[1], gx, gy, ed.symbol);
    end_change();
    ed.has_selection = 0;
    break;
  default: break;
  }
  changed();
}

// Where the pointer has no room for it, the checkpoint waits at the last place that had.
static void drag_checkpoint(int gx, int gy) {
  int k = ed.selected_checkpoint;
  if (k < 0 || checkpoint_at(gx, gy) == k) return;
  if (move_checkpoint(k, gx, gy)) {
    lay_stroke();
    ed.needs_redraw = 1;
  }
}

static void release_checkpoint(int gx, int gy) {
  int k = ed.selected_checkpoint;
  drag_checkpoint(gx, gy);
  end_change();
  if (k >= 0 && checkpoint_at(gx, gy) != k) say("No room for checkpoint %d there", k);
  changed();
}

static void right_click(int gx, int gy) {
  if (ed.tool != TOOL_CHECKPOINT) return;
  int k = checkpoint_at(gx, gy);
  if (k < 0) return;
  ed.selected_checkpoint = k;
  run_key_action(KEY_DEL, 0);
}

// ---- the panel ----------------------------------------------------------------

static void press_tools(int x, int y) {
  for (int t = 0; t < TOOL_COUNT; t++)
    if (rect_holds(tool_button(t), x, y)) ed.tool = t;
  for (int b = 0; b < BRUSH_SIZE_COUNT; b++)
    if (rect_holds(brush_button(b), x, y)) ed.brush = b;
  if (rect_holds(grid_button(), x, y)) ed.grid_shown = !ed.grid_shown;
}

static void press_palette(int x, int y) {
  int symbol = legend_entry_under(x, y);
  if (symbol < 0) return;
  ed.symbol = symbol;
  char name[64];
  ground_name(ed.symbol, name, sizeof name);
  say("Painting with '%c' %s", ed.symbol, name);
}

static void press_grounds(int x, int y) {
  int code = ground_picture_under(x, y);
  if (code < 0) return;
  begin_change();
  int c = symbol_for_code(code);
  end_change();
  if (c) {
    ed.symbol = c;
    say("'%c' paints %s (code %d)", c, cell_code_name(code), code);
  }
  layout_areas();
  changed();
}

static void press_problems(int y) {
  static int owner[512];
  static char lines[512][PANEL_W / TEXT_W + 1];
  int n = problem_list_lines(owner, lines, 512);
  int l = ed.problem_scroll + (y - ed.problem_list_top - 12) / (TEXT_H + 2);
  if (y < ed.problem_list_top + 12 || l < 0 || l >= n) return;
  ed.selected_problem = owner[l];
  const TrackProblem *p = &track_problems[owner[l]];
  if (p->x >= 0) centre_view_on_cell(p->x, p->y);
  char place[48];
  describe_problem_place(p, place, sizeof place);
  say("Problem %d at %s: %.140s", owner[l] + 1, place, p->rule);
}

static void overview_to(int x, int y) {
  centre_view_on_cell((x - ed.overview_area.x) / OVERVIEW_CELL, (y - ed.overview_area.y) / OVERVIEW_CELL);
}

// ---- menus ----------------------------------------------------------------------

// 1 when the press belonged to the menus.
static int press_menus(int x, int y) {
  if (y < MENU_BAR_H) {
    int m = menu_at(x);
    ed.open_menu = m == ed.open_menu ? -1 : m;
    return 1;
  }
  if (ed.open_menu < 0) return 0;
  int actions[64];
  Rect rects[64];
  int n = menu_entries(ed.open_menu, actions, rects, 64);
  ed.open_menu = -1;
  for (int i = 0; i < n; i++)
    if (rect_holds(rects[i], x, y)) {
      ed.needs_redraw = 1;
      ACTIONS[actions[i]].run();
    }
  return 1;
}

// ---- events -----------------------------------------------------------------------

static void press(const InputEvent &e) {
  if (e.code == 1 && press_menus(e.x, e.y)) return;
  int gx, gy;
  block_at(e.x, e.y, &gx, &gy);
  if (ed.paste_pending && rect_holds(ed.map_area, e.x, e.y)) {
    if (e.code == 1) paste_at_block(gx, gy);
    else {
      ed.paste_pending = 0;
      say("Paste cancelled");
    }
    changed();
    return;
  }
  // Alt+click picks the ground under the pointer whatever the tool.
  if (e.code == 1 && (e.shifts & KB_ALT_FLAG) && rect_holds(ed.map_area, e.x, e.y)) {
    pick_ground_at(e.x, e.y);
    return;
  }
  drag = Drag{DRAG_NONE, e.code, e.x, e.y, e.x, e.y, gx, gy, gx, gy, 0};
  if (rect_holds(ed.map_area, e.x, e.y)) {
    if (e.code == 1) {
      drag.kind = DRAG_TOOL;
      press_with_tool(gx, gy, e.shifts);
    } else {
      drag.kind = DRAG_PAN;
    }
  } else if (e.code == 1 && rect_holds(ed.overview_area, e.x, e.y)) {
    drag.kind = DRAG_OVERVIEW;
    overview_to(e.x, e.y);
  } else if (e.code == 1 && rect_holds(ed.tools_area, e.x, e.y)) {
    press_tools(e.x, e.y);
  } else if (e.code == 1 && rect_holds(ed.palette_area, e.x, e.y)) {
    press_palette(e.x, e.y);
  } else if (e.code == 1 && rect_holds(ed.grounds_area, e.x, e.y)) {
    press_grounds(e.x, e.y);
  } else if (e.code == 1 && rect_holds(ed.problems_area, e.x, e.y)) {
    press_problems(e.y);
  }
  ed.needs_redraw = 1;
}

static void move(const InputEvent &e) {
  ed.needs_redraw = 1;
  if (drag.kind == DRAG_NONE) return;
  if (abs(e.x - drag.start_x) > CLICK_SLOP || abs(e.y - drag.start_y) > CLICK_SLOP) drag.moved = 1;
  int gx, gy;
  block_at(e.x, e.y, &gx, &gy);
  if (drag.kind == DRAG_PAN) {
    ed.view_x -= (e.x - drag.last_x) * CELL_SIZE / ZOOM_PIXELS[ed.zoom];
    ed.view_y -= (e.y - drag.last_y) * CELL_SIZE / ZOOM_PIXELS[ed.zoom];
    clamp_map_view();
  } else if (drag.kind == DRAG_OVERVIEW) {
    overview_to(e.x, e.y);
  } else if (drag.kind == DRAG_TOOL && (gx != drag.last_gx || gy != drag.last_gy)) {
    drag_with_tool(gx, gy);
  } else if (drag.kind == DRAG_CHECKPOINT && (gx != drag.last_gx || gy != drag.last_gy)) {
    drag_checkpoint(gx, gy);
  }
  drag.last_x = e.x;
  drag.last_y = e.y;
  drag.last_gx = gx;
  drag.last_gy = gy;
}

static void release(const InputEvent &e) {
  if (drag.kind == DRAG_NONE || e.code != drag.button) return;
  int gx, gy;
  block_at(e.x, e.y, &gx, &gy);
  if (drag.kind == DRAG_TOOL) release_tool(gx, gy);
  else if (drag.kind == DRAG_CHECKPOINT) release_checkpoint(gx, gy);
  else if (drag.kind == DRAG_PAN && !drag.moved && drag.button == 2) right_click(gx, gy);
  drag.kind = DRAG_NONE;
  ed.needs_redraw = 1;
}

static void wheel(const InputEvent &e) {
  if (rect_holds(ed.problems_area, e.x, e.y)) {
    ed.problem_scroll -= e.code * 3;
    if (ed.problem_scroll < 0) ed.problem_scroll = 0;
  } else if (e.shifts & KB_CTRL_FLAG) {
    set_zoom(ed.zoom - e.code, e.x, e.y);
    say_zoom();
  } else if (e.shifts & KB_SHIFT_FLAG) {
    ed.view_x -= e.code * WHEEL_SCROLL_PX * CELL_SIZE / ZOOM_PIXELS[ed.zoom];
  } else {
    ed.view_y -= e.code * WHEEL_SCROLL_PX * CELL_SIZE / ZOOM_PIXELS[ed.zoom];
  }
  clamp_map_view();
  ed.needs_redraw = 1;
}

static void handle_event(const InputEvent &e) {
  if (ed.help_shown || ed.log_shown) {
    if (e.kind == INPUT_KEY || e.kind == INPUT_PRESS) {
      ed.help_shown = ed.log_shown = 0;
      ed.needs_redraw = 1;
    }
    return;
  }
  switch (e.kind) {
  case INPUT_KEY:
    if (e.code == KEY_ESC && ed.open_menu >= 0) ed.open_menu = -1;
    else if (e.code == KEY_ESC && ed.paste_pending) {
      ed.paste_pending = 0;
      say("Paste cancelled");
    }
    else run_key_action(e.code, e.shifts);
    ed.needs_redraw = 1;
    break;
  case INPUT_PRESS: press(e); break;
  case INPUT_MOVE: move(e); break;
  case INPUT_RELEASE: release(e); break;
  case INPUT_WHEEL: wheel(e); break;
  }
}

// Arrow keys scroll while held.
static void scroll_with_keys() {
  int step = KEY_SCROLL_PX * CELL_SIZE / ZOOM_PIXELS[ed.zoom];
  int dx = (key[KEY_RIGHT] ? step : 0) - (key[KEY_LEFT] ? step : 0);
  int dy = (key[KEY_DOWN] ? step : 0) - (key[KEY_UP] ? step : 0);
  if (!dx && !dy) return;
  ed.view_x += dx;
  ed.view_y += dy;
  clamp_map_view();
  ed.needs_redraw = 1;
}

static void recompile() {
  ed.problems = compile_document();
  // The rules place the cars on the grid once there are checkpoints to race to; before that the
  // race's set-up is asked here, so that the grid shows as soon as the start stands.
  if (draft.start_count == 1 && draft.checkpoint_count < 2) measure_race_setup();
  if (ed.selected_problem >= track_problem_count) ed.selected_problem = -1;
  forget_stale_check();
  layout_areas();
  ed.needs_compile = 0;
  ed.needs_redraw = 1;
  show_state_in_title();
}

// Ended from outside (a signal): unsaved work goes to its recovery copy and nothing is asked. The
// exit status: 0 when nothing is lost, 1 when the copy could not be written.
static int end_from_outside() {
  if (!doc.modified) return 0;
  char written[FILE_NAME_SIZE], why[FILE_NAME_SIZE + PROBLEM_TEXT_SIZE];
  if (!write_recovery_copy(written, sizeof written, why, sizeof why)) {
    fprintf(stderr, "gridrush-edit: ended with unsaved changes, which are lost: %s\n", why);
    return 1;
  }
  fprintf(stderr, "gridrush-edit: ended with unsaved changes; they are kept in %s\n", written);
  return 0;
}

int main(int argc, char **argv) {
  start_up(argc, argv);
  int status = 0;
  while (!ed.quit) {
    if (close_requested.load()) {
      status = end_from_outside();
      break;
    }
    InputEvent e;
    while (next_input_event(&e) && !ed.quit) handle_event(e);
    if (close_clicked) {
      close_clicked = 0;
      request_quit();
    }
    scroll_with_keys();
    game_running();
    if (ed.needs_compile && drag.kind != DRAG_TOOL && drag.kind != DRAG_CHECKPOINT) recompile();
    if (ed.needs_redraw) {
      draw_editor();
      ed.needs_redraw = 0;
    }
    rest(10);
  }
  return status;
}
END_OF_MAIN()
