# Installs the resources component into PREFIX and checks that every file lands where the
# desktop looks for it. Run by CTest: cmake -D BUILD_DIR=... -D PREFIX=... -D DATADIR=... -P
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                        --component vrell_resources
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
set(expected
    ${DATADIR}/applications/vrell.desktop
    ${DATADIR}/vrell/Vrell.hlp)
foreach(size IN ITEMS 16 32 48 64 128 256)
  list(APPEND expected ${DATADIR}/icons/hicolor/${size}x${size}/apps/vrell.png)
endforeach()
foreach(file IN LISTS expected)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
message(STATUS "installed: ${expected}")
