# Read by cpack as it starts (CPACK_PROJECT_CONFIG_FILE). Every time stamp in
# a package, the files' and the archive's own, is the last commit's time, so
# two builds of one commit make the same package wherever they are built;
# a SOURCE_DATE_EPOCH given by the caller wins. The history must be the
# tree's own: a tarball of it unpacked inside another repository is no
# checkout, and that repository's last commit says nothing of it.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_VELLIR_SOURCE_DIR}" rev-parse --show-toplevel
                  OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  file(REAL_PATH "${CPACK_VELLIR_SOURCE_DIR}" source)
  set(epoch "")
  if(top AND IS_DIRECTORY "${top}")
    file(REAL_PATH "${top}" top)
  endif()
  if(top STREQUAL source)
    execute_process(COMMAND git -C "${CPACK_VELLIR_SOURCE_DIR}" log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    message(WARNING "${CPACK_VELLIR_SOURCE_DIR} is not a git checkout: the package has the build's time stamps")
  else()
    set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  endif()
endif()
