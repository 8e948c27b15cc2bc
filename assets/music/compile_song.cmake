# Compiles one ABC song to MIDI: cmake -DABC2MIDI=... -DABC=in.abc -DMID=out.mid -P compile_song.cmake
# abc2midi exits 0 even when it reports errors, so its messages decide success here; a warning
# (a bar of the wrong length, a voice out of step) fails too, since it always means a slip.
execute_process(
  COMMAND ${ABC2MIDI} ${ABC} -o ${MID} -quiet
  RESULT_VARIABLE status
  OUTPUT_VARIABLE messages
  ERROR_VARIABLE messages)
if(NOT status EQUAL 0 OR messages MATCHES "Error|Warning" OR NOT EXISTS ${MID})
  file(REMOVE ${MID})
  message(FATAL_ERROR "abc2midi failed on ${ABC}:\n${messages}")
endif()
