# Warnings are applied per target, so third-party code is never built with them.
function(vellir_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
                                           -Wold-style-cast -Wnon-virtual-dtor -Wsuggest-override)
  if(VELLIR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
