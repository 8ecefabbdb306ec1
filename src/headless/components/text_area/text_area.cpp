/*
 * Builds the multi-line text area around a single TextInput, whose state cell it shares instead of
 * keeping text of its own. The constructor function marks that state as multi-line and forwards
 * the input's events. On each render the shared text input code makes the div, and the area adds
 * handlers for rows, pages, paste and the enter keys, which run the common editing operations.
 */
#include "headless/components/text_area/text_area.h"

#include "headless/components/text_input/text_input_element.h"
#include "headless/components/text_input/text_input_render.h"
#include "xlog/log.h"

namespace headless {
namespace {

constexpr std::string_view kAreaLikeTarget = "headless::components::text_area::text_area_like";

namespace op = text_input_like;

// f(area, editor, window, app) for an action of type A.
template <class A, class F>
void on(zazi::Div& div, const zazi::WeakEntity<TextArea>& weak, F f) {
  zazi::on_action<A>(div.interactivity,
                     zazi::weak_listener<TextArea, A>(weak, [f](TextArea& a, const A&, zazi::Window& w,
                                                                zazi::Context<TextArea>& cx) {
                       // The editor is made afresh for each action from the area and its context,
                       // so the handler stores none between events.
                       f(a, text_input_editor(a, cx), w, cx.app());
                     }));
}

template <bool TextAreaOptions::*Switch>
void newline_if(TextArea& a, const TextInputEditor& e, zazi::Window& w, zazi::App& app) {
  // The borrow of the options ends with the condition, so they are not held while the newline is
  // inserted. The switch is read at each key press, so a change takes effect without a new render.
  if ((*a.options->borrow()).*Switch) op::insert_newline(e, w, app);
}

void add_text_area_actions(zazi::Div& div, const zazi::WeakEntity<TextArea>& weak) {
  using namespace text_input;
  // The lambda keeps a view of the name, not a copy, so what must outlive the div; the callers
  // pass literals. A delta of -1 is one row up.
  auto rows = [](std::string_view what, std::ptrdiff_t delta) {
    return [what, delta](TextArea&, const TextInputEditor& e, zazi::Window& w, zazi::App& app) {
      XLOG_DEBUG(kAreaLikeTarget, what);
      op::move_cursor_by_lines(e, delta, w, app);
    };
  };
  auto select_rows = [](std::string_view what, std::ptrdiff_t direction) {
    return [what, direction](TextArea&, const TextInputEditor& e, zazi::Window& w, zazi::App& app) {
      XLOG_DEBUG(kAreaLikeTarget, what);
      op::select_up_down(e, direction, w, app);
    };
  };
  on<Up>(div, weak, rows("up", -1));
  on<Down>(div, weak, rows("down", 1));
  on<PageUp>(div, weak, [](TextArea&, const TextInputEditor& e, zazi::Window& w, zazi::App& app) { op::page_up(e, w, app); });
  on<PageDown>(div, weak,
               [](TextArea&, const TextInputEditor& e, zazi::Window& w, zazi::App& app) { op::page_down(e, w, app); });
  on<SelectUp>(div, weak, select_rows("select_up", -1));
  on<SelectDown>(div, weak, select_rows("select_down", 1));
  on<Paste>(div, weak,
            [](TextArea&, const TextInputEditor& e, zazi::Window& w, zazi::App& app) { op::paste(e, false, w, app); });
  on<Enter>(div, weak, newline_if<&TextAreaOptions::enter_inserts_newline>);
  on<ShiftEnter>(div, weak, newline_if<&TextAreaOptions::shift_enter_inserts_newline>);
  on<SecondaryEnter>(div, weak, newline_if<&TextAreaOptions::secondary_enter_inserts_newline>);
}

}  // namespace

zazi::Entity<TextArea> new_text_area_entity(zazi::Window& window, zazi::App& app) {
  return app.new_entity<TextArea>([&](zazi::Context<TextArea>& cx) {
    zazi::Entity<TextInput> input = new_text_input_entity(window, cx);
    TextInputStateCell state = cx->read_entity(input).state;
    // Set before the entity is returned, so the area is never rendered as a single line.
    state->borrow_mut()->multi_line = true;
    auto options = std::make_shared<xstd::RefCell<TextAreaOptions>>();
    zazi::Subscription forward = subscribe_text_input_events(cx, input, cx.entity());
    // input is moved only here because the subscription above still needs it. The subscription is
    // stored in the area, so the two go together.
    return TextArea{std::move(state), std::move(options), std::move(input), std::move(forward)};
  });
}

zazi::Div TextArea::render(zazi::Window& window, zazi::Context<TextArea>& cx) {
  // This mutable borrow ends with the statement, before the shared one below begins.
  xcompute_text_style_from_window(*shared_state->borrow_mut(), window);
  bool disabled = false;
  // The lambda limits how long the state is borrowed; disabled is copied out because s is gone by
  // the time it is tested.
  zazi::Div div = [&] {
    auto s = shared_state->borrow();
    disabled = s->disabled;
    return xrender_text_input<TextArea>(*s, cx);
  }();
  // A disabled area gets none of these handlers. The handle is weak, so they do not keep the area
  // alive.
  if (!disabled) add_text_area_actions(div, cx.weak_entity());
  return std::move(div).child(TextInputElement{geometry::auto_length(), text_input});
}

}  // namespace headless
