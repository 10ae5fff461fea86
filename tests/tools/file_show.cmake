# dq5ctl file show: data lines, skipped lines and file faults named with the file.
if(TARGET dq5ctl)
  dq5_test(file_show_test
    SOURCES file_show_test.cpp
    DEPS sonavel_files Qt6::Core)
  target_compile_definitions(file_show_test PRIVATE DQ5CTL_PATH="$<TARGET_FILE:dq5ctl>")
  add_dependencies(file_show_test dq5ctl)
endif()
