// Questions about files that the game's loaders ask before they open one.
#pragma once

// -1 when `path` names a regular file (after following links). Anything else, a folder, a FIFO or a
// device, is no file of the game's: opening a FIFO for reading waits for a writer that never comes.
int is_regular_file(const char *path);
