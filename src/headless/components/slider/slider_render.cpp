// The slider's element tree: root, body, track with the range, the thumb and the track's bounds
// reporter; the thumb's element with its drag and tooltip.
#include <utility>

#include "headless/components/slider/slider.h"
#include "headless/components/tooltip/tooltip.h"
#include "headless/style_builders.h"
#include "xlog/log.h"
#include "zazi/elements/callback_element.h"

namespace headless {

using geometry::Bounds;
using geometry::Pixels;

namespace {

constexpr std::string_view kSlider = "headless::components::slider::slider::slider";

// A child laid over its whole parent.
zazi::StyleRefinement covering() {
  // Absolute positioning keeps this child out of the track's layout, so it takes on the track's
  // size without adding to it.
  zazi::StyleRefinement s;
  s.position = zazi::Position::Absolute;
  s.size.width = geometry::fraction_length(1.0f);
  s.size.height = geometry::fraction_length(1.0f);
  return s;
}

// Stores the track's bounds; a change draws the slider again, since the thumb and the range are
// placed from them.
void store_slider_track_bounds(const Slider& slider, Bounds<Pixels> bounds, zazi::Context<Slider>& cx) {
  auto state = slider.state->borrow_mut();
  // Without this test each frame would notify, and each notification would draw another frame.
  if (state->track_bounds == bounds) return;
  state->track_bounds = bounds;
  cx.notify();
}

}  // namespace

// Draws from the track bounds of the previous frame. The reporter at the end of the track stores
// the new ones, and if they differ a further frame puts the thumb in its right place.
zazi::AnyElement Slider::render(zazi::Window&, zazi::Context<Slider>& cx) {
  // Done before the mutable borrow below, because the closure borrows the same state cell.
  thumb.update(cx, [&](Thumb& t, zazi::Context<Thumb>&) { zazi::refine_style(t.style, state->borrow()->thumb_style); });
  // Held until the method returns, so nothing called below may borrow the state. Callbacks that do
  // so are only registered here and run later.
  auto s = state->borrow_mut();
  // Runs under that borrow, which is why it must not touch the slider. It edits the stored style,
  // not a copy, so its changes carry over to the next render and repeating them must do no harm.
  if (s->style_fn) (*s->style_fn)(s->style);

  // The entity id keeps several sliders in one window apart.
  zazi::Div root = zazi::div()
                       .with_id(zazi::ElementId::from(zazi::ElementIdNamedInteger{"Slider", cx.entity_id().as_u64()}))
                       .style([](zazi::StyleRefinement& r) {
                         r.flex_grow = 1.0f;
                         r.flex_shrink = 1.0f;
                         r.flex_basis = geometry::fraction_length(0.0f);
                       });
  if (s->orientation == Axis::Vertical) {
    root.interactivity.base_style.display = zazi::Display::Flex;
    root.interactivity.base_style.align_items = zazi::AlignItems::Center;
    root.interactivity.base_style.justify_content = zazi::AlignContent::Center;
  }
  zazi::Div body = center_column(zazi::div());
  // A disabled slider gets no press handler at all, so the handler itself needs no check.
  if (!s->disabled) {
    // A weak handle lets the slider be released while this closure still exists; a press after
    // that does nothing.
    body.interactivity.on_mouse_down(zazi::MouseButton::Left, [weak = cx.weak_entity()](const zazi::MouseDownEvent& e,
                                                                                          zazi::Window&, zazi::App& app) {
      std::optional<zazi::Entity<Slider>> slider = weak.upgrade();
      if (!slider) return;
      app.update_entity(*slider, [&](Slider& sl, zazi::Context<Slider>& scx) {
        XLOG_DEBUG(kSlider, "on mouse down");
        slider_value_from_pointer(sl, e.position, scx);
      });
    });
  }
  // Applied after the centring defaults, so the owner's style has the last word.
  zazi::refine_style(body.interactivity.base_style, s->style);

  zazi::Div track = zazi::div().with_id(zazi::ElementId("SliderTrack"));
  zazi::refine_style(track.interactivity.base_style, s->track_style);
  zazi::Div range;
  zazi::refine_style(range.interactivity.base_style, s->range_style);
  track.children.reserve(3);
  // Children paint in order: the range first, the thumb over it, and last the reporter, which
  // paints nothing.
  track.children.push_back(zazi::into_element(std::move(range)));
  track.children.push_back(zazi::into_element(thumb));
  track.children.push_back(zazi::into_element(zazi::CallbackElement<zazi::Entity<Slider>>{
      covering(),
      [slider = cx.entity()](Bounds<Pixels> bounds, zazi::Window&, zazi::App& app) {
        // This runs after layout, once render has returned and dropped its borrow, so the state
        // can be borrowed again.
        app.update_entity(slider, [&](Slider& sl, zazi::Context<Slider>& scx) { store_slider_track_bounds(sl, bounds, scx); });
        return slider;
      },
      [](Bounds<Pixels>, zazi::Entity<Slider>&, zazi::Window&, zazi::App&) {}}));
  body.children.push_back(zazi::into_element(std::move(track)));
  root.children.push_back(zazi::into_element(std::move(body)));
  return zazi::into_element(std::move(root));
}

zazi::AnyElement Thumb::render(zazi::Window&, zazi::Context<Thumb>& cx) {
  std::optional<zazi::Entity<Slider>> owner = slider.upgrade();
  // The slider is gone, so there is nothing to place or drag.
  if (!owner) return zazi::into_element(zazi::Empty{});
  // Travels with the drag, so that a move handler can tell whose thumb is being dragged.
  const zazi::EntityId slider_id = owner->entity_id();
  zazi::Div thumb = zazi::div().with_id(zazi::ElementId("Thumb"));
  float value = 0;
  {
    // A shared borrow limited to this block; the value is copied out for the tooltip, which is
    // built later.
    auto s = owner->read(cx).state->borrow();
    value = s->value;
    const float length = s->orientation == Axis::Horizontal ? s->track_bounds.size.width.value
                                                             : s->track_bounds.size.height.value;
    if (!s->disabled) {
      thumb.interactivity.extras_mut().drag.on_drag<ThumbDrag>(
          ThumbDrag{slider_id}, [](const ThumbDrag& drag, geometry::Point<Pixels>, zazi::Window&, zazi::App& app) {
            // Keeps the event that starts the drag from reaching other handlers.
            app.stop_propagation();
            return app.new_entity<ThumbDrag>([&](zazi::Context<ThumbDrag>&) { return drag; });
          });
      // Heard for the whole drag, also when the pointer is off the thumb; slider_value_at then
      // clamps to the track.
      thumb.interactivity.extras_mut().drag.on_drag_move<ThumbDrag>(
          [weak = slider](const zazi::DragMoveEvent& e, zazi::Window&, zazi::App& app) {
            std::optional<zazi::Entity<Slider>> dragged = weak.upgrade();
            if (!dragged) return;
            app.update_entity(*dragged, [&](Slider& sl, zazi::Context<Slider>& scx) {
              // Every slider's thumb hears every thumb drag: only its own moves it.
              if (e.drag<ThumbDrag>().slider_id != scx.entity_id() || sl.state->borrow()->disabled) return;
              // The disabled test above is repeated at each move because the slider may be
              // disabled in the middle of a drag. Its borrow has ended by now, so the state can be
              // borrowed mutably here.
              slider_value_from_pointer(sl, e.event.position, scx);
            });
          });
    }
    thumb.interactivity.base_style.position = zazi::Position::Absolute;
    place_thumb(thumb.interactivity.base_style, s->inverted, s->orientation, s->percentage, length);
  }
  // Comes after place_thumb, so an inset or margin set in the thumb's style replaces the computed
  // one.
  zazi::refine_style(thumb.interactivity.base_style, style);
  // The text shows the value as it was at this render; a change draws the thumb again with a new
  // closure.
  return zazi::into_element(std::move(thumb).tooltip([value](zazi::Window&, zazi::App& app) {
    return text_tooltip(app, xstd::SharedString(slider_value_text(value)));
  }));
}

zazi::AnyElement ThumbDrag::render(zazi::Window&, zazi::Context<ThumbDrag>&) { return zazi::into_element(zazi::Empty{}); }

}  // namespace headless
