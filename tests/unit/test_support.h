// Shared set-up for the headless unit tests.
#pragma once

#include <allegro.h>
#include <string>

// Starts Allegro with no system driver, 8-bit colour, once per process. Safe to call repeatedly.
void start_headless_allegro();

// Replaces the library's screen with a 640 x 480 memory bitmap (once) and returns it.
BITMAP *headless_screen();

// Loads the four generated datafiles from the game folder (the tests' working directory) into
// the catalogue's handles, once per process; false if any is missing or fails its check.
bool load_real_datafiles();

// The repository and build folders.
std::string source_dir();
std::string build_dir();

// The whole file's bytes; empty when it cannot be read.
std::string read_file(const std::string &path);

// Writes `size` bytes to a fresh file under the test's temporary folder and returns its path.
std::string write_temp_file(const std::string &name, const void *bytes, size_t size);

// Runs the idle hook of the pacing loop as the timer would: one simulated logic tick per call.
void install_simulated_timer();
