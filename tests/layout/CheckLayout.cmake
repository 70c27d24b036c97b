# Checks that every room of the sources includes only from itself and the rooms below it, and that
# the rooms below the windows include nothing of Qt:
#
#   app -> windows -> files -> bmp -> storage -> picture -> core        engine -> core
#                     files -> sandbox -> core
#          windows -> recording -> webp -> storage
#          windows -> video -> webp
#          windows -> capture -> files
#          windows -> sound -> core
#   decoder (the decoding helper) -> sandbox -> core
#
# The libraries link the same way (each folder's CMakeLists.txt); this catches what the links do
# not, a header of a room above reached through the shared include folder.
#
#   cmake -D ROOT=<source folder> -P CheckLayout.cmake
# Prints every wrong include and fails when there is one.

cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "CheckLayout.cmake: set ROOT to the source folder")
endif()

set(rooms core engine sound picture storage bmp sandbox webp recording video decoder files capture
          windows app)
set(below_core core)
set(below_engine core engine)
set(below_sound core sound)
set(below_picture core picture)
set(below_storage core picture storage)
set(below_bmp core picture storage bmp)
set(below_sandbox core sandbox)
set(below_webp core picture storage webp)
set(below_recording core picture storage webp recording)
set(below_video core picture storage webp video)
set(below_decoder core sandbox decoder)
set(below_files core picture storage bmp sandbox files)
set(below_capture core picture storage bmp sandbox files capture)
set(below_windows core engine sound picture storage bmp sandbox webp recording video files
    capture windows)
set(below_app core engine sound picture storage bmp sandbox webp recording video files capture
    windows app)
# Plain C++ rooms: they build, test and fuzz without Qt.
set(plain_rooms core engine sound picture storage bmp sandbox webp recording video)

set(wrong "")
foreach(room IN LISTS rooms)
  file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${room}/*.h ${ROOT}/${room}/*.cpp
       ${ROOT}/${room}/*.h.in)
  foreach(source IN LISTS sources)
    file(STRINGS ${ROOT}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]*)[>\"].*$" "\\1" header
                           "${line}")
      if(header MATCHES "^([a-z]+)/")
        set(target_room ${CMAKE_MATCH_1})
        if(target_room IN_LIST rooms AND NOT target_room IN_LIST below_${room})
          list(APPEND wrong "${source}: ${room}/ includes ${header} of ${target_room}/, a room above it")
        endif()
      endif()
      if(room IN_LIST plain_rooms AND header MATCHES "^(Q[A-Za-z]*|Qt[A-Za-z]*/.*|ui_.*)$")
        list(APPEND wrong "${source}: ${room}/ is plain C++ but includes Qt's ${header}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(wrong)
  list(JOIN wrong "\n" text)
  message(FATAL_ERROR "Includes against the direction of the rooms:\n${text}")
endif()
