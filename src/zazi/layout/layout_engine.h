#pragma once
// The bridge between element styles and the layout solver. Elements request nodes from their styles
// during a frame's layout phase, the window computes each root with the space it has, and elements
// read their absolute bounds while they prepaint and paint. Inside the solver every length is device
// pixels; bounds come back in logical pixels. Emptied once per frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

#include "geometry/geometry.h"
#include "xlayout/layout.h"
#include "zazi/style/style.h"

namespace zazi {

class App;
class Window;

using geometry::AvailableSpace;

struct LayoutId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  friend constexpr bool operator==(LayoutId, LayoutId) = default;
};

// Measures a leaf's content: the uniform list's, the text element's and the list's.
class MeasureContext {
 public:
  virtual ~MeasureContext() = default;
  // Logical pixels in and out. `window` and `app` are those the layout is computed for.
  virtual Size<Pixels> measure(Size<std::optional<Pixels>> known, Size<AvailableSpace> available, Window* window,
                               App* app) = 0;
};

// The solver's style for an element style, lengths in device pixels.
xlayout::Style style_to_layout_style(const Style& style, float rem_size, float scale_factor);

class LayoutEngine {
 public:
  LayoutEngine();
  ~LayoutEngine();
  LayoutEngine(LayoutEngine&&) noexcept;
  LayoutEngine& operator=(LayoutEngine&&) noexcept;

  // A leaf without children, otherwise a node with the children in order.
  LayoutId request_layout(const Style& style, float rem_size, float scale_factor, std::span<const LayoutId> children);
  LayoutId request_measured_layout(const Style& style, float rem_size, float scale_factor,
                                   std::unique_ptr<MeasureContext> measure);

  // Lays out the tree under `id` (on a fresh stack segment when this thread's stack runs low).
  // Computing a root again in the same frame drops the cached bounds below it first.
  void compute_layout(LayoutId id, Size<AvailableSpace> available_space, float scale_factor, Window* window,
                      App* app);

  // The node's rounded bounds in window coordinates, logical pixels.
  geometry::Bounds<Pixels> layout_bounds(LayoutId id, float scale_factor);

  // Drops every node, the bounds cache and the set of computed roots.
  void clear();

  std::size_t node_count() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zazi

template <>
struct std::hash<zazi::LayoutId> {
  std::size_t operator()(zazi::LayoutId id) const noexcept {
    return std::hash<std::uint64_t>{}((std::uint64_t{id.generation} << 32) | id.index);
  }
};
