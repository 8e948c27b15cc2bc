// The program's entry point belongs to the library; it only hands control to game_main.
#include <allegro.h>

#include "shell/shell.h"

int main() { return game_main(); }
END_OF_MAIN()
