tovana_benchmark(overlay SOURCES ${CMAKE_CURRENT_LIST_DIR}/overlay_bench.cpp DEPS headless zazi_window)
