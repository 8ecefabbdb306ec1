tovana_benchmark(input SOURCES ${CMAKE_CURRENT_LIST_DIR}/input_bench.cpp DEPS zazi_input)
