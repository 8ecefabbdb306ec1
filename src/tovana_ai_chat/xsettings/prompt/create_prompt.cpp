/*
 * Creates a prompt through prompt_change::run: the first lambda inserts the row and yields its id,
 * and the second, run after the insert succeeded, builds the entity with that id and puts it into
 * the list.
 */
#include "tovana_ai_chat/xsettings/prompt/create_prompt.h"

#include "tovana_ai_chat/xdb/prompt/create_prompt.h"
#include "tovana_ai_chat/xsettings/prompt/prompt_change.h"
#include "xstd/str.h"

namespace tovana_ai_chat {

namespace {
constexpr const char* kTarget = "tovana_ai_chat::xsettings::prompt::create_prompt";
}

zazi::Task<EngineResult<void>> create_prompt(zazi::App& app, xstd::SharedString name, xstd::SharedString content,
                                             zazi::VecEntity<Prompt> prompt_vec_entity) {
  // The statement gets its own string copies for the store half, while the apply lambda keeps the
  // shared strings for the entity.
  return prompt_change::run(
      app, kTarget, "create_prompt",
      [name = name.str(), content = content.str()](::xdb::Connection& conn) {
        return xdb::create_prompt(conn, name, content);
      },
      [name, content, list = std::move(prompt_vec_entity)](zazi::App& app, std::int64_t prompt_id) {
        XLOG_DEBUG(kTarget, xstd::str("prompt_id=", prompt_id));
        auto prompt = app.new_entity<Prompt>([&](zazi::Context<Prompt>&) { return Prompt{prompt_id, name, content}; });
        list.insert_first(app, prompt);
        // Notified after the insert, so observers read a list that already has the prompt.
        prompt_change::notify_list(app, list);
      },
      std::source_location::current());
}

}  // namespace tovana_ai_chat
