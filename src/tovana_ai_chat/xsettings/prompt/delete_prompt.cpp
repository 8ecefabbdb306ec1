/*
 * Deletes a prompt through prompt_change::run: the first lambda deletes the row, and the second,
 * run after that succeeded, takes the prompt out of the list and notifies it.
 */
#include "tovana_ai_chat/xsettings/prompt/delete_prompt.h"

#include "tovana_ai_chat/xdb/prompt/delete_prompt.h"
#include "tovana_ai_chat/xsettings/prompt/prompt_change.h"
#include "xstd/str.h"

namespace tovana_ai_chat {

namespace {
constexpr const char* kTarget = "tovana_ai_chat::xsettings::prompt::delete_prompt";
}

zazi::Task<EngineResult<void>> delete_prompt(zazi::App& app, std::int64_t prompt_id,
                                             zazi::VecEntity<Prompt> prompt_vec_entity) {
  // The statement yields no value, so the apply lambda takes the App alone and uses the captured
  // id.
  return prompt_change::run(
      app, kTarget, "delete_prompt",
      [prompt_id](::xdb::Connection& conn) { return xdb::delete_prompt(conn, prompt_id); },
      [prompt_id, list = std::move(prompt_vec_entity)](zazi::App& app) {
        XLOG_DEBUG(kTarget, xstd::str("prompt_id=", prompt_id));
        list.remove_by_id(app, prompt_id);
        prompt_change::notify_list(app, list);
      },
      std::source_location::current());
}

}  // namespace tovana_ai_chat
