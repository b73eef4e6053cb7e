# Debian's i386: 32-bit x86, little-endian. An x86-64 machine runs its
# programs itself, through the tree's own loader: under qemu-i386, the pipe
# tests that interrupt a blocked transfer with a signal abort.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VELLIR_CROSS_TARGET i686-linux-gnu)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(VELLIR_CROSS_LOADER ld-linux.so.2)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
