# Windows: a zip to unpack anywhere, holding the program, the libpng.dll it
# loads from its own folder, and a note on how to run it. The program needs
# no other DLL than the system's, so nothing else goes in.
install(TARGETS vellir-compose RUNTIME DESTINATION .)
install(FILES ${VELLIR_PNG_PREFIX}/bin/libpng.dll DESTINATION .)
# With CR LF line ends, so that every Notepad shows the note as it is meant.
set(vellir_windows_readme ${PROJECT_BINARY_DIR}/README.txt)
configure_file(${PROJECT_SOURCE_DIR}/doc/windows-readme.txt ${vellir_windows_readme} @ONLY NEWLINE_STYLE WIN32)
install(FILES ${vellir_windows_readme} DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME vellir-compose)
# The checks in tests/windows unpack the zip by this name.
set(CPACK_PACKAGE_FILE_NAME vellir-compose-${PROJECT_VERSION}-win32)
# The files sit at the top of the zip, as a user expects of a program to unpack.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_STRIP_FILES ON)
