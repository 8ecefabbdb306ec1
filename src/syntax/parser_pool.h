#pragma once
// Process-wide pools of idle tree-sitter parsers and query cursors: creating either is expensive, so
// every highlight takes one and gives it back. Each pool has its own lock, held only to pop or push.
#include <tree_sitter/api.h>

namespace syntax {

namespace detail {
void give_back(TSParser* parser);
void give_back(TSQueryCursor* cursor);
[[noreturn]] void missing(TSParser*);
[[noreturn]] void missing(TSQueryCursor*);
}  // namespace detail

// Sole owner of one pooled parser or cursor. Dropping a handle that still holds its item returns it.
template <class T>
class PoolHandle {
 public:
  explicit PoolHandle(T* item) noexcept : item_(item) {}
  PoolHandle(PoolHandle&& o) noexcept : item_(o.item_) { o.item_ = nullptr; }
  PoolHandle& operator=(PoolHandle&&) = delete;
  ~PoolHandle() {
    if (item_) detail::give_back(item_);
  }

  // The item; a handle already returned has none, which is fatal.
  T* get() const {
    if (!item_) detail::missing(item_);
    return item_;
  }
  T* release() noexcept {
    T* item = item_;
    item_ = nullptr;
    return item;
  }

 private:
  T* item_;
};

using ParserHandle = PoolHandle<TSParser>;
using QueryCursorHandle = PoolHandle<TSQueryCursor>;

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
