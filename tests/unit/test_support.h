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

// A palette colour in CIE L*a*b* (D65), from its 6-bit channels taken as sRGB.
struct LabColour {
  double l, a, b;
};
LabColour lab_of(const RGB &c);
// CIE76 colour difference: about 2 is the least the eye tells apart.
double delta_e(const LabColour &x, const LabColour &y);

// Relative luminance (WCAG 2) of a palette colour, and the contrast ratio of two luminances.
double relative_luminance(const RGB &c);
double contrast_ratio(double a, double b);
// Mean relative luminance of the pixels of b from (x1, y1) to (x2, y2) inclusive, through pal; of
// the whole picture without a box.
double mean_luminance(BITMAP *b, const RGB *pal, int x1, int y1, int x2, int y2);
double mean_luminance(BITMAP *b, const RGB *pal);
// Body text needs 4.5:1 and large text 3:1 (WCAG 2, 1.4.3).
constexpr double SMALL_TEXT_CONTRAST = 4.5;
constexpr double LARGE_TEXT_CONTRAST = 3.0;
