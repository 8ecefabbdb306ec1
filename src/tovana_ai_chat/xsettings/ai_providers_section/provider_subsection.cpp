/*
 * Selects the providers that get a subsection, builds their state and fields, and gives the Save
 * and Reset chains their shared tools. A chain asks for a turn, waits for it, does its work and
 * reports through mark_outcome, which sets a status that later falls back to Ready. Turn numbers
 * and mark numbers both only grow, so a late timer or a turn ended out of order can be recognised.
 */
#include "tovana_ai_chat/xsettings/ai_providers_section/provider_subsection.h"

#include <cctype>

#include "http_client/http_client.h"
#include "xlog/log.h"

namespace tovana_ai_chat {

std::string_view subsection_status_name(SubsectionStatus status) {
  switch (status) {
    case SubsectionStatus::Ready:
      return "Ready";
    case SubsectionStatus::Awaiting:
      return "Awaiting";
    case SubsectionStatus::Completed:
      return "Completed";
    case SubsectionStatus::Failed:
      return "Failed";
  }
  // Reached only for a value outside the four enumerators.
  return "Ready";
}

std::vector<zazi::Entity<ai::Provider>> ai_providers_section_providers(const zazi::App& app, const AppState& app_state) {
  std::vector<zazi::Entity<ai::Provider>> out;
  const auto& providers = app_state.provider_vec_entity.read(app);
  // The outer loop runs over the fixed order, so the result follows it whatever order the
  // providers are stored in; two of one kind keep their stored order.
  for (ai::ProviderKind kind : kAIProvidersSectionOrder) {
    for (const zazi::Entity<ai::Provider>& provider : providers) {
      const ai::Provider& p = provider.read(app);
      if (p.kind() != kind) continue;
      if (ai::provider_is_local(p) || ai::provider_requires_api_key(p)) out.push_back(provider);
    }
  }
  return out;
}

ProviderSubsection new_provider_subsection(zazi::App& app, const zazi::Entity<ai::Provider>& provider,
                                           std::optional<SubsectionField> api_base_field,
                                           std::optional<SubsectionField> api_key_field) {
  const ai::Provider& p = provider.read(app);
  ProviderSubsection s;
  s.provider = provider;
  s.state = app.new_entity<ProviderSubsectionState>([](auto&) { return ProviderSubsectionState{}; });
  if (ai::provider_is_local(p) && api_base_field) {
    std::string base = ai::provider_api_base(p).str();
    s.api_base_field = std::move(api_base_field);
    s.api_base_field->set_text(app, std::move(base));
  }
  if (ai::provider_requires_api_key(p) && api_key_field) s.api_key_field = std::move(api_key_field);
  return s;
}

void set_api_key_field_text(zazi::App& app, const ProviderSubsection& subsection, std::string text) {
  if (!subsection.api_key_field) return;
  subsection.state.update(app, [&](ProviderSubsectionState& st, zazi::Context<ProviderSubsectionState>&) {
    // Copied here before the move below; the other way round, a moved-from string would be
    // recorded.
    st.key_text_set = text;
  });
  subsection.api_key_field->set_text(app, std::move(text));
}

bool sync_api_key_field(zazi::App& app, const ProviderSubsection& subsection) {
  if (!subsection.api_key_field) return false;
  // Only the key's presence matters here; its value is not passed on.
  if (!ai::provider_api_key(subsection.provider.read(app))) return false;
  // This runs at every frame, so the text is written only when it differs.
  if (subsection.api_key_field->text(app) != kApiKeyStoredText) {
    set_api_key_field_text(app, subsection, std::string(kApiKeyStoredText));
  }
  return true;
}

namespace {

// The parameters are values because the coroutine outlives the call that starts it. The weak
// handle keeps the timer from holding the state alive.
zazi::Future<void> end_mark(zazi::AsyncApp cx, zazi::WeakEntity<ProviderSubsectionState> state, std::uint64_t mark) {
  auto timer = cx.background_executor().timer(kStatusMarkDuration);
  co_await timer;
  auto done = cx.update([&](zazi::App& app) {
    auto ended = state.update(app, [&](ProviderSubsectionState& st, zazi::Context<ProviderSubsectionState>& scx) {
      // If Completed was mark 2 and a new Awaiting made it 3, the timer of mark 2 ends here and
      // leaves Awaiting in place.
      if (st.mark != mark) return;
      st.status = SubsectionStatus::Ready;
      scx.notify();
    });
    (void)ended;  // a section that is gone has no mark to end
  });
  if (!done) XLOG_ERROR(kSubsectionTarget, done.error().debug_text());
}

}  // namespace

void set_subsection_status(zazi::App& app, const zazi::Entity<ProviderSubsectionState>& state, SubsectionStatus status) {
  std::uint64_t mark = state.update(app, [&](ProviderSubsectionState& st, zazi::Context<ProviderSubsectionState>& cx) {
    st.status = status;
    // Raised for every status, including Ready and Awaiting, which start no timer but outdate one
    // still running.
    ++st.mark;
    cx.notify();
    return st.mark;
  });
  if (status == SubsectionStatus::Completed || status == SubsectionStatus::Failed) {
    app.spawn([weak = state.downgrade(), mark](zazi::AsyncApp& cx) { return end_mark(cx, weak, mark); }).detach();
  }
}

tl::expected<void, zazi::Error> mark_outcome(zazi::AsyncApp& app, const zazi::Entity<ProviderSubsectionState>& state,
                                             tl::expected<void, zazi::Error> outcome) {
  auto marked = app.update([&](zazi::App& a) {
    set_subsection_status(a, state, outcome ? SubsectionStatus::Completed : SubsectionStatus::Failed);
  });
  // The outcome is lost in this case: the caller gets the update's error even if the chain had
  // succeeded.
  if (!marked) return tl::unexpected(std::move(marked.error()));
  return outcome;
}

// Numbers start at 1, and with ended_ at 0 the first turn is ready at once.
std::uint64_t SubsectionTurns::ask() {
  std::lock_guard lock(mutex_);
  return ++asked_;
}

bool SubsectionTurns::ready(std::uint64_t turn, const zazi::Waker& waker) {
  std::lock_guard lock(mutex_);
  // With ended_ at 2, turn 3 may run and turn 4 must wait.
  if (turn <= ended_ + 1) return true;
  for (const auto& w : waiting_) {
    // A future may be polled again with the same waker, which is stored once.
    if (w.will_wake(waker)) return false;
  }
  waiting_.push_back(waker);
  return false;
}

// If ended_ is 1 and turn 3 ends early, 3 is set aside and ended_ stays 1. When turn 2 ends,
// ended_ moves through 2 to 3, and turn 4 may run.
void SubsectionTurns::end(std::uint64_t turn) {
  std::vector<zazi::Waker> wake;
  {
    std::lock_guard lock(mutex_);
    // A turn dropped before it came ends out of order; the ones after it wait only for the others.
    ended_later_.insert(turn);
    while (ended_later_.erase(ended_ + 1) > 0) ++ended_;
    wake.swap(waiting_);
  }
  // Woken after the lock is released, since a waiter polled again calls ready, which takes the
  // same mutex. All are woken; those whose turn has not come register again.
  for (auto& w : wake) w.wake();
}

namespace {

// The coroutine keeps the shared pointer, so the raw pointer in the poll function stays valid
// while it waits.
zazi::Future<void> wait_turn(std::shared_ptr<SubsectionTurns> turns, std::uint64_t turn) {
  SubsectionTurns* raw = turns.get();
  auto ready = zazi::poll_fn([raw, turn](const zazi::Waker& waker) -> bool { return raw->ready(turn, waker); });
  co_await ready;
}

}  // namespace

zazi::Future<void> SubsectionTurn::wait() const { return wait_turn(turns_, turn_); }

SubsectionTurn ask_subsection_turn(const zazi::App& app, const zazi::Entity<ProviderSubsectionState>& state) {
  std::shared_ptr<SubsectionTurns> turns = state.read(app).turns;
  // The number is taken here and not at wait, so the order of these calls decides the order of the
  // chains.
  const std::uint64_t turn = turns->ask();
  return SubsectionTurn(std::move(turns), turn);
}

bool is_valid_api_base(std::string_view text) {
  std::size_t colon = text.find("://");
  if (colon == std::string_view::npos) return false;
  std::string scheme(text.substr(0, colon));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != "http" && scheme != "https") return false;
  return http_client::Request::build("GET", text).has_value();
}

}  // namespace tovana_ai_chat
