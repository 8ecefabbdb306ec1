/*
 * Folds the sidebar between 0 and its stored width, and stores the width a drag leaves it at. For
 * each frame the caller builds a SidebarResizable and passes it to sidebar_animator_render, where
 * the current scene's step sets its width. The element's layout then pushes the sidebar and the
 * other panels into the resizable group, which lives on between frames. The width entity links the
 * two halves: xnotify writes it when a drag of panel 0 ends, and the steps read it again whenever
 * they run.
 */
#include "tovana_ui/components/sidebar.h"

#include <cmath>
#include <limits>

#include "xlog/log.h"

namespace tovana_ui {

namespace {
constexpr const char* kResizableTarget = "tovana_ui::xsidebar::sidebar_resizable";
constexpr const char* kAnimatorTarget = "tovana_ui::xsidebar::sidebar_animator";
constexpr const char* kNotifyTarget = "tovana_ui::xsidebar::xnotify";

// std::to_string writes six decimals, and the trailing zeros are cut: 12.500000 becomes "12.5".
// With 300.000000 the cut stops at the point, leaving "300.", and the point is then dropped. The
// point also shields the zeros of the whole part, so 300 never turns into "3".
std::string pixels_text(geometry::Pixels p) {
  std::string s = std::to_string(p.value);
  s.erase(s.find_last_not_of('0') + 1);
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// Linear between the two ends; any curve is already in `t`. From 0 to 300 at t = 0.5 the width is
// 150, and from 300 to 0 at t = 0.25 it is 225.
void step_to(SidebarResizable& element, float from, float to, float t) {
  element.sidebar_width = geometry::Pixels(from + (to - from) * t);
  // The animator applies a completed step again on every frame at rest (its completion runs once
  // per visit): only a step still under way counts as animating.
  element.is_animating = t < 1.0f;
  // The level is checked first so that the text is not put together on every frame when debug
  // logging is off.
  if (xlog::enabled(xlog::Level::Debug, kAnimatorTarget)) {
    XLOG_DEBUG(kAnimatorTarget, "started=" + pixels_text(geometry::Pixels(from)) + ", completed=" +
                                    pixels_text(geometry::Pixels(to)) + ", sidebar_width=" + pixels_text(element.sidebar_width));
  }
}

// Both directions share duration, easing and completion and differ only in `step` and in whether
// they start out completed. The closure holds its own copy of the width entity's handle, so the
// scene does not depend on the caller's reference.
zazi::AnimatorScene<SidebarResizable> scene(void (*step)(SidebarResizable&, float, const zazi::Entity<SidebarWidth>&, zazi::App&),
                                            const zazi::Entity<SidebarWidth>& width, bool completed) {
  zazi::AnimatorScene<SidebarResizable> s;
  s.duration = std::chrono::nanoseconds(kSidebarAnimation);
  s.easing = ease_in_out_quad;
  s.animate = [step, width](SidebarResizable& e, float t, zazi::Window&, zazi::App& app) { step(e, t, width, app); };
  s.complete = [](SidebarResizable& e, zazi::Window&, zazi::App&) { sidebar_animation_complete(e); };
  s.completed = completed;
  return s;
}
}  // namespace

std::string debug_string(SidebarAnimatorStep step) {
  return step == SidebarAnimatorStep::SidebarExpanded ? "SidebarExpanded" : "SidebarCompact";
}

SidebarAnimatorStep sidebar_next_step(SidebarAnimatorStep step) {
  return step == SidebarAnimatorStep::SidebarExpanded ? SidebarAnimatorStep::SidebarCompact
                                                      : SidebarAnimatorStep::SidebarExpanded;
}

// The halves meet at 0.5, so the motion has no jump. For t = 0.25 the result is 2 × 0.0625 =
// 0.125; for t = 0.75, u is 0.5 and the result is 1 − 0.125 = 0.875.
float ease_in_out_quad(float t) noexcept {
  if (t < 0.5f) return 2.0f * t * t;
  const float u = 2.0f - 2.0f * t;
  return 1.0f - u * u / 2.0f;
}

SidebarResizable sidebar_resizable_new(zazi::Entity<headless::ResizableGroup> group, zazi::AnyElement sidebar) {
  SidebarResizable s{{}, std::move(group), std::move(sidebar)};
  return s;
}

// Takes and returns the element by value, so the caller must keep the result. Panels appear after
// the sidebar in the order they are pushed.
SidebarResizable sidebar_resizable_push_panel(SidebarResizable element, headless::Resizable panel) {
  element.panels.push_back(std::move(panel));
  return element;
}

// Uses the element up: its sidebar and panels are moved into the group. The group is the lasting
// part, so its style is set again here along with this frame's panels.
zazi::AnyElement sidebar_resizable_render(SidebarResizable element, zazi::Window&, zazi::App& app) {
  if (xlog::enabled(xlog::Level::Debug, kResizableTarget)) {
    XLOG_DEBUG(kResizableTarget, std::string("is_animating=") + (element.is_animating ? "true" : "false") +
                                     ", sizebar_width=" + pixels_text(element.sidebar_width));
  }
  element.group.update(app, [&](headless::ResizableGroup& g, zazi::Context<headless::ResizableGroup>&) {
    g.style.size.width = g.style.size.height = geometry::fraction_length(1.0f);
    g.style.display = zazi::Display::Flex;
    g.style.flex_direction = zazi::FlexDirection::Row;
    g.style.position = zazi::Position::Relative;
    headless::Resizable side = headless::resizable_panel_default();
    side.default_size = element.sidebar_width;
    // A minimum of 0 lets the panel fold away completely, and an infinite maximum sets no limit to
    // its growth.
    side.min_size = geometry::Pixels(0.0f);
    side.max_size = geometry::Pixels(std::numeric_limits<float>::infinity());
    if (element.sidebar) headless::push_resizable_child(side, std::move(*element.sidebar));
    // The sidebar must be pushed before the other panels: xnotify recognises it by index 0.
    headless::push_resizable(g, std::move(side));
    for (headless::Resizable& panel : element.panels) headless::push_resizable(g, std::move(panel));
    // Remembered sizes must not hold the panel at an earlier frame's width while the step moves
    // it. In the completing frame is_animating is already false, so clear_sizes brings about the
    // last reset. At rest neither is set, and a size the user dragged to survives.
    if (element.is_animating || element.clear_sizes) {
      g.panels.clear();
      g.sizes.clear();
    }
  });
  return zazi::into_element(element.group);
}

std::pair<zazi::LayoutId, zazi::AnyElement> SidebarResizable::request_layout(const std::optional<zazi::UniqueElementId>&,
                                                                             zazi::Window& window, zazi::App& app) {
  // Moves out of *this, so an element can be laid out only once. The child is returned as the
  // layout state and comes back in prepaint and paint, which need nothing else from the element.
  zazi::AnyElement child = sidebar_resizable_render(std::move(*this), window, app);
  const zazi::LayoutId id = child.request_layout(window, app);
  return {id, std::move(child)};
}

std::monostate SidebarResizable::prepaint(const std::optional<zazi::UniqueElementId>&, geometry::Bounds<geometry::Pixels>,
                                          zazi::AnyElement& child, zazi::Window& window, zazi::App& app) {
  child.prepaint(window, app);
  return {};
}

void SidebarResizable::paint(const std::optional<zazi::UniqueElementId>&, geometry::Bounds<geometry::Pixels>,
                             zazi::AnyElement& child, std::monostate&, zazi::Window& window, zazi::App& app) {
  child.paint(window, app);
}

void sidebar_expand_step(SidebarResizable& element, float t, const zazi::Entity<SidebarWidth>& width, zazi::App& app) {
  step_to(element, 0.0f, width.read(app).width.value, t);
}

void sidebar_collapse_step(SidebarResizable& element, float t, const zazi::Entity<SidebarWidth>& width, zazi::App& app) {
  step_to(element, width.read(app).width.value, 0.0f, t);
}

// Runs after the step has set the final width. The flag lasts for this frame only, as the next
// frame brings a new element with clear_sizes false.
void sidebar_animation_complete(SidebarResizable& element) {
  element.is_animating = false;
  element.clear_sizes = true;
}

zazi::Entity<SidebarAnimator> sidebar_animator_new(zazi::App& app, const zazi::Entity<SidebarWidth>& width) {
  return app.new_entity<SidebarAnimator>([&](zazi::Context<SidebarAnimator>&) {
    SidebarAnimator a;
    a.scenes.emplace(SidebarAnimatorStep::SidebarExpanded, scene(sidebar_expand_step, width, false));
    // This scene's completed flag and current_step below must agree: the animator starts at rest
    // in the folded state, and the first toggle leads to SidebarExpanded.
    a.scenes.emplace(SidebarAnimatorStep::SidebarCompact, scene(sidebar_collapse_step, width, true));
    a.next_step = [](const SidebarAnimatorStep& s, zazi::App&) { return std::optional(sidebar_next_step(s)); };
    a.current_step = SidebarAnimatorStep::SidebarCompact;
    return a;
  });
}

void sidebar_animator_toggle(zazi::App& app, const zazi::Entity<SidebarAnimator>& animator) {
  animator.update(app, [](SidebarAnimator& a, zazi::Context<SidebarAnimator>& cx) {
    a.advance(cx);
    // Notifies even when advance left the step as it was; that costs one redraw.
    cx.notify();
  });
}

zazi::AnyElement sidebar_animator_render(const zazi::Entity<SidebarAnimator>& animator, SidebarResizable element,
                                         zazi::Window& window, zazi::App& app) {
  return animator.update(app, [&](SidebarAnimator& a, zazi::Context<SidebarAnimator>& cx) {
    // The element has to be in place before render, which applies the current step to it.
    a.set_element(std::move(element));
    return a.render(window, cx);
  });
}

void xnotify(const headless::ResizableGroupEvent& event, const zazi::Entity<SidebarWidth>& width, zazi::App& app) {
  if (xlog::enabled(xlog::Level::Debug, kNotifyTarget)) {
    XLOG_DEBUG(kNotifyTarget, "resizable_event=ResizeCompleted { resizing_ix: " + std::to_string(event.resizing_ix) +
                                  ", size: " + pixels_text(event.size) + " }");
  }
  // Index 0 is the sidebar. A drag between two later panels carries another index and must not
  // overwrite the sidebar's width.
  if (event.resizing_ix != 0) return;
  width.update(app, [&](SidebarWidth& w, zazi::Context<SidebarWidth>& cx) {
    w.width = event.size;
    cx.notify();
  });
}

// The caller has to keep the returned subscription for as long as widths should be stored. Once
// the width entity is gone, upgrade fails and the event is dropped.
zazi::Subscription subscribe_sidebar_width(zazi::App& app, const zazi::Entity<headless::ResizableGroup>& group,
                                           const zazi::Entity<SidebarWidth>& width) {
  return app.subscribe(group, [weak = width.downgrade()](const headless::ResizableGroupEvent& e, zazi::App& a) {
    if (auto strong = weak.upgrade()) xnotify(e, *strong, a);
  });
}

}  // namespace tovana_ui
