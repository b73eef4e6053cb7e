# Debian's armhf: 32-bit Arm (ARMv7) with a hardware floating-point unit, little-endian, run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(VELLIR_CROSS_TARGET arm-linux-gnueabihf)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
