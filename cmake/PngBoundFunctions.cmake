# vellir_png_bound_functions(<variable>): the libpng functions the program
# binds, in binding order, read from the entry list that the table itself is
# made from, so that the stand-in libraries the tests build cannot fall out of
# step with it.
function(vellir_png_bound_functions variable)
  set(list_file ${PROJECT_SOURCE_DIR}/src/libpng/png_entry_list.h)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
  file(STRINGS ${list_file} entries REGEX "^VELLIR_PNG_ENTRY\\(png_[A-Za-z0-9_]+\\)$")
  # An entry written in another form would be left out of the list silently.
  file(STRINGS ${list_file} written REGEX "^[ \t]*VELLIR_PNG_ENTRY[ \t]*\\(")
  if(NOT entries STREQUAL written)
    message(FATAL_ERROR "${list_file}: write each entry alone on its line as VELLIR_PNG_ENTRY(png_name)")
  endif()
  list(TRANSFORM entries REPLACE "^VELLIR_PNG_ENTRY\\((png_[A-Za-z0-9_]+)\\)$" "\\1")
  set(${variable} ${entries} PARENT_SCOPE)
endfunction()
