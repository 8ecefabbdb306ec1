/*
 * Keeps providers' model lists fresh with one endless coroutine each, spawned as an App task. The
 * loop reads and updates the provider through the App and hands only the request itself to the I/O
 * runtime.
 */
#include "tovana_ai_chat/model_lists/schedule_update_models.h"

#include <string>

#include "ai/provider/request_models.h"
#include "tovana_ai_chat/xapp/app_tasks.h"
#include "xlog/log.h"
#include "xruntime/spawn_io.h"
#include "xstd/str.h"

namespace tovana_ai_chat {

namespace {

constexpr std::string_view kTarget = "tovana_ai_chat::xapp::app_state::schedule_update_models";

}  // namespace

zazi::Future<tl::expected<void, zazi::Error>> provider_models_refresh_loop(zazi::WeakEntity<ai::Provider> provider,
                                                                          zazi::AsyncApp cx) {
  using Result = tl::expected<void, zazi::Error>;
  for (;;) {
    zazi::Task<void> first_wait = cx.background_executor().timer(kFirstModelsRefreshDelay);
    co_await first_wait;

    // Only a weak handle is held across the waits: a provider that is gone ends the loop.
    std::optional<zazi::Entity<ai::Provider>> entity = provider.upgrade();
    if (!entity) co_return Result();
    // Taken now because the error text and the log line need it after the provider handle is
    // dropped.
    auto name = cx.read_entity(*entity, [](const ai::Provider& p, zazi::App&) { return ai::provider_name(p); });
    if (!name) co_return Result(tl::unexpected(std::move(name.error())));

    auto task = cx.update([&](zazi::App& app) {
      // The request works on its own copy, so a base changed while it runs takes effect only in
      // the next round.
      ai::Provider copy = app.read_entity(*entity);
      return xruntime::spawn_io(app, ai::request_models(std::move(copy)));
    });
    // Keeping this handle across the await would hold the provider alive for the whole request.
    entity.reset();
    if (!task) co_return Result(tl::unexpected(std::move(task.error())));
    ai::ModelsResult models = co_await *task;
    if (!models) {
      co_return Result(
          tl::unexpected(std::move(models.error()).context("Failed to request models, provider_name=" + name->str())));
    }

    // The provider may have been released during the request; its result is then discarded.
    entity = provider.upgrade();
    if (!entity) co_return Result();
    auto stored = cx.update_entity(*entity, [&](ai::Provider& p, zazi::Context<ai::Provider>& pcx) {
      // The size has to be read before the list is moved out below.
      XLOG_DEBUG(kTarget, xstd::str("provider.name=", name->view(), ", models.len=", models->size()));
      ai::set_provider_fetched_models(p, std::move(*models));
      pcx.notify();
    });
    entity.reset();
    // Unlike a failed fetch, a failed store is only logged and the loop goes on.
    if (!stored) zazi::log_task_error(std::source_location::current(), stored.error().debug_text());

    zazi::Task<void> interval = cx.background_executor().timer(kModelsRefreshInterval);
    co_await interval;
  }
}

void start_model_list_refresh(zazi::WeakEntity<ai::Provider> provider, zazi::App& app) {
  // The coroutine takes both arguments by value, so its frame does not depend on this lambda or on
  // the cx reference.
  keep_task_with_error_log(app, app.spawn([provider = std::move(provider)](zazi::AsyncApp& cx) {
    return provider_models_refresh_loop(provider, cx);
  }));
}

void schedule_update_models(std::vector<zazi::Entity<ai::Provider>> providers, zazi::App& app) {
  for (zazi::Entity<ai::Provider>& provider : providers) start_model_list_refresh(provider.downgrade(), app);
}

}  // namespace tovana_ai_chat
