tovana_benchmark(text_input SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_input_bench.cpp DEPS headless zazi_window)
