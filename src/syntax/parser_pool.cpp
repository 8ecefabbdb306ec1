/*
 * Hands out tree-sitter parsers and query cursors from two mutex-guarded free lists and takes them
 * back. A take pops an idle item or creates one, then resets settings an earlier user may have
 * left on it. A return empties the handle before pushing the item, so the handle's destructor
 * finds nothing to give back a second time.
 */
#include "syntax/parser_pool.h"

#include <cstdint>
#include <mutex>
#include <vector>

#include "xstd/fatal.h"

namespace syntax {

namespace {

template <class T>
class Pool {
 public:
  T* pop() {
    std::lock_guard lock(mutex_);
    // Null tells the taker to create an item itself, after the lock is released.
    if (items_.empty()) return nullptr;
    T* item = items_.back();
    items_.pop_back();
    return item;
  }
  void push(T* item) {
    std::lock_guard lock(mutex_);
    items_.push_back(item);
  }
  std::size_t size() {
    std::lock_guard lock(mutex_);
    return items_.size();
  }

 private:
  std::mutex mutex_;
  std::vector<T*> items_;
};

// Never destroyed: the pooled parsers and cursors live as long as the process.
Pool<TSParser>& parser_pool() {
  static auto* pool = new Pool<TSParser>();
  return *pool;
}
Pool<TSQueryCursor>& cursor_pool() {
  static auto* pool = new Pool<TSQueryCursor>();
  return *pool;
}

}  // namespace

namespace detail {
void give_back(TSParser* parser) { parser_pool().push(parser); }
void give_back(TSQueryCursor* cursor) { cursor_pool().push(cursor); }
void missing(TSParser*) { xstd::fatal("parser should exist"); }
void missing(TSQueryCursor*) { xstd::fatal("query cursor should exist"); }
}  // namespace detail

ParserHandle take_parser() {
  TSParser* parser = parser_pool().pop();
  if (!parser) parser = ts_parser_new();
  // The ranges are all that is reset here: a reused parser keeps its last language, so the caller
  // sets its own before parsing.
  if (!ts_parser_set_included_ranges(parser, nullptr, 0)) xstd::fatal("parser included ranges should be reset");
  return ParserHandle(parser);
}

void return_parser(ParserHandle& handle) {
  TSParser* parser = handle.release();
  // missing() does not return, so a null never enters the pool, where a later pop would read it as
  // empty.
  if (!parser) detail::missing(parser);
  detail::give_back(parser);
}

QueryCursorHandle take_query_cursor() {
  TSQueryCursor* cursor = cursor_pool().pop();
  if (!cursor) cursor = ts_query_cursor_new();
  ts_query_cursor_set_byte_range(cursor, 0, UINT32_MAX);
  ts_query_cursor_set_point_range(cursor, TSPoint{0, 0}, TSPoint{UINT32_MAX, UINT32_MAX});
  // Caps the matches in progress at once; past it tree-sitter silently drops the earliest-starting
  // one.
  ts_query_cursor_set_match_limit(cursor, 64);
  return QueryCursorHandle(cursor);
}

void return_query_cursor(QueryCursorHandle& handle) {
  TSQueryCursor* cursor = handle.release();
  if (!cursor) detail::missing(cursor);
  detail::give_back(cursor);
}

std::size_t idle_parsers() { return parser_pool().size(); }
std::size_t idle_query_cursors() { return cursor_pool().size(); }

}  // namespace syntax
