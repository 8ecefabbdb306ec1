/*
 * Updates one prompt in two stages handed to prompt_change::run: a write on a store connection,
 * then a change to the matching entity in the app's list. The first stage captures plain strings
 * made from the shared ones, while the second keeps the shared strings to assign them to the
 * entity.
 */
#include "tovana_ai_chat/xsettings/prompt/update_prompt.h"

#include "tovana_ai_chat/xdb/prompt/update_prompt.h"
#include "tovana_ai_chat/xsettings/prompt/prompt_change.h"
#include "xstd/str.h"

namespace tovana_ai_chat {

namespace {
constexpr const char* kTarget = "tovana_ai_chat::xsettings::prompt::update_prompt";
}

zazi::Task<EngineResult<void>> update_prompt(zazi::App& app, std::int64_t prompt_id, xstd::SharedString name,
                                             xstd::SharedString content, zazi::VecEntity<Prompt> prompt_vec_entity) {
  return prompt_change::run(
      app, kTarget, "update_prompt",
      [prompt_id, name = name.str(), content = content.str()](::xdb::Connection& conn) {
        return xdb::update_prompt(conn, prompt_id, name, content);
      },
      [prompt_id, name, content, list = std::move(prompt_vec_entity)](zazi::App& app) {
        XLOG_DEBUG(kTarget, xstd::str("prompt_id=", prompt_id));
        for (const zazi::Entity<Prompt>& prompt : list.read(app)) {
          if (prompt.read(app).id != prompt_id) continue;
          prompt.update(app, [&](Prompt& p, zazi::Context<Prompt>& cx) {
            p.name = name;
            p.content = content;
            cx.notify();
          });
          // PromptStore observes the list, not the single prompts, and its rows are copies: with
          // only the prompt notified, the table would keep the old text.
          prompt_change::notify_list(app, list);
          return;
        }
      },
      std::source_location::current());
}

}  // namespace tovana_ai_chat
