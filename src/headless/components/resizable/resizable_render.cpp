// The elements of a resizable group: the group's container with its panels, bounds reporter and
// window listeners; a panel with its sizing, reporter and the handle of the boundary before it.
#include <utility>

#include "headless/child_list.h"
#include "headless/components/resizable/resizable.h"
#include "headless/style_builders.h"
#include "xstd/fatal.h"
#include "zazi/elements/callback_element.h"
#include "zazi/elements/component.h"

namespace headless {

using geometry::Length;

namespace {

const Length kFull = geometry::fraction_length(1.0f);

// Absolute, so that it takes no share of the flex space, and as large as its parent, so that the
// bounds a reporter gets stand for the panel or group it lies in.
zazi::StyleRefinement covering() {
  zazi::StyleRefinement s;
  s.position = zazi::Position::Absolute;
  s.size.width = kFull;
  s.size.height = kFull;
  return s;
}

// The handle of the boundary between panels ix and ix + 1, drawn at the start of panel ix + 1. The
// window keeps whether a press on it is held.
struct ResizableHandleElement {
  using RequestLayoutState = std::pair<zazi::AnyElement, std::shared_ptr<xstd::RefCell<bool>>>;
  using PrepaintState = std::monostate;

  zazi::ElementId element_id;
  zazi::Entity<ResizableGroup> group;
  std::size_t ix = 0;
  Axis axis = Axis::Horizontal;
  std::optional<zazi::StyleRefinement> line_style;

  std::optional<zazi::ElementId> id() const { return element_id; }

  // Fetches the held-press cell kept under this element's id, then builds the handle and lays it
  // out. Both travel in the layout state, so prepaint and paint work on the very element laid out
  // here.
  std::pair<zazi::LayoutId, RequestLayoutState> request_layout(const std::optional<zazi::UniqueElementId>&,
                                                               zazi::Window& window, zazi::App& app) {
    auto dragging = window.with_element_state<ResizableHandleState>(
        window.element_id_stack(), [](std::optional<ResizableHandleState> kept, zazi::Window&) {
          // A cell is made, as not held, only when the window kept none. Later frames get the kept
          // one back, so a press survives the redraws before its release.
          ResizableHandleState state = kept ? std::move(*kept) : ResizableHandleState{std::make_shared<xstd::RefCell<bool>>(false)};
          auto cell = state.is_dragging;
          return std::pair<std::shared_ptr<xstd::RefCell<bool>>, ResizableHandleState>(std::move(cell), std::move(state));
        });
    zazi::AnyElement handle = zazi::into_element(build());
    zazi::LayoutId id = handle.request_layout(window, app);
    return {id, {std::move(handle), std::move(dragging)}};
  }
  std::monostate prepaint(const std::optional<zazi::UniqueElementId>&, Bounds<Pixels>, RequestLayoutState& state,
                          zazi::Window& window, zazi::App& app) {
    state.first.prepaint(window, app);
    return {};
  }
  void paint(const std::optional<zazi::UniqueElementId>&, Bounds<Pixels> bounds, RequestLayoutState& state,
             std::monostate&, zazi::Window& window, zazi::App& app) {
    state.first.paint(window, app);
    // The bounds are those of this paint, and a press on their edges counts as inside.
    window.on_mouse_event<zazi::MouseDownEvent>([dragging = state.second, bounds](const zazi::MouseDownEvent& e,
                                                                                  zazi::DispatchPhase phase,
                                                                                  zazi::Window& w, zazi::App&) {
      const auto& p = e.position;
      const bool inside = p.x >= bounds.origin.x && p.x <= bounds.origin.x + bounds.size.width &&
                          p.y >= bounds.origin.y && p.y <= bounds.origin.y + bounds.size.height;
      if (phase != zazi::DispatchPhase::Bubble || !inside) return;
      *dragging->borrow_mut() = true;
      w.refresh();
    });
    // A release counts wherever the pointer is and in whichever phase it is seen first: that call
    // clears the flag, and later ones find it false and return without another refresh.
    window.on_mouse_event<zazi::MouseUpEvent>(
        [dragging = state.second](const zazi::MouseUpEvent&, zazi::DispatchPhase, zazi::Window& w, zazi::App&) {
          if (!*dragging->borrow()) return;
          *dragging->borrow_mut() = false;
          w.refresh();
        });
  }

  // A strip 8 px across the boundary, from 4 px before the panel's start edge, holding the 1 px
  // line the owner colours.
  zazi::Div build() {
    const bool horizontal = axis == Axis::Horizontal;
    zazi::Div handle = zazi::div().with_id(element_id).block_mouse().group(xstd::SharedString::from_static("ResizableHandle"));
    // The start of a drag only records the boundary in the group and makes the view for the
    // pointer. The sizes stay as they are until ResizableGroupListener has painted with
    // resizing_ix set and its listener sees a move.
    handle.interactivity.extras_mut().drag.on_drag<ResizableDrag>(
        ResizableDrag{}, [group = group, ix = ix](const ResizableDrag&, geometry::Point<Pixels>, zazi::Window&,
                                                  zazi::App& app) {
          group.update(app, [&](ResizableGroup& g, zazi::Context<ResizableGroup>&) { g.resizing_ix = ix; });
          return app.new_entity<ResizableDrag>([](zazi::Context<ResizableDrag>&) { return ResizableDrag{}; });
        });
    zazi::StyleRefinement& s = handle.interactivity.base_style;
    // Out of the flex flow, so the handle takes no room from the panel's content. With a panel
    // starting at x = 300 the offset and the two 4 px pads give a strip from 296 to 304, so the
    // boundary can be grabbed from either side.
    s.position = zazi::Position::Absolute;
    s.flex_shrink = 0.0f;
    const Length offset(Pixels(-4.0f));
    const zazi::DefiniteLength pad(Pixels(4.0f));
    if (horizontal) {
      s.mouse_cursor = zazi::CursorStyle::ResizeColumn;
      s.inset.top = Length(Pixels(0));
      s.inset.left = offset;
      s.size.width = Length(Pixels(1));
      s.size.height = kFull;
      s.padding.left = s.padding.right = pad;
    } else {
      s.mouse_cursor = zazi::CursorStyle::ResizeRow;
      s.inset.top = offset;
      s.inset.left = Length(Pixels(0));
      s.size.width = kFull;
      s.size.height = Length(Pixels(1));
      s.padding.top = s.padding.bottom = pad;
    }
    zazi::Div line = rule_across(rule_along(zazi::div(), horizontal), !horizontal);
    if (line_style) zazi::refine_style(line.interactivity.base_style, *line_style);
    handle.children.push_back(zazi::into_element(std::move(line)));
    return handle;
  }
};

// An invisible leaf whose paint gives the window the group's drag listeners for the next events,
// with the boundary being dragged as it is at this paint.
struct ResizableGroupListener {
  using RequestLayoutState = std::monostate;
  using PrepaintState = std::monostate;

  zazi::Entity<ResizableGroup> group;

  std::optional<zazi::ElementId> id() const { return std::nullopt; }
  std::pair<zazi::LayoutId, std::monostate> request_layout(const std::optional<zazi::UniqueElementId>&,
                                                           zazi::Window& window, zazi::App&) {
    return {window.request_layout(zazi::style_default(), {}), {}};
  }
  std::monostate prepaint(const std::optional<zazi::UniqueElementId>&, Bounds<Pixels>, std::monostate&, zazi::Window&,
                          zazi::App&) {
    return {};
  }
  // Registers nothing while no boundary is dragged. During a drag the index and the axis are
  // copied into the move listener, while the panel's bounds and sizes are read from the group at
  // each event.
  void paint(const std::optional<zazi::UniqueElementId>&, Bounds<Pixels>, std::monostate&, std::monostate&,
             zazi::Window& window, zazi::App& app) {
    const ResizableGroup& g = group.read(app);
    if (!g.resizing_ix) return;
    const std::size_t ix = *g.resizing_ix;
    const Axis axis = g.axis;
    window.on_mouse_event<zazi::MouseMoveEvent>([group = group, ix, axis](const zazi::MouseMoveEvent& e,
                                                                           zazi::DispatchPhase phase, zazi::Window&,
                                                                           zazi::App& a) {
      if (phase != zazi::DispatchPhase::Bubble) return;
      group.update(a, [&](ResizableGroup& rg, zazi::Context<ResizableGroup>& cx) {
        // The button is up, yet no mouse-up came (a broken grab): the drag is over.
        if (e.pressed_button != zazi::MouseButton::Left) return resize_completed(rg, cx);
        // The index dates from the paint, so it is checked against the records as they stand now.
        if (ix >= rg.panels.size()) xstd::fatal("resizable ix should be valid");
        const geometry::Point<Pixels> origin = rg.panels[ix].bounds.origin;
        // The boundary is the panel's end edge, so the size asked for is the pointer's distance
        // from the panel's start: a pointer at x = 550 over a panel that starts at 300 asks for
        // 250.
        const Pixels requested = axis == Axis::Horizontal ? e.position.x - origin.x : e.position.y - origin.y;
        // Moves that change no size, such as one within the same whole pixel, ask for no redraw.
        if (resize_resizable_group(rg, ix, requested)) cx.notify();
      });
    });
    window.on_mouse_event<zazi::MouseUpEvent>(
        [group = group](const zazi::MouseUpEvent&, zazi::DispatchPhase phase, zazi::Window&, zazi::App& a) {
          if (phase != zazi::DispatchPhase::Bubble) return;
          group.update(a, [](ResizableGroup& rg, zazi::Context<ResizableGroup>& cx) { resize_completed(rg, cx); });
        });
  }
};

}  // namespace

// Consumes the panel and styles its box in a fixed order, each step overriding the ones before:
// defaults, the owner's style, the limits along the axis, the flex values. The group's record must
// exist by now; ResizableGroup::render calls ensure_panel_count first for that.
zazi::AnyElement Resizable::render(zazi::Window&, zazi::App& app) && {
  zazi::Div panel = zazi::div().with_id(zazi::ElementId::from(zazi::ElementIdNamedInteger{"Resizable", ix}));
  // A hidden panel leaves before the reporter and the handle are added, so its record in the group
  // is not updated and the boundary before it cannot be grabbed.
  if (!visible) return zazi::into_element(std::move(panel));
  if (!group_state) xstd::fatal("resizable must have resizable group state entity");
  const ResizableGroup& g = group_state->read(app);
  if (ix >= g.panels.size()) xstd::fatal("resizable group state entity resizable");
  const std::optional<Pixels> current = g.panels[ix].size;
  zazi::StyleRefinement& s = panel.interactivity.base_style;
  s.display = zazi::Display::Flex;
  s.flex_grow = 1.0f;
  s.size.width = kFull;
  s.size.height = kFull;
  s.position = zazi::Position::Relative;
  zazi::refine_style(s, style);
  if (axis == Axis::Vertical) {
    s.min_size.height = Length(min_size);
    s.max_size.height = Length(max_size);
  } else {
    s.min_size.width = Length(min_size);
    s.max_size.width = Length(max_size);
  }
  // A panel with no default size grows and shrinks with the room. One with a default keeps that
  // size: in an 800 px group a first panel of 300 leaves 500 to a second without a default.
  if (!default_size) {
    s.flex_shrink = 1.0f;
  } else {
    s.flex_grow = 0.0f;
    s.flex_shrink = 0.0f;
    s.flex_basis = Length(*default_size);
  }
  // A size the group has stored wins over the default, so it is set last. The grow and shrink
  // factors stay as chosen above.
  if (current) s.flex_basis = Length(*current);

  panel.children.reserve(children.size() + 2);
  // The limits go along with the bounds, because a later drag clamps to the limits stored in the
  // record.
  panel.children.push_back(zazi::into_element(zazi::CallbackElement<std::monostate>{
      covering(),
      [group = *group_state, ix = ix, min = min_size, max = max_size](Bounds<Pixels> bounds, zazi::Window&,
                                                                       zazi::App& a) {
        group.update(a, [&](ResizableGroup& rg, zazi::Context<ResizableGroup>& cx) {
          store_resizable_panel_bounds(rg, ix, min, max, bounds, cx);
        });
        return std::monostate{};
      },
      nullptr}));
  for (zazi::AnyElement& child : children) panel.children.push_back(std::move(child));
  // Panel 0 has no boundary before it. The handle comes after the content, so that it lies on top,
  // and carries the index of the panel before: panel 1 draws handle 0, whose drag resizes panel 0.
  if (ix != 0) {
    panel.children.push_back(zazi::into_element(ResizableHandleElement{
        zazi::ElementId::from(zazi::ElementIdNamedInteger{"ResizableHandle", ix - 1}), *group_state, ix - 1, axis,
        g.handle_style}));
  }
  return zazi::into_element(std::move(panel));
}

zazi::AnyElement ResizableGroup::render(zazi::Window&, zazi::Context<ResizableGroup>& cx) {
  // The count is read before the queue is taken, which leaves the queue empty. The owner must
  // therefore push the panels again before the next render: with nothing queued, this call would
  // drop the records and their sizes.
  ensure_panel_count(*this, resizables.deref().size());
  zazi::Div container = axis == Axis::Horizontal ? center_row(zazi::div()) : center_column(zazi::div());
  container.interactivity.element_id = id;
  zazi::refine_style(container.interactivity.base_style, style);
  // Set after the owner's style, whose width and height therefore have no effect.
  container.interactivity.base_style.size.width = kFull;
  container.interactivity.base_style.size.height = kFull;
  std::vector<Resizable> taken = resizables.replace_default();
  container.children.reserve(taken.size() + 2);
  push_children(container.children, taken, [&](Resizable& panel, std::size_t ix) {
    // Place decides the number, and the records are found by it. A panel put in before another
    // therefore takes over the record, and the size, that the other had.
    panel.ix = ix;
    panel.axis = axis;
    panel.group_state = cx.entity();
    return zazi::component(std::move(panel));
  });
  // Laid over the container, so that it takes no room from the panels.
  container.children.push_back(zazi::into_element(zazi::CallbackElement<std::monostate>{
      covering(),
      [group = cx.entity()](Bounds<Pixels> bounds, zazi::Window&, zazi::App& a) {
        // No notify is needed: nothing drawn depends on group_bounds, which a resize reads as the
        // length to cut a growing panel to.
        group.update(a, [&](ResizableGroup& rg, zazi::Context<ResizableGroup>&) { rg.group_bounds = bounds; });
        return std::monostate{};
      },
      nullptr}));
  container.children.push_back(zazi::into_element(ResizableGroupListener{cx.entity()}));
  return zazi::into_element(std::move(container));
}

zazi::AnyElement ResizableDrag::render(zazi::Window&, zazi::Context<ResizableDrag>&) {
  return zazi::into_element(zazi::Empty{});
}

}  // namespace headless
