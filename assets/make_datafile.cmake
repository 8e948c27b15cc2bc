# Builds one datafile with Allegro's `dat` from a list file of "TYPE path" lines, adding the
# entries one by one in list order (-n0 keeps that order) so each lands at its catalogue index.
# Objects are stored uncompressed so FIXUP (`assetgen fix-datafile`) can clear the palette padding
# bytes that `dat` leaves unset. Called as:
#   cmake -DDAT=dat -DFIXUP=assetgen -DLIST=race.list -DOUTPUT=race.dat -P make_datafile.cmake
file(STRINGS ${LIST} entries)
set(work ${OUTPUT}.part)
file(REMOVE ${work})
foreach(entry ${entries})
  string(REGEX MATCH "^([A-Z]+) (.+)$" matched "${entry}")
  if(NOT matched)
    message(FATAL_ERROR "${LIST}: bad entry '${entry}'")
  endif()
  execute_process(
    COMMAND ${DAT} -a -n0 -s1 -c0 -t ${CMAKE_MATCH_1} ${work} ${CMAKE_MATCH_2}
    RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(failed OR NOT EXISTS ${work})
    message(FATAL_ERROR "dat could not add ${CMAKE_MATCH_2} to ${OUTPUT}:\n${said}")
  endif()
endforeach()
execute_process(COMMAND ${FIXUP} fix-datafile ${work} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not fix up ${OUTPUT}")
endif()
file(RENAME ${work} ${OUTPUT})
