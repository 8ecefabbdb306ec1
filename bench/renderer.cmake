tovana_benchmark(renderer SOURCES ${CMAKE_CURRENT_LIST_DIR}/renderer_bench.cpp DEPS zazi_renderer)
target_compile_definitions(bench_renderer PRIVATE TOVANA_BENCH_DIR="${CMAKE_CURRENT_LIST_DIR}")
