# Link start to online over each transport against the simulated processor,
# next to the timer-paced minimum.
if(TARGET sonavel_link_qt AND TARGET dq5sim AND TARGET dq5hidsim)
  dq5_benchmark(bench_link_online
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_online_bench.cpp
    DEPS sonavel_link_qt)
  target_compile_definitions(bench_link_online PRIVATE
    DQ5SIM_PATH="$<TARGET_FILE:dq5sim>"
    DQ5HIDSIM_PATH="$<TARGET_FILE:dq5hidsim>")
  add_dependencies(bench_link_online dq5sim dq5hidsim)
endif()
