# Warnings are applied per target, so third-party code is never built with them.
include(CheckCXXCompilerFlag)

# clang 21 says that a virtual operation of a final class can never be
# overridden. The canvas's and the file's operations are virtual all the same,
# to keep their slots, and the classes final, so that calls through them need
# no lookup and none can derive from them; the warning only repeats that choice.
check_cxx_compiler_flag(-Wunnecessary-virtual-specifier VELLIR_HAS_UNNECESSARY_VIRTUAL_WARNING)

function(vellir_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
                                           -Wold-style-cast -Wnon-virtual-dtor -Wsuggest-override)
  if(VELLIR_HAS_UNNECESSARY_VIRTUAL_WARNING)
    target_compile_options(${target} PRIVATE -Wno-unnecessary-virtual-specifier)
  endif()
  if(VELLIR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
