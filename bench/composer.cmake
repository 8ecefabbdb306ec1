# A keystroke in the composer's text area holding 1 MiB against a textarea in headless Chromium
# (bench/composer_chromium.cjs), interleaved.
tovana_benchmark(composer SOURCES ${CMAKE_CURRENT_LIST_DIR}/composer_bench.cpp DEPS tovana_ai_chat syntax_fonts GTest::gtest)
# The test-support headers it shares name the source folder (golden frames; none are read here).
tovana_build_paths(bench_composer TOVANA_SOURCE_DIR "${CMAKE_SOURCE_DIR}")
# The browser's page takes the program's IBM Plex Sans faces from the pinned package's WOFF2 files.
tovana_build_paths(bench_composer TOVANA_PLEX_SANS_DIR "${TOVANA_DEPS_DIR}/ibm-plex-sans/fonts/complete/woff2")
