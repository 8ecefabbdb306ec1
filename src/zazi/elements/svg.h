#pragma once
// Svg: a one-colour vector icon from the App's assets, tinted with the current text colour and
// rasterised at the window's device scale through the window's sprite atlas (so each size of each
// icon is rasterised once). Without a size of its own it is a square of the current font size.
#include <optional>
#include <utility>

#include "xstd/shared_string.h"
#include "zazi/elements/element.h"
#include "zazi/elements/interactivity.h"
#include "zazi/scene/primitives.h"

namespace zazi {

// Scale about the element's centre, rotation in radians (clockwise on screen), then a move in
// logical pixels.
struct Transformation {
  Size<float> scale{1.0f, 1.0f};
  Point<float> translate{0.0f, 0.0f};
  float rotate = 0.0f;
};

// m × R(θ): the rotation applies to a point before m; m unchanged when θ turns nothing.
TransformationMatrix transformation_matrix_rotate(const TransformationMatrix& m, float radians);
// The sprite matrix in device pixels that scales and rotates about `centre` (logical pixels) and
// then moves by the translation.
TransformationMatrix transformation_to_matrix(const Transformation& t, Point<Pixels> centre, float scale_factor);

struct Svg {
  using RequestLayoutState = std::monostate;
  using PrepaintState = std::optional<Hitbox>;

  Interactivity interactivity;
  std::optional<xstd::SharedString> path;
  std::optional<Transformation> transformation;

  std::optional<ElementId> id() const { return interactivity.element_id; }
  std::pair<LayoutId, RequestLayoutState> request_layout(const std::optional<UniqueElementId>& id, Window& window,
                                                         App& app);
  PrepaintState prepaint(const std::optional<UniqueElementId>& id, Bounds<Pixels> bounds, RequestLayoutState&,
                         Window& window, App& app);
  void paint(const std::optional<UniqueElementId>& id, Bounds<Pixels> bounds, RequestLayoutState&,
             PrepaintState& hitbox, Window& window, App& app);

  StyleRefinement& element_style() { return interactivity.base_style; }

  // Builders, each taking the Svg by value.
  Svg svg_path(xstd::SharedString asset_path) && {
    path = std::move(asset_path);
    return std::move(*this);
  }
  Svg with_transformation(Transformation t) && {
    transformation = t;
    return std::move(*this);
  }
  Svg with_id(ElementId element_id) && {
    interactivity.element_id = std::move(element_id);
    return std::move(*this);
  }
  // f(StyleRefinement&) edits the base style.
  template <class F>
  Svg style(F&& f) && {
    f(interactivity.base_style);
    return std::move(*this);
  }
};

inline Svg svg() { return Svg{}; }

}  // namespace zazi
