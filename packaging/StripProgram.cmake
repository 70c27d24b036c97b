# Run by CPack once it has installed the package's files into its staging folder, before it packs
# them: strips the programs (the program and its decoding helper) and the sound module as Debian's
# own tools (dh_strip) do, the symbols and also the .comment and .note sections, which only name
# the compilers that built them. The module keeps the symbols a shared library needs: its entry
# point, which the program looks up.
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(stripped)
foreach(program IN LISTS CPACK_VRELL_PROGRAMS)
  list(APPEND stripped "${program};--strip-all")
endforeach()
list(APPEND stripped "${CPACK_VRELL_SOUND_MODULE};--strip-unneeded")
foreach(file_and_how IN LISTS stripped)
  list(GET file_and_how 0 file)
  list(GET file_and_how 1 how)
  if(NOT EXISTS ${root}/${file})
    message(FATAL_ERROR "nothing to strip at ${root}/${file}")
  endif()
  execute_process(COMMAND ${CPACK_VRELL_STRIP} ${how} --remove-section=.comment
                          --remove-section=.note ${root}/${file}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
