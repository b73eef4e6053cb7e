# Every test of the build has a time limit, so that a hang fails in minutes
# instead of holding the suite for good. CTest takes the limit of a test
# without one of its own from the TimeOut line of DartConfiguration.tcl in
# the build folder, the file the CTest module would write with much else.
#
# The slowest tests take about 3 s on the build machine and about 4 s under
# the sanitizers, 6 s under Wine and 3 s through the i386 loader, and some
# 30 s under qemu-user; the limit is about ten times the slowest, less under
# qemu, and more on a machine whose other work slows a test down.
set(VELLIR_TEST_TIME_LIMIT "" CACHE STRING "Seconds a test may take; empty: the limit of this kind of build")
if(VELLIR_TEST_TIME_LIMIT)
  set(test_time_limit ${VELLIR_TEST_TIME_LIMIT})
else()
  set(test_time_limit 30)
  if(VELLIR_SANITIZE)
    math(EXPR test_time_limit "${test_time_limit} * 2")
  endif()
  if(VELLIR_QEMU)
    math(EXPR test_time_limit "${test_time_limit} * 8")
  elseif(CMAKE_CROSSCOMPILING_EMULATOR)
    math(EXPR test_time_limit "${test_time_limit} * 2")
  endif()
endif()
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/DartConfiguration.tcl CONTENT "TimeOut: ${test_time_limit}\n")
