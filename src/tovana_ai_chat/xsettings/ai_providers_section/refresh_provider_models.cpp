/*
 * Fetches a provider's model list and puts it into the provider. One app update decides whether to
 * ask and starts the request, the coroutine awaits the result, and a second update applies it or
 * toasts the error. Either update can fail by itself, and that error then ends the coroutine. The
 * request works on a snapshot, so the provider entity is touched only inside the two updates.
 */
#include "tovana_ai_chat/xsettings/ai_providers_section/refresh_provider_models.h"

#include "ai/provider/provider_entities.h"
#include "ai/provider/request_models.h"
#include "xruntime/spawn_io.h"
#include "xstd/str.h"

namespace tovana_ai_chat {

namespace {

std::string outcome_debug_form(const ai::ModelsResult& outcome) {
  if (!outcome) return "Err(" + outcome.error().debug_text() + ")";
  std::string out = "Ok(Some([";
  for (std::size_t i = 0; i < outcome->size(); ++i) {
    if (i > 0) out += ", ";
    out += ai::to_debug_string((*outcome)[i]);
  }
  return out + "]))";
}

}  // namespace

zazi::Future<EngineResult<void>> refresh_provider_models(zazi::AsyncApp app, zazi::Entity<ai::Provider> provider,
                                                         zazi::Entity<Toaster> toaster) {
  auto request = app.update([&](zazi::App& a) -> std::optional<zazi::Task<ai::ModelsResult>> {
    bool updatable = ai::provider_has_remote_models(provider.read(a));
    XLOG_DEBUG(kSubsectionTarget, xstd::str("request_models, are_models_updatable=", updatable ? "true" : "false"));
    if (!updatable) return std::nullopt;
    return xruntime::spawn_io(a, ai::request_models(ai::provider_snapshot(a, provider)));
  });
  if (!request) co_return tl::unexpected(std::move(request.error()));
  // Two layers: the outer result says whether the update ran, the inner optional whether a request
  // was started. An empty optional is a success with nothing to fetch.
  if (!*request) {
    XLOG_DEBUG(kSubsectionTarget, "request_models=Ok(None)");
    co_return EngineResult<void>();
  }
  ai::ModelsResult models = co_await **request;
  XLOG_DEBUG(kSubsectionTarget, "request_models=" + outcome_debug_form(models));
  auto applied = app.update([&](zazi::App& a) {
    if (!models) {
      show_error_toast(a, toaster, models.error());
      return;
    }
    provider.update(a, [&](ai::Provider& p, zazi::Context<ai::Provider>& cx) {
      ai::set_provider_fetched_models(p, std::move(*models));
      cx.notify();
    });
  });
  if (!applied) co_return tl::unexpected(std::move(applied.error()));
  // The error is moved out here, after the toast has used it. Moving the list out above leaves
  // `models` still holding a value, so a success passes this check.
  if (!models) co_return tl::unexpected(std::move(models.error()));
  co_return EngineResult<void>();
}

}  // namespace tovana_ai_chat
