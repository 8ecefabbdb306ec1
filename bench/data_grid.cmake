tovana_benchmark(data_grid SOURCES ${CMAKE_CURRENT_LIST_DIR}/data_grid_bench.cpp DEPS headless zazi_window)
