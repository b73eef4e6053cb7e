# A Windows build's programs run under Wine, the tests and the checks alike, in
# a prefix of the build's own and with Wine's debug output off. CTest starts
# every test program through the emulator, which shares one Wine session among
# them, with the target's libpng DLLs on the search path; the checks of the
# program as shipped choose its libpng.dll themselves.
find_program(VELLIR_WINE wine REQUIRED)
set(VELLIR_WINE_ENVIRONMENT "WINEPREFIX=${PROJECT_BINARY_DIR}/wine-prefix" "WINEDEBUG=-all"
                            "WINEDLLOVERRIDES=mscoree,mshtml=")
# The program takes only absolute folders on PATH, and a Unix path is a rooted
# one to Windows, so the folder is given on the drive that a prefix made by
# wineboot maps to the Unix root.
set(CMAKE_CROSSCOMPILING_EMULATOR env ${VELLIR_WINE_ENVIRONMENT} "WINEPATH=Z:${VELLIR_PNG_PREFIX}/bin"
                                  ${PROJECT_SOURCE_DIR}/tests/windows/run_under_wine ${VELLIR_WINE})
