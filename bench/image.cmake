tovana_benchmark(image SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_bench.cpp DEPS zazi_image)
target_compile_definitions(bench_image PRIVATE TOVANA_ICON_DIR="${TOVANA_DEPS_DIR}/lucide-static/icons")
