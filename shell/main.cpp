// The program's entry point belongs to the library; it reads the command line and hands control to
// game_main.
#include <allegro.h>

#include "shell/shell.h"

int main(int argc, char **argv) {
  int status = read_command_line(argc, argv, stdout, stderr);
  if (status >= 0) return output_written(stdout, "gridrush") ? status : 1;
  return game_main();
}
END_OF_MAIN()
