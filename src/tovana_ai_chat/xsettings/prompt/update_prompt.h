#pragma once
#include <cstdint>

#include "tovana_ai_chat/xai_chat/chat_engine.h"
#include "tovana_ai_chat/xmodels/prompt/prompt.h"
#include "xstd/shared_string.h"
#include "zazi/app/app.h"
#include "zazi/app/vec_entity.h"

namespace tovana_ai_chat {

// Writes a prompt's name and content; once written, the first Prompt of the list with the id takes
// them and is notified, then the list is notified (its order kept). An id missing from the list or
// the store is no error. On a store error nothing changes and the task ends with it.
zazi::Task<EngineResult<void>> update_prompt(zazi::App& app, std::int64_t prompt_id, xstd::SharedString name,
                                             xstd::SharedString content, zazi::VecEntity<Prompt> prompt_vec_entity);

}  // namespace tovana_ai_chat
