#include "zazi/window/window_internal.h"

namespace zazi {

// Keystrokes reach the focused element's path once the input layer's dispatch tree is in the frame.
void window_dispatch_key_event(Window& window, const InputEvent&, App& app) {
  if (window.dirty()) {
    window_draw(window, app);
    element_arena_clear();
  }
}

}  // namespace zazi
