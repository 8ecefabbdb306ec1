/*
 * Creates toasts, gives them random ids and renders them with an entry or exit animation.
 * Dismissal passes through the shared state: the toast's subscription to its own DismissEvent only
 * sets a flag, and a later render reads it to choose the run. Whoever emits that event must
 * therefore also notify the toast, as the close button does.
 */
#include "headless/components/toaster/toast.h"

#include <random>

#include "headless/components/popper/dismiss.h"
#include "headless/components/popper/overlay_animation.h"
#include "headless/components/tooltip/tooltip.h"
#include "headless/style_builders.h"
#include "zazi/elements/animable_element.h"
#include "zazi/elements/easing.h"

namespace headless {
namespace {

constexpr std::string_view kToastTarget = "headless::components::toaster::toast::toast";

}  // namespace

zazi::ElementId new_uuid_element_id() {
  // Seeded once per thread; later ids continue the same random sequence.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  zazi::ElementIdUuid uuid;
  for (std::size_t i = 0; i < 16; i += 8) {
    const std::uint64_t word = random();
    for (std::size_t k = 0; k < 8; ++k) uuid.bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
  }
  // These two lines fix the UUID's version and variant bits and keep the other bits random: 0xAB
  // in byte 6 becomes 0x4B, and 0xFF in byte 8 becomes 0xBF.
  uuid.bytes[6] = static_cast<std::uint8_t>((uuid.bytes[6] & 0x0F) | 0x40);
  uuid.bytes[8] = static_cast<std::uint8_t>((uuid.bytes[8] & 0x3F) | 0x80);
  return zazi::ElementId::from(uuid);
}

zazi::Entity<Toast> new_toast(zazi::App& app) {
  return app.new_entity<Toast>([&](zazi::Context<Toast>& cx) {
    auto state = std::make_shared<xstd::RefCell<ToastState>>();
    state->borrow_mut()->toast_id = new_uuid_element_id();
    // The subscription is stored in the toast it listens to, so the two share a lifetime.
    return Toast{state, cx.subscribe_to<DismissEvent>(cx.entity(), [](Toast& t, auto&&, const DismissEvent&, auto&) {
                   t.state->borrow_mut()->dismissed = true;
                 })};
  });
}

zazi::AnyElement Toast::render(zazi::Window&, zazi::Context<Toast>& cx) {
  // This mutable borrow lasts until render returns, so refine_root runs while it is held.
  auto s = state->borrow_mut();
  const bool dismissed = s->dismissed;
  const zazi::EntityId id = cx.entity_id();
  zazi::Div row = zazi::div().with_id(zazi::ElementId("Toast")).key_context("Toast").style([](zazi::StyleRefinement& st) {
    st.display = zazi::Display::Flex;
    st.flex_direction = zazi::FlexDirection::Row;
    st.gap = {geometry::Rems(0.5f), geometry::Rems(0.5f)};
    st.align_items = zazi::AlignItems::Center;
  });
  row.interactivity.hitbox_behavior = zazi::HitboxBehavior::BlockMouse;
  zazi::refine_style(row.interactivity.base_style, s->style);
  if (s->icon) row = std::move(row).child(*s->icon);
  zazi::Div text = ellipsis_overflow(clamp_lines(zazi::div().style([](zazi::StyleRefinement& st) { st.flex_grow = 1.0f; }), 3));
  // The exchange leaves the shared list empty, so content does not pile up over renders; the icon
  // above is copied and stays.
  for (zazi::AnyElement& child : std::exchange(s->children, {})) text.children.push_back(std::move(child));
  row = std::move(row).child(std::move(text));
  if (!s->timeout && s->close_button) {
    zazi::Div close = zazi::div()
                          .with_id(zazi::ElementId("CloseButton"))
                          .on_click([id](const zazi::ClickEvent&, zazi::Window& w, zazi::App& app) {
                            w.stop_propagation();
                            app.emit<DismissEvent>(id, {});
                            // The exit run starts with the next frame; ask for it.
                            app.notify(id);
                          })
                          .tooltip([](zazi::Window&, zazi::App& app) { return text_tooltip(app, "Close"); });
    close.children.push_back(std::move(*s->close_button));
    // Moving the element out leaves the optional engaged; without the reset the next render would
    // show a moved-from button.
    s->close_button.reset();
    row = std::move(row).child(std::move(close));
  }
  if (s->refine_root) row = s->refine_root(std::move(row), cx);
  // The id ends in 0 for entry and 1 for exit, so the exit does not pick up the entry's finished
  // animation state.
  auto animated = zazi::with_animation(
      std::move(row), zazi::ElementId::from(zazi::ElementIdNamedInteger{"Animation", dismissed ? 1u : 0u}),
      zazi::animation_new()
          .with_duration_ms(kOverlayAnimation.count())
          .with_easing(zazi::cubic_bezier_y(0.4f, 0.0f, 0.2f, 1.0f)),
      [dismissed](zazi::Div d, float t, zazi::Window&, zazi::App&) { return toast_animate(std::move(d), t, dismissed); });
  // Runs after the entry too, where dismissed is false and it returns early. The flag is the value
  // captured at render, not the current state.
  animated.complete = [id, dismissed](zazi::Div&, zazi::Window& window, zazi::App& app) {
    XLOG_DEBUG(kToastTarget, "on complete");
    if (!dismissed) return;
    app.emit<DismissCompletedEvent>(id, {});
    window.notify_view_next_frame();
  };
  return zazi::into_element(std::move(animated));
}

}  // namespace headless
