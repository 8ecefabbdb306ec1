/*
 * Gives callers one set of functions over both kinds of model row, so they need not look at the
 * variant themselves. Reads of shared fields go through visit_model, language-only questions go
 * through the language() pointer, and the debug renderings build their text field by field from
 * the small append helpers.
 */
#include "ai/provider/provider_model.h"

#include "ai/debug_text.h"

namespace ai {

std::string_view modality_name(Modality modality) {
  switch (modality) {
    case Modality::Text: return "Text";
    case Modality::Image: return "Image";
    case Modality::Audio: return "Audio";
  }
  // Reached only by a value outside the enumerators, which then reads as "Text".
  return "Text";
}

namespace {

// The member callable is compiled for both row types, so it can name only fields they share.
// decltype(auto) at both levels passes a returned reference through; plain auto would copy the
// field and leave the accessors below returning references to temporaries.
template <class M>
decltype(auto) visit_model(const ProviderModel& model, M&& member) {
  return std::visit([&](const auto& m) -> decltype(auto) { return member(m); }, model.value());
}

// Two entries give "[Text, Image]" and an empty list gives "[]".
void append_modalities(std::string& out, const std::vector<Modality>& modalities) {
  out.push_back('[');
  for (std::size_t i = 0; i < modalities.size(); ++i) {
    if (i) out.append(", ");
    out.append(modality_name(modalities[i]));
  }
  out.push_back(']');
}

void append_bool(std::string& out, bool b) { out.append(b ? "true" : "false"); }

}  // namespace

// The reference points into the row, so it ends with the row. With a temporary list, as in
// model_id(provider_models(p)[0]), it is good only until the end of that full expression.
const SharedString& model_id(const ProviderModel& model) noexcept {
  return visit_model(model, [](const auto& m) -> const SharedString& { return m.id; });
}
const SharedString& model_name(const ProviderModel& model) noexcept {
  return visit_model(model, [](const auto& m) -> const SharedString& { return m.name; });
}
const std::optional<SharedString>& model_description(const ProviderModel& model) noexcept {
  return visit_model(model, [](const auto& m) -> const std::optional<SharedString>& { return m.description; });
}
const std::vector<Modality>& model_input_modalities(const ProviderModel& model) noexcept {
  return visit_model(model, [](const auto& m) -> const std::vector<Modality>& { return m.input_modalities; });
}
const std::vector<Modality>& model_output_modalities(const ProviderModel& model) noexcept {
  return visit_model(model, [](const auto& m) -> const std::vector<Modality>& { return m.output_modalities; });
}
bool model_is_enabled(const ProviderModel& model) noexcept {
  return visit_model(model, [](const auto& m) { return m.is_enabled; });
}
void set_model_enabled(ProviderModel& model, bool is_enabled) noexcept {
  // Visits directly because visit_model hands out const rows.
  std::visit([&](auto& m) { m.is_enabled = is_enabled; }, model.value());
}
bool model_is_reasoning_supported(const ProviderModel& model) noexcept {
  const LanguageModel* language = model.language();
  return language != nullptr && language->is_reasoning_supported;
}
const LanguageModel* model_as_language_model(const ProviderModel& model) noexcept { return model.language(); }

// This and the next three builders take the row by value and return it, so the caller's row stays
// as it was unless it is moved in, and calls can be nested to set several fields.
LanguageModel language_model_with_reasoning_supported(LanguageModel model, bool value) {
  model.is_reasoning_supported = value;
  return model;
}
LanguageModel language_model_with_enabled(LanguageModel model, bool value) {
  model.is_enabled = value;
  return model;
}
LanguageModel language_model_with_input_modalities(LanguageModel model, std::vector<Modality> value) {
  model.input_modalities = std::move(value);
  return model;
}
LanguageModel language_model_with_output_modalities(LanguageModel model, std::vector<Modality> value) {
  model.output_modalities = std::move(value);
  return model;
}

// Fields appear in declaration order, which is why is_enabled comes last here but directly after
// description in the image rendering. A field added to the struct must be added here by hand,
// unlike in the defaulted comparison.
std::string to_debug_string(const LanguageModel& m) {
  std::string out = "LanguageModel { id: ";
  append_debug_quoted(out, m.id.view());
  out.append(", name: ");
  append_debug_quoted(out, m.name.view());
  out.append(", description: ");
  append_debug_optional(out, m.description);
  out.append(", max_token_count: ").append(std::to_string(m.max_token_count));
  out.append(", max_output_token_count: ").append(std::to_string(m.max_output_token_count));
  out.append(", input_modalities: ");
  append_modalities(out, m.input_modalities);
  out.append(", output_modalities: ");
  append_modalities(out, m.output_modalities);
  out.append(", is_reasoning_supported: ");
  append_bool(out, m.is_reasoning_supported);
  out.append(", is_top_k_supported: ");
  append_bool(out, m.is_top_k_supported);
  out.append(", is_enabled: ");
  append_bool(out, m.is_enabled);
  out.append(" }");
  return out;
}

std::string to_debug_string(const ImageModel& m) {
  std::string out = "ImageModel { id: ";
  append_debug_quoted(out, m.id.view());
  out.append(", name: ");
  append_debug_quoted(out, m.name.view());
  out.append(", description: ");
  append_debug_optional(out, m.description);
  out.append(", is_enabled: ");
  append_bool(out, m.is_enabled);
  out.append(", input_modalities: ");
  append_modalities(out, m.input_modalities);
  out.append(", output_modalities: ");
  append_modalities(out, m.output_modalities);
  out.append(" }");
  return out;
}

std::string to_debug_string(const ProviderModel& model) {
  if (const LanguageModel* language = model.language()) return "Language(" + to_debug_string(*language) + ")";
  // The dereference relies on the variant having just two alternatives: a row that is not a
  // language model must be an image model. A third alternative would make image() null here.
  return "Image(" + to_debug_string(*model.image()) + ")";
}

}  // namespace ai
