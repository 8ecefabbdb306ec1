#pragma once
// The window layer's own record and the steps of the frame cycle, shared by its source files.
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "zazi/app/app.h"
#include "zazi/window/drag.h"
#include "zazi/window/window.h"
#include "zazi/window/window_layer.h"

namespace zazi {

struct WindowIdHash {
  std::size_t operator()(WindowId id) const noexcept {
    return fx_hash64((std::uint64_t{id.index} << 32) | id.version);
  }
};

class WindowLayerImpl final : public WindowLayer {
 public:
  explicit WindowLayerImpl(std::shared_ptr<TextSystem> text_system);
  ~WindowLayerImpl() override;

  static WindowLayerImpl& of(App& app);

  void release_dropped_focus_handles(App& app) override;
  void refresh_windows(App& app) override;
  void process_pending_windows(App& app) override;
  void drop_all_windows(App& app) override;
  bool dispatch_action_in_window(App& app, std::uint64_t raw_window, const Action& action) override;
  bool is_action_available_in_window(App& app, std::uint64_t raw_window, const Action& action) override;
  tl::expected<void, Error> activate_window(App& app, AnyWindowHandle handle) override;
  void drop_pending_keystrokes(App& app) override;
  // The open window whose platform window has this raw handle.
  Window* find_by_raw_handle(std::uint64_t raw_window);

  // After a draw: exactly the entities this draw read point at the window.
  void record_entities_accessed(App& app, Window& window, const EntityIdSet& accessed);
  void forget_accessed(App& app, WindowId id);
  Window* find(WindowId id);

  std::shared_ptr<TextSystem> text_system_;
  WindowSlots<std::unique_ptr<Window>> windows_;
  std::vector<WindowBuilder> pending_;
  SubscriberSet<UnitKey, UniqueFunction<void(Window&, App&)>> closed_observers_;
  std::unordered_map<WindowId, EntityIdSet, WindowIdHash> accessed_by_window_;
  std::unordered_set<WindowId, WindowIdHash> updating_;
  // The input layer's sweep of dropped focus handles, run by every flush pass.
  std::function<void(App&)> focus_sweep_;
  PromptBuilder prompt_builder_;  // empty: the default
  bool prompting_ = false;        // a prompt is being set up
  std::optional<ActiveDrag> active_drag_;  // the App's drag in progress (drag.h)
  bool processing_ = false;
};

// The frame cycle (window_draw.cpp).
void window_draw(Window& window, App& app);
void window_present(Window& window);
void window_reset_cursor_style(Window& window, App& app);
void window_bounds_changed(Window& window, App& app);
// The frame-request callback's body.
void window_request_frame(const WeakApp& weak, AnyWindowHandle handle, FrameRequest request,
                          const std::shared_ptr<WindowInvalidatorCell>& invalidator,
                          const std::shared_ptr<bool>& needs_present, const std::shared_ptr<bool>& active,
                          const std::shared_ptr<std::chrono::steady_clock::time_point>& last_input_time,
                          const std::shared_ptr<xstd::RefCell<std::vector<UniqueFunction<void(Window&, App&)>>>>&
                              next_frame_callbacks);
// Input (window_dispatch.cpp, key_dispatch.cpp).
InputOutcome window_dispatch_event(Window& window, InputEvent event, App& app);
void window_dispatch_key_event(Window& window, const InputEvent& event, App& app);
// The pointer left the window or the window was deactivated: every hover in it ends (at once, or
// at the release of a button held meanwhile).
void window_end_hover(Window& window, App& app);
// The pointer came back, or the window became active: a hover end waiting for a release is dropped.
void window_keep_hover(Window& window);

}  // namespace zazi
