# dq5ctl end to end against dq5sim and its fault options.
if(TARGET dq5ctl AND TARGET dq5_test_sim)
  dq5_test(ctl_e2e_tests
    SOURCES ctl_e2e_test.cpp
    DEPS dq5_test_sim Qt6::Core Qt6::Network)
  target_compile_definitions(ctl_e2e_tests PRIVATE DQ5CTL_PATH="$<TARGET_FILE:dq5ctl>")
  add_dependencies(ctl_e2e_tests dq5ctl)
endif()
