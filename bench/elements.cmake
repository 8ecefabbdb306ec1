tovana_benchmark(elements SOURCES ${CMAKE_CURRENT_LIST_DIR}/elements_bench.cpp DEPS zazi_elements)
