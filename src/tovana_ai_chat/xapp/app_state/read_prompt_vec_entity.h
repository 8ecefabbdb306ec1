#pragma once
// Start-up loading of the saved prompts: the store's read runs on the I/O runtime; its result
// replaces the entries of prompt_vec_entity (clear, then one new Prompt entity per row in store
// order) and notifies the list. A failed read ends the task with the store's error (logged by the
// detaching caller) and leaves the list as it was.
#include <vector>

#include <tl/expected.hpp>

#include "tovana_ai_chat/app_state/app_state.h"
#include "tovana_ai_chat/xdb/query.h"
#include "tovana_ai_chat/xdb/records.h"
#include "zazi/app/app.h"

namespace tovana_ai_chat {

using PromptsTask = zazi::Task<xdb::DbResult<std::vector<xdb::PromptRecord>>>;

zazi::Future<tl::expected<void, zazi::Error>> read_prompt_vec_entity(PromptsTask prompts,
                                                                     zazi::Entity<AppState> app_state,
                                                                     zazi::WeakApp app);

// Spawns the store read (read_prompts on the App's store) on the I/O runtime and keeps
// read_prompt_vec_entity over it as an App task, with error logging.
void load_prompts(zazi::App& app, const zazi::Entity<AppState>& app_state);

}  // namespace tovana_ai_chat
