#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <source_location>

#include "xlog/log.h"
#include "zazi/renderer/rendering_params.h"
#include "zazi/window/drag.h"
#include "zazi/window/window_internal.h"
#include "zazi/window/window_focus.h"

namespace zazi {

namespace {

constexpr const char* kTooltipTarget = "zazi::window::window::tooltip";

void log_failure(const Error& error, std::source_location at = std::source_location::current()) {
  xlog::log_error_at_location(at.file_name(), at.line(), error.debug_text());
}

// Marks each notified view and its ancestors (from the rendered frame's view records) dirty,
// stopping at the first already there. A notified entity that is no view is marked too: a cached
// view that read it draws again.
void mark_dirty_views(Window& window, const EntityIdSet& notified) {
  if (notified.empty()) return;
  std::unordered_map<EntityId, std::optional<EntityId>, EntityIdHash> parents;
  for (const ViewRecord& record : window.rendered_frame_.views) parents.emplace(record.view, record.parent);
  for (EntityId view : notified) {
    std::optional<EntityId> current = view;
    if (!parents.contains(view)) {
      window.dirty_views_.insert(view);
      continue;
    }
    while (current) {
      if (!window.dirty_views_.insert(*current).second) break;
      auto it = parents.find(*current);
      current = it == parents.end() ? std::nullopt : it->second;
    }
  }
}

// A deferred element's nodes go under the node that was current where it was deferred (none: it
// starts a root of its own, as the overlay after the deferred draws does).
void enter_parent_node(Window& window, std::optional<DispatchNodeId> node) {
  DispatchTree& tree = window.next_frame_.input.dispatch_tree;
  if (node && *node < tree.node_count()) {
    tree.set_active_node(*node);
    return;
  }
  while (tree.active_node()) tree.pop_node();
}

void prepaint_deferred_draws(Window& window, App& app, std::span<const std::size_t> order) {
  if (!window.element_id_stack_.empty()) xstd::fatal("assertion failed: window.element_id_stack.is_empty()");
  std::vector<DeferredDraw> draws = std::move(window.next_frame_.deferred_draws);
  window.next_frame_.deferred_draws.clear();
  window.drawing_deferred_ = true;
  for (std::size_t index : order) {
    DeferredDraw& draw = draws.at(index);
    window.set_element_id_stack(draw.element_id_stack);
    window.text_style_stack_ = draw.text_style_stack;
    enter_parent_node(window, draw.parent_node);
    MarkRange<PrepaintMark> range{window.prepaint_mark(), {}};
    if (draw.element) {
      auto run = [&](Window& w) { draw.element->prepaint_at(draw.absolute_offset, w, app); };
      if (draw.current_view) {
        window.with_rendered_view(*draw.current_view, run);
      } else {
        run(window);
      }
    } else {
      window.reuse_prepaint(draw.prepaint_range);
    }
    range.end = window.prepaint_mark();
    draw.prepaint_range = range;
  }
  window.drawing_deferred_ = false;
  if (!window.next_frame_.deferred_draws.empty()) xstd::fatal("cannot call defer_draw during deferred drawing");
  window.next_frame_.deferred_draws = std::move(draws);
  window.set_element_id_stack({});
  window.text_style_stack_.clear();
  enter_parent_node(window, std::nullopt);
}

void paint_deferred_draws(Window& window, App& app, std::span<const std::size_t> order) {
  if (!window.element_id_stack_.empty()) xstd::fatal("assertion failed: window.element_id_stack.is_empty()");
  std::vector<DeferredDraw> draws = std::move(window.next_frame_.deferred_draws);
  window.next_frame_.deferred_draws.clear();
  for (std::size_t index : order) {
    DeferredDraw& draw = draws.at(index);
    window.set_element_id_stack(draw.element_id_stack);
    enter_parent_node(window, draw.parent_node);
    MarkRange<PaintMark> range{window.paint_mark(), {}};
    if (draw.element) {
      auto run = [&](Window& w) { draw.element->paint(w, app); };
      if (draw.current_view) {
        window.with_rendered_view(*draw.current_view, run);
      } else {
        run(window);
      }
    } else {
      window.reuse_paint(draw.paint_range);
    }
    range.end = window.paint_mark();
    draw.paint_range = range;
  }
  // Deferring while painting has no effect.
  window.next_frame_.deferred_draws = std::move(draws);
  window.set_element_id_stack({});
  enter_parent_node(window, std::nullopt);
}

// The tooltip placed by the last request whose check accepts it.
std::optional<AnyElement> prepaint_tooltip(Window& window, App& app) {
  auto& requests = window.next_frame_.tooltip_requests;
  for (std::size_t i = requests.size(); i-- > 0;) {
    if (!requests[i]) {
      XLOG_ERROR(kTooltipTarget, "Unexpectedly absent TooltipRequest");
      continue;
    }
    TooltipRequest& request = *requests[i];
    AnyElement element = request.view.into_element();
    Size<Pixels> size = element.layout_as_root(geometry::min_content_space(), window, app);
    float mx = request.mouse_position.x.value, my = request.mouse_position.y.value;
    float w = size.width.value, h = size.height.value;
    float x = mx + 1.0f, y = my + 1.0f;
    if (x + w > window.viewport_size_.width.value) x = mx - w - 1.0f >= 0.0f ? mx - w - 1.0f : 0.0f;
    if (y + h > window.viewport_size_.height.value) y = my - h - 1.0f >= 0.0f ? my - h - 1.0f : 0.0f;
    geometry::Bounds<Pixels> bounds{{Pixels(x), Pixels(y)}, size};
    if (request.check_visible && !(*request.check_visible)(bounds, window, app)) continue;
    element.prepaint_at(bounds.origin, window, app);
    window.shown_tooltip_ = ShownTooltip{request.tooltip_id, bounds};
    return element;
  }
  return std::nullopt;
}

// Entities notified while the window drew, which the draw read: their change must show.
bool notified_during_draw(const App& app, const EntityIdSet& accessed) {
  for (EntityId id : accessed) {
    if (app.notify_pending(id)) return true;
  }
  return false;
}

bool same_quad(Quad a, Quad b) {
  a.order = b.order = 0;
  return std::memcmp(&a, &b, sizeof(Quad)) == 0;
}

// When every entity notified since the last frame owns patchable quads of it, each of them still
// where that frame put it and each owner answering a fill: those fills set in the last frame's
// scene, which is presented again as the next frame; its rectangles are all that differ. False,
// with nothing changed, when the window must be drawn whole.
bool patch_last_frame(Window& window, App& app, const EntityIdSet& notified,
                      const std::unordered_map<EntityId, EntityId, EntityIdHash>& following) {
  Frame& frame = window.rendered_frame_;
  if (notified.empty() || window.refreshing_ || window.frame_index_ == 0 || frame.patchable_quads.empty()) return false;
  auto owns = [&](EntityId id) {
    return notified.contains(id) && std::any_of(frame.patchable_quads.begin(), frame.patchable_quads.end(),
                                                [id](const PatchableQuad& p) { return p.owner == id; });
  };
  for (EntityId id : notified) {
    if (owns(id)) continue;
    // One that only passed on a patched owner's notification needs nothing more.
    auto cause = following.find(id);
    if (cause == following.end() || cause->second == id || !owns(cause->second)) return false;
  }
  if (!window.pointer_away_ && frame.hit_test(window.mouse_position_) != window.mouse_hit_test_) return false;
  struct Change {
    Quad* quad;
    Background fill;
  };
  std::vector<Change> changes;
  EntityIdSet outer = app.take_accessed_entities();
  bool whole = false;
  for (const PatchableQuad& p : frame.patchable_quads) {
    if (!notified.contains(p.owner)) continue;
    Quad* quad = frame.scene.quad_at_operation(p.operation);
    std::optional<Background> fill = (*p.fill)(app);
    if (!quad || !same_quad(*quad, p.quad) || !fill) {
      whole = true;
      break;
    }
    changes.push_back({quad, p.opacity == 1.0f ? *fill : background_with_opacity(*fill, p.opacity)});
  }
  app.restore_accessed_entities(std::move(outer));
  if (whole) return false;
  for (const Change& change : changes) change.quad->fill = change.fill;
  for (PatchableQuad& p : frame.patchable_quads) {
    if (const Quad* quad = frame.scene.quad_at_operation(p.operation); quad && notified.contains(p.owner)) p.quad = *quad;
  }
  return true;
}

}  // namespace

void window_draw(Window& window, App& app) {
  EntityIdSet notified;
  std::unordered_map<EntityId, EntityId, EntityIdHash> following;
  {
    auto inv = window.invalidator_->borrow_mut();
    notified = std::move(inv->dirty_views);
    following = std::move(inv->following);
    inv->dirty_views.clear();
    inv->following.clear();
    inv->dirty = false;
  }
  if (patch_last_frame(window, app, notified, following)) {
    ++window.patched_frames_;
    *window.needs_present_ = true;
    return;
  }
  window.invalidator_->borrow_mut()->drawing = true;
  mark_dirty_views(window, notified);
  window.notified_views_ = std::move(notified);
  window.hover_tests_.clear();
  app.clear_accessed_entities();
  window.requested_autoscroll_.reset();
  if (auto handler = window.platform_window_->take_input_handler()) {
    window.rendered_frame_.input_handlers.push_back(std::move(handler));
  }

  window.phase_ = FramePhase::Prepaint;
  window.shown_tooltip_.reset();
  if (!window.root_) xstd::fatal("root view should not be empty");
  AnyElement root = window.root_->into_element();
  root.layout_as_root(geometry::available_space_from_size(window.viewport_size_.width, window.viewport_size_.height),
                      window, app);
  root.prepaint_at({}, window, app);

  std::vector<std::size_t> order(window.next_frame_.deferred_draws.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return window.next_frame_.deferred_draws[a].priority < window.next_frame_.deferred_draws[b].priority;
  });
  prepaint_deferred_draws(window, app, order);

  std::optional<AnyElement> overlay;
  if (window.prompt_) {
    std::optional<WindowPrompt> prompt = std::move(window.prompt_);
    window.prompt_.reset();
    overlay = prompt->view.into_element();
    overlay->layout_as_root(
        geometry::available_space_from_size(window.viewport_size_.width, window.viewport_size_.height), window, app);
    overlay->prepaint_at({}, window, app);
    window.prompt_ = std::move(prompt);  // a prompt set meanwhile gives way to this one
  } else if (has_active_drag(app)) {
    overlay = drag_prepaint_preview(window, app);
  } else {
    overlay = prepaint_tooltip(window, app);
  }

  window.mouse_hit_test_ = window.pointer_away_ ? MouseHitTest{} : window.next_frame_.hit_test(window.mouse_position_);

  window.phase_ = FramePhase::Paint;
  root.paint(window, app);
  paint_deferred_draws(window, app, order);
  if (overlay) overlay->paint(window, app);
  overlay.reset();
  window.dirty_views_.clear();
  window.next_frame_.window_active = *window.active_;

  if (!window.next_frame_.input_handlers.empty()) {
    std::unique_ptr<PlatformInputHandler> handler = std::move(window.next_frame_.input_handlers.back());
    window.next_frame_.input_handlers.pop_back();
    if (handler) window.platform_window_->set_input_handler(std::move(handler));
  }
  window.layout_engine().clear();
  if (window.line_box_cache_) window.line_box_cache_->finish_frame();
  window.next_frame_.finish(window.rendered_frame_);

  window.phase_ = FramePhase::Focus;
  FocusSnapshot focus_before = focus_snapshot(window.rendered_frame_);
  std::swap(window.rendered_frame_, window.next_frame_);
  window.next_frame_.clear();
  ++window.frame_index_;
  announce_focus_change(window, focus_before, app);

  EntityIdSet accessed = app.take_accessed_entities();
  WindowLayerImpl::of(app).record_entities_accessed(app, window, accessed);
  bool missed = notified_during_draw(app, accessed);
  app.restore_accessed_entities(std::move(accessed));

  window_reset_cursor_style(window, app);
  window.refreshing_ = false;
  window.phase_ = FramePhase::None;
  {
    auto inv = window.invalidator_->borrow_mut();
    inv->drawing = false;
    // A notify that arrived while drawing left the window clean: draw again at the next request.
    if (!inv->dirty_views.empty() || missed) inv->mark_dirty();
  }
  *window.needs_present_ = true;
  if (std::exchange(window.draw_again_, false)) {
    if (window.drawing_again_) {
      window.invalidator_->borrow_mut()->mark_dirty();
    } else {
      window.drawing_again_ = true;
      window_draw(window, app);
      window.drawing_again_ = false;
    }
  }
}

void window_present(Window& window) {
  window.platform_window_->draw(window.rendered_frame_.scene);
  *window.needs_present_ = false;
}

void window_reset_cursor_style(Window& window, App& app) {
  if (!*window.hovered_) return;
  std::optional<CursorStyle> chosen;
  const auto& requests = window.rendered_frame_.cursor_styles;
  for (auto it = requests.rbegin(); it != requests.rend(); ++it) {
    if (!it->hitbox) {
      chosen = it->style;  // a window-wide request wins over every hitbox request
      break;
    }
    if (!chosen && window.is_hitbox_hovered(*it->hitbox)) chosen = it->style;
  }
  app.platform()->set_cursor_style(chosen.value_or(CursorStyle::Arrow));
}

void window_request_frame(const WeakApp& weak, AnyWindowHandle handle, FrameRequest request,
                          const std::shared_ptr<WindowInvalidatorCell>& invalidator,
                          const std::shared_ptr<bool>& needs_present, const std::shared_ptr<bool>& active,
                          const std::shared_ptr<std::chrono::steady_clock::time_point>& last_input_time,
                          const std::shared_ptr<xstd::RefCell<std::vector<UniqueFunction<void(Window&, App&)>>>>&
                              next_frame_callbacks) {
  std::vector<UniqueFunction<void(Window&, App&)>> callbacks = std::move(*next_frame_callbacks->borrow_mut());
  next_frame_callbacks->borrow_mut()->clear();
  invalidator->borrow_mut()->requesting = true;
  if (!callbacks.empty()) {
    auto done = update_window(weak, handle, [&](Window& w, App& a) {
      for (auto& callback : callbacks) callback(w, a);
    });
    if (!done) log_failure(done.error());
  }
  // Within a second of input an active window presents at every frame request, so what the input
  // changed shows at the next one.
  auto recent_input = [&] { return *active && std::chrono::steady_clock::now() - *last_input_time < std::chrono::seconds(1); };
  bool present = request.redraw || *needs_present || recent_input();
  // A forced frame (a recovered renderer, a forced refresh) draws everything afresh.
  bool draw = request.forced || invalidator->borrow()->dirty;
  if (draw) {
    measure_frame_step("frame duration", [&]() -> tl::expected<void, Error> {
      return update_window(weak, handle, [&](Window& w, App& a) {
        if (request.forced) w.refresh();
        window_draw(w, a);
        window_present(w);
        element_arena_clear();
      });
    });
  } else if (present) {
    auto done = update_window(weak, handle, [](Window& w, App&) { window_present(w); });
    if (!done) log_failure(done.error());
  }
  // A window with nothing to draw or present asks for no more frames until something marks it.
  // Recent input alone asks for none: what the input changed marked the window, and presenting the
  // same frame again at every refresh showed nothing new while waking three threads each time.
  auto inv = invalidator->borrow_mut();
  inv->requesting = false;
  if (inv->dirty || *needs_present || !next_frame_callbacks->borrow()->empty()) inv->ask_for_frame();
}

}  // namespace zazi
