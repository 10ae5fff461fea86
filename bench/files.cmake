if(TARGET sonavel_files)
  dq5_benchmark(bench_files
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/files_param_bench.cpp
    DEPS sonavel_files sonavel_session)
endif()
