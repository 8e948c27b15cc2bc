# Sound effects, songs and the MIDI synthesiser's instrument patches, all made at build time.
# Included by assets/CMakeLists.txt; outputs land in ${CMAKE_BINARY_DIR}/assets/audio/ for the
# datafiles, and patches.dat goes straight into ${GAME_DIR}.

set(AUDIO_SOURCE ${CMAKE_CURRENT_LIST_DIR})
set(AUDIO_OUT ${CMAKE_BINARY_DIR}/assets/audio)
file(MAKE_DIRECTORY ${AUDIO_OUT})

set(AUDIO_EFFECT_NAMES engine_0 engine_1 go bump ramp lap count_1 count_2 count_3 spin
    all_finished boost)
set(AUDIO_EFFECT_FILES "")
foreach(name ${AUDIO_EFFECT_NAMES})
  list(APPEND AUDIO_EFFECT_FILES ${AUDIO_OUT}/${name}.wav)
endforeach()

add_custom_command(
  OUTPUT ${AUDIO_EFFECT_FILES}
  COMMAND soundgen ${AUDIO_OUT}
  DEPENDS soundgen
  COMMENT "Synthesising sound effects"
  VERBATIM)

# Songs: ABC text compiled to MIDI. abc2midi exits 0 whatever it reports, so compile_song.cmake
# reads its messages and fails the build on any error or warning.
find_program(ABC2MIDI abc2midi REQUIRED)
set(AUDIO_SONG_FILES "")
foreach(n RANGE 0 5)
  set(abc ${AUDIO_SOURCE}/music/song${n}.abc)
  set(mid ${AUDIO_OUT}/song${n}.mid)
  add_custom_command(
    OUTPUT ${mid}
    COMMAND ${CMAKE_COMMAND} -DABC2MIDI=${ABC2MIDI} -DABC=${abc} -DMID=${mid}
            -P ${AUDIO_SOURCE}/music/compile_song.cmake
    DEPENDS ${abc} ${AUDIO_SOURCE}/music/compile_song.cmake
    COMMENT "Compiling song${n}.abc"
    VERBATIM)
  list(APPEND AUDIO_SONG_FILES ${mid})
endforeach()

# Lets other targets wait for every effect and song without naming the files.
add_custom_target(gridrush_audio DEPENDS ${AUDIO_EFFECT_FILES} ${AUDIO_SONG_FILES})

# Instrument patches for Allegro's software MIDI synthesiser, converted from Debian's freepats.
# pat2dat finds instruments relative to its index file and ignores the index's `dir` line, so the
# index sits in a folder beside links to the patch folders; the index itself is rewritten from
# TiMidity's form into the Gravis form pat2dat reads. Not compressed: the samples do not shrink,
# and the synthesiser would unpack the file up to every instrument a song asks for at play_midi.
find_program(PAT2DAT pat2dat REQUIRED)
set(FREEPATS_DIR /usr/share/midi/freepats)
set(FREEPATS_CFG /etc/timidity/freepats.cfg)
set(PATCH_WORK ${CMAKE_BINARY_DIR}/assets/patches)
add_custom_command(
  OUTPUT ${GAME_DIR}/patches.dat
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${PATCH_WORK}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PATCH_WORK}
  COMMAND ${CMAKE_COMMAND} -E create_symlink ${FREEPATS_DIR}/Tone_000 ${PATCH_WORK}/Tone_000
  COMMAND ${CMAKE_COMMAND} -E create_symlink ${FREEPATS_DIR}/Drum_000 ${PATCH_WORK}/Drum_000
  COMMAND ${CMAKE_COMMAND} -DIN=${FREEPATS_CFG} -DOUT=${PATCH_WORK}/default.cfg
          -P ${AUDIO_SOURCE}/music/gus_patch_index.cmake
  COMMAND ${PAT2DAT} -o ${PATCH_WORK}/patches.dat ${PATCH_WORK}/default.cfg > ${PATCH_WORK}/pat2dat.log
  COMMAND ${CMAKE_COMMAND} -E copy ${PATCH_WORK}/patches.dat ${GAME_DIR}/patches.dat
  DEPENDS ${FREEPATS_CFG} ${AUDIO_SOURCE}/music/gus_patch_index.cmake
  COMMENT "Converting freepats instruments to patches.dat"
  VERBATIM)
add_custom_target(gridrush_patches ALL DEPENDS ${GAME_DIR}/patches.dat)
install(FILES ${GAME_DIR}/patches.dat DESTINATION ${GRIDRUSH_DATA_DIR})
