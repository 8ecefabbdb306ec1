#pragma once
// UniformList: a scrolling list whose rows share one height. It measures one row, works out from
// the scroll offset which rows are in view, and asks its render callback for exactly those, so a
// list of any length costs only its visible rows per frame.
#include <functional>
#include <memory>
#include <vector>

#include "zazi/elements/interactivity.h"
#include "zazi/elements/uniform_list_layout.h"

namespace zazi {

enum class ListSizingBehavior : std::uint8_t { Infer = 0, Auto = 1 };

struct UniformListScrollState {
  ScrollHandle base_handle;
  std::optional<UniformListScrollRequest> pending_request;
  struct LastSize {
    Size<Pixels> item;
    Size<Pixels> contents;
  };
  std::optional<LastSize> last_item_size;
  bool y_flipped = false;
};
using UniformListScrollHandle = SharedCell<UniformListScrollState>;
inline UniformListScrollHandle new_uniform_list_scroll_handle() { return new_cell(UniformListScrollState{}); }

struct UniformList {
  struct Prepainted {
    std::optional<Hitbox> hitbox;
    std::vector<AnyElement> rows;
  };
  using RequestLayoutState = std::monostate;
  using PrepaintState = Prepainted;
  using RenderItems = std::function<std::vector<AnyElement>(std::size_t start, std::size_t end, Window&, App&)>;

  Interactivity interactivity;
  std::size_t item_count = 0;
  std::size_t item_to_measure_index = 0;
  std::shared_ptr<RenderItems> render_items;
  ListSizingBehavior sizing_behavior = ListSizingBehavior::Auto;
  std::optional<UniformListScrollHandle> scroll_handle;
  bool scrolls_horizontally = false;

  std::optional<ElementId> id() const { return interactivity.element_id; }
  std::pair<LayoutId, std::monostate> request_layout(const std::optional<UniqueElementId>&, Window& window, App& app);
  Prepainted prepaint(const std::optional<UniqueElementId>&, Bounds<Pixels> bounds, std::monostate&, Window& window,
                      App& app);
  void paint(const std::optional<UniqueElementId>&, Bounds<Pixels> bounds, std::monostate&, Prepainted& state,
             Window& window, App& app);

  // The size of one row: the row at item_to_measure_index measured at its min-content size.
  Size<Pixels> measure_item(Window& window, App& app) const;

  UniformList track_scroll(UniformListScrollHandle handle) && {
    interactivity.scroll_handle = handle->borrow()->base_handle;
    scroll_handle = std::move(handle);
    return std::move(*this);
  }
  UniformList with_sizing_behavior(ListSizingBehavior b) && {
    sizing_behavior = b;
    return std::move(*this);
  }
  template <class F>
  UniformList style(F&& f) && {
    f(interactivity.base_style);
    return std::move(*this);
  }
};

UniformList uniform_list(ElementId id, std::size_t item_count, UniformList::RenderItems render_items);

}  // namespace zazi
