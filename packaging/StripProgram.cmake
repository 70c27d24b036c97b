# Run by CPack once it has installed the package's files into its staging folder, before it packs
# them: strips the programs (the program and its decoding helper) as Debian's own tools (dh_strip)
# do, the symbols and also the .comment and .note sections, which only name the compilers that
# built them.
foreach(file IN LISTS CPACK_VRELL_PROGRAMS)
  set(program ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${file})
  if(NOT EXISTS ${program})
    message(FATAL_ERROR "no program to strip at ${program}")
  endif()
  execute_process(COMMAND ${CPACK_VRELL_STRIP} --remove-section=.comment --remove-section=.note
                          ${program}
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
