# What Debian's policy asks of every package beside its files: the licence in
# the machine-readable copyright format and the changelog, both in
# share/doc/vellir-compose, both made from the files the project keeps
# (LICENSE, CHANGELOG.md), so there is nothing here to keep in step by hand.
set(vellir_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/vellir-compose)

# The licence's holder and text come from LICENSE; in the copyright format a
# licence text is indented by one space, with its empty lines written as ".".
set(vellir_licence ${PROJECT_SOURCE_DIR}/LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${vellir_licence})
file(READ ${vellir_licence} licence)
if(NOT licence MATCHES "\nCopyright \\(c\\) ([^\n]+)\n+(Permission is hereby granted.*)$")
  message(FATAL_ERROR "${vellir_licence} is not the MIT licence with one copyright line")
endif()
set(VELLIR_COPYRIGHT ${CMAKE_MATCH_1})
string(STRIP "${CMAKE_MATCH_2}" licence_text)
string(REPLACE "\n\n" "\n.\n" licence_text "${licence_text}")
string(REPLACE "\n" "\n " VELLIR_LICENCE_TEXT " ${licence_text}")
configure_file(${PROJECT_SOURCE_DIR}/doc/debian-copyright.in ${PROJECT_BINARY_DIR}/copyright @ONLY)

# Debian's changelog format, compressed as the manual page is.
find_program(VELLIR_PYTHON python3 REQUIRED)
set(vellir_changelog ${PROJECT_BINARY_DIR}/changelog)
add_custom_command(OUTPUT ${vellir_changelog}.gz
                   COMMAND ${VELLIR_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/debian_changelog.py ${PROJECT_SOURCE_DIR}/CHANGELOG.md
                           vellir-compose ${CPACK_PACKAGE_CONTACT} ${vellir_changelog}
                   COMMAND ${VELLIR_GZIP} -9 -n -f ${vellir_changelog}
                   DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${CMAKE_CURRENT_LIST_DIR}/debian_changelog.py
                   VERBATIM)
add_custom_target(vellir_changelog ALL DEPENDS ${vellir_changelog}.gz)
add_dependencies(vellir-compose vellir_changelog)

install(FILES ${PROJECT_BINARY_DIR}/copyright ${vellir_changelog}.gz DESTINATION ${vellir_doc_dir})
