# vellir_png_bound_functions(<required> [<optional>]): the libpng functions
# the program binds, in binding order, read from the entry list that the
# tables themselves are made from, so that the stand-in libraries the tests
# build cannot fall out of step with it: those it requires in <required>, and
# those it does without where the library lacks them in <optional>.
function(vellir_png_bound_functions required)
  set(list_file ${PROJECT_SOURCE_DIR}/src/libpng/png_entry_list.h)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
  set(entry_form "^VELLIR_PNG_(OPTIONAL_)?ENTRY\\((png_[A-Za-z0-9_]+)\\)$")
  file(STRINGS ${list_file} entries REGEX "${entry_form}")
  # An entry written in another form would be left out of the lists silently.
  file(STRINGS ${list_file} written REGEX "^[ \t]*VELLIR_PNG_(OPTIONAL_)?ENTRY[ \t]*\\(")
  if(NOT entries STREQUAL written)
    message(FATAL_ERROR "${list_file}: write each entry alone on its line as VELLIR_PNG_ENTRY(png_name) "
                        "or VELLIR_PNG_OPTIONAL_ENTRY(png_name)")
  endif()
  set(required_names)
  set(optional_names)
  foreach(entry IN LISTS entries)
    string(REGEX MATCH "${entry_form}" entry "${entry}")
    if(CMAKE_MATCH_1)
      list(APPEND optional_names ${CMAKE_MATCH_2})
    else()
      list(APPEND required_names ${CMAKE_MATCH_2})
    endif()
  endforeach()
  set(${required} ${required_names} PARENT_SCOPE)
  if(ARGC GREATER 1)
    set(${ARGV1} ${optional_names} PARENT_SCOPE)
  endif()
endfunction()
