/*
 * Fetches the stored prompts on the I/O runtime and then rebuilds the App's prompt list from them.
 * load_prompts starts the read and passes its task to read_prompt_vec_entity, which awaits the
 * rows and applies them in one App update. The MainDb global and the I/O runtime must be in place
 * before load_prompts is called.
 */
#include "tovana_ai_chat/xapp/app_state/read_prompt_vec_entity.h"

#include "tovana_ai_chat/xapp/app_tasks.h"
#include "tovana_ai_chat/xdb/init.h"
#include "tovana_ai_chat/xdb/prompt/read_prompts.h"
#include "xlog/log.h"
#include "xruntime/spawn_io.h"
#include "xstd/str.h"

namespace tovana_ai_chat {

zazi::Future<tl::expected<void, zazi::Error>> read_prompt_vec_entity(PromptsTask prompts,
                                                                     zazi::Entity<AppState> app_state,
                                                                     zazi::WeakApp app) {
  xdb::DbResult<std::vector<xdb::PromptRecord>> rows = co_await prompts;
  if (!rows) co_return tl::unexpected(zazi::Error(rows.error().message));
  XLOG_DEBUG("tovana_ai_chat::xapp::app_state::read_prompt_vec_entity",
             xstd::str("read_prompt_vec_entity, prompts.len=", rows->size()));
  // Clearing and refilling share one update, so other App code does not find a half-filled list.
  auto applied = app.update([&](zazi::App& a) {
    zazi::VecEntity<Prompt> list = app_state.read(a).prompt_vec_entity;
    list.clear(a);
    // Names and contents are moved out of the rows, which must not be read afterwards.
    for (xdb::PromptRecord& row : *rows) {
      auto prompt = a.new_entity<Prompt>([&](zazi::Context<Prompt>&) {
        return Prompt{row.id, xstd::SharedString(std::move(row.name)), xstd::SharedString(std::move(row.content))};
      });
      list.push(a, prompt);
    }
    // Given once after the loop, so observers run once, with the full list.
    a.notify(list.entity().entity_id());
  });
  if (!applied) co_return tl::unexpected(std::move(applied.error()));
  co_return tl::expected<void, zazi::Error>();
}

void load_prompts(zazi::App& app, const zazi::Entity<AppState>& app_state) {
  PromptsTask read = xruntime::spawn_io(
      app, app.global<xdb::MainDb>().run([](::xdb::Pool& pool) { return xdb::read_prompts(pool); }));
  keep_task_with_error_log(app, app.spawn([read = std::move(read), app_state](zazi::WeakApp& cx) mutable {
    return read_prompt_vec_entity(std::move(read), app_state, cx);
  }));
}

}  // namespace tovana_ai_chat
