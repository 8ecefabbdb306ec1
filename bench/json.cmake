tovana_benchmark(json SOURCES ${CMAKE_CURRENT_LIST_DIR}/json_bench.cpp DEPS xjson)
