# What `cmake --install` puts in place and the packages CPack makes of it:
# a Debian package on Linux, a zip on Windows. Each platform's rules live in
# their own file; CPack reads the settings they leave.
if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
  include(${CMAKE_CURRENT_LIST_DIR}/PackagingWindows.cmake)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/PackagingDebian.cmake)
endif()
set(CPACK_VELLIR_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/CPackSourceDate.cmake)
include(CPack)
