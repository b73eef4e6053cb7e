# Debian's arm64: 64-bit Arm, little-endian, run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VELLIR_CROSS_TARGET aarch64-linux-gnu)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
