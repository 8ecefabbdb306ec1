tovana_benchmark(zazi_exec SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/zazi_exec_bench.cpp DEPS zazi_platform_linux)
