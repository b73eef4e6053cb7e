# A Linux build for another of Debian's architectures, included by that
# architecture's toolchain file, cmake/debian-<arch>.cmake, whose name is the
# architecture's Debian name (VELLIR_DEBIAN_ARCH), once it has named the
# compiler's target (VELLIR_CROSS_TARGET), the multiarch folder
# (CMAKE_LIBRARY_ARCHITECTURE) and, for an architecture that this machine
# runs itself, its loader (VELLIR_CROSS_LOADER); otherwise
# CMAKE_SYSTEM_PROCESSOR is the processor as qemu-user's program for it is
# named (qemu-arm, qemu-ppc64le, ...). Those lines are the one place of each
# fact: scripts/sysroot and scripts/test read them too
# (scripts/architectures.sh). Debian's cross
# compiler builds against the tree that scripts/sysroot unpacks from the
# architecture's packages, where libpng, zlib and GoogleTest are found as on
# an installed system of it.
cmake_path(GET CMAKE_PARENT_LIST_FILE STEM toolchain_name)
string(REGEX REPLACE "^debian-" "" VELLIR_DEBIAN_ARCH "${toolchain_name}")
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${VELLIR_CROSS_TARGET}-gcc)
set(CMAKE_CXX_COMPILER ${VELLIR_CROSS_TARGET}-g++)

cmake_path(SET VELLIR_SYSROOT NORMALIZE "${CMAKE_CURRENT_LIST_DIR}/../build/sysroot/${VELLIR_DEBIAN_ARCH}")
set(VELLIR_TARGET_LIBRARIES ${VELLIR_SYSROOT}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE})
if(NOT IS_DIRECTORY ${VELLIR_TARGET_LIBRARIES})
  message(FATAL_ERROR "${VELLIR_SYSROOT} holds no libraries of ${VELLIR_DEBIAN_ARCH}: "
                      "scripts/sysroot ${VELLIR_DEBIAN_ARCH} makes it")
endif()
set(CMAKE_SYSROOT ${VELLIR_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# CTest starts every test program through the emulator. The tests start the
# programs they run as children through VELLIR_TARGET_RUNNER, and hand what
# they set in a child's environment to the runner's option
# VELLIR_TARGET_ENVIRONMENT_OPTION where there is one: qemu's own process
# would take LD_PRELOAD as its own and fail to load a library of another
# architecture.
if(VELLIR_CROSS_LOADER)
  # The tree's loader, with the tree's libraries found through the
  # environment, which the tests' children inherit.
  set(VELLIR_TARGET_RUNNER ${VELLIR_SYSROOT}/usr/lib/${VELLIR_CROSS_LOADER})
  # A kernel built without the architecture's system calls cannot, and every
  # test would fail. Checked once per build folder: each try_compile reads this
  # file again, and the answer does not change between them.
  if(NOT CMAKE_IN_TRY_COMPILE AND NOT VELLIR_LOADER_RUNS STREQUAL VELLIR_TARGET_RUNNER)
    execute_process(COMMAND ${VELLIR_TARGET_RUNNER} --version RESULT_VARIABLE loader_status OUTPUT_QUIET ERROR_QUIET)
    if(NOT loader_status EQUAL 0)
      message(FATAL_ERROR "this machine does not run ${VELLIR_DEBIAN_ARCH} programs: ${VELLIR_TARGET_RUNNER} --version failed")
    endif()
    set(VELLIR_LOADER_RUNS ${VELLIR_TARGET_RUNNER} CACHE INTERNAL "the loader that this machine was seen to run")
  endif()
  set(VELLIR_TARGET_ENVIRONMENT_OPTION "")
  set(CMAKE_CROSSCOMPILING_EMULATOR env LD_LIBRARY_PATH=${VELLIR_TARGET_LIBRARIES} ${VELLIR_TARGET_RUNNER})
else()
  find_program(VELLIR_QEMU qemu-${CMAKE_SYSTEM_PROCESSOR} REQUIRED)
  set(VELLIR_TARGET_RUNNER ${VELLIR_QEMU} -L ${VELLIR_SYSROOT})
  set(VELLIR_TARGET_ENVIRONMENT_OPTION -E)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VELLIR_TARGET_RUNNER})
endif()
