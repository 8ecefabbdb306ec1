tovana_benchmark(syntax SOURCES ${CMAKE_CURRENT_LIST_DIR}/syntax_bench.cpp DEPS syntax)
tovana_build_paths(bench_syntax TOVANA_SOURCE_DIR "${CMAKE_SOURCE_DIR}")
