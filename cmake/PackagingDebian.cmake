# Linux: the program and its manual page, and a Debian package of them.
include(GNUInstallDirs)

install(TARGETS vellir-compose RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Plain strip keeps .comment, the compiler's name and version; Debian's own
# packages go without it, and lintian says so.
vellir_install_stripping(${CMAKE_INSTALL_BINDIR}/vellir-compose ${CMAKE_OBJCOPY} --remove-section=.comment)

# Debian ships manual pages compressed, without name or time stamp in the
# archive so that every build of the page is the same; man reads either form.
find_program(VELLIR_GZIP NAMES gzip REQUIRED)
set(vellir_manual_page ${PROJECT_BINARY_DIR}/vellir-compose.1)
add_custom_command(OUTPUT ${vellir_manual_page}.gz
                   COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/doc/vellir-compose.1 ${vellir_manual_page}
                   COMMAND ${VELLIR_GZIP} -9 -n -f ${vellir_manual_page}
                   DEPENDS ${PROJECT_SOURCE_DIR}/doc/vellir-compose.1
                   VERBATIM)
add_custom_target(vellir_manual_page ALL DEPENDS ${vellir_manual_page}.gz)
# Whatever builds the program builds its page, so an install never lacks it.
add_dependencies(vellir-compose vellir_manual_page)
install(FILES ${vellir_manual_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellir-compose)
set(CPACK_PACKAGE_CONTACT "Seed 7e202471 maintainers <maintainers@users.noreply.c-seed-7e202471.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "place blinded.png on a white canvas twice its size")
set(CPACK_PACKAGE_DESCRIPTION "vellir-compose reads blinded.png from the working directory, copies it
at (50, 50) onto an opaque white canvas twice as wide and twice as high,
and writes the result as blah.png. It takes no options and is silent
when it succeeds.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_STRIP_FILES ON)
# The program loads libpng16.so.16 by name at run time, so no tool can find
# that dependency in the binary; dpkg-shlibdeps finds the linked ones.
set(CPACK_DEBIAN_PACKAGE_DEPENDS libpng16-16)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# After the contact, which signs the changelog's entries.
include(${CMAKE_CURRENT_LIST_DIR}/DebianDocs.cmake)

# The modes of the package's members come from the builder's umask until this
# sets them; the files and folders inside hold the install's own modes.
set(CPACK_VELLIR_PYTHON ${VELLIR_PYTHON})
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/CPackDebMemberModes.cmake)
