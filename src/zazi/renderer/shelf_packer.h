#pragma once
// Places rectangles in one atlas texture on horizontal shelves. A rectangle goes on the shelf whose
// height wastes the least (among those at most half again as tall), else on a new shelf below the
// last; space is never handed back, since a texture's tiles are only released all together.
#include <cstdint>
#include <optional>
#include <vector>

namespace zazi {

class ShelfPacker {
 public:
  struct Allocation {
    std::uint32_t id = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
  };

  ShelfPacker(std::int32_t width, std::int32_t height) : width_(width), height_(height) {}

  // Nothing when the rectangle does not fit (or has no area).
  std::optional<Allocation> allocate(std::int32_t width, std::int32_t height);

  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }

 private:
  struct Shelf {
    std::int32_t y = 0;
    std::int32_t height = 0;
    std::int32_t used_width = 0;
  };
  std::int32_t width_;
  std::int32_t height_;
  std::int32_t used_height_ = 0;
  std::uint32_t next_id_ = 0;
  std::vector<Shelf> shelves_;
};

}  // namespace zazi
