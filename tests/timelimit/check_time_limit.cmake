# Builds the never-ending project in WORK with a limit of LIMIT seconds, runs
# its test, and wants CTest to have ended it as timed out, well before it
# would end by itself. Run with -P; SOURCE is the repository.
file(REMOVE_RECURSE ${WORK})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE}/tests/timelimit/never_ending -B ${WORK}
                        -DVELLIR_SOURCE_DIR=${SOURCE} -DVELLIR_TEST_TIME_LIMIT=${LIMIT}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring the never-ending project failed:\n${output}")
endif()
string(TIMESTAMP start "%s")
execute_process(COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${WORK} OUTPUT_VARIABLE output ERROR_VARIABLE output)
string(TIMESTAMP end "%s")
math(EXPR took "${end} - ${start}")
if(NOT output MATCHES "NeverEnds[^\n]*Timeout")
  message(FATAL_ERROR "the test that never ends was not ended as timed out:\n${output}")
endif()
# Starting and ending the test take CTest a moment of their own.
math(EXPR allowed "${LIMIT} + 10")
if(took GREATER allowed)
  message(FATAL_ERROR "the test that never ends took ${took} s under a limit of ${LIMIT} s")
endif()
