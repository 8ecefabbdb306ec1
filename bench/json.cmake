# The JSON reader and writer against nlohmann's and simdjson's (Debian nlohmann-json3-dev and
# libsimdjson-dev, benchmark packages), interleaved on the same inputs.
find_package(nlohmann_json QUIET)
find_package(simdjson QUIET)
if(nlohmann_json_FOUND AND simdjson_FOUND)
  tovana_benchmark(json SOURCES ${CMAKE_CURRENT_LIST_DIR}/json_bench.cpp
    DEPS xjson nlohmann_json::nlohmann_json simdjson::simdjson)
else()
  message(STATUS "bench_json left out: nlohmann-json3-dev and libsimdjson-dev are missing (scripts/setup --bench)")
endif()
