# The heap a 1 MiB chat reply's markups and range lists hold once converted on workers, by arena.
tovana_benchmark(reply_heap SOURCES ${CMAKE_CURRENT_LIST_DIR}/reply_heap_bench.cpp DEPS headless)
