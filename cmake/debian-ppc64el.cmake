# Debian's ppc64el: 64-bit POWER, little-endian, run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(VELLIR_CROSS_TARGET powerpc64le-linux-gnu)
set(CMAKE_LIBRARY_ARCHITECTURE powerpc64le-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
