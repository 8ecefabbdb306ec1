tovana_benchmark(window SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_bench.cpp DEPS zazi_window zazi_elements)
