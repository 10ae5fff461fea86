# dq5ctl's curve picture, built without a GUI application object as dq5ctl runs it.
if(TARGET sonavel_eq_draw)
  dq5_test(ctl_curve_test
    SOURCES ctl_curve_test.cpp ${PROJECT_SOURCE_DIR}/tools/dq5ctl/ctl_curve.cpp
    DEPS sonavel_eq_draw)
endif()
