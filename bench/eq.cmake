if(TARGET sonavel_eq)
  dq5_benchmark(bench_eq
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/eq_response_bench.cpp
    DEPS sonavel_eq)
endif()
if(TARGET sonavel_eq_view)
  dq5_benchmark(bench_eq_view
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/eq_view_bench.cpp
    DEPS sonavel_eq_view Qt6::Widgets)
endif()
