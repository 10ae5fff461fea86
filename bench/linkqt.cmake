# Link start to online over each transport against the simulated processor,
# next to the timer-paced minimum.
if(TARGET sonavel_link_qt AND TARGET dq5_test_sim)
  dq5_benchmark(bench_link_online
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_online_bench.cpp
    DEPS sonavel_link_qt dq5_test_sim)
endif()
# The full read at the step pace and with fast transfer, per transport and reply delay.
if(TARGET sonavel_link_qt AND TARGET dq5_test_sim)
  dq5_benchmark(bench_link_fast
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_fast_bench.cpp
    DEPS sonavel_link_qt dq5_test_sim)
endif()
