#pragma once
// The one writer of app_config.json. Whoever changes the record (the chat window's bounds and
// sidebar width, the application state's observers) updates the AppConfigState entity and notifies
// it; the writer writes the whole record 500 ms after the last notification, so a burst of changes
// (a window dragged, a sidebar resized) is one write. Writes go to the I/O runtime one after another
// in order (an older one never lands over a newer one), atomic as write_app_config_file is; without
// an I/O runtime they run where they are due. At quit a pending change is written at once, before
// the process ends. A failed write is logged; the record in memory keeps the change, and the next
// change writes it again.
#include <chrono>

#include "tovana_ai_chat/app_config_state/app_config_state.h"
#include "zazi/app/app.h"

namespace tovana_ai_chat {

inline constexpr std::chrono::milliseconds kAppConfigWriteDelay{500};

// Starts the writer for `config` (of "tovana-ai-chat"); it stops when the returned subscriptions
// are dropped.
std::vector<zazi::Subscription> start_app_config_writer(zazi::App& app, const zazi::Entity<AppConfigState>& config);

}  // namespace tovana_ai_chat
