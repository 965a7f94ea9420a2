# Build options of the quality gates (scripts/gates); a developer's default
# build has none of them.
option(VENTLE_WERROR "Treat compiler warnings as errors" OFF)
if(VENTLE_WERROR)
  add_compile_options(-Werror)
endif()

# AddressSanitizer and UndefinedBehaviorSanitizer; undefined behaviour stops
# the program at once instead of being reported and passed over.
option(VENTLE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
set(VENTLE_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
if(VENTLE_SANITIZE)
  add_compile_options(${VENTLE_SANITIZER_FLAGS})
  add_link_options(-fsanitize=address,undefined)
endif()

# The libFuzzer targets of fuzz/: clang only. Everything is built with the
# fuzzer's coverage hooks and both sanitizers, so the targets find memory
# faults and undefined behaviour as well as crashes.
option(VENTLE_FUZZ "Build the libFuzzer targets in fuzz/ (needs clang)" OFF)
if(VENTLE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VENTLE_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link ${VENTLE_SANITIZER_FLAGS})
  add_link_options(-fsanitize=address,undefined)
endif()

# Line coverage with gcc (scripts/coverage, the "coverage" preset); the folder
# runs' workers write their counts before they end.
option(VENTLE_COVERAGE "Build with gcc's line coverage" OFF)
if(VENTLE_COVERAGE)
  add_compile_options(--coverage)
  add_link_options(--coverage)
  add_compile_definitions(VENTLE_COVERAGE)
endif()
