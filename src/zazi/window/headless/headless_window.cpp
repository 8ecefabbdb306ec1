/*
 * Backs each platform window with a shared control object that a test drives directly, with no
 * system window behind it. A HeadlessWindow reads and writes its state through that control, and
 * the framework's callbacks are stored there too. The control's simulate calls first update this
 * state, then run the matching callback, so a callback that queries the window sees the new
 * values. HeadlessWindows installs the opener that creates both halves, and keeps a reference to
 * each control so that it outlives its window.
 */
#include "zazi/window/headless/headless_window.h"

#include <cmath>
#include <utility>

namespace zazi {

namespace {

// Converts logical pixels to whole device pixels, rounding to the nearest and halves away from
// zero: a width of 101 at scale 1.5 is 151.5, which gives 152.
DeviceSize device_size(geometry::Size<Pixels> size, float scale) {
  return {static_cast<std::int32_t>(std::lround(size.width.value * scale)),
          static_cast<std::int32_t>(std::lround(size.height.value * scale))};
}

// Runs a callback the way the platform does: taken out of its slot while it runs, so it may
// register a new one; the one that ran goes back unless it was replaced.
template <class Slot, class... Args>
auto run_slot(Slot& slot, Args&&... args) {
  auto callback = std::move(slot);
  // Moving from a std::function leaves it in an unspecified state. The explicit null makes the
  // later emptiness test mean that nothing was registered during the call.
  slot = nullptr;
  using R = decltype(callback(std::forward<Args>(args)...));
  // A void result can't be held in a variable, so that case has its own branch with the same
  // steps.
  if constexpr (std::is_void_v<R>) {
    if (callback) callback(std::forward<Args>(args)...);
    if (!slot) slot = std::move(callback);
  } else {
    // With no callback registered, the caller gets this value-initialized result.
    R result{};
    if (callback) result = callback(std::forward<Args>(args)...);
    if (!slot) slot = std::move(callback);
    return result;
  }
}

// Holds no state but the shared control, so whatever a test changes on the control shows in the
// window's next answer.
class HeadlessWindow final : public PlatformWindow {
 public:
  explicit HeadlessWindow(std::shared_ptr<HeadlessWindowControl> control) : c_(std::move(control)) {}
  // Only marks the control as closed. The control itself lives on in the list of HeadlessWindows,
  // where a test can still read it.
  ~HeadlessWindow() override { c_->open = false; }

  RawWindowHandle window_handle() const override { return {c_->raw_handle, 0}; }
  RawDisplayHandle display_handle() const override { return {}; }
  // The origin stays the one the window was opened with, while the size follows later resizes.
  geometry::Bounds<Pixels> bounds() const override { return {c_->params.bounds.origin, c_->content_size}; }
  bool is_maximized() const override { return c_->maximized; }
  WindowBounds placement() const override {
    // Full screen wins when both flags are set. Each case carries the same bounds, because zoom()
    // and toggle_fullscreen() flip their flag and leave the size alone.
    if (c_->fullscreen) return WindowBounds::fullscreen(bounds());
    if (c_->maximized) return WindowBounds::maximized(bounds());
    return WindowBounds::windowed(bounds());
  }
  geometry::Size<Pixels> content_size() const override { return c_->content_size; }
  // The resize callback runs before this returns, as it does for a resize simulated by a test.
  void resize(geometry::Size<Pixels> size) override { c_->simulate_resize(size); }
  float scale_factor() const override { return c_->scale_factor; }
  WindowAppearance appearance() const override { return c_->appearance; }
  std::shared_ptr<PlatformDisplay> display() const override { return nullptr; }
  geometry::Point<Pixels> mouse_position() const override { return c_->mouse_position; }
  Modifiers modifiers() const override { return c_->modifiers; }
  bool caps_lock() const override { return false; }
  void set_input_handler(std::unique_ptr<PlatformInputHandler> handler) override {
    c_->input_handler = std::move(handler);
  }
  // Hands over ownership and leaves the control's pointer null, so a second take without a new
  // set_input_handler() yields null.
  std::unique_ptr<PlatformInputHandler> take_input_handler() override { return std::move(c_->input_handler); }
  std::optional<PromptAnswer> prompt(PromptLevel level, std::string_view message, std::optional<std::string_view>,
                                     const std::vector<PromptButton>&) override {
    if (!c_->native_prompt) return std::nullopt;
    return c_->native_prompt(level, message);
  }
  // A system reports the activation later, by the active-status callback (simulate_active).
  void activate() override { ++c_->activations; }
  bool is_active() const override { return c_->active; }
  bool is_hovered() const override { return c_->hovered; }
  void set_title(std::string_view title) override { c_->title = std::string(title); }
  void set_background_appearance(WindowBackgroundAppearance) override {}
  void minimize() override {}
  void zoom() override { c_->maximized = !c_->maximized; }
  void toggle_fullscreen() override { c_->fullscreen = !c_->fullscreen; }
  bool is_fullscreen() const override { return c_->fullscreen; }
  void on_request_frame(std::function<void(FrameRequest)> f) override { c_->callbacks.request_frame = std::move(f); }
  // Draws nothing by itself: the flag stays up until the control's request_frame() is called.
  void invalidate() override { c_->frame_wanted = true; }
  void on_input(std::function<InputOutcome(InputEvent)> f) override { c_->callbacks.input = std::move(f); }
  void on_active_status_change(std::function<void(bool)> f) override {
    c_->callbacks.active_status_change = std::move(f);
  }
  void on_hover_status_change(std::function<void(bool)> f) override {
    c_->callbacks.hover_status_change = std::move(f);
  }
  void on_resize(std::function<void(geometry::Size<Pixels>, float)> f) override { c_->callbacks.resize = std::move(f); }
  void on_moved(std::function<void()> f) override { c_->callbacks.moved = std::move(f); }
  void on_should_close(std::function<bool()> f) override { c_->callbacks.should_close = std::move(f); }
  void on_hit_test_title_bar(std::function<std::optional<TitleBarArea>()> f) override {
    c_->callbacks.hit_test_title_bar = std::move(f);
  }
  void on_close(std::function<void()> f) override { c_->callbacks.close = std::move(f); }
  void on_appearance_changed(std::function<void()> f) override { c_->callbacks.appearance_changed = std::move(f); }
  void draw(const Scene& scene) override {
    // Counted before the renderer is looked at, so frames that fail to draw, or have no renderer,
    // count as well.
    ++c_->presented_frames;
    if (!c_->renderer) return;
    // As a window's: the frame is drawn while the next is built; this answers for the one before.
    auto drawn = c_->renderer->submit(scene);
    if (drawn) return;
    // A lost context comes back empty: every window draws afresh, so no sprite names a dropped tile.
    if (c_->renderer->context_lost() && c_->renderer->handle_device_lost()) c_->request_frame({true, true});
  }
  std::shared_ptr<PlatformAtlas> sprite_atlas() override { return c_->renderer ? c_->renderer->sprite_atlas() : nullptr; }
  std::optional<GpuSpecs> gpu_info() override { return std::nullopt; }
  std::uint64_t raw_handle() const override { return 0; }
  std::optional<std::vector<WindowTab>> tabbed_windows() const override { return c_->tabs; }
  bool tab_bar_visible() const override { return c_->tab_bar_visible; }
  void on_move_tab_to_new_window(std::function<void()> f) override { c_->tab_callbacks.move_to_new_window = std::move(f); }
  void on_merge_all_windows(std::function<void()> f) override { c_->tab_callbacks.merge_all_windows = std::move(f); }
  void on_select_next_tab(std::function<void()> f) override { c_->tab_callbacks.select_next = std::move(f); }
  void on_select_previous_tab(std::function<void()> f) override { c_->tab_callbacks.select_previous = std::move(f); }
  void on_toggle_tab_bar(std::function<void()> f) override { c_->tab_callbacks.toggle_tab_bar = std::move(f); }

 private:
  std::shared_ptr<HeadlessWindowControl> c_;
};

}  // namespace

InputOutcome HeadlessWindowControl::simulate_input(InputEvent event) {
  // The position is stored before the callback runs and before the event is moved away, so
  // mouse_position() already agrees with the event being handled. Other kinds of event leave the
  // position as it was.
  if (const auto* move = std::get_if<MouseMoveEvent>(&event)) mouse_position = move->position;
  if (const auto* down = std::get_if<MouseDownEvent>(&event)) mouse_position = down->position;
  if (const auto* up = std::get_if<MouseUpEvent>(&event)) mouse_position = up->position;
  return run_slot(callbacks.input, std::move(event));
}

void HeadlessWindowControl::request_frame(FrameRequest request) {
  // Cleared before the callback, so an invalidate() made while the frame is being built survives
  // as a wish for another one.
  frame_wanted = false;
  run_slot(callbacks.request_frame, request);
}

void HeadlessWindowControl::simulate_resize(geometry::Size<Pixels> size) {
  content_size = size;
  // The renderer takes device pixels and the callback logical ones: a width of 400 at scale 1.5
  // resizes the renderer to 600 and reports 400 with 1.5. The renderer goes first, so a draw from
  // within the callback meets the new size. The result of its resize is dropped.
  if (renderer) (void)renderer->resize(device_size(size, scale_factor));
  run_slot(callbacks.resize, size, scale_factor);
}

// The logical size is kept and the device size changes: 800 by 600 at scale 2 renders at 1600 by
// 1200. The framework hears of it through the resize callback.
void HeadlessWindowControl::simulate_scale_factor(float scale) {
  scale_factor = scale;
  if (renderer) (void)renderer->resize(device_size(content_size, scale));
  run_slot(callbacks.resize, content_size, scale);
}

// The callback runs even when the value is the one already held.
void HeadlessWindowControl::simulate_active(bool is_active) {
  active = is_active;
  run_slot(callbacks.active_status_change, is_active);
}

void HeadlessWindowControl::simulate_hover(bool is_hovered) {
  hovered = is_hovered;
  run_slot(callbacks.hover_status_change, is_hovered);
}

// The callback carries no value, so the new appearance has to be stored before it runs for
// appearance() to answer with it.
void HeadlessWindowControl::simulate_appearance(WindowAppearance value) {
  appearance = value;
  run_slot(callbacks.appearance_changed);
}

void HeadlessWindowControl::simulate_close() {
  // Unlike the other callbacks, this one isn't put back after running, so a second close message
  // does nothing.
  auto close = std::move(callbacks.close);
  callbacks.close = nullptr;
  if (close) close();
}

std::optional<Error> HeadlessWindowControl::last_draw_error() {
  // No value means either that there is no renderer or that drawing succeeded.
  if (!renderer) return std::nullopt;
  auto drawn = renderer->finish();
  if (drawn) return std::nullopt;
  return drawn.error();
}

tl::expected<RgbaImage, Error> HeadlessWindowControl::read_frame() {
  if (!renderer) return tl::unexpected(Error("the window has no renderer"));
  return renderer->read_pixels();
}

HeadlessWindows::HeadlessWindows(TestPlatform& platform) : platform_(platform) {
  platform_.set_window_opener([this](const WindowParams& params) -> tl::expected<std::unique_ptr<PlatformWindow>, Error> {
    // Checked before anything else, so this failure leaves tabs_for_next_open in place for the
    // following opening. The error is used up by the opening it fails.
    if (fail_next_open) {
      Error error = std::move(*fail_next_open);
      fail_next_open.reset();
      return tl::unexpected(std::move(error));
    }
    auto control = std::make_shared<HeadlessWindowControl>();
    control->params = params;
    control->content_size = params.bounds.size;
    control->title = params.titlebar && params.titlebar->title ? *params.titlebar->title : "";
    // Taken from the list before this control joins it, so the first window gets 1. An opening
    // that fails adds no control, and its number goes to the next window.
    control->raw_handle = windows_.size() + 1;
    // Emptied here, ahead of the renderer, so an opening that fails at the renderer has still
    // consumed the tab group.
    control->tabs = std::exchange(tabs_for_next_open, std::nullopt);
    const DeviceSize size = device_size(control->content_size, control->scale_factor);
    auto renderer = renderer_factory ? renderer_factory(size) : Renderer::create_offscreen(size);
    if (!renderer) return tl::unexpected(std::move(renderer.error()).context("Creating the offscreen renderer"));
    control->renderer = std::move(*renderer);
    // The list takes a copy of the pointer first, because the next line moves the local one into
    // the window.
    windows_.push_back(control);
    return std::make_unique<HeadlessWindow>(std::move(control));
  });
}

// The opener captured this object, so it must be removed from the platform before the object goes
// away.
HeadlessWindows::~HeadlessWindows() { platform_.set_window_opener(nullptr); }

}  // namespace zazi
