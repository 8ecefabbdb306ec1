#pragma once
// Process-wide pools of idle tree-sitter parsers and query cursors: creating either is expensive, so
// every highlight takes one and gives it back. Each pool has its own lock, held only to pop or push.
#include <tree_sitter/api.h>

namespace syntax {

// Sole owner of one pooled parser. Dropping a handle that still holds its parser returns it.
class ParserHandle {
 public:
  explicit ParserHandle(TSParser* parser) noexcept : parser_(parser) {}
  ParserHandle(ParserHandle&& o) noexcept : parser_(o.parser_) { o.parser_ = nullptr; }
  ParserHandle& operator=(ParserHandle&&) = delete;
  ~ParserHandle();

  // The parser; a handle already returned has none, which is fatal.
  TSParser* get() const;
  TSParser* release() noexcept {
    TSParser* p = parser_;
    parser_ = nullptr;
    return p;
  }

 private:
  TSParser* parser_;
};

class QueryCursorHandle {
 public:
  explicit QueryCursorHandle(TSQueryCursor* cursor) noexcept : cursor_(cursor) {}
  QueryCursorHandle(QueryCursorHandle&& o) noexcept : cursor_(o.cursor_) { o.cursor_ = nullptr; }
  QueryCursorHandle& operator=(QueryCursorHandle&&) = delete;
  ~QueryCursorHandle();

  TSQueryCursor* get() const;
  TSQueryCursor* release() noexcept {
    TSQueryCursor* c = cursor_;
    cursor_ = nullptr;
    return c;
  }

 private:
  TSQueryCursor* cursor_;
};

// The most recently returned parser, or a new one; its included ranges reset to the whole document.
ParserHandle take_parser();
// Puts the handle's parser back; a handle returned twice is fatal.
void return_parser(ParserHandle& handle);

// The most recently returned cursor, or a new one; byte and point range the whole text, match limit 64.
QueryCursorHandle take_query_cursor();
void return_query_cursor(QueryCursorHandle& handle);

// Idle items in each pool (tests).
std::size_t idle_parsers();
std::size_t idle_query_cursors();

}  // namespace syntax
