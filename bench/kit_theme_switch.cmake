# The kit gallery's frame after a theme switch against headless Chromium swapping the CSS custom
# properties of the same page (bench/kit_theme_switch_chromium.cjs), interleaved.
tovana_benchmark(kit_theme_switch SOURCES ${CMAKE_CURRENT_LIST_DIR}/kit_theme_switch_bench.cpp
  DEPS tovana_ui_gallery GTest::gtest)
# The gallery's test-support header it drives the window with names the source folder (golden
# frames; none are read here).
tovana_build_paths(bench_kit_theme_switch TOVANA_SOURCE_DIR "${CMAKE_SOURCE_DIR}")
