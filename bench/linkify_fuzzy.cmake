# The link finder and the fuzzy matcher over hostile text at three sizes.
tovana_benchmark(linkify_fuzzy SOURCES ${CMAKE_CURRENT_LIST_DIR}/linkify_fuzzy_bench.cpp DEPS xlinkify xfuzzy)
