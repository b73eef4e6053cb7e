# Debian's mips64el: 64-bit MIPS (the n64 ABI), little-endian, run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR mips64el)
set(VELLIR_CROSS_TARGET mips64el-linux-gnuabi64)
set(CMAKE_LIBRARY_ARCHITECTURE mips64el-linux-gnuabi64)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
