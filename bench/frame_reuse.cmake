tovana_benchmark(frame_reuse SOURCES ${CMAKE_CURRENT_LIST_DIR}/frame_reuse_bench.cpp DEPS zazi_renderer)
