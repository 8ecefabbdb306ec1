tovana_benchmark(engine SOURCES ${CMAKE_CURRENT_LIST_DIR}/engine_bench.cpp DEPS tovana_ai_chat xruntime)
