# Editor dispatch: one slider step to the transport, and one page refresh.
if(TARGET sonavel_editor)
  dq5_benchmark(bench_editor
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/editor_dispatch_bench.cpp
    DEPS sonavel_editor)
endif()
