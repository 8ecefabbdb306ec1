# The markdown parser against md4c (Debian libmd4c-dev, linked by this benchmark only) on the same
# bytes, a chat-style corpus and the system's markdown documents (zlib reads the compressed ones),
# rounds interleaved; and the hostile shapes at one and two times their size.
pkg_check_modules(MD4C QUIET IMPORTED_TARGET md4c)
find_package(ZLIB)
if(MD4C_FOUND AND ZLIB_FOUND)
  tovana_benchmark(markdown SOURCES ${CMAKE_CURRENT_LIST_DIR}/markdown_bench.cpp DEPS xcommonmark PkgConfig::MD4C
    ZLIB::ZLIB)
endif()
