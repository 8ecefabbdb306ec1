#include "xstd/shared_string.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "xstd/mapped_allocator.h"

namespace xstd {

// Either a string handed over whole (no spare room), or a growable block whose first `used` bytes
// are taken. Bytes below `used` are never written again; an append claims the room above it with
// one compare-and-swap, so two copies of one text appending at once never write the same bytes.
// A large block has pages of its own: its spare room costs no memory until written, and the block
// goes back to the system once its last copy does (a heap keeps a streamed reply's outgrown
// blocks, and the pages of their room, resident).
struct SharedString::Buffer {
  std::string adopted;
  char* block = nullptr;
  std::size_t capacity = 0;
  std::atomic<std::size_t> used{0};

  Buffer() = default;
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  ~Buffer() {
    if (block) MappedAllocator<char>().deallocate(block, capacity);
  }
  void allocate(std::size_t bytes) {
    // A mapped block's room runs to its last page.
    if (bytes >= kMappedFrom) {
      const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
      bytes = (bytes + page - 1) / page * page;
    }
    capacity = bytes;
    block = MappedAllocator<char>().allocate(bytes);
  }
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
  if (owner_ && owner_->block && data_ == owner_->block && owner_->capacity - size_ >= text.size()) {
    std::size_t mine = size_;
    if (owner_->used.compare_exchange_strong(mine, size_ + text.size(), std::memory_order_acq_rel)) {
      std::memcpy(owner_->block + size_, text.data(), text.size());
      size_ += text.size();
      return;
    }
  }
  std::size_t size = size_ + text.size();
  auto grown = std::make_shared<Buffer>();
  grown->allocate(std::max<std::size_t>({size, 2 * size_, 64}));
  std::memcpy(grown->block, data_, size_);
  std::memcpy(grown->block + size_, text.data(), text.size());
  grown->used.store(size, std::memory_order_relaxed);
  owner_ = std::move(grown);
  data_ = owner_->block;
  size_ = size;
}

}  // namespace xstd
