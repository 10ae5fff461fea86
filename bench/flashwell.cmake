# Flashwell: building the send queue for the largest image, and the report rate
# of the 1 ms send schedule: against a fake device that acknowledges at once,
# and `dq5ctl flash` against dq5sim (rate read from the simulator's log).
if(TARGET flashwell_core)
  dq5_benchmark(bench_flashwell
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/flashwell_queue.cpp
    DEPS flashwell_core Qt6::Core)
  if(TARGET dq5ctl AND TARGET dq5_test_sim)
    target_link_libraries(bench_flashwell PRIVATE dq5_test_sim)
    target_compile_definitions(bench_flashwell PRIVATE DQ5CTL_PATH="$<TARGET_FILE:dq5ctl>")
    add_dependencies(bench_flashwell dq5ctl)
  endif()
endif()
