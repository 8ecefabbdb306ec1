#pragma once
// The container a text component renders around its TextInputElement: it tracks the input's
// focus, takes the input's styles by state, clips, holds the scrollbar of a multi-line input, and
// (unless the input is disabled) carries the "TextInput" key context with the shared action,
// key, mouse and wheel listeners and the I-beam cursor. Every listener holds the component weakly
// and runs its operation inside an update of it.
#include <utility>

#include "headless/components/text_input/text_input_actions.h"
#include "headless/components/text_input/text_input_layout.h"
#include "headless/components/text_input/text_input_like.h"
#include "zazi/elements/div.h"
#include "zazi/elements/scrollable_element.h"
#include "zazi/elements/view_listener.h"

namespace headless {

namespace text_input_render_detail {
// op(editor, window, app) for an action of type A.
template <class C, class A, auto Op>
void on(zazi::Interactivity& it, const zazi::WeakEntity<C>& weak) {
  zazi::on_action<A>(it, zazi::weak_listener<C, A>(weak, [](C& c, const A&, zazi::Window& w, zazi::Context<C>& cx) {
                       Op(text_input_editor(c, cx), w, cx.app());
                     }));
}
// The scroll container of a multi-line input over the content's size, inside the container's
// padding so that its range is the text's.
zazi::ScrollableElement scroll_content(const TextInputState& s, const zazi::StyleRefinement& container);
}  // namespace text_input_render_detail

// The shared listeners, in their registration order.
template <class C>
zazi::Div wire_text_input_actions(zazi::Div div, const zazi::WeakEntity<C>& weak) {
  namespace ti = text_input;
  namespace op = text_input_like;
  using text_input_render_detail::on;
  zazi::Interactivity& it = div.interactivity;
  zazi::set_key_context(it, "TextInput");
  on<C, ti::Left, op::left>(it, weak);
  on<C, ti::Right, op::right>(it, weak);
  on<C, ti::AltLeft, op::alt_left>(it, weak);
  on<C, ti::AltRight, op::alt_right>(it, weak);
  on<C, ti::Home, op::home>(it, weak);
  on<C, ti::End, op::end>(it, weak);
  on<C, ti::SelectLeft, op::select_left>(it, weak);
  on<C, ti::SelectRight, op::select_right>(it, weak);
  on<C, ti::SelectAltLeft, op::select_alt_left>(it, weak);
  on<C, ti::SelectAltRight, op::select_alt_right>(it, weak);
  on<C, ti::SelectAll, op::select_all>(it, weak);
  on<C, ti::SelectToHome, op::select_to_home>(it, weak);
  on<C, ti::SelectToEnd, op::select_to_end>(it, weak);
  on<C, ti::Backspace, op::backspace>(it, weak);
  on<C, ti::Delete, op::delete_forward>(it, weak);
  on<C, ti::Copy, op::copy>(it, weak);
  on<C, ti::Cut, op::cut>(it, weak);
  on<C, ti::Undo, op::undo>(it, weak);
  on<C, ti::Redo, op::redo>(it, weak);
  on<C, ti::DeleteToPreviousWordStart, op::delete_to_previous_word_start>(it, weak);
  on<C, ti::DeleteToNextWordEnd, op::delete_to_next_word_end>(it, weak);
  on<C, ti::DeleteToLineStart, op::delete_to_line_start>(it, weak);
  on<C, ti::DeleteToLineEnd, op::delete_to_line_end>(it, weak);
  zazi::on_key_down(it, zazi::weak_listener<C, zazi::KeyDownEvent>(
                            weak, [](C& c, const zazi::KeyDownEvent& e, zazi::Window& w, zazi::Context<C>& cx) {
                              op::pause_blink_on_key_down(text_input_editor(c, cx), e, w, cx.app());
                            }));
  on<C, ti::ShowCharacterPalette, op::show_character_palette>(it, weak);
  it.on_mouse_down(zazi::MouseButton::Left,
                   zazi::weak_listener<C, zazi::MouseDownEvent>(
                       weak, [](C& c, const zazi::MouseDownEvent& e, zazi::Window& w, zazi::Context<C>& cx) {
                         op::on_mouse_down(text_input_editor(c, cx), e, w, cx.app());
                       }));
  it.on_mouse_up(zazi::MouseButton::Left,
                 zazi::weak_listener<C, zazi::MouseUpEvent>(
                     weak, [](C& c, const zazi::MouseUpEvent& e, zazi::Window& w, zazi::Context<C>& cx) {
                       op::on_mouse_up(text_input_editor(c, cx), e, w, cx.app());
                     }));
  it.on_scroll_wheel(zazi::weak_listener<C, zazi::ScrollWheelEvent>(
      weak, [](C& c, const zazi::ScrollWheelEvent& e, zazi::Window& w, zazi::Context<C>& cx) {
        op::scroll_wheel(text_input_editor(c, cx), e, w, cx.app());
      }));
  it.base_style.mouse_cursor = zazi::CursorStyle::IBeam;
  return div;
}

// The container (without the element, which the caller appends last).
template <class C>
zazi::Div xrender_text_input(const TextInputState& s, zazi::Context<C>& cx) {
  zazi::Div div = zazi::div().track_focus(s.focus_handle);
  zazi::StyleRefinement style = xcompute_style(s);
  if (s.masked && s.masked_style) zazi::refine_style(style, *s.masked_style);
  zazi::refine_style(div.interactivity.base_style, style);
  div.interactivity.base_style.overflow = {geometry::Overflow::Hidden, geometry::Overflow::Hidden};
  if (s.multi_line) div = std::move(div).child(text_input_render_detail::scroll_content(s, style));
  if (!s.disabled) div = wire_text_input_actions<C>(std::move(div), cx.weak_entity());
  if (s.disabled) {
    if (s.disabled_style) {
      div.interactivity.base_style.mouse_cursor = zazi::CursorStyle::OperationNotAllowed;
      zazi::refine_style(div.interactivity.base_style, *s.disabled_style);
    }
    if (s.disabled_focus_style) div.interactivity.focus_style = s.disabled_focus_style;
    if (s.disabled_hover_style) div.interactivity.hover_style = s.disabled_hover_style;
  } else {
    if (s.focus_style) div.interactivity.focus_style = s.focus_style;
    if (s.hover_style) div.interactivity.hover_style = s.hover_style;
  }
  return div;
}

}  // namespace headless
