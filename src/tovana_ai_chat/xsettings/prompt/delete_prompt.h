#pragma once
#include <cstdint>

#include "tovana_ai_chat/xai_chat/chat_engine.h"
#include "tovana_ai_chat/xmodels/prompt/prompt.h"
#include "zazi/app/app.h"
#include "zazi/app/vec_entity.h"

namespace tovana_ai_chat {

// Deletes a prompt (a built-in one like any other); once deleted, every Prompt of the list with the
// id goes, the others keeping their order, and the list is notified (no list event). On a store
// error nothing changes and the task ends with it.
zazi::Task<EngineResult<void>> delete_prompt(zazi::App& app, std::int64_t prompt_id,
                                             zazi::VecEntity<Prompt> prompt_vec_entity);

}  // namespace tovana_ai_chat
