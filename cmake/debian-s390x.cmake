# Debian's s390x: 64-bit IBM Z, big-endian, run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(VELLIR_CROSS_TARGET s390x-linux-gnu)
set(CMAKE_LIBRARY_ARCHITECTURE s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
