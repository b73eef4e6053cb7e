# Windows: a zip to unpack anywhere, holding the program, the libpng.dll it
# loads from its own folder, a note on how to run it, a demo that runs it on
# the sample and compares the result with the expected one, and the licences
# of what it holds. The program needs no other DLL than the system's, so
# nothing else goes in. The 32-bit and the 64-bit build make one zip each.
install(TARGETS vellir-compose RUNTIME DESTINATION .)
install(FILES ${VELLIR_PNG_PREFIX}/bin/libpng.dll ${PROJECT_SOURCE_DIR}/examples/blinded.png
              ${PROJECT_SOURCE_DIR}/examples/blah.png DESTINATION .)
# libpng.dll is a file to CMake, not a target, so stripping it is asked for here;
# its debug information stays in the libpng build.
vellir_install_stripping(libpng.dll ${CMAKE_STRIP} --strip-all)

# The versions that the note names, from the headers that libpng.dll was built
# with: libpng's and that of the zlib built into it, installed beside them.
set(VELLIR_ZLIB_HEADER ${VELLIR_PNG_PREFIX}/include/zlib.h)
file(STRINGS ${VELLIR_PNG_PREFIX}/include/png.h libpng_version REGEX "^#define PNG_LIBPNG_VER_STRING ")
file(STRINGS ${VELLIR_ZLIB_HEADER} zlib_version REGEX "^#define ZLIB_VERSION ")
string(REGEX REPLACE "^.*\"(.+)\".*$" "\\1" VELLIR_LIBPNG_VERSION "${libpng_version}")
string(REGEX REPLACE "^.*\"(.+)\".*$" "\\1" VELLIR_ZLIB_VERSION "${zlib_version}")

# vellir_windows_text(<name in the zip> <source> [@ONLY]): a text file of the
# zip, with CR LF line ends so that every Notepad shows it as it is meant;
# @ONLY fills in the @VARIABLES@ it names.
function(vellir_windows_text name source)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  if(ARGN STREQUAL "@ONLY")
    string(CONFIGURE "${text}" text @ONLY)
  endif()
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${PROJECT_BINARY_DIR}/zip/${name} "${text}")
  install(FILES ${PROJECT_BINARY_DIR}/zip/${name} DESTINATION .)
endfunction()
vellir_windows_text(README.txt ${PROJECT_SOURCE_DIR}/doc/windows-readme.txt @ONLY)
vellir_windows_text(LICENSE.txt ${PROJECT_SOURCE_DIR}/LICENSE)
# cmd misreads the labels of a batch file with LF line ends, so demo.cmd too takes CR LF.
vellir_windows_text(demo.cmd ${PROJECT_SOURCE_DIR}/examples/demo.cmd)
vellir_windows_text(demo-compare.js ${PROJECT_SOURCE_DIR}/examples/demo-compare.js)
# libpng's licence from the source the DLL was built from; zlib's is the
# notice that opens its zlib.h.
vellir_windows_text(libpng-LICENSE.txt ${VELLIR_PNG_PREFIX}/share/doc/libpng/LICENSE)
file(READ ${VELLIR_ZLIB_HEADER} zlib_header)
if(NOT zlib_header MATCHES "^/\\*([^*]+Mark Adler[^*]+)\\*/")
  message(FATAL_ERROR "${VELLIR_ZLIB_HEADER} does not open with zlib's licence notice")
endif()
string(STRIP "${CMAKE_MATCH_1}" zlib_notice)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/zlib-notice.txt CONTENT "${zlib_notice}\n" @ONLY)
vellir_windows_text(zlib-LICENSE.txt ${PROJECT_BINARY_DIR}/zlib-notice.txt)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME vellir-compose)
# The checks in tests/windows unpack the zip by this name.
set(CPACK_PACKAGE_FILE_NAME ${VELLIR_WINDOWS_ZIP_NAME})
# The files sit at the top of the zip, as a user expects of a program to unpack.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/CPackSortedZip.cmake)
