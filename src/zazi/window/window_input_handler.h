#pragma once
// A text element's input handler that also takes typed text from inside an update of its window
// (a replayed pending keystroke), where the platform's entry points cannot enter the application
// again. The window hands replayed text to the plain entry point of any other handler.
#include <optional>
#include <string_view>

#include "zazi/platform/platform_window.h"

namespace zazi {

class App;
class Window;

class WindowInputHandler : public PlatformInputHandler {
 public:
  virtual void replace_text_in_range_in_update(Window& window, App& app, std::optional<Utf16Range> range,
                                               std::string_view text) = 0;
};

}  // namespace zazi
