# Read by cpack as it starts (CPACK_PROJECT_CONFIG_FILE). Every time stamp in
# a package, the files' and the archive's own, is the last commit's time, so
# two builds of one commit make the same package wherever they are built;
# a SOURCE_DATE_EPOCH given by the caller wins.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_VELLIR_SOURCE_DIR}" log -1 --format=%ct
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(failed OR NOT epoch MATCHES "^[0-9]+$")
    message(WARNING "${CPACK_VELLIR_SOURCE_DIR} is not a git checkout: the package has the build's time stamps")
  else()
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  endif()
endif()
