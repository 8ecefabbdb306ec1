# NetworkHttpClient against libcurl's easy interface in the same process, on one loopback server thread,
# interleaved; the program prints min, median and the ratio per scenario.
find_package(CURL REQUIRED)
tovana_benchmark(runtime SOURCES ${CMAKE_CURRENT_LIST_DIR}/runtime_bench.cpp
  DEPS network_http_client xruntime CURL::libcurl)
