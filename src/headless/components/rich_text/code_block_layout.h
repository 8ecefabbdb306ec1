#pragma once
// A code block's layout handle, shared by every copy of its tag (the conversion workers' copies
// included). The layout itself is made the first time the block is built: a long reply's blocks
// that never come into view hold a small shared slot each, not a whole layout state.
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "zazi/elements/span.h"

namespace headless {

class CodeBlockLayout {
 public:
  CodeBlockLayout() : slot_(std::make_shared<Slot>()) {}

  // The layout, made at the first call. Only the thread that lays out calls it (the workers that
  // convert copy the handle and never look inside).
  const zazi::SpanLayout& get() const {
    if (!slot_->made.load(std::memory_order_relaxed)) {
      slot_->layout.emplace();
      slot_->made.store(true, std::memory_order_release);
    }
    return *slot_->layout;
  }
  operator const zazi::SpanLayout&() const { return get(); }  // NOLINT: converts as the layout it stands for
  bool made() const noexcept { return slot_->made.load(std::memory_order_acquire); }
  bool same_cell(const zazi::SpanLayout& other) const { return get().same_cell(other); }

 private:
  struct Slot {
    std::atomic<bool> made{false};
    std::optional<zazi::SpanLayout> layout;
  };
  std::shared_ptr<Slot> slot_;
};

// As its layout's; one not made yet reads as an empty layout, without making it.
inline std::string debug_string(const CodeBlockLayout& layout) {
  return layout.made() ? zazi::debug_string(layout.get()) : zazi::debug_string(zazi::SpanLayout());
}

}  // namespace headless
