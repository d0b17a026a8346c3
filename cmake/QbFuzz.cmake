# qb_add_fuzz(NAME name SOURCES a.cpp LIBS lib1 lib2)
# A libFuzzer program, built only with -DQB_FUZZ=ON and clang (scripts/fuzz
# makes such a build). Its libraries come from the targets that the programs
# use, so a new source file or dependency of them reaches the fuzzer too.
# Every fuzz program is part of the target qb_fuzz, and its name is listed in
# <build>/fuzz_targets.txt for scripts/fuzz to run.
option(QB_FUZZ "Build the libFuzzer targets (clang only); every library gets sanitizer coverage" OFF)

if(QB_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QB_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_custom_target(qb_fuzz)
  file(WRITE ${CMAKE_BINARY_DIR}/fuzz_targets.txt "")
endif()

function(qb_add_fuzz)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT QB_FUZZ)
    return()
  endif()
  add_executable(${F_NAME} ${F_SOURCES})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_dependencies(qb_fuzz ${F_NAME})
  file(APPEND ${CMAKE_BINARY_DIR}/fuzz_targets.txt "${F_NAME}\n")
endfunction()
