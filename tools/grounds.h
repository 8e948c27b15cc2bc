// The ten off-road grounds: five settings, each a slow ground and a very slow neighbour that looks
// worse. The art paints them, the compiler's preview and the options menu's minimap colour them,
// and the editor and the track guide name them, all from this table.
#pragma once

#include "track/track.h"

struct GroundColour {
  int r, g, b; // 0..255
};

struct Ground {
  int code;
  const char *name;    // as a legend, the editor and the track guide call it
  const char *setting; // the setting it belongs to
  int partner;         // the other ground of the setting
  GroundColour colour; // the picture's colour as the eye takes it in: its mean, near enough
};

enum Setting { SETTING_MEADOW, SETTING_DESERT, SETTING_SNOW, SETTING_FOREST, SETTING_DOCKS, SETTING_COUNT };

// Setting s has its slow ground at GROUNDS[2 s] and its very slow one at GROUNDS[2 s + 1].
constexpr Ground GROUNDS[2 * SETTING_COUNT] = {
    {10, "meadow grass", "meadow", 14, {73, 142, 50}},
    {14, "marsh", "meadow", 10, {41, 75, 55}},
    {11, "packed sand", "desert", 15, {174, 138, 83}},
    {15, "dunes", "desert", 11, {147, 111, 63}},
    {12, "snow", "snowfield", 16, {136, 145, 168}},
    {16, "snowdrifts", "snowfield", 12, {108, 121, 149}},
    {13, "forest floor", "forest", 17, {106, 80, 43}},
    {17, "undergrowth", "forest", 13, {44, 53, 20}},
    {CELL_SLOW_EXTRA, "quay concrete", "docks", CELL_VERY_SLOW_EXTRA, {145, 139, 131}},
    {CELL_VERY_SLOW_EXTRA, "shallows", "docks", CELL_SLOW_EXTRA, {52, 79, 125}},
};

constexpr int GROUND_COUNT = 2 * SETTING_COUNT;

// The entry of a ground code; null for any other code.
constexpr const Ground *ground_of(int code) {
  for (const Ground &g : GROUNDS)
    if (g.code == code) return &g;
  return nullptr;
}
