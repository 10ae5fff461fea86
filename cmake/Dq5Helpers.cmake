# Warnings for project code only (not for generated moc files' includes); errors
# with DQ5_WERROR, which the presets and CI turn on. A packager's plain build with a
# newer or older compiler than ours must not fail on a warning we never saw.
# Clang warns about some things GCC does not (unused constants, for one):
# scripts/test.sh compiles the whole tree with clang too (the fuzz preset).
function(dq5_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
  if(DQ5_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# A plain static library of project code: dq5_library(name SOURCES ... DEPS ...)
function(dq5_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  dq5_warnings(${name})
endfunction()

# A GoogleTest executable registered with CTest: dq5_test(name SOURCES ... DEPS ...)
function(dq5_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  dq5_warnings(${name})
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${ARG_ENV}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# A fuzz target: with DQ5_FUZZ it is a libFuzzer binary; otherwise the same entry
# point is linked with a replay driver and its corpus runs as a normal test.
function(dq5_fuzzer name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  dq5_warnings(${name})
  if(DQ5_FUZZ)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
    add_test(NAME ${name}_corpus COMMAND ${name} ${ARG_CORPUS})
  endif()
endfunction()

function(dq5_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
  dq5_warnings(${name})
endfunction()
