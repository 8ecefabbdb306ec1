tovana_benchmark(rich_text SOURCES ${CMAKE_CURRENT_LIST_DIR}/rich_text_bench.cpp DEPS headless syntax_fonts zazi_window
  xcommonmark)
# --floor's least parse of a delta's bytes after a frame, by md4c (Debian libmd4c-dev, benches only).
pkg_check_modules(MD4C QUIET IMPORTED_TARGET md4c)
if(MD4C_FOUND)
  target_link_libraries(bench_rich_text PRIVATE PkgConfig::MD4C)
  target_compile_definitions(bench_rich_text PRIVATE TOVANA_BENCH_MD4C=1)
endif()
