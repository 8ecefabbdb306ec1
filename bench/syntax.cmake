tovana_benchmark(syntax SOURCES ${CMAKE_CURRENT_LIST_DIR}/syntax_bench.cpp DEPS syntax)
target_compile_definitions(bench_syntax PRIVATE TOVANA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
