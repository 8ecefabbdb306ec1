#include "xstd/shared_string.h"

#include <algorithm>
#include <cstring>

namespace xstd {

// Either a string handed over whole (no spare room), or a growable block whose first `used` bytes
// are taken. Bytes below `used` are never written again; an append claims the room above it with
// one compare-and-swap, so two copies of one text appending at once never write the same bytes.
struct SharedString::Buffer {
  std::string adopted;
  std::unique_ptr<char[]> block;
  std::size_t capacity = 0;
  std::atomic<std::size_t> used{0};
};

SharedString::SharedString() noexcept : data_(""), size_(0) {}

SharedString::SharedString(std::string_view text) : SharedString(std::string(text)) {}

SharedString::SharedString(std::string&& text) : owner_(std::make_shared<Buffer>()) {
  owner_->adopted = std::move(text);
  data_ = owner_->adopted.data();
  size_ = owner_->adopted.size();
}

SharedString SharedString::from_static(std::string_view text) noexcept {
  SharedString s;
  s.data_ = text.data() ? text.data() : "";
  s.size_ = text.size();
  return s;
}

void SharedString::append(std::string_view text) {
  if (text.empty()) return;
  if (owner_ && owner_->block && data_ == owner_->block.get() && owner_->capacity - size_ >= text.size()) {
    std::size_t mine = size_;
    if (owner_->used.compare_exchange_strong(mine, size_ + text.size(), std::memory_order_acq_rel)) {
      std::memcpy(owner_->block.get() + size_, text.data(), text.size());
      size_ += text.size();
      return;
    }
  }
  std::size_t size = size_ + text.size();
  auto grown = std::make_shared<Buffer>();
  grown->capacity = std::max<std::size_t>({size, 2 * size_, 64});
  grown->block = std::make_unique_for_overwrite<char[]>(grown->capacity);
  std::memcpy(grown->block.get(), data_, size_);
  std::memcpy(grown->block.get() + size_, text.data(), text.size());
  grown->used.store(size, std::memory_order_relaxed);
  owner_ = std::move(grown);
  data_ = owner_->block.get();
  size_ = size;
}

}  // namespace xstd
