#pragma once
// The chat window's resizable sidebar: SidebarResizable lays the sidebar and the window's other
// panels into the window's resizable group with the sidebar as panel 0; the sidebar animator folds
// it to 0 and unfolds it to the stored width in 250 ms; xnotify stores the width the user dragged
// the sidebar to, once per finished drag.
//
//   auto width = app.new_entity<SidebarWidth>(...);            // the window's, from its settings
//   auto animator = sidebar_animator_new(app, width);
//   auto stored = subscribe_sidebar_width(app, group, width);  // kept by the window
//   // each render:
//   SidebarResizable s = sidebar_resizable_new(group, sidebar_element);
//   s = sidebar_resizable_push_panel(std::move(s), content_panel);
//   root.child(sidebar_animator_render(animator, std::move(s), window, app));
//   // the toggle:
//   sidebar_animator_toggle(app, animator);
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "headless/components/resizable/resizable.h"
#include "xstd/type_name.h"
#include "zazi/elements/animator.h"

namespace tovana_ui {

struct SidebarWidth {
  geometry::Pixels width{300.0f};
};

enum class SidebarAnimatorStep : std::uint8_t { SidebarExpanded = 0, SidebarCompact = 1 };
std::string debug_string(SidebarAnimatorStep step);
SidebarAnimatorStep sidebar_next_step(SidebarAnimatorStep step);

// Quadratic ease-in-out: 2t² below 0.5, else 1 − (2 − 2t)² / 2 (0.5 itself and NaN take the second).
float ease_in_out_quad(float t) noexcept;

// An element: the group drawn with the sidebar as panel 0 at `sidebar_width`, then `panels`.
struct SidebarResizable {
  std::vector<headless::Resizable> panels;
  zazi::Entity<headless::ResizableGroup> group;
  std::optional<zazi::AnyElement> sidebar;
  geometry::Pixels sidebar_width{0.0f};
  bool is_animating = false;
  // The frame a step completes in: the group takes the final width afresh once more.
  bool clear_sizes = false;

  using RequestLayoutState = zazi::AnyElement;
  using PrepaintState = std::monostate;
  std::optional<zazi::ElementId> id() const { return std::nullopt; }
  std::pair<zazi::LayoutId, zazi::AnyElement> request_layout(const std::optional<zazi::UniqueElementId>&,
                                                             zazi::Window& window, zazi::App& app);
  std::monostate prepaint(const std::optional<zazi::UniqueElementId>&, geometry::Bounds<geometry::Pixels>,
                          zazi::AnyElement& child, zazi::Window& window, zazi::App& app);
  void paint(const std::optional<zazi::UniqueElementId>&, geometry::Bounds<geometry::Pixels>, zazi::AnyElement& child,
             std::monostate&, zazi::Window& window, zazi::App& app);
};

// Width 0, not animating (the animator's step sets both).
SidebarResizable sidebar_resizable_new(zazi::Entity<headless::ResizableGroup> group, zazi::AnyElement sidebar);
SidebarResizable sidebar_resizable_push_panel(SidebarResizable element, headless::Resizable panel);
// Hands the group its panels for this frame (emptying its remembered sizes while animating) and
// answers the group as the element.
zazi::AnyElement sidebar_resizable_render(SidebarResizable element, zazi::Window& window, zazi::App& app);

// The two steps (the width from 0 to w, and back), w read from the width entity at every frame.
void sidebar_expand_step(SidebarResizable& element, float t, const zazi::Entity<SidebarWidth>& width, zazi::App& app);
void sidebar_collapse_step(SidebarResizable& element, float t, const zazi::Entity<SidebarWidth>& width, zazi::App& app);
void sidebar_animation_complete(SidebarResizable& element);

using SidebarAnimator = zazi::Animator<SidebarAnimatorStep, SidebarResizable>;

inline constexpr std::chrono::milliseconds kSidebarAnimation{250};

// At rest folded (SidebarCompact completed): the sidebar is 0 wide until the first toggle.
zazi::Entity<SidebarAnimator> sidebar_animator_new(zazi::App& app, const zazi::Entity<SidebarWidth>& width);
// The next step, only once the running one has completed (a toggle meanwhile changes nothing).
void sidebar_animator_toggle(zazi::App& app, const zazi::Entity<SidebarAnimator>& animator);
// This frame's element through the current step.
zazi::AnyElement sidebar_animator_render(const zazi::Entity<SidebarAnimator>& animator, SidebarResizable element,
                                         zazi::Window& window, zazi::App& app);

// A ResizeCompleted of panel 0 stores its size and notifies the width entity; other panels change
// nothing.
void xnotify(const headless::ResizableGroupEvent& event, const zazi::Entity<SidebarWidth>& width, zazi::App& app);
// xnotify for every event of `group`, holding the width weakly.
zazi::Subscription subscribe_sidebar_width(zazi::App& app, const zazi::Entity<headless::ResizableGroup>& group,
                                           const zazi::Entity<SidebarWidth>& width);

}  // namespace tovana_ui

XSTD_TYPE_NAME(tovana_ui::SidebarWidth, "tovana_ui::xsidebar::SidebarWidth");
XSTD_TYPE_NAME(tovana_ui::SidebarResizable, "tovana_ui::xsidebar::sidebar_resizable::SidebarResizable");
template <>
struct xstd::TypeName<tovana_ui::SidebarAnimator> {
  static constexpr std::string_view value = "zazi::animation::animator::Animator";
};
