# A Windows build's programs run under Wine, the tests and the checks alike, in
# a prefix of the build's own, with Wine's debug output off, and with the
# target's libpng DLLs on the search path. CTest starts every test program
# through the emulator, which shares one Wine session among them.
find_program(VELLIR_WINE wine REQUIRED)
set(VELLIR_WINE_ENVIRONMENT "WINEPREFIX=${PROJECT_BINARY_DIR}/wine-prefix" "WINEDEBUG=-all"
                            "WINEDLLOVERRIDES=mscoree,mshtml=" "WINEPATH=${VELLIR_PNG_PREFIX}/bin")
set(CMAKE_CROSSCOMPILING_EMULATOR env ${VELLIR_WINE_ENVIRONMENT} ${PROJECT_SOURCE_DIR}/tests/windows/run_under_wine
                                  ${VELLIR_WINE})
