#include "zazi/window/window_internal.h"

namespace zazi {

PromptAnswer Window::prompt(PromptLevel level, std::string message, std::optional<std::string> detail,
                            std::vector<PromptButton> answers, App& app) {
  if (auto native = platform_window_->prompt(level, message, detail, answers)) return std::move(*native);
  (void)app;
  return PromptAnswer::ready(std::optional<std::size_t>{});
}

}  // namespace zazi
