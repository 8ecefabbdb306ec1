tovana_benchmark(themed SOURCES ${CMAKE_CURRENT_LIST_DIR}/themed_bench.cpp DEPS radix_themes zazi_window)
