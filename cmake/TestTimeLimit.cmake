# Every test of the build has a time limit, so that a hang fails in minutes
# instead of holding the suite for good. CTest takes the limit of a test
# without one of its own from the TimeOut line of DartConfiguration.tcl in
# the build folder, the file the CTest module would write with much else.
#
# A limit must hold where its test runs slowest: on a busy machine, under
# qemu-user or Wine. Each kind of build's limit is a factor of the native one,
# chosen from the slowest test of that kind on two cores of a 15-core machine
# that other builds kept at a load of 35 to 70 (ctest -j 2), and again with
# three busy loops pinned to each of the two cores, where every process gets
# a quarter of a core. The slowest tests took, without and with the loops:
#   native          6.9 s and 17 s (CpuTimeLimit.EndsTheRunWithOneReport)
#   sanitizers      7.9 s and 20 s (the same test)
#   the i386 loader 7.2 s and 17 s (the same test)
#   qemu-user       23 s (ppc64el) and 92 s (AllocationFailureReports.*, ppc64el)
#   Wine            5.2 s (windows.demo, 32-bit)
# With the limits below, the slowest test with the loops has at least three
# times its time left, and without them at least eight times. Measure again,
# and choose the factors again the same way, when a kind of build or a slow
# test is added; a machine slower still sets a limit of its own.
set(VELLIR_TEST_TIME_LIMIT "" CACHE STRING "Seconds a test may take; empty: the limit of this kind of build")
if(VELLIR_TEST_TIME_LIMIT)
  set(test_time_limit ${VELLIR_TEST_TIME_LIMIT})
else()
  set(test_time_limit 60)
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
