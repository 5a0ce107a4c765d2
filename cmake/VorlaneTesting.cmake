# Test helpers. GoogleTest is built from Debian's source package for every build (native,
# mingw, 32-bit), so all builds run the same suites with the same flags.

set(VORLANE_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source tree")

macro(vorlane_enable_gtest)
  if(NOT TARGET gtest)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
    add_subdirectory(${VORLANE_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/_googletest EXCLUDE_FROM_ALL)
    foreach(t gtest gtest_main gmock gmock_main)
      if(TARGET ${t})
        target_compile_options(${t} PRIVATE -w)
      endif()
    endforeach()
  endif()
endmacro()

# vorlane_add_gtest(NAME <name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>] [STRESS]
#                   [SHARDS <n>])
# One executable, one CTest entry. Under a cross build CTest runs it through the toolchain's
# emulator (Wine for win64, qemu-i386-static for linux32). STRESS marks a concurrency stress
# test: the only kind built in the sanitizer builds (VORLANE_STRESS_ONLY). SHARDS splits a long
# suite into n CTest entries (<name>_1of<n> ...), each running every n-th test through
# GoogleTest's sharding, so that a parallel CTest runs them side by side: together they run the
# whole suite.
function(vorlane_add_gtest)
  cmake_parse_arguments(T "STRESS" "NAME;SHARDS" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT VORLANE_BUILD_TESTS OR (VORLANE_STRESS_ONLY AND NOT T_STRESS))
    return()
  endif()
  vorlane_enable_gtest()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} gmock gtest_main)
  set(labels ${T_LABELS})
  if(T_STRESS)
    list(APPEND labels stress)
  endif()
  if(NOT T_SHARDS OR T_SHARDS LESS 2)
    set(tests ${T_NAME})
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  else()
    set(tests)
    math(EXPR last "${T_SHARDS} - 1")
    foreach(index RANGE ${last})
      math(EXPR number "${index} + 1")
      set(test ${T_NAME}_${number}of${T_SHARDS})
      add_test(NAME ${test} COMMAND ${T_NAME})
      set_tests_properties(${test} PROPERTIES
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${index}")
      list(APPEND tests ${test})
    endforeach()
  endif()
  if(labels)
    set_tests_properties(${tests} PROPERTIES LABELS "${labels}")
  endif()
  set_tests_properties(${tests} PROPERTIES TIMEOUT 600)
endfunction()

# vorlane_add_fuzzer(NAME <name> SOURCES <files...> LIBS <targets...>)
# A libFuzzer target (clang, VORLANE_BUILD_FUZZ only).
function(vorlane_add_fuzzer)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT VORLANE_BUILD_FUZZ)
    return()
  endif()
  add_executable(${F_NAME} ${F_SOURCES})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
endfunction()

# vorlane_add_child_dirs(): adds every direct subfolder that has a CMakeLists.txt, in name
# order, so that each area can own its folder without editing a shared list.
macro(vorlane_add_child_dirs)
  file(GLOB _children LIST_DIRECTORIES true CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _children)
  foreach(_child ${_children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${_child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endmacro()

# vorlane_add_benchmark(NAME <name> SOURCES <files...> LIBS <targets...>)
# A Google Benchmark program (native preset only; run on request, never by CTest).
function(vorlane_add_benchmark)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT VORLANE_BUILD_BENCH)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
