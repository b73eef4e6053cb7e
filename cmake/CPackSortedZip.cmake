# Run by cpack once it has made the zip (CPACK_POST_BUILD_SCRIPTS): the zip
# made again with its members in name order. CPack adds them in the order in
# which the file system lists its staging folder, and that order changes from
# one file system to another, so two machines would make two zips of one commit.
file(GLOB members RELATIVE ${CPACK_TEMPORARY_DIRECTORY} ${CPACK_TEMPORARY_DIRECTORY}/*)
list(SORT members)
foreach(zip IN LISTS CPACK_PACKAGE_FILES)
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip -- ${members}
                  WORKING_DIRECTORY ${CPACK_TEMPORARY_DIRECTORY} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
