# End to end: `dq5ctl flash` against dq5sim through the simulated HID device.
if(TARGET dq5ctl AND TARGET dq5sim AND TARGET dq5hidsim)
  dq5_test(ctl_flash_e2e_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ctl_flash_e2e_test.cpp
    DEPS Qt6::Core)
  target_compile_definitions(ctl_flash_e2e_tests PRIVATE
    DQ5SIM_PATH="$<TARGET_FILE:dq5sim>"
    DQ5CTL_PATH="$<TARGET_FILE:dq5ctl>"
    DQ5HIDSIM_PATH="$<TARGET_FILE:dq5hidsim>")
  add_dependencies(ctl_flash_e2e_tests dq5sim dq5ctl dq5hidsim)
endif()
