# Flashwell: building the send queue for the largest image, and the report rate
# of the 1 ms send tick against a device that acknowledges at once.
if(TARGET flashwell_core)
  dq5_benchmark(bench_flashwell
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/flashwell_queue.cpp
    DEPS flashwell_core)
  set_target_properties(bench_flashwell PROPERTIES AUTOMOC OFF)
endif()
