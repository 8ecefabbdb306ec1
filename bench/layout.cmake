tovana_benchmark(layout SOURCES ${CMAKE_CURRENT_LIST_DIR}/layout_bench.cpp DEPS xlayout)
