# GoogleTest for the target, built from the sources Debian ships in
# /usr/src/googletest: the build machine's own libraries are for the build
# machine, and nothing is downloaded. It links statically, as the program does,
# and names its targets as the installed package does (GTest::gtest_main).
set(VELLIR_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, built for the target")
set(BUILD_GMOCK OFF CACHE BOOL "GoogleMock is not used" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "GoogleTest is built for the tests only" FORCE)
add_subdirectory(${VELLIR_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
