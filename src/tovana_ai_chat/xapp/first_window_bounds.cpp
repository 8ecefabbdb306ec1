/*
 * Takes the first window's placement from the configuration and computes one from the display only
 * when none is stored.
 */
#include "tovana_ai_chat/xapp/first_window_bounds.h"

namespace tovana_ai_chat {

zazi::WindowBounds first_window_bounds(const AppConfigState& config, const std::shared_ptr<zazi::PlatformDisplay>& primary) {
  if (config.ai_chat_window_bounds) return *config.ai_chat_window_bounds;
  return zazi::centered_window_bounds(primary, kFirstWindowSize.width, kFirstWindowSize.height);
}

}  // namespace tovana_ai_chat
