# NetworkHttpClient against libcurl's easy interface in the same process, on one loopback server,
# interleaved; the program prints min, median and the ratio per scenario.
find_package(CURL REQUIRED)
if(NOT TARGET PkgConfig::CPP_HTTPLIB)
  pkg_check_modules(CPP_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
tovana_benchmark(runtime SOURCES ${CMAKE_CURRENT_LIST_DIR}/runtime_bench.cpp
  DEPS network_http_client xruntime CURL::libcurl PkgConfig::CPP_HTTPLIB)
target_compile_definitions(bench_runtime PRIVATE TOVANA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
