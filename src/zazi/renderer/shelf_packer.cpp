/*
 * Scans the shelves on each request and moves the chosen one's fill mark right by the width; a
 * request that returns nothing changes no state.
 */
#include "zazi/renderer/shelf_packer.h"

namespace zazi {

std::optional<ShelfPacker::Allocation> ShelfPacker::allocate(std::int32_t width, std::int32_t height) {
  if (width <= 0 || height <= 0 || width > width_ || height > height_) return std::nullopt;
  Shelf* best = nullptr;
  for (Shelf& shelf : shelves_) {
    if (shelf.height < height || width_ - shelf.used_width < width) continue;
    // A much taller shelf would waste most of its row on this rectangle.
    if (shelf.height > height + height / 2 && used_height_ + height <= height_) continue;
    // For height 20 a shelf of 30 still qualifies, but one of 31 does so only when fewer than 20
    // rows remain unused.
    if (best == nullptr || shelf.height < best->height) best = &shelf;
  }
  if (best == nullptr) {
    if (height_ - used_height_ < height) return std::nullopt;
    shelves_.push_back(Shelf{used_height_, height, 0});
    used_height_ += height;
    best = &shelves_.back();
  }
  Allocation allocation{next_id_++, best->used_width, best->y};
  best->used_width += width;
  return allocation;
}

}  // namespace zazi
