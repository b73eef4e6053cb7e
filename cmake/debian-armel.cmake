# Debian's armel: 32-bit Arm (ARMv5TE) with floating point in software, little-endian, run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(VELLIR_CROSS_TARGET arm-linux-gnueabi)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabi)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
