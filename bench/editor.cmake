# Editor dispatch: one slider step to the transport, and one page refresh.
if(TARGET sonavel_editor)
  dq5_benchmark(bench_editor
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/editor_dispatch_bench.cpp
    DEPS sonavel_editor)
endif()

# Resident memory growth over 1,000 page switches (MUSIC <-> MIC, offline).
if(TARGET sonavel_editor)
  dq5_benchmark(bench_page_switch
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/editor_page_switch_bench.cpp
    DEPS sonavel_editor)
endif()
