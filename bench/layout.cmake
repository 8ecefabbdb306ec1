tovana_benchmark(layout SOURCES ${CMAKE_CURRENT_LIST_DIR}/layout_bench.cpp DEPS xlayout)
target_compile_definitions(bench_layout PRIVATE TOVANA_BENCH_DIR="${CMAKE_CURRENT_LIST_DIR}")
