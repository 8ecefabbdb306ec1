/*
 * Builds the modal contents of a dialog and of a drawer: a dimmed backdrop and an animated body,
 * both placed through a popper anchor. Cancelling only emits a `DismissEvent`; each content's
 * subscription to its own dismissal then sets `closing`, and the next render swaps the entry
 * animation for the exit one. When the exit run ends, `DismissCompletedEvent` tells listeners that
 * the content has finished leaving. The state sits in a shared `RefCell`, so borrows must not
 * overlap a mutable one, and the anchor must be non-null by the time of a render.
 */
#include "headless/components/dialog/dialog_content.h"

#include "headless/components/popper/dismiss.h"
#include "headless/components/popper/overlay_actions.h"
#include "headless/components/popper/popper_backdrop.h"
#include "zazi/elements/animable_element.h"
#include "zazi/elements/view_listener.h"

namespace headless {
namespace {

// These views point at string literals, which live as long as the program, so the animation
// callbacks can keep a target after the render that made them.
constexpr std::string_view kDialogTarget = "headless::components::dialog::dialog_content::dialog_content";
constexpr std::string_view kDialogLikeTarget = "headless::components::dialog::dialog_content::dialog_content_like";
constexpr std::string_view kDialogRenderTarget = "headless::components::dialog::dialog_content::xrender";
constexpr std::string_view kDrawerTarget = "headless::components::drawer::drawer_content::drawer_content";
constexpr std::string_view kDrawerLikeTarget = "headless::components::drawer::drawer_content::drawer_content_like";
constexpr std::string_view kDrawerRenderTarget = "headless::components::drawer::drawer_content::xrender";

PopperBackdrop dimmed_backdrop(zazi::EntityId content, bool closing) {
  PopperBackdrop backdrop = popper_backdrop_for(content);
  // Black at 30 % opacity. The closing flag changes the backdrop's state and not this colour.
  backdrop.interactivity.base_style.background = zazi::Fill(zazi::Hsla{0.0f, 0.0f, 0.0f, 0.3f});
  backdrop.state = closing ? BackdropState::Closing : BackdropState::Shown;
  return backdrop;
}

// The modal body both kinds share: it blocks the pointer, holds the focus and its key context,
// scrolls vertically and shows the owner's children.
template <class V, class A>
zazi::Div modal_body(const zazi::StyleRefinement& style, const zazi::FocusHandle& focus, const char* context,
                     zazi::WeakEntity<V> weak, void (*cancel)(V&, zazi::Context<V>&), const ContentChildren& children,
                     zazi::Window& window, zazi::App& app) {
  zazi::Div body;
  zazi::refine_style(body.interactivity.base_style, style);
  body.interactivity.hitbox_behavior = zazi::HitboxBehavior::BlockMouse;
  // `context` serves both as the key context, in which the cancel action is bound, and as the
  // element id. The listener gets a weak handle, so the body does not own the content it reports
  // to.
  body = std::move(body)
             .track_focus(focus)
             .key_context(context)
             .template on_action<A>(zazi::weak_listener<V, A>(
                 std::move(weak), [cancel](V& v, const A&, zazi::Window&, zazi::Context<V>& cx) { cancel(v, cx); }))
             .with_id(zazi::ElementId(context))
             .overflow_y_scroll();
  // Children are optional; without them the body is still built, just empty.
  if (children) body = std::move(body).child((*children)(window, app));
  return body;
}

// The end of the exit run (the entry run's end does nothing): DismissCompletedEvent and one more
// frame, so the opener's removal shows.
std::function<void(zazi::Div&, zazi::Window&, zazi::App&)> notify_dismiss_completed(zazi::EntityId id, bool closing,
                                                                                     std::string_view target,
                                                                                     const char* text) {
  // `closing` is the value at the render that built this callback, not the state's current one.
  // `text` is kept as a bare pointer, so callers must pass a literal or something that lives as
  // long.
  return [id, closing, target, text](zazi::Div&, zazi::Window& window, zazi::App& app) {
    if (!closing) return;
    XLOG_DEBUG(target, text);
    app.emit<DismissCompletedEvent>(id, {});
    window.notify_view_next_frame();
  };
}

}  // namespace

zazi::Entity<DialogContent> new_dialog_content(zazi::App& app) {
  return app.new_entity<DialogContent>([&](zazi::Context<DialogContent>& cx) {
    // The state is initialised before the subscription, since braced members are evaluated in
    // order. The handler only sets the flag, leaving the exit run to the next render.
    return DialogContent{
        std::make_shared<xstd::RefCell<DialogContentState>>(DialogContentState(zazi::new_focus_handle(app))),
        subscribe_own_dismiss(cx, kDialogTarget, [](DialogContent& d) { d.state->borrow_mut()->closing = true; })};
  });
}

zazi::Entity<DrawerContent> new_drawer_content(zazi::App& app) {
  return app.new_entity<DrawerContent>([&](zazi::Context<DrawerContent>& cx) {
    return DrawerContent{
        std::make_shared<xstd::RefCell<DrawerContentState>>(DrawerContentState(zazi::new_focus_handle(app))),
        subscribe_own_dismiss(cx, kDrawerTarget, [](DrawerContent& d) { d.state->borrow_mut()->closing = true; })};
  });
}

// Does not touch `closing` itself: the flag follows from the emitted event, so a dismissal emitted
// elsewhere on this entity takes the same path.
void dialog_content_cancel(DialogContent&, zazi::Context<DialogContent>& cx) {
  XLOG_DEBUG(kDialogLikeTarget, "cancel");
  cx.emit<DismissEvent>({});
  cx.notify();
}

void drawer_content_cancel(DrawerContent&, zazi::Context<DrawerContent>& cx) {
  XLOG_DEBUG(kDrawerLikeTarget, "cancel");
  cx.emit<DismissEvent>({});
  cx.notify();
}

// Replaces the handle to the cell. Rendering later writes the content's placement values into that
// cell, so whoever shares it sees them too.
void popper_set_anchor(DialogContent& dialog, PopperAnchorCell anchor) { dialog.state->borrow_mut()->anchor = std::move(anchor); }
void popper_set_anchor(DrawerContent& drawer, PopperAnchorCell anchor) { drawer.state->borrow_mut()->anchor = std::move(anchor); }
zazi::FocusHandle popper_focus_handle(const DialogContent& dialog) { return dialog.state->borrow()->focus_handle; }
zazi::FocusHandle popper_focus_handle(const DrawerContent& drawer) { return drawer.state->borrow()->focus_handle; }

zazi::AnyElement DialogContent::render(zazi::Window& window, zazi::Context<DialogContent>& cx) {
  // Declared outside the block so that they outlive it: the mutable borrow of the state ends
  // before the anchor is rendered.
  bool closing = false;
  zazi::AnyElement backdrop;
  zazi::AnyElement content;
  PopperAnchorCell anchor;
  {
    auto s = state->borrow_mut();
    // Runs first so that its changes to the state count in this same frame. The state is already
    // mutably borrowed here, so the callback must work through the reference it is given and not
    // borrow the cell again.
    if (s->on_render) (*s->on_render)(*s, window, cx);
    closing = s->closing;
    backdrop = render_popper_backdrop(dimmed_backdrop(cx.entity_id(), closing), window, cx);
    // The children are built under the same borrow, so they must not borrow this dialog's state
    // either.
    zazi::Div body = modal_body<DialogContent, dialog_content::Cancel>(
        s->style, s->focus_handle, "DialogContent", cx.weak_entity(), &dialog_content_cancel, s->children, window, cx);
    // The id ends in 0 for the entry and 1 for the exit, so closing gives the animation a new
    // identity and the exit runs from its start instead of carrying on the entry run.
    auto animated = zazi::with_animation(
        std::move(body),
        zazi::ElementId::from(zazi::ElementIdNamedInteger{"DialogContent", closing ? 1u : 0u}),
        zazi::animation_new().with_duration_ms(kOverlayAnimation.count()),
        [closing](zazi::Div d, float t, zazi::Window&, zazi::App&) { return dialog_content_animate(std::move(d), t, closing); });
    animated.complete = notify_dismiss_completed(cx.entity_id(), closing, kDialogRenderTarget,
                                                 "dialog content, notify dismiss completed event");
    content = zazi::into_element(std::move(animated));
    anchor = s->anchor;
    // This borrow has to end with the block, because the call below borrows the same anchor again.
    auto a = anchor->borrow_mut();
    a->center_px = s->center_px;
    a->center_width = s->center_width;
  }
  return xrender_popper_anchor(*anchor->borrow(), std::move(backdrop), std::move(content), window);
}

zazi::AnyElement DrawerContent::render(zazi::Window& window, zazi::Context<DrawerContent>& cx) {
  auto s = state->borrow_mut();
  // Edits the stored style in place on every render, so the function should set values and not add
  // to them: a step of 10 px would have grown to 30 px by the third render.
  if (s->style_fn) (*s->style_fn)(s->style);
  const bool closing = s->closing;
  // Copied out of the state because the animation callback runs after this borrow has ended.
  const DrawerPlacement placement = s->placement;
  zazi::AnyElement backdrop = render_popper_backdrop(dimmed_backdrop(cx.entity_id(), closing), window, cx);
  zazi::Div body = modal_body<DrawerContent, drawer_content::Cancel>(
      s->style, s->focus_handle, "DrawerContent", cx.weak_entity(), &drawer_content_cancel, s->children, window, cx);
  auto animated = zazi::with_animation(
      std::move(body), zazi::ElementId::from(zazi::ElementIdNamedInteger{"Animation", closing ? 1u : 0u}),
      zazi::animation_new().with_duration_ms(kOverlayAnimation.count()),
      [closing, placement](zazi::Div d, float t, zazi::Window&, zazi::App&) {
        return drawer_content_animate(std::move(d), t, closing, placement);
      });
  animated.complete =
      notify_dismiss_completed(cx.entity_id(), closing, kDrawerRenderTarget, "notify dismiss completed event");
  PopperAnchorCell anchor = s->anchor;
  // The temporary borrow ends with this statement, so the shared borrow in the return can succeed.
  // Unlike in the dialog, the state itself stays mutably borrowed until the method returns.
  anchor->borrow_mut()->drawer_placement = placement;
  return xrender_popper_anchor(*anchor->borrow(), std::move(backdrop), zazi::into_element(std::move(animated)), window);
}

}  // namespace headless
