// The window's side of the input method: the composition becomes the focused element's marked
// text and a commit goes in as typed text.
#include "zazi/platform/linux/x11_window.h"

namespace zazi {

template <class F>
void X11WindowCore::with_input_handler(F&& run) {
  if (!input_handler) return;
  auto keep = shared_from_this();
  auto handler = std::move(input_handler);
  run(*handler);
  // A handler installed meanwhile gives way to the one that ran.
  input_handler = std::move(handler);
}

void X11WindowCore::attach_input_context() {
  std::weak_ptr<X11WindowCore> weak = weak_from_this();
  input_context = client->input_method().create_context(window, [weak](PreeditUpdate update) {
    if (auto core = weak.lock()) core->handle_preedit(std::move(update));
  });
  if (focused) input_context->set_focus(true);
}

void X11WindowCore::handle_preedit(PreeditUpdate update) {
  switch (update.kind) {
    case PreeditUpdate::Kind::Marked:
      with_input_handler([&](PlatformInputHandler& handler) {
        handler.replace_and_mark_text_in_range(std::nullopt, update.text, update.selected);
      });
      return;
    case PreeditUpdate::Kind::Ended:
      // Only the marked text goes: without one (focus moved on meanwhile), the empty text would
      // replace the selection.
      with_input_handler([](PlatformInputHandler& handler) {
        if (handler.marked_text_range()) handler.replace_text_in_range(std::nullopt, "");
      });
      return;
  }
}

void X11WindowCore::commit_text(XEvent& event) {
  if (!input_context) return;
  std::string text = input_context->committed_text(event);
  if (text.empty()) return;
  with_input_handler([&](PlatformInputHandler& handler) { handler.replace_text_in_range(std::nullopt, text); });
}

}  // namespace zazi
