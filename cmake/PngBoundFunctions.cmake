# vellir_png_bound_functions(<variable>): the libpng functions the program
# binds, in binding order, read from the table's own source, so that the
# stand-in libraries the tests build cannot fall out of step with it.
function(vellir_png_bound_functions variable)
  set(table ${PROJECT_SOURCE_DIR}/src/libpng/png_entry_points.cpp)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  file(STRINGS ${table} entries REGEX "^ *VELLIR_BIND\\(png_[A-Za-z0-9_]+\\);")
  list(TRANSFORM entries REPLACE "^ *VELLIR_BIND\\((png_[A-Za-z0-9_]+)\\);.*" "\\1")
  set(${variable} ${entries} PARENT_SCOPE)
endfunction()
