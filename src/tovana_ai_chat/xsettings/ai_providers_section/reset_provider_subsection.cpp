/*
 * Resets a provider's base and key in one spawned coroutine. The entry function marks the
 * subsection as awaiting and asks for a turn before it spawns; the coroutine waits for that turn,
 * runs the base step, then the key step, and hands the result to mark_outcome. A step runs if its
 * field exists, and the key step also needs the base step to have succeeded.
 */
#include "tovana_ai_chat/xsettings/ai_providers_section/reset_provider_subsection.h"

#include "tovana_ai_chat/xkeychain/delete_api_key.h"
#include "tovana_ai_chat/xsettings/ai_providers_section/refresh_provider_models.h"
#include "xlog/log.h"

namespace tovana_ai_chat {

namespace {

zazi::Future<EngineResult<void>> reset_api_base(zazi::AsyncApp app, ProviderSubsection s,
                                                zazi::Entity<Toaster> toaster) {
  auto reset = app.update([&](zazi::App& a) {
    xstd::SharedString base = s.provider.update(a, [](ai::Provider& p, zazi::Context<ai::Provider>& cx) {
      ai::reset_provider_api_base(p);
      cx.notify();
      return ai::provider_api_base(p);
    });
    // The text comes from the provider after its reset, so field and provider show the same base.
    s.api_base_field->set_text(a, base.str());
  });
  if (!reset) co_return tl::unexpected(std::move(reset.error()));
  auto refresh = refresh_provider_models(app, s.provider, toaster);
  co_return co_await refresh;
}

zazi::Future<EngineResult<void>> reset_api_key(zazi::AsyncApp app, ProviderSubsection s,
                                               zazi::Entity<Toaster> toaster) {
  // The keychain entry is addressed by the base the provider holds at this moment, so the base is
  // read inside the update that starts the deletion.
  auto deletion = app.update([&](zazi::App& a) {
    xstd::SharedString base = ai::provider_api_base(s.provider.read(a));
    XLOG_DEBUG(kSubsectionTarget, "delete_api_key, api_base=" + base.str());
    return delete_api_key(a, base);
  });
  if (!deletion) co_return tl::unexpected(std::move(deletion.error()));
  auto deleted = co_await *deletion;
  // The provider drops its key only after the keychain deletion succeeded; on failure it keeps the
  // key and the field is left alone.
  auto applied = app.update([&](zazi::App& a) {
    if (!deleted) {
      show_toast(a, toaster, std::string(kDeleteApiKeyFailedText));
      return;
    }
    s.provider.update(a, [](ai::Provider& p, zazi::Context<ai::Provider>& cx) {
      ai::set_provider_api_key(p, std::nullopt);
      cx.notify();
    });
    set_api_key_field_text(a, s, std::string());
  });
  if (!applied) co_return tl::unexpected(std::move(applied.error()));
  if (!deleted) co_return tl::unexpected(std::move(deleted.error()).context(std::string(kDeleteApiKeyFailedText)));
  co_return EngineResult<void>();
}

zazi::Future<EngineResult<void>> reset(zazi::AsyncApp app, ProviderSubsection s, zazi::Entity<Toaster> toaster,
                                       SubsectionTurn turn) {
  auto my_turn = turn.wait();
  co_await my_turn;
  EngineResult<void> outcome;
  if (s.api_base_field) {
    auto resetting = reset_api_base(app, s, toaster);
    outcome = co_await resetting;
  }
  // `outcome` starts as a success, so a subsection without a base field goes straight to the key.
  // A failed model fetch counts as a failed base step: the base is already reset by then, but the
  // key stays.
  if (outcome && s.api_key_field) {
    auto resetting = reset_api_key(app, s, toaster);
    outcome = co_await resetting;
  }
  co_return mark_outcome(app, s.state, std::move(outcome));
}

}  // namespace

zazi::Task<EngineResult<void>> reset_provider_subsection(zazi::App& app, const ProviderSubsection& subsection,
                                                         const zazi::Entity<Toaster>& toaster) {
  XLOG_DEBUG(kSubsectionTarget, "reset");
  set_subsection_status(app, subsection.state, SubsectionStatus::Awaiting);
  auto turn = std::make_shared<SubsectionTurn>(ask_subsection_turn(app, subsection.state));
  // The closure moves its captures into the coroutine, the turn included, so it is good for one
  // run.
  return app.spawn([subsection, toaster, turn](zazi::AsyncApp& cx) mutable {
    return reset(cx, std::move(subsection), std::move(toaster), std::move(*turn));
  });
}

}  // namespace tovana_ai_chat
