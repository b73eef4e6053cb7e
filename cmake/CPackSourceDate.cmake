# Read by cpack as it starts (CPACK_PROJECT_CONFIG_FILE). Every time stamp in
# a package, the files' and the archive's own, is the last commit's time, so
# two builds of one commit make the same package wherever they are built;
# a SOURCE_DATE_EPOCH given by the caller wins. The history must be the
# tree's own: a tarball of it unpacked inside another repository is no
# checkout, and that repository's last commit says nothing of it. Where the
# time cannot be had, the warning names why: a checkout on a machine without
# git is no less a checkout.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(vellir_stamps "the package has the build's time stamps")
  execute_process(COMMAND git -C "${CPACK_VELLIR_SOURCE_DIR}" rev-parse --show-toplevel
                  RESULT_VARIABLE found OUTPUT_VARIABLE top ERROR_VARIABLE why OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(REAL_PATH "${CPACK_VELLIR_SOURCE_DIR}" source)
  if(top AND IS_DIRECTORY "${top}")
    file(REAL_PATH "${top}" top)
  endif()
  string(REGEX REPLACE "\n.*" "" why "${why}")
  if(NOT found MATCHES "^[0-9]+$")
    # execute_process gives the reason as its result where git cannot be run.
    message(WARNING "git cannot be run (${found}; install git), so the last commit's time is not known: ${vellir_stamps}")
  elseif(NOT found EQUAL 0 AND NOT why MATCHES "not a git repository")
    message(WARNING "git cannot read ${CPACK_VELLIR_SOURCE_DIR} (${why}): ${vellir_stamps}")
  elseif(NOT top STREQUAL source)
    message(WARNING "${CPACK_VELLIR_SOURCE_DIR} is not a git checkout: ${vellir_stamps}")
  else()
    execute_process(COMMAND git -C "${CPACK_VELLIR_SOURCE_DIR}" log -1 --format=%ct
                    OUTPUT_VARIABLE epoch ERROR_VARIABLE why OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(REGEX REPLACE "\n.*" "" why "${why}")
    if(epoch MATCHES "^[0-9]+$")
      set(ENV{SOURCE_DATE_EPOCH} ${epoch})
    else()
      message(WARNING "git gives no last commit of ${CPACK_VELLIR_SOURCE_DIR} (${why}): ${vellir_stamps}")
    endif()
  endif()
endif()
