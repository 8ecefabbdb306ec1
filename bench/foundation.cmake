tovana_benchmark(foundation SOURCES ${CMAKE_CURRENT_LIST_DIR}/foundation_bench.cpp DEPS bounds_tree ropex color geometry)
