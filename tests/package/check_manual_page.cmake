# Renders VELLIR_PAGE with VELLIR_MAN and fails on any warning or error.
execute_process(COMMAND ${VELLIR_MAN} --warnings -l ${VELLIR_PAGE}
                RESULT_VARIABLE status OUTPUT_VARIABLE rendered ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "" OR rendered STREQUAL "")
  message(FATAL_ERROR "man --warnings -l ${VELLIR_PAGE} ended with status ${status}:\n${warnings}")
endif()
