# vorn_package(<name> [DEPS <targets>...] [TEST_DEPS <targets>...])
#
# Makes the library <name> from the *.cpp files of the calling folder (test
# files excluded) and, when the folder has *_test.cpp files, the test program
# <name>_test, registered with CTest. Headers are included by their path under
# src/, for example #include "platform/value/value.h".
function(vorn_package name)
  cmake_parse_arguments(PKG "" "" "DEPS;TEST_DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_fuzz.cpp)
  if(tests)
    list(REMOVE_ITEM srcs ${tests})
  endif()
  if(fuzzers)
    list(REMOVE_ITEM srcs ${fuzzers})
  endif()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${PKG_DEPS} Threads::Threads)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${PKG_DEPS} Threads::Threads)
  endif()
  if(tests)
    add_executable(${name}_test ${tests})
    target_link_libraries(${name}_test PRIVATE ${name} ${PKG_TEST_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    add_test(NAME ${name} COMMAND ${name}_test WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  # Each *_fuzz.cpp is a libFuzzer target (the libraries it links are
  # instrumented by the top-level VORN_FUZZ option), and fuzz_<target> runs
  # it for VORN_FUZZ_SECONDS over a corpus seeded from the string literals of
  # the test files its "fuzz-seeds:" comment names (the package's own
  # *_test.cpp files by default), with a per-input time limit so that a hang
  # is reported as one. Findings land in <build>/fuzz/<target>/.
  if(VORN_FUZZ AND fuzzers)
    foreach(f ${fuzzers})
      get_filename_component(fname ${f} NAME_WE)
      add_executable(${fname} ${f})
      target_link_options(${fname} PRIVATE -fsanitize=fuzzer)
      target_link_libraries(${fname} PRIVATE ${name})
      set(work ${CMAKE_BINARY_DIR}/fuzz/${fname})
      add_custom_target(fuzz_${fname}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${work}/corpus ${work}/seeds
        COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/fuzz_seeds.py
                ${f} ${CMAKE_SOURCE_DIR} ${work}/seeds
        COMMAND $<TARGET_FILE:${fname}> -timeout=${VORN_FUZZ_TIMEOUT}
                -max_total_time=${VORN_FUZZ_SECONDS} -rss_limit_mb=2048 -print_final_stats=1
                -artifact_prefix=${work}/ ${work}/corpus ${work}/seeds
        DEPENDS ${fname}
        USES_TERMINAL
        VERBATIM)
    endforeach()
  endif()
endfunction()
