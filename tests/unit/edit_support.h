// Shared by the track editor's tests: the document as text, and the rules ready to race a track.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"
#include "tools/edit/edit.h"

// The source the document would write.
inline std::string text_of_document() {
  static char text[MAX_DOCUMENT_TEXT];
  EXPECT_GE(document_text(text, sizeof text), 0);
  return text;
}

// The library headless and the race's numbers measured (once a run): the rules race every track.
inline void start_rules() {
  static bool measured = false;
  start_headless_allegro();
  if (!measured) measure_race_numbers();
  measured = true;
}

// Opens shipped track n's source as the document; "" when it opened, else why not.
inline std::string open_shipped_source(int n) {
  char why[512] = "";
  std::string source = source_dir() + "/tracks/track" + std::to_string(n) + ".txt";
  return open_track(source.c_str(), why, sizeof why) == 1 ? "" : std::string(why);
}
