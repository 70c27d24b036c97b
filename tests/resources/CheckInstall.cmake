# Installs the whole project the way the Debian package does, with the prefix /usr under the
# folder ROOT, and checks that exactly the expected files land there, in the places Debian and the
# desktop look for them. Run by CTest:
#   cmake -D BUILD_DIR=... -D ROOT=... -D BINDIR=... -D LIBEXECDIR=... -D MODULEDIR=...
#         -D DATADIR=... -D MANDIR=... -D HELPDIR=... -P
file(REMOVE_RECURSE ${ROOT})
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${ROOT}
                        ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(expected
    ${BINDIR}/vrell
    ${LIBEXECDIR}/vrell-decode
    ${MODULEDIR}/vrell-pulse.so
    ${HELPDIR}/Vrell.hlp
    ${HELPDIR}/Vrell.en.hlp
    ${DATADIR}/applications/jp.qvz.Vrell.desktop
    ${DATADIR}/metainfo/jp.qvz.Vrell.metainfo.xml
    ${MANDIR}/man6/vrell.6.gz
    ${MANDIR}/ja/man6/vrell.6.gz
    ${DATADIR}/doc/vrell/copyright
    ${DATADIR}/doc/vrell/changelog.gz)
foreach(size IN ITEMS 16 32 48 64 128 256)
  list(APPEND expected ${DATADIR}/icons/hicolor/${size}x${size}/apps/vrell.png)
endforeach()
list(SORT expected)
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE ${ROOT}/usr ${ROOT}/*)
list(SORT installed)
if(NOT installed STREQUAL expected)
  set(missing ${expected})
  list(REMOVE_ITEM missing ${installed})
  set(unexpected ${installed})
  list(REMOVE_ITEM unexpected ${expected})
  message(FATAL_ERROR "installed files differ\n  missing: ${missing}\n  unexpected: ${unexpected}")
endif()

foreach(program IN ITEMS ${BINDIR}/vrell ${LIBEXECDIR}/vrell-decode)
  execute_process(COMMAND test -x ${ROOT}/usr/${program} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${program} is not executable")
  endif()
endforeach()
# Debian wants manual pages and changelogs compressed with gzip.
foreach(file IN ITEMS ${MANDIR}/man6/vrell.6.gz ${MANDIR}/ja/man6/vrell.6.gz
                      ${DATADIR}/doc/vrell/changelog.gz)
  file(READ ${ROOT}/usr/${file} magic LIMIT 2 HEX)
  if(NOT magic STREQUAL "1f8b")
    message(FATAL_ERROR "${file} is not compressed with gzip")
  endif()
endforeach()
# The copyright file in Debian's machine-readable format: its licence paragraph holds LICENSE's
# text, every line indented, every empty line a lone full stop.
file(READ ${ROOT}/usr/${DATADIR}/doc/vrell/copyright copyright)
if(NOT copyright MATCHES "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
   OR NOT copyright MATCHES "\nLicense: Expat\n Permission is hereby granted, [^\n]*\n( [^\n]+\n)+ \\.\n"
   OR NOT copyright MATCHES "\n SOFTWARE\\.\n$")
  message(FATAL_ERROR "copyright file is not in the expected format:\n${copyright}")
endif()
message(STATUS "installed: ${installed}")
