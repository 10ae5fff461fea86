if(TARGET sonavel_eq)
  dq5_benchmark(bench_eq
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/eq_response_bench.cpp
    DEPS sonavel_eq)
endif()
