# What `cmake --install` puts in place and the packages CPack makes of it:
# a Debian package on Linux, a zip on Windows. Each platform's rules live in
# their own file; CPack reads the settings they leave.

# vellir_install_stripping(<installed file> <tool> <argument>...): runs the
# tool on the installed file, after what is installed before it, whenever the
# install strips (`cmake --install --strip`, and CPack's packages).
function(vellir_install_stripping file tool)
  list(JOIN ARGN "\" \"" arguments)
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${tool}\" \"${arguments}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${file}\"
                  COMMAND_ERROR_IS_FATAL ANY)
endif()")
endfunction()

if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  include(${CMAKE_CURRENT_LIST_DIR}/PackagingWindows.cmake)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/PackagingDebian.cmake)
endif()
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/InstallFolderModes.cmake)
set(CPACK_VELLIR_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/CPackSourceDate.cmake)
include(CPack)
