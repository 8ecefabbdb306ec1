tovana_benchmark(window SOURCES ${CMAKE_CURRENT_LIST_DIR}/window_bench.cpp DEPS zazi_window)
target_compile_definitions(bench_window PRIVATE TOVANA_BENCH_DIR="${CMAKE_CURRENT_LIST_DIR}")
