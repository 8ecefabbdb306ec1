/*
 * Saves what the user typed for a provider's base and key. The entry function reads both texts at
 * once, returns a finished task if there is nothing to write, and otherwise marks the subsection
 * as awaiting, asks for a turn and spawns the coroutine. That coroutine waits for its turn, saves
 * the base, then the key, and passes the result to mark_outcome.
 */
#include "tovana_ai_chat/xsettings/ai_providers_section/save_provider_subsection.h"

#include "tovana_ai_chat/xkeychain/create_api_key.h"
#include "tovana_ai_chat/xsettings/ai_providers_section/refresh_provider_models.h"
#include "xlog/log.h"
#include "xstd/str.h"

namespace tovana_ai_chat {

namespace {

// True for empty text too. Only the six ASCII whitespace characters count: " \t" is blank, " a" is
// not, and a non-breaking space is text.
bool is_blank(std::string_view text) {
  for (unsigned char c : text) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v') return false;
  }
  return true;
}

// The key to store, or nothing when Save leaves the key alone.
std::optional<std::string> key_to_store(const zazi::App& app, const ProviderSubsection& s) {
  if (!s.api_key_field) return std::nullopt;
  if (ai::provider_api_key(s.provider.read(app))) return std::nullopt;  // held: the field shows the sentence
  std::string text = s.api_key_field->text(app);
  if (is_blank(text)) return std::nullopt;
  // The comparison is exact, so a single added character makes the text count as typed by the
  // user. The text is returned untrimmed: " abc " keeps both spaces.
  if (s.state.read(app).key_text_set == text) return std::nullopt;  // the program's own text
  return text;
}

zazi::Future<EngineResult<void>> save_api_base(zazi::AsyncApp app, ProviderSubsection s, zazi::Entity<Toaster> toaster,
                                               std::string base) {
  XLOG_DEBUG(kSubsectionTarget, "validate_api_base");
  // Checked before the provider is touched, so an invalid base changes nothing and no model list
  // is fetched. The toast and the returned error carry the same text.
  if (!is_valid_api_base(base)) {
    auto shown = app.update([&](zazi::App& a) { show_toast(a, toaster, std::string(kInvalidApiBaseText)); });
    if (!shown) co_return tl::unexpected(std::move(shown.error()));
    co_return tl::unexpected(EngineError(std::string(kInvalidApiBaseText)));
  }
  auto set = app.update([&](zazi::App& a) {
    XLOG_DEBUG(kSubsectionTarget, "set_api_base, api_base=" + base);
    s.provider.update(a, [&](ai::Provider& p, zazi::Context<ai::Provider>& cx) {
      ai::set_provider_api_base(p, xstd::SharedString(base));
      cx.notify();
    });
  });
  if (!set) co_return tl::unexpected(std::move(set.error()));
  // The new base is already set at this point and stays set if the fetch fails; the failure is
  // still the result of the whole step.
  auto refresh = refresh_provider_models(app, s.provider, toaster);
  co_return co_await refresh;
}

zazi::Future<EngineResult<void>> save_api_key(zazi::AsyncApp app, ProviderSubsection s, zazi::Entity<Toaster> toaster,
                                              std::string key) {
  XLOG_DEBUG(kSubsectionTarget, "validate_api_key");
  // The base is read here and not passed in: when both fields are saved, save_api_base has already
  // run, so the key is stored under the new base. The debug record names the base and leaves the
  // key out.
  auto write = app.update([&](zazi::App& a) {
    xstd::SharedString base = ai::provider_api_base(s.provider.read(a));
    XLOG_DEBUG(kSubsectionTarget, "set_api_key, api_base=" + base.str());
    // `key` is copied here because the provider takes it later, once the keychain write has
    // succeeded.
    return create_api_key(a, base, xstd::SharedString(key));
  });
  if (!write) co_return tl::unexpected(std::move(write.error()));
  auto written = co_await *write;
  // Keychain first, provider second: a failed write leaves the provider without the key, so it
  // never holds one that was not stored.
  auto applied = app.update([&](zazi::App& a) {
    if (!written) {
      show_toast(a, toaster, std::string(kSaveApiKeyFailedText));
      return;
    }
    s.provider.update(a, [&](ai::Provider& p, zazi::Context<ai::Provider>& cx) {
      ai::set_provider_api_key(p, xstd::SharedString(std::move(key)));
      cx.notify();
    });
    sync_api_key_field(a, s);
  });
  if (!applied) co_return tl::unexpected(std::move(applied.error()));
  if (!written) co_return tl::unexpected(std::move(written.error()).context(std::string(kSaveApiKeyFailedText)));
  co_return EngineResult<void>();
}

zazi::Future<EngineResult<void>> save(zazi::AsyncApp app, ProviderSubsection s, zazi::Entity<Toaster> toaster,
                                      std::optional<std::string> base, std::optional<std::string> key,
                                      SubsectionTurn turn) {
  auto my_turn = turn.wait();
  co_await my_turn;
  EngineResult<void> outcome;
  // Both texts were captured when Save was called, so edits made while waiting for the turn are
  // not part of this save.
  if (base) {
    auto saving = save_api_base(app, s, toaster, std::move(*base));
    outcome = co_await saving;
  }
  // A base that is invalid, or whose model fetch failed, stops the save before the key is written.
  if (outcome && key) {
    auto saving = save_api_key(app, s, toaster, std::move(*key));
    outcome = co_await saving;
  }
  XLOG_DEBUG(kSubsectionTarget, "save");
  co_return mark_outcome(app, s.state, std::move(outcome));
}

}  // namespace

zazi::Task<EngineResult<void>> save_provider_subsection(zazi::App& app, const ProviderSubsection& subsection,
                                                        const zazi::Entity<Toaster>& toaster) {
  std::optional<std::string> base;
  // An existing base field yields a value even when its text is empty, so such a text goes on to
  // validation and is not skipped.
  if (subsection.api_base_field) base = subsection.api_base_field->text(app);
  std::optional<std::string> key = key_to_store(app, subsection);
  // Leaves before the status changes and a turn is asked for. Example: no base field and a key
  // text of two spaces give two empty optionals, and the save succeeds at once.
  if (!base && !key) return zazi::Task<EngineResult<void>>::ready(EngineResult<void>());
  set_subsection_status(app, subsection.state, SubsectionStatus::Awaiting);
  auto turn = std::make_shared<SubsectionTurn>(ask_subsection_turn(app, subsection.state));
  return app.spawn([subsection, toaster, base = std::move(base), key = std::move(key), turn](zazi::AsyncApp& cx) mutable {
    return save(cx, std::move(subsection), std::move(toaster), std::move(base), std::move(key), std::move(*turn));
  });
}

}  // namespace tovana_ai_chat
