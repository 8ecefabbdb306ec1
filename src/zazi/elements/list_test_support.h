#pragma once
// For list and scrollbar tests: an item element of a given height (or of a given area, so that its
// height follows the width it is laid out at), painted as one quad, that can ask at prepaint to be
// scrolled into view; and a render callback over a table of such items that counts its calls.
#include <map>
#include <memory>
#include <vector>

#include "zazi/elements/list_state.h"

namespace zazi::test {

class TestItemMeasure final : public MeasureContext {
 public:
  explicit TestItemMeasure(float height, float area) : height_(height), area_(area) {}
  Size<Pixels> measure(Size<std::optional<Pixels>> known, Size<AvailableSpace> available, Window*, App*) override {
    using AS = geometry::AvailableSpace;
    const Pixels width = known.width                                   ? *known.width
                         : available.width.kind == AS::Kind::Definite ? available.width.value
                                                                       : Pixels(100);
    const float h = area_ > 0 ? area_ / width.value : height_;
    return {width, Pixels(h)};
  }

 private:
  float height_;
  float area_;
};

struct TestItem {
  using RequestLayoutState = std::monostate;
  using PrepaintState = std::monostate;

  float height = 20;
  float area = 0;  // when set, height = area / width
  Hsla color{0.6f, 0.5f, 0.5f, 1.0f};
  bool autoscroll = false;

  std::optional<ElementId> id() const { return std::nullopt; }
  std::pair<LayoutId, std::monostate> request_layout(const std::optional<UniqueElementId>&, Window& window, App&) {
    return {window.request_measured_layout(style_default(), std::make_unique<TestItemMeasure>(height, area)), {}};
  }
  std::monostate prepaint(const std::optional<UniqueElementId>&, Bounds<Pixels> bounds, std::monostate&,
                          Window& window, App&) {
    if (autoscroll) window.request_autoscroll(bounds);
    return {};
  }
  void paint(const std::optional<UniqueElementId>&, Bounds<Pixels> bounds, std::monostate&, std::monostate&,
             Window& window, App&) {
    window.paint_quad(fill(bounds, color));
  }
};

// Items of `heights`, each in its own hue; renders[i] counts the renders of item i.
struct TestItems {
  std::vector<TestItem> items;
  std::map<std::size_t, int> renders;

  static std::shared_ptr<TestItems> of_heights(std::vector<float> heights) {
    auto out = std::make_shared<TestItems>();
    for (std::size_t i = 0; i < heights.size(); ++i) {
      TestItem item;
      item.height = heights[i];
      item.color = Hsla{static_cast<float>(i % 12) / 12.0f, 0.6f, 0.5f, 1.0f};
      out->items.push_back(item);
    }
    return out;
  }
  int total_renders() const {
    int n = 0;
    for (const auto& [_, k] : renders) n += k;
    return n;
  }
  ListRenderItem render() {
    return [self = this](std::size_t ix, Window&, App&) {
      ++self->renders[ix];
      return into_element(self->items.at(ix));
    };
  }
};

}  // namespace zazi::test
