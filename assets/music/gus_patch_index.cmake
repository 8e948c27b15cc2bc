# Rewrites a TiMidity patch index (freepats.cfg) in the Gravis form that pat2dat and Allegro's
# software synthesiser read: "N file" for melodic programs numbered 1-128, and the percussion kit
# as one multipatch whose lines give "key file" with MIDI key numbers.
#   cmake -DIN=freepats.cfg -DOUT=default.cfg -P gus_patch_index.cmake
# TiMidity writes the kit as "drumset 0" followed by key lines; pat2dat would take those keys for
# program numbers and lose the whole kit.
cmake_minimum_required(VERSION 3.25)
file(STRINGS ${IN} lines)
set(section none)
set(programs "")
set(drums "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]*drumset[ \t]+0")
    set(section kit)
  elseif(line MATCHES "^[ \t]*bank[ \t]+0")
    set(section melodic)
  elseif(line MATCHES "^[ \t]*(drumset|bank)")
    set(section none)
  elseif(line MATCHES "^[ \t]*([0-9]+)[ \t]+([^ \t]+)")
    # Options after the file name (amp=, pan=) have no Gravis form and are dropped.
    set(number ${CMAKE_MATCH_1})
    string(REGEX REPLACE "\\.pat$" "" patch ${CMAKE_MATCH_2})
    if(section STREQUAL "melodic")
      # Gravis numbers melodic programs from 1; TiMidity, like MIDI, from 0.
      math(EXPR number "${number} + 1")
      string(APPEND programs "${number} ${patch}\n")
    elseif(section STREQUAL "kit")
      string(APPEND drums "\t${number} ${patch}\n")
    endif()
  endif()
endforeach()
file(WRITE ${OUT} "# Patch index for Allegro's software MIDI synthesiser, made from ${IN}\n"
     "${programs}129-256 begin_multipatch default blank\n${drums}end_multipatch\n")
