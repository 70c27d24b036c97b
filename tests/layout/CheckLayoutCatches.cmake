# Shows that CheckLayout.cmake fails where it must: a small tree with one wrong include of each
# kind, and one right include, checked from outside.
#
#   cmake -D WORK=<scratch folder> -D CHECK=<CheckLayout.cmake> -P CheckLayoutCatches.cmake

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/picture/Upward.cpp "#include \"picture/Picture.h\"\n#include \"files/PictureFile.h\"\n")
file(WRITE ${WORK}/engine/Sideways.h "#pragma once\n#include \"picture/Picture.h\"\n")
file(WRITE ${WORK}/core/WithQt.h "#pragma once\n#include <QImage>\n")
file(WRITE ${WORK}/sound/Upward.cpp "#include \"sound/SoundEffects.h\"\n#include \"windows/Main.h\"\n")
file(WRITE ${WORK}/sound/WithQt.cpp "#include <QAudioSink>\n")
file(WRITE ${WORK}/picture/Codec.cpp "#include \"bmp/BmpReader.h\"\n")
file(WRITE ${WORK}/storage/Codec.cpp "#include \"bmp/BmpWriter.h\"\n")
file(WRITE ${WORK}/files/Downward.cpp "#include \"picture/Picture.h\"\n#include <QImage>\n")
file(WRITE ${WORK}/webp/Upward.cpp "#include \"webp/SparseFrame.h\"\n#include \"recording/BleedRecording.h\"\n")
file(WRITE ${WORK}/recording/Downward.cpp "#include \"webp/AnimationBytes.h\"\n")
file(WRITE ${WORK}/bmp/Downward.cpp "#include \"storage/ReplacingFile.h\"\n#include \"picture/Picture.h\"\n")

execute_process(COMMAND ${CMAKE_COMMAND} -D ROOT=${WORK} -P ${CHECK}
                RESULT_VARIABLE result ERROR_VARIABLE report)
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with wrong includes")
endif()
foreach(expected IN ITEMS "picture/Upward.cpp: picture/ includes files/PictureFile.h"
                          "engine/Sideways.h: engine/ includes picture/Picture.h"
                          "core/WithQt.h: core/ is plain C++ but includes Qt's QImage"
                          "sound/Upward.cpp: sound/ includes windows/Main.h"
                          "sound/WithQt.cpp: sound/ is plain C++ but includes Qt's QAudioSink"
                          "picture/Codec.cpp: picture/ includes bmp/BmpReader.h"
                          "storage/Codec.cpp: storage/ includes bmp/BmpWriter.h"
                          "webp/Upward.cpp: webp/ includes recording/BleedRecording.h")
  string(FIND "${report}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check did not report \"${expected}\":\n${report}")
  endif()
endforeach()
foreach(right IN ITEMS "files/Downward.cpp" "bmp/Downward.cpp" "recording/Downward.cpp")
  string(FIND "${report}" "${right}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the check reported a right include:\n${report}")
  endif()
endforeach()
