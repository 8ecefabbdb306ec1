// The head row (pinned head cells, then the "NonPinned" list of those in view that scrolls with the
// rows, each group reporting its cells' bounds to their columns), the head cells with their resize
// handles, and the column-resize drag.
#include <functional>
#include <utility>
#include <vector>

#include "headless/child_list.h"
#include "headless/components/data_grid/data_grid.h"
#include "xlog/log.h"
#include "xstd/str.h"
#include "zazi/elements/callback_element.h"
#include "zazi/window/drag.h"

namespace headless {
namespace {

constexpr const char kHead[] = "headless::components::data_grid::xrender_head";
constexpr const char kGridLike[] = "headless::components::data_grid::data_grid_like";

using geometry::fraction_length;

void flex_row(zazi::StyleRefinement& s) {
  s.display = zazi::Display::Flex;
  s.flex_direction = zazi::FlexDirection::Row;
}

// A handle 3 px wide, 3 px in from the head cell's right edge, that starts a resize drag.
zazi::Div resize_handle(const Column& column, zazi::EntityId grid_id) {
  return zazi::div()
      .with_id("ResizeHandle")
      .block_mouse()
      .style([](zazi::StyleRefinement& s) {
        s.position = zazi::Position::Absolute;
        s.inset.right = geometry::Length(Pixels(3.0f));
        s.size.width = geometry::Length(Pixels(3.0f));
        s.size.height = fraction_length(1.0f);
        s.mouse_cursor = zazi::CursorStyle::ResizeColumn;
      })
      .on_drag(ColumnResizeDrag{grid_id, column},
               [](const ColumnResizeDrag& drag, geometry::Point<Pixels>, zazi::Window&, zazi::App& app) {
                 return app.new_entity<ColumnResizeDrag>([&](zazi::Context<ColumnResizeDrag>&) { return drag; });
               });
}

// The prepaint hook of a group of head cells, its children being the head cells of the columns
// `ixs` in order: at every prepaint each column gets its head cell's bounds, in one update of the
// grid for the whole group rather than a reporting leaf in every cell.
std::function<void(const std::vector<Bounds<Pixels>>&, zazi::Window&, zazi::App&)> head_cells_bounds_reporter(
    zazi::Entity<DataGrid> grid, std::vector<std::size_t> ixs) {
  return [grid = std::move(grid), ixs = std::move(ixs)](const std::vector<Bounds<Pixels>>& bounds, zazi::Window&,
                                                        zazi::App& app) {
    app.update_entity(grid, [&](DataGrid& g, zazi::Context<DataGrid>& gcx) { store_columns_bounds(g, ixs, bounds, gcx); });
  };
}

// A leaf filling its parent that hands its bounds to `store` at every prepaint.
template <class Store>
zazi::AnyElement bounds_reporter(zazi::StyleRefinement style, zazi::Entity<DataGrid> grid, Store store) {
  return zazi::into_element(zazi::callback_element(
      std::move(style),
      [grid = std::move(grid), store = std::move(store)](Bounds<Pixels> bounds, zazi::Window&, zazi::App& app) {
        app.update_entity(grid, [&](DataGrid& g, zazi::Context<DataGrid>& cx) { store(g, bounds, cx); });
        return 0;
      },
      [](Bounds<Pixels>, int&, zazi::Window&, zazi::App&) {}));
}

}  // namespace

zazi::Div render_data_grid_head_row(const DataGridState& state, const std::shared_ptr<const std::vector<Column>>& columns,
                                    zazi::Window& window, zazi::Context<DataGrid>& cx) {
  const Pixels height = data_grid_row_height(state);
  zazi::Div row = zazi::div().style([&](zazi::StyleRefinement& s) {
    flex_row(s);
    s.size.width = fraction_length(1.0f);
    s.size.height = geometry::Length(height);
    s.flex_shrink = 0.0f;
    s.border_widths.bottom = geometry::FixedLength(Pixels(1.0f));
    s.border_color = zazi::Hsla{0.0f, 0.0f, 0.0f, 0.5f};
    if (state.head_row_style) zazi::refine_style(s, *state.head_row_style);
  });
  zazi::Div pinned = zazi::div().style([](zazi::StyleRefinement& s) {
    flex_row(s);
    s.position = zazi::Position::Relative;
    s.size.height = fraction_length(1.0f);
  });
  std::vector<std::size_t> pinned_ixs, non_pinned_ixs;
  push_children(pinned.children, *columns, [&](const Column& c, std::size_t) -> std::optional<zazi::Div> {
    if (!c.is_pinned) return std::nullopt;
    pinned_ixs.push_back(c.ix);
    return render_data_grid_head(state, c, window, cx);
  });
  pinned.children_prepainted = head_cells_bounds_reporter(cx.entity(), std::move(pinned_ixs));
  // Only the head cells in view are built, as in the rows: their list follows the rows' scroll
  // handle and, at every prepaint, hands every unpinned column its head cell's bounds as drawn,
  // built or not. The slots carry no height, so the group scrolls only sideways, as high as the head.
  std::vector<std::size_t> non_pinned_at;  // positions in `columns`, in column order
  std::vector<Size<Pixels>> sizes;
  for (std::size_t i = 0; i < columns->size(); ++i) {
    const Column& c = (*columns)[i];
    if (c.is_pinned) continue;
    non_pinned_at.push_back(i);
    non_pinned_ixs.push_back(c.ix);
    sizes.push_back({c.width, Pixels(0.0f)});
  }
  VirtualList non_pinned = virtual_list(
      0, Axis::Horizontal, std::make_shared<const std::vector<Size<Pixels>>>(std::move(sizes)),
      [grid = cx.entity(), columns, at = std::move(non_pinned_at)](std::size_t start, std::size_t end, zazi::Window& w,
                                                                   zazi::App& app) {
        return app.update_entity(grid, [&](DataGrid& g, zazi::Context<DataGrid>& gcx) {
          ListItems cells;
          const auto s = g.state->borrow();
          for (std::size_t k = start; k < end && k < at.size(); ++k)
            cells.push_back(zazi::into_element(render_data_grid_head(*s, (*columns)[at[k]], w, gcx)));
          return cells;
        });
      });
  non_pinned.interactivity.element_id = zazi::ElementId("NonPinned");
  non_pinned.items_prepainted = head_cells_bounds_reporter(cx.entity(), std::move(non_pinned_ixs));
  non_pinned = std::move(non_pinned).track_scroll(state.horizontal_scroll_handle).style([](zazi::StyleRefinement& s) {
    s.position = zazi::Position::Relative;
  });
  zazi::StyleRefinement probe;
  probe.position = zazi::Position::Absolute;
  probe.size.width = fraction_length(1.0f);
  probe.size.height = fraction_length(1.0f);
  return std::move(row)
      .child(std::move(pinned))
      .child(std::move(non_pinned))
      .child(bounds_reporter(probe, cx.entity(), [](DataGrid& g, Bounds<Pixels> b, zazi::Context<DataGrid>&) {
        store_head_bounds(g, b);
      }));
}

zazi::Div render_data_grid_head(const DataGridState& state, const Column& column, zazi::Window& window,
                                zazi::Context<DataGrid>& cx) {
  if (xlog::enabled(xlog::Level::Debug, kHead)) XLOG_DEBUG(kHead, "column.width=" + geometry::to_string(column.width));
  zazi::Div cell = render_data_grid_cell(column.width);
  if (state.head_cell_style) zazi::refine_style(cell.interactivity.base_style, *state.head_cell_style);
  zazi::Div head = zazi::div()
                       .with_id(zazi::ElementId(xstd::str("Head:", column.id.view())))
                       .style([](zazi::StyleRefinement& s) {
                         flex_row(s);
                         s.position = zazi::Position::Relative;
                         s.size.height = fraction_length(1.0f);
                       })
                       .child((*state.render_head_cell)(std::move(cell), column, window, cx));
  if (column.is_resizable) {
    head = std::move(head).child(resize_handle(column, cx.entity_id()));
  } else {
    head = std::move(head).child(zazi::Empty{});
  }
  return head;
}

void on_column_resize_drag_move(const DataGrid& grid, const zazi::DragMoveEvent& event, zazi::Context<DataGrid>& cx) {
  const zazi::ActiveDrag* active = zazi::active_drag(cx);
  const ColumnResizeDrag* drag = active ? active->value.get<ColumnResizeDrag>() : nullptr;
  if (!drag) xstd::fatal("DragMoveEvent is only valid when the stored active drag is of the same type.");
  if (!(drag->data_grid_id == cx.entity_id())) return;
  // Measured from the column as the last frame laid it out, so a scroll during the drag does not
  // skew the width.
  const zazi::Entity<ColumnList> columns = grid.state->borrow()->columns;
  const ColumnList& list = columns.read(cx);
  Bounds<Pixels> bounds = drag->column.bounds;
  if (drag->column.ix < list.size()) bounds = list[drag->column.ix].read(cx).bounds;
  const Pixels x = event.event.position.x;
  resize_data_grid_column(grid, drag->column, x - Pixels(3.0f) - bounds.origin.x, cx);
  resize_auto_scroll(*grid.state->borrow_mut(), x, bounds);
}

void resize_data_grid_column(const DataGrid& grid, const Column& dragged, Pixels width, zazi::Context<DataGrid>& cx) {
  if (!dragged.is_resizable) return;
  Pixels w = width.floor();
  Pixels min, max;
  zazi::Entity<ColumnList> columns;
  {
    const auto s = grid.state->borrow();
    min = s->min_column_width;
    max = s->max_column_width;
    columns = s->columns;
  }
  if (min > max) xstd::fatal("assertion failed: min <= max");
  w = geometry::clamp(w, min, max);
  const ColumnList& list = columns.read(cx);
  if (dragged.ix >= list.size()) return;
  const zazi::Entity<Column> column = list[dragged.ix];
  const Pixels current = column.read(cx).width;
  // Against the width it has now: a drag may come back to where it started.
  if (w == current) return;
  if (xlog::enabled(xlog::Level::Debug, kGridLike)) {
    XLOG_DEBUG(kGridLike, xstd::str("column.ix=", dragged.ix, ", column.width=", geometry::to_string(current),
                                    ", new_column_width=", geometry::to_string(w)));
  }
  column.update(cx, [&](Column& c, zazi::Context<Column>&) { c.width = w; });
  grid.state->borrow_mut()->widths_pending = true;
  cx.notify();
}

void resize_auto_scroll(DataGridState& state, Pixels pointer_x, Bounds<Pixels> column_bounds) {
  const Pixels left = state.bounds.origin.x;
  if (pointer_x > left + state.bounds.size.width) return;
  geometry::Point<Pixels> offset = state.horizontal_scroll_handle.offset();
  const Pixels right_edge = column_bounds.origin.x + column_bounds.size.width;
  if (pointer_x < left && right_edge < left + Pixels(20.0f)) offset.x = offset.x + Pixels(1.0f);
  // Offsets are 0 or below: raising one shows columns further left, never beyond the first.
  offset.x = geometry::min(offset.x, Pixels(0.0f));
  state.horizontal_scroll_handle.set_offset(offset);
}

}  // namespace headless
