# A search keystroke in the settings window's prompt table over 1,000 prompts against the same
# filter and table in a page of headless Chromium (bench/settings_chromium.cjs), interleaved.
tovana_benchmark(settings SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_bench.cpp DEPS tovana_ai_chat GTest::gtest)
# The test-support headers it shares name the source folder (golden frames; none are read here).
tovana_build_paths(bench_settings TOVANA_SOURCE_DIR "${CMAKE_SOURCE_DIR}")
# The browser's page takes the program's IBM Plex Sans faces from the pinned package's WOFF2 files.
tovana_build_paths(bench_settings TOVANA_PLEX_SANS_DIR "${TOVANA_DEPS_DIR}/ibm-plex-sans/fonts/complete/woff2")
