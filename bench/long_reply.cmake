# One reply that costs the window more than what it shows: 1 MB of combining marks on one letter
# while only the composer's caret blinks, and a 5 MB code block on one line opened; each case in a
# fresh process, against another build of the same benchmark when given.
tovana_benchmark(long_reply SOURCES ${CMAKE_CURRENT_LIST_DIR}/long_reply_bench.cpp DEPS tovana_ai_chat syntax_fonts
  GTest::gtest)
# The test-support headers it shares name the source folder (golden frames; none are read here).
tovana_build_paths(bench_long_reply TOVANA_SOURCE_DIR "${CMAKE_SOURCE_DIR}")
