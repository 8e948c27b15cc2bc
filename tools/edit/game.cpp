// The track raced in the real game: its map written as a track the game's menu offers into a fresh
// folder, and the game installed beside the editor started there, which reads a track from its
// working folder before its own. The editor goes on meanwhile; the folder goes once the game ends,
// before the editor or after it.
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/shell.h"
#include "tools/edit/program.h"

// The game is the program beside the editor, installed or built.
static const char GAME_PROGRAM[] = "gridrush";

static pid_t game_pid = -1;
static char race_folder[FILE_NAME_SIZE];
static char race_map[FILE_NAME_SIZE];

static void remove_race_folder() {
  if (race_map[0]) unlink(race_map);
  if (race_folder[0]) rmdir(race_folder);
  race_map[0] = race_folder[0] = '\0';
}

// The game beside this program, into `path`; 0 when it is not there.
static int find_game(char *path, int size) {
  // The library gives its own text form of the path, each byte above 127 as two.
  char library_name[2 * FILE_NAME_SIZE], self[FILE_NAME_SIZE];
  get_executable_name(library_name, sizeof library_name);
  if (!path_bytes_of_library_name(library_name, self, sizeof self)) return 0;
  const char *slash = strrchr(self, '/');
  int dir = slash ? (int)(slash - self) : 1;
  int n = snprintf(path, size, "%.*s/%s", dir, slash ? self : ".", GAME_PROGRAM);
  return n > 0 && n < size && access(path, X_OK) == 0;
}

// A folder of its own for the race, under the system's folder for temporary files.
static int make_race_folder(char *why, int why_size) {
  const char *tmp = getenv("TMPDIR");
  if (!tmp || !tmp[0]) tmp = "/tmp";
  int n = snprintf(race_folder, sizeof race_folder, "%s/gridrush-race-XXXXXX", tmp);
  if (n < 0 || n >= (int)sizeof race_folder || !mkdtemp(race_folder)) {
    snprintf(why, why_size, "cannot make a folder for the race under %.180s", tmp);
    race_folder[0] = '\0';
    return 0;
  }
  n = snprintf(race_map, sizeof race_map, "%s/track%d.map", race_folder, RACE_TRACK_NUMBER);
  if (n < 0 || n >= (int)sizeof race_map) {
    snprintf(why, why_size, "the folder's name is too long");
    race_map[0] = '\0';
    remove_race_folder();
    return 0;
  }
  return 1;
}

// In the child: the game, with the signals as a program started from a shell has them.
[[noreturn]] static void start_game(const char *game) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, NULL);
  static const int RESET[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD, SIGQUIT};
  for (int s : RESET) signal(s, SIG_DFL);
  if (chdir(race_folder) == 0) execl(game, GAME_PROGRAM, "--windowed", (char *)NULL);
  _exit(127);
}

void race_in_game() {
  if (game_running()) {
    say("The game is still running: end it before racing the track again");
    return;
  }
  char game[FILE_NAME_SIZE], why[PROBLEM_TEXT_SIZE + 64];
  if (!describe_first_problem(why, sizeof why)) {
    ed.needs_compile = 1;
    say("Not raced: %s", why);
    return;
  }
  if (!find_game(game, sizeof game)) {
    say("Not raced: no game program %s beside the editor", GAME_PROGRAM);
    return;
  }
  if (!make_race_folder(why, sizeof why)) {
    say("Not raced: %s", why);
    return;
  }
  // A fresh folder of its own: nothing to check again or to ask about before writing.
  if (!write_track_map(race_map, why, sizeof why)) {
    remove_race_folder();
    ed.needs_compile = 1;
    say("Not raced: %s", why);
    return;
  }
  ed.needs_compile = 1;
  fflush(NULL);
  // The game runs under a keeper of its own, which waits for it and then removes the race's folder:
  // the folder goes when the game ends, whether the editor is still there or not. The keeper
  // outlives the editor's end signals (the game gets its own from the terminal), and its exit
  // status is the game's.
  pid_t pid = fork();
  if (pid == 0) {
    static const int KEPT_THROUGH[] = {SIGINT, SIGTERM, SIGHUP};
    for (int s : KEPT_THROUGH) signal(s, SIG_IGN);
    signal(SIGCHLD, SIG_DFL);
    pid_t game_process = fork();
    if (game_process == 0) start_game(game);
    int status = 0;
    while (game_process > 0 && waitpid(game_process, &status, 0) < 0 && errno == EINTR) {
    }
    unlink(race_map);
    rmdir(race_folder);
    _exit(game_process < 0 ? 127 : WIFEXITED(status) ? WEXITSTATUS(status) : 1);
  }
  if (pid < 0) {
    remove_race_folder();
    say("Not raced: the game could not be started");
    return;
  }
  game_pid = pid;
  say("Racing in the game: choose track %d in its menu (the track being edited)", RACE_TRACK_NUMBER);
}

int game_running() {
  if (game_pid < 0) return 0;
  int status;
  pid_t done = waitpid(game_pid, &status, WNOHANG);
  if (done == 0) return 1;
  game_pid = -1;
  remove_race_folder();
  if (done > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 127) say("Not raced: the game could not be started");
  else say("The game has ended");
  return 0;
}
