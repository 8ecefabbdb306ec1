# Chat store: the sidebar read over 100,000 conversations, loading a conversation of 3 threads x 1,000
# messages, and 10,000 successive content writes of one growing message (a streamed reply), each
# against the same SQL run on the sqlite3 library directly (the same SQLite build), interleaved.
tovana_benchmark(store SOURCES ${CMAKE_CURRENT_LIST_DIR}/store_bench.cpp DEPS tovana_ai_chat third_party::sqlite3)
