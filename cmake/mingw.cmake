# Cross-compiles for Windows with Debian's mingw-w64 toolchain, for the
# processor that the toolchain file including this one names
# (CMAKE_SYSTEM_PROCESSOR: i686 or x86_64).
# The posix thread model is the one whose C++ library is complete.
set(CMAKE_SYSTEM_NAME Windows)

set(VELLIR_MINGW_TARGET ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)
set(CMAKE_C_COMPILER ${VELLIR_MINGW_TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELLIR_MINGW_TARGET}-g++-posix)
set(CMAKE_RC_COMPILER ${VELLIR_MINGW_TARGET}-windres)

# Headers and libraries come from the target's tree only, never from the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${VELLIR_MINGW_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs carry their C and C++ runtimes, so they need no DLL of the toolchain's;
# DLLs carry libgcc for the same reason. Without the link time in their
# headers, two builds of one source give the same files.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -Wl,--no-insert-timestamp")
