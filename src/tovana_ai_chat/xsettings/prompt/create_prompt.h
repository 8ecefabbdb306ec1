#pragma once
#include "tovana_ai_chat/xai_chat/chat_engine.h"
#include "tovana_ai_chat/xmodels/prompt/prompt.h"
#include "xstd/shared_string.h"
#include "zazi/app/app.h"
#include "zazi/app/vec_entity.h"

namespace tovana_ai_chat {

// Stores a new prompt; once stored, a Prompt with the store's id stands first in the list (the
// list's insert event at index 0, then its notification). Empty texts are stored as they are. On a
// store error the task ends with it and the list is untouched. The caller detaches the task with
// its error logged.
zazi::Task<EngineResult<void>> create_prompt(zazi::App& app, xstd::SharedString name, xstd::SharedString content,
                                             zazi::VecEntity<Prompt> prompt_vec_entity);

}  // namespace tovana_ai_chat
