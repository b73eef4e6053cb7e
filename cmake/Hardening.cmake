# The hardening that Debian gives its own binaries (dpkg-buildflags'
# hardening=+all), for the code that ships: applied per target, like the
# warnings. The sanitizers bring checks and run-time libraries of their own
# that these would get in the way of, so their builds go without.
include(CMakeDependentOption)
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

cmake_dependent_option(VELLIR_HARDEN "Build with stack protector, fortified calls, stack clash and control-flow \
protection, immediate binding and PIE" ON "NOT VELLIR_SANITIZE;NOT VELLIR_FUZZ" OFF)

if(VELLIR_HARDEN)
  check_pie_supported(LANGUAGES CXX)
  # Only where the compiler and the target have them: neither exists on every architecture.
  # mingw-w64's gcc takes the stack clash option for 64-bit Windows and then
  # fails inside (GCC bug 90458) on a frame larger than a page; there, as for
  # every Windows program, the compiler probes each page of such a frame anyway.
  if(NOT (WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 8))
    check_cxx_compiler_flag(-fstack-clash-protection VELLIR_HAS_STACK_CLASH_PROTECTION)
  endif()
  check_cxx_compiler_flag(-fcf-protection VELLIR_HAS_CF_PROTECTION)
  # glibc checks more calls at level 3 with a compiler that knows dynamic object
  # sizes; mingw-w64's headers go up to 2, and glibc warns at 3 with older compilers.
  if(NOT WIN32 AND ((CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
                    OR (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 9)))
    set(VELLIR_FORTIFY_LEVEL 3)
  else()
    set(VELLIR_FORTIFY_LEVEL 2)
  endif()
endif()

function(vellir_hardening target)
  if(NOT VELLIR_HARDEN)
    return()
  endif()
  # Fortified calls need the optimiser's object sizes, and the headers warn without it;
  # the undefine replaces whatever level the compiler or CXXFLAGS brought.
  target_compile_options(${target} PRIVATE -fstack-protector-strong
                         "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=${VELLIR_FORTIFY_LEVEL}>"
                         $<$<BOOL:${VELLIR_HAS_STACK_CLASH_PROTECTION}>:-fstack-clash-protection>
                         $<$<BOOL:${VELLIR_HAS_CF_PROTECTION}>:-fcf-protection>)
  # Whatever links this code links the stack protector's runtime too: mingw-w64's
  # libssp, static in a -static program (glibc has it built in).
  target_link_options(${target} PUBLIC -fstack-protector-strong)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    return()
  endif()
  if(WIN32)
    # DEP and ASLR.
    target_link_options(${target} PRIVATE -Wl,--nxcompat -Wl,--dynamicbase)
    if(CMAKE_SIZEOF_VOID_P EQUAL 8)
      # The high-entropy ASLR that only a 64-bit program has: its image and
      # heaps may be placed anywhere in its addresses, not in the low 4 GiB alone.
      target_link_options(${target} PRIVATE -Wl,--high-entropy-va)
    else()
      # The 4 GiB of addresses that a 64-bit Windows gives a 32-bit program
      # marked as able to use them: the largest canvas that can be composed
      # takes 1 GiB in one piece, which the 2 GiB of an unmarked program need
      # not leave free (under Debian 13's Wine they do not).
      target_link_options(${target} PRIVATE -Wl,--large-address-aware)
    endif()
  else()
    # Full RELRO: every symbol bound at start, then the tables made read-only.
    set_property(TARGET ${target} PROPERTY POSITION_INDEPENDENT_CODE ON)
    target_link_options(${target} PRIVATE -Wl,-z,relro -Wl,-z,now)
  endif()
endfunction()
