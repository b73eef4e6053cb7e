# A Windows build's programs run under Wine, the tests and the checks alike, in
# a prefix of the build's own and with Wine's debug output off. CTest starts
# every test program through the emulator, which shares one Wine session among
# them, with the target's libpng DLLs on the search path; the checks of the
# program as shipped choose its libpng.dll themselves.
#
# Wine runs a 64-bit program with its 64-bit half (Debian's wine64) whichever
# loader starts it. A build has a prefix for each architecture it is run in,
# by Wine's name for it (WINEARCH): the programs' own, or the one that
# VELLIR_WINEARCH in the caller's environment names. In a 64-bit prefix,
# 32-bit programs run as WoW64 runs them on 64-bit Windows.
find_program(VELLIR_WINE wine REQUIRED)
math(EXPR VELLIR_WINDOWS_BITS "8 * ${CMAKE_SIZEOF_VOID_P}")
set(VELLIR_WINDOWS_ARCH win${VELLIR_WINDOWS_BITS})
# The zip, named by the same architecture; the checks unpack it.
set(VELLIR_WINDOWS_ZIP_NAME vellir-compose-${PROJECT_VERSION}-${VELLIR_WINDOWS_ARCH})
set(VELLIR_WINE_ENVIRONMENT "VELLIR_WINE_PREFIXES=${PROJECT_BINARY_DIR}/wine-prefix"
                            "VELLIR_PROGRAMS_WINEARCH=${VELLIR_WINDOWS_ARCH}" "WINEDEBUG=-all" "WINEDLLOVERRIDES=mscoree,mshtml=")
# The program takes only absolute folders on PATH, and a Unix path is a rooted
# one to Windows, so the folder is given on the drive that a prefix made by
# wineboot maps to the Unix root.
set(CMAKE_CROSSCOMPILING_EMULATOR env ${VELLIR_WINE_ENVIRONMENT} "WINEPATH=Z:${VELLIR_PNG_PREFIX}/bin"
                                  ${PROJECT_SOURCE_DIR}/tests/windows/run_under_wine ${VELLIR_WINE})
