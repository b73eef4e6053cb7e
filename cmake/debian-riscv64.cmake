# Debian's riscv64: 64-bit RISC-V, little-endian, run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(VELLIR_CROSS_TARGET riscv64-linux-gnu)
set(CMAKE_LIBRARY_ARCHITECTURE riscv64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
