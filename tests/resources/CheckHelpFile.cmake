# The help file beside the program is its source with the version filled in, and nothing else:
#
#   cmake -D SOURCE=<Vrell.hlp.in> -D MADE=<build>/Vrell.hlp -D VERSION=<major.minor> -P ...
cmake_minimum_required(VERSION 3.25)

file(READ ${SOURCE} source)
file(READ ${MADE} made)
string(REPLACE "@VRELL_SHORT_VERSION@" "${VERSION}" expected "${source}")
if(NOT made STREQUAL expected)
  message(FATAL_ERROR "${MADE} is not ${SOURCE} with version ${VERSION} filled in")
endif()
string(FIND "${made}" "ゾルヴァン Ver${VERSION}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${MADE} does not name the version Ver${VERSION}")
endif()
