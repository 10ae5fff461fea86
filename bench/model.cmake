# Value scale conversions of the parameter model.
if(TARGET sonavel_model)
  dq5_benchmark(bench_model
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/model_scales.cpp
    DEPS sonavel_model)
endif()
