# Throughput of a 64 MiB streamed body from a loopback server: through NetworkHttpClient and through
# the curl command line, in the same run; the program prints the ratio.
if(NOT TARGET PkgConfig::CPP_HTTPLIB)
  pkg_check_modules(CPP_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
tovana_benchmark(runtime SOURCES ${CMAKE_CURRENT_LIST_DIR}/runtime_bench.cpp
  DEPS network_http_client xruntime PkgConfig::CPP_HTTPLIB)
target_compile_definitions(bench_runtime PRIVATE TOVANA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
