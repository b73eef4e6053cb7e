# Every test of the build has a time limit, so that a hang fails in minutes
# instead of holding the suite for good. CTest takes the limit of a test
# without one of its own from the TimeOut line of DartConfiguration.tcl in
# the build folder, the file the CTest module would write with much else.
#
# The limit was chosen as about ten times the time that the slowest test of a
# kind of build takes there, rounded to a factor of the native limit: twice it
# where the sanitizers, Wine or the i386 loader slow every test down, eight
# times it under qemu-user, which slows them most. Measure again, and choose
# the factor again the same way, when a kind of build or a slow test is
# added; a machine whose other work slows the tests down sets a limit of its
# own.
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
