tovana_benchmark(zazi_app SOURCES ${CMAKE_CURRENT_LIST_DIR}/zazi_app_bench.cpp DEPS zazi_app)
