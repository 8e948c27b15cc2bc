# Builds one datafile with Allegro's `dat` from a list file of "TYPE path" lines, adding the
# entries one by one in list order (-n0 keeps that order) so each lands at its catalogue index.
# Called as: cmake -DDAT=dat -DLIST=race.list -DOUTPUT=race.dat -P make_datafile.cmake
file(STRINGS ${LIST} entries)
set(work ${OUTPUT}.part)
file(REMOVE ${work})
foreach(entry ${entries})
  string(REGEX MATCH "^([A-Z]+) (.+)$" matched "${entry}")
  if(NOT matched)
    message(FATAL_ERROR "${LIST}: bad entry '${entry}'")
  endif()
  execute_process(
    COMMAND ${DAT} -a -n0 -s1 -c1 -t ${CMAKE_MATCH_1} ${work} ${CMAKE_MATCH_2}
    RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(failed OR NOT EXISTS ${work})
    message(FATAL_ERROR "dat could not add ${CMAKE_MATCH_2} to ${OUTPUT}:\n${said}")
  endif()
endforeach()
file(RENAME ${work} ${OUTPUT})
