# Makes the Debian package of the build, its files under /usr as the package puts them, and checks
# it with lintian, Debian's own checker: neither an error nor a warning may be left.
#
#   cmake -D CPACK=<cpack> -D LINTIAN=<lintian> -D BUILD_DIR=<build folder> -D OUT=<folder>
#         -P CheckPackage.cmake

file(REMOVE_RECURSE ${OUT})
# gzip rather than xz: the check needs the package's files, not its smallest size.
execute_process(
  COMMAND ${CPACK} -G DEB -D CPACK_PACKAGING_INSTALL_PREFIX=/usr
          -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip -D CPACK_PACKAGE_DIRECTORY=${OUT}
  WORKING_DIRECTORY ${BUILD_DIR}
  RESULT_VARIABLE packed
  OUTPUT_VARIABLE packing
  ERROR_VARIABLE packing)
if(NOT packed EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${packing}")
endif()
file(GLOB packages ${OUT}/*.deb)
if(NOT packages)
  message(FATAL_ERROR "cpack made no package:\n${packing}")
endif()
execute_process(
  COMMAND ${LINTIAN} --fail-on error,warning --tag-display-limit 0 ${packages}
  RESULT_VARIABLE checked
  OUTPUT_VARIABLE said
  ERROR_VARIABLE said)
if(NOT checked EQUAL 0)
  message(FATAL_ERROR "lintian finds fault with the package:\n${said}")
endif()
