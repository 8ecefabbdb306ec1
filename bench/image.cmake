tovana_benchmark(image SOURCES ${CMAKE_CURRENT_LIST_DIR}/image_bench.cpp DEPS zazi_image)
tovana_build_paths(bench_image TOVANA_ICON_DIR "${TOVANA_DEPS_DIR}/lucide-static/icons")
