tovana_benchmark(provider_model_select SOURCES ${CMAKE_CURRENT_LIST_DIR}/provider_model_select_bench.cpp
  DEPS ai_ui tovana_ui headless zazi_elements zazi_window)
