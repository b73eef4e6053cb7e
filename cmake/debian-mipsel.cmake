# Debian's mipsel: 32-bit MIPS, little-endian, run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR mipsel)
set(VELLIR_CROSS_TARGET mipsel-linux-gnu)
set(CMAKE_LIBRARY_ARCHITECTURE mipsel-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
