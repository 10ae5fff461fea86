# Receive parser throughput and send path cost of the device link.
if(TARGET sonavel_link)
  dq5_benchmark(bench_link
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_parser_bench.cpp
    DEPS sonavel_link)
endif()
