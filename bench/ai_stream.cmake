tovana_benchmark(ai_stream SOURCES ${CMAKE_CURRENT_LIST_DIR}/ai_stream_bench.cpp DEPS ai)
