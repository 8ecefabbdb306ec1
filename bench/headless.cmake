tovana_benchmark(headless SOURCES ${CMAKE_CURRENT_LIST_DIR}/headless_bench.cpp DEPS headless zazi_window)
