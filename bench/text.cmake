tovana_benchmark(text SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_bench.cpp DEPS zazi_text)
