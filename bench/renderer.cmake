tovana_benchmark(renderer SOURCES ${CMAKE_CURRENT_LIST_DIR}/renderer_bench.cpp DEPS zazi_renderer)
