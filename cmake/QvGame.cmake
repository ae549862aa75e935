# qv_add_game(<target> SOURCE <folder> OUT <folder> [PLAYERS <DATA>...]
#             [TREE_FILES <files...>] [SOUNDS <files...>] [DEPENDS <files...>] [WITH_PROGRAM])
# Builds a game's data into OUT as a shipped game has it:
# - <SOURCE>/game.INI and <SOURCE>/Riru.lua copied loose;
# - <SOURCE>/ciftree/* (and TREE_FILES, files made by other rules) packed by
#   cifpack into Ciftree/CIFTREE.DAT;
# - each player's <SOURCE>/players/<DATA>/* packed into <DATA>.DAT;
# - each WAV or Ogg file of <SOURCE>/sounds (and SOUNDS) made into
#   Sound/<name>.bws by bws;
# - WITH_PROGRAM: the program and its libraries copied beside the data (a
#   game built outside the program's own folder; a symbolic link would find
#   the program's folder, not this one).
# DEPENDS: more outputs of other rules the target waits for (movies).
function(qv_add_game target)
  cmake_parse_arguments(G "WITH_PROGRAM" "SOURCE;OUT" "PLAYERS;TREE_FILES;SOUNDS;DEPENDS" ${ARGN})
  set(stage ${CMAKE_CURRENT_BINARY_DIR}/${target}_tree)
  file(GLOB tree_files CONFIGURE_DEPENDS ${G_SOURCE}/ciftree/*)
  set(outputs ${G_OUT}/Ciftree/CIFTREE.DAT ${G_OUT}/game.INI ${G_OUT}/Riru.lua)

  # The tree is packed from a staging copy, so that files made at build time
  # (movie sheets) sit beside the scripts and pictures.
  add_custom_command(
    OUTPUT ${G_OUT}/Ciftree/CIFTREE.DAT
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage} ${G_OUT}/Ciftree
    COMMAND ${CMAKE_COMMAND} -E copy ${tree_files} ${G_TREE_FILES} ${stage}
    COMMAND $<TARGET_FILE:cifpack> ${stage} ${G_OUT}/Ciftree/CIFTREE.DAT
    DEPENDS cifpack ${tree_files} ${G_TREE_FILES}
    COMMENT "Packing ${target}'s CIFTREE")

  foreach(player ${G_PLAYERS})
    file(GLOB player_files CONFIGURE_DEPENDS ${G_SOURCE}/players/${player}/*)
    list(APPEND outputs ${G_OUT}/${player}.DAT)
    add_custom_command(
      OUTPUT ${G_OUT}/${player}.DAT
      COMMAND ${CMAKE_COMMAND} -E make_directory ${G_OUT}
      COMMAND $<TARGET_FILE:cifpack> ${G_SOURCE}/players/${player} ${G_OUT}/${player}.DAT
      DEPENDS cifpack ${player_files}
      COMMENT "Packing ${target}'s player tree ${player}")
  endforeach()

  add_custom_command(
    OUTPUT ${G_OUT}/game.INI ${G_OUT}/Riru.lua
    COMMAND ${CMAKE_COMMAND} -E make_directory ${G_OUT}
    COMMAND ${CMAKE_COMMAND} -E copy ${G_SOURCE}/game.INI ${G_SOURCE}/Riru.lua ${G_OUT}
    DEPENDS ${G_SOURCE}/game.INI ${G_SOURCE}/Riru.lua)

  file(GLOB sound_files CONFIGURE_DEPENDS ${G_SOURCE}/sounds/*.wav ${G_SOURCE}/sounds/*.ogg)
  foreach(source ${sound_files} ${G_SOUNDS})
    get_filename_component(name ${source} NAME_WE)
    list(APPEND outputs ${G_OUT}/Sound/${name}.bws)
    add_custom_command(
      OUTPUT ${G_OUT}/Sound/${name}.bws
      COMMAND ${CMAKE_COMMAND} -E make_directory ${G_OUT}/Sound
      COMMAND $<TARGET_FILE:bws> ${source} ${G_OUT}/Sound/${name}.bws
      DEPENDS bws ${source})
  endforeach()

  if(G_WITH_PROGRAM)
    set(program_files $<TARGET_FILE:game> $<TARGET_FILE:Qvui> $<TARGET_FILE:qvplatform> $<TARGET_FILE:qvvideo>)
    add_custom_command(
      OUTPUT ${G_OUT}/game
      COMMAND ${CMAKE_COMMAND} -E make_directory ${G_OUT}
      COMMAND ${CMAKE_COMMAND} -E copy ${program_files} ${G_OUT}
      DEPENDS game Qvui qvplatform qvvideo
      COMMENT "Copying the program beside ${target}")
    list(APPEND outputs ${G_OUT}/game)
  endif()

  add_custom_target(${target} ALL DEPENDS ${outputs} ${G_DEPENDS})
endfunction()
