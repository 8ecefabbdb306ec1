# The chat window with 1,000 messages, presenting on a real X11 window (needs DISPLAY: run under
# scripts/with-services): scrolling against the same messages as HTML in headless Chromium
# (bench/chat_window_chromium.cjs), interleaved; and a reply streamed in 20,000 deltas, its last
# tenth's frames against its first tenth's.
tovana_benchmark(chat_window SOURCES ${CMAKE_CURRENT_LIST_DIR}/chat_window_bench.cpp ${CMAKE_CURRENT_LIST_DIR}/chat_window_x11.cpp
  DEPS tovana_ai_chat syntax_fonts GTest::gtest PkgConfig::ZAZI_X11)
# The test-support headers it shares name the source folder (golden frames; none are read here).
tovana_build_paths(bench_chat_window TOVANA_SOURCE_DIR "${CMAKE_SOURCE_DIR}")
# The browser's page takes the program's IBM Plex Sans faces from the pinned package's WOFF2 files.
tovana_build_paths(bench_chat_window TOVANA_PLEX_SANS_DIR "${TOVANA_DEPS_DIR}/ibm-plex-sans/fonts/complete/woff2")
