# Run by CPack once it has installed the package's files into its staging folder, before it packs
# them: strips the programs (the program and its decoding helper) and the sound module as Debian's
# own tools (dh_strip) do, the symbols and also the .comment and .note sections, which only name
# the compilers that built them. The module keeps the symbols a shared library needs: its entry
# point, which the program looks up.
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})

function(strip_file file how)
  if(NOT EXISTS ${root}/${file})
    message(FATAL_ERROR "nothing to strip at ${root}/${file}")
  endif()
  execute_process(COMMAND ${CPACK_VRELL_STRIP} ${how} --remove-section=.comment
                          --remove-section=.note ${root}/${file}
                  COMMAND_ERROR_IS_FATAL ANY)
endfunction()

foreach(program IN LISTS CPACK_VRELL_PROGRAMS)
  strip_file(${program} --strip-all)
endforeach()
strip_file(${CPACK_VRELL_SOUND_MODULE} --strip-unneeded)
