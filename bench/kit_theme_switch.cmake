# The frame after a theme switch of the kit gallery and of the kit views page, each against headless
# Chromium swapping the CSS custom properties of the same page (bench/kit_theme_switch_chromium.cjs),
# interleaved.
tovana_benchmark(kit_theme_switch SOURCES ${CMAKE_CURRENT_LIST_DIR}/kit_theme_switch_bench.cpp
  DEPS tovana_ui_gallery GTest::gtest)
# The test-support headers it drives the windows with name the source folder (golden frames; none
# are read here).
tovana_build_paths(bench_kit_theme_switch TOVANA_SOURCE_DIR "${CMAKE_SOURCE_DIR}")
# The browser's page takes the program's IBM Plex Sans faces from the pinned package's WOFF2 files.
tovana_build_paths(bench_kit_theme_switch TOVANA_PLEX_SANS_DIR "${TOVANA_DEPS_DIR}/ibm-plex-sans/fonts/complete/woff2")
