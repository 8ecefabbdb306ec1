/*
 * Defines the two kinds of model row and the ProviderModel variant that lets one list hold both.
 * Free functions read or change the fields the kinds share, while language() and image() give
 * access to what is specific to one. Rows are plain values: copying one copies its modality lists,
 * and comparing two compares their full contents.
 */
#pragma once
// One entry of a provider's model list: a language model for chat or an image model.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "xstd/shared_string.h"
#include "xstd/type_name.h"

namespace ai {

using xstd::SharedString;

// A new value also needs a case in modality_name, which otherwise renders it as "Text".
enum class Modality : std::uint8_t { Text, Image, Audio };

std::string_view modality_name(Modality modality);  // "Text", "Image", "Audio"

// A default-built row has zero token counts, no modalities and all flags off, so whoever fills it
// must also set is_enabled for the row to count as enabled.
struct LanguageModel {
  SharedString id;
  SharedString name;
  std::optional<SharedString> description;
  std::uint64_t max_token_count = 0;
  std::uint64_t max_output_token_count = 0;
  std::vector<Modality> input_modalities;
  std::vector<Modality> output_modalities;
  bool is_reasoning_supported = false;
  bool is_top_k_supported = false;
  bool is_enabled = false;

  // Compares every field, is_enabled included, so the same model switched on and switched off is
  // unequal. Code looking for a model should compare ids.
  friend bool operator==(const LanguageModel&, const LanguageModel&) = default;
};

// Has no token counts and no reasoning or top-k flags, so code handling both kinds cannot read
// those through a shared visitor.
struct ImageModel {
  SharedString id;
  SharedString name;
  std::optional<SharedString> description;
  bool is_enabled = false;
  std::vector<Modality> input_modalities;
  std::vector<Modality> output_modalities;

  friend bool operator==(const ImageModel&, const ImageModel&) = default;
};

// The constructors convert implicitly, so a LanguageModel can be put straight into a list of rows,
// as in set_provider_fetched_models(p, {m}).
class ProviderModel {
 public:
  ProviderModel(LanguageModel model) : value_(std::move(model)) {}  // NOLINT: a row is either kind
  ProviderModel(ImageModel model) : value_(std::move(model)) {}     // NOLINT

  // The index tests here and in is_image depend on the order of the variant's alternatives;
  // swapping them would invert both answers.
  bool is_language() const noexcept { return value_.index() == 0; }
  bool is_image() const noexcept { return value_.index() == 1; }
  // Null for the other kind. The pointer aims into this row and is invalid once the row is
  // destroyed or given the other kind.
  const LanguageModel* language() const noexcept { return std::get_if<LanguageModel>(&value_); }
  LanguageModel* language() noexcept { return std::get_if<LanguageModel>(&value_); }
  const ImageModel* image() const noexcept { return std::get_if<ImageModel>(&value_); }
  ImageModel* image() noexcept { return std::get_if<ImageModel>(&value_); }
  const std::variant<LanguageModel, ImageModel>& value() const noexcept { return value_; }
  std::variant<LanguageModel, ImageModel>& value() noexcept { return value_; }

  // Rows of different kinds are unequal even when their ids and names agree.
  friend bool operator==(const ProviderModel&, const ProviderModel&) = default;

 private:
  std::variant<LanguageModel, ImageModel> value_;
};

// Row queries, either kind.
const SharedString& model_id(const ProviderModel& model) noexcept;
const SharedString& model_name(const ProviderModel& model) noexcept;
const std::optional<SharedString>& model_description(const ProviderModel& model) noexcept;
const std::vector<Modality>& model_input_modalities(const ProviderModel& model) noexcept;
const std::vector<Modality>& model_output_modalities(const ProviderModel& model) noexcept;
bool model_is_enabled(const ProviderModel& model) noexcept;
// Changes the given row only; a list obtained from provider_models is a copy, so the provider
// itself does not see it.
void set_model_enabled(ProviderModel& model, bool is_enabled) noexcept;
// False for an image row.
bool model_is_reasoning_supported(const ProviderModel& model) noexcept;
// Null for an image row.
const LanguageModel* model_as_language_model(const ProviderModel& model) noexcept;

// Builders used when rows are made from fetched records: each replaces one field.
LanguageModel language_model_with_reasoning_supported(LanguageModel model, bool value);
LanguageModel language_model_with_enabled(LanguageModel model, bool value);
LanguageModel language_model_with_input_modalities(LanguageModel model, std::vector<Modality> value);
LanguageModel language_model_with_output_modalities(LanguageModel model, std::vector<Modality> value);

// Debug renderings: `LanguageModel { id: "gpt-5", ... }`, `Image(ImageModel { ... })`.
std::string to_debug_string(const LanguageModel& model);
std::string to_debug_string(const ImageModel& model);
// Wraps the rendering of the held kind in "Language(...)" or "Image(...)".
std::string to_debug_string(const ProviderModel& model);

}  // namespace ai

XSTD_TYPE_NAME(ai::ProviderModel, "ai::provider::provider_model::ProviderModel");
