tovana_benchmark(rich_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/rich_text_bench.cpp DEPS headless syntax_fonts zazi_window
  xcommonmark)
