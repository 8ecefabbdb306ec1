#pragma once
// What the AI Providers section does with one provider, apart from drawing it: the subsection's
// state, the key field's rule, and the Save and Reset chains (save_provider_subsection.h,
// reset_provider_subsection.h). The section's view creates the text fields and hands them in through
// SubsectionField, so none of this depends on how a field is drawn.
//
// Rules kept by the chains:
//   - a key goes only to the keychain, never to a file; the provider holds it only once its
//     credential is written, and loses it only once the credential is deleted;
//   - Save writes no key while the provider holds one (the field then shows kApiKeyStoredText),
//     when the field's text is blank, or when it is the text last put there by the program;
//   - only Reset deletes a key; a key that was not stored counts as deleted;
//   - Save and Reset of one subsection run one after the other, as the user asked for them;
//   - the status turns Completed or Failed only after the awaited result, and back to Ready
//     kStatusMarkDuration later; a failure also shows its toast in the settings window;
//   - a base is checked before it is set; a set or reset base notifies the provider, so the
//     configuration file is written, and the model list is fetched from the new base.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "ai/provider/provider.h"
#include "tovana_ai_chat/app_state/app_state.h"
#include "xstd/type_name.h"
#include "zazi/app/app.h"
#include "zazi/future/future.h"

namespace tovana_ai_chat {

enum class SubsectionStatus : std::uint8_t { Ready = 0, Awaiting = 1, Completed = 2, Failed = 3 };
std::string_view subsection_status_name(SubsectionStatus status);

inline constexpr std::string_view kApiKeyStoredText = "Your API key is securely stored in your keychain.";
inline constexpr std::string_view kInvalidApiBaseText = "API base should be a valid URL";
inline constexpr std::string_view kSaveApiKeyFailedText = "Unable to save the API key";
inline constexpr std::string_view kDeleteApiKeyFailedText = "Unable to delete the API key";
inline constexpr std::string_view kApiBasePlaceholder = "API base";
inline constexpr std::string_view kApiKeyPlaceholder = "API key";
// How long the check mark or the failure mark stays.
inline constexpr std::chrono::seconds kStatusMarkDuration{3};
inline constexpr std::string_view kSubsectionTarget = "tovana_ui::xsettings::ai_providers_section::xsubsection";

// The section's providers, in this order; a provider that neither needs a key nor is local would
// get no subsection.
inline constexpr ai::ProviderKind kAIProvidersSectionOrder[] = {
    ai::ProviderKind::OpenAI,     ai::ProviderKind::HuggingFace, ai::ProviderKind::Stability,
    ai::ProviderKind::OpenRouter, ai::ProviderKind::Anthropic,   ai::ProviderKind::GoogleAI,
    ai::ProviderKind::PublicAICo, ai::ProviderKind::XAI,         ai::ProviderKind::Vercel,
    ai::ProviderKind::LMStudio,   ai::ProviderKind::Ollama,
};

// Save and Reset of one subsection run one at a time, in the order they were asked for, so the
// last one the user took decides what the keychain and the provider end with. A turn is asked for
// at the click and ends when its chain ends (or is dropped).
class SubsectionTurns {
 public:
  std::uint64_t ask();
  // Ready once every earlier turn has ended.
  bool ready(std::uint64_t turn, const zazi::Waker& waker);
  void end(std::uint64_t turn);

 private:
  std::mutex mutex_;
  std::uint64_t asked_ = 0;
  std::uint64_t ended_ = 0;  // every turn up to this one has ended
  std::set<std::uint64_t> ended_later_;
  std::vector<zazi::Waker> waiting_;
};

// A chain's turn: awaited before it touches anything, ended when the chain lets it go.
class SubsectionTurn {
 public:
  SubsectionTurn(std::shared_ptr<SubsectionTurns> turns, std::uint64_t turn) : turns_(std::move(turns)), turn_(turn) {}
  SubsectionTurn(SubsectionTurn&& other) noexcept : turns_(std::move(other.turns_)), turn_(other.turn_) {}
  SubsectionTurn& operator=(SubsectionTurn&&) = delete;
  ~SubsectionTurn() {
    if (turns_) turns_->end(turn_);
  }
  // Completes once the turn has come.
  zazi::Future<void> wait() const;

 private:
  std::shared_ptr<SubsectionTurns> turns_;
  std::uint64_t turn_;
};

// The subsection's own state, one entity per subsection; the view draws the mark from `status`.
struct ProviderSubsectionState {
  SubsectionStatus status = SubsectionStatus::Ready;
  // Counts the marks started: a mark ends (back to Ready) only while it is still the newest.
  std::uint64_t mark = 0;
  // The text the program last put into the key field (the stored-key sentence, or empty after a
  // Reset); the user has not changed the field while it still holds it.
  std::optional<std::string> key_text_set;
  std::shared_ptr<SubsectionTurns> turns = std::make_shared<SubsectionTurns>();
};

// The next turn of the subsection's Save and Reset chains.
SubsectionTurn ask_subsection_turn(const zazi::App& app, const zazi::Entity<ProviderSubsectionState>& state);

// A text field as the chains see it: its current text, and setting it.
struct SubsectionField {
  std::function<std::string(const zazi::App&)> text;
  std::function<void(zazi::App&, std::string)> set_text;
};

struct ProviderSubsection {
  zazi::Entity<ai::Provider> provider;
  zazi::Entity<ProviderSubsectionState> state;
  std::optional<SubsectionField> api_base_field;  // local servers only
  std::optional<SubsectionField> api_key_field;   // providers that need a key only
};

// The providers of `app_state` that get a subsection, in kAIProvidersSectionOrder.
std::vector<zazi::Entity<ai::Provider>> ai_providers_section_providers(const zazi::App& app, const AppState& app_state);

// A subsection for `provider` over the fields the view made for it: the base field gets the
// provider's base as its first text. Fields the provider does not have are dropped.
ProviderSubsection new_provider_subsection(zazi::App& app, const zazi::Entity<ai::Provider>& provider,
                                           std::optional<SubsectionField> api_base_field,
                                           std::optional<SubsectionField> api_key_field);

// The key field at every frame: while the provider holds a key the field shows kApiKeyStoredText
// (the key itself never enters it) and the answer is true, meaning disabled; otherwise it keeps its
// text and the answer is false.
bool sync_api_key_field(zazi::App& app, const ProviderSubsection& subsection);

// Puts `text` into the key field as the program's own text.
void set_api_key_field_text(zazi::App& app, const ProviderSubsection& subsection, std::string text);

// Sets the status and, for Completed and Failed, starts its mark: back to Ready after
// kStatusMarkDuration unless a newer status was set meanwhile. Notifies the state.
void set_subsection_status(zazi::App& app, const zazi::Entity<ProviderSubsectionState>& state, SubsectionStatus status);

// The end of a chain: Completed or Failed by `outcome`, which is handed back; an App that is gone
// is the error instead.
tl::expected<void, zazi::Error> mark_outcome(zazi::AsyncApp& app, const zazi::Entity<ProviderSubsectionState>& state,
                                             tl::expected<void, zazi::Error> outcome);

// A text that parses as an absolute http or https URL with a host.
bool is_valid_api_base(std::string_view text);

}  // namespace tovana_ai_chat

XSTD_TYPE_NAME(tovana_ai_chat::ProviderSubsectionState,
               "tovana_ui::xsettings::ai_providers_section::xsubsection::ProviderSubsectionState");
