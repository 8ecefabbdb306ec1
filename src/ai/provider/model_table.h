#pragma once
// The built-in model enumerations: each member has a fixed text form (the id a thread stores) and one
// row of its vendor's table. An enumeration is described once by a ModelTable specialisation; the text
// form, parsing, iteration and row building are written here once for all of them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "ai/parse_error.h"
#include "ai/provider/provider_model.h"

namespace ai {

// A modality list of a table row, at most two entries.
struct Modalities {
  std::uint8_t count = 0;
  std::array<Modality, 2> items{};

  std::vector<Modality> to_vector() const { return {items.begin(), items.begin() + count}; }
};

inline constexpr Modalities kNoModalities{0, {}};
inline constexpr Modalities kTextOnly{1, {Modality::Text}};
inline constexpr Modalities kImageOnly{1, {Modality::Image}};
inline constexpr Modalities kTextImage{2, {Modality::Text, Modality::Image}};

struct ModelRow {
  std::string_view text;  // the member's text form, the row's id
  std::string_view name;
  std::uint64_t max_token_count = 0;
  std::uint64_t max_output_token_count = 0;
  Modalities input;
  Modalities output;
  bool is_reasoning_supported = false;
};

// Specialised per enumeration: `static constexpr std::array<ModelRow, N> rows` in member order, and
// `static constexpr bool parsable`.
template <class E>
struct ModelTable;

template <class E>
concept ModelEnum = requires {
  ModelTable<E>::rows;
  ModelTable<E>::parsable;
};

template <ModelEnum E>
constexpr const ModelRow& model_row(E member) {
  return ModelTable<E>::rows[static_cast<std::size_t>(member)];
}

template <ModelEnum E>
constexpr std::string_view model_text(E member) {
  return model_row(member).text;
}

// All members, first to last.
template <ModelEnum E>
constexpr auto model_members() {
  std::array<E, ModelTable<E>::rows.size()> members{};
  for (std::size_t i = 0; i < members.size(); ++i) members[i] = static_cast<E>(i);
  return members;
}

// Exact, case-sensitive match against every member's text form.
template <ModelEnum E>
  requires(ModelTable<E>::parsable)
tl::expected<E, ParseError> parse_model(std::string_view text) {
  const auto& rows = ModelTable<E>::rows;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].text == text) return static_cast<E>(i);
  }
  return tl::unexpected(ParseError{});
}

// Rows as the builders make them: static texts, no description, nothing enabled, no top-k.
LanguageModel language_model_from_row(const ModelRow& row);
ImageModel image_model_from_row(const ModelRow& row);

template <ModelEnum E>
std::vector<ProviderModel> language_models_of(std::size_t first, std::size_t count) {
  std::vector<ProviderModel> out;
  out.reserve(count);
  for (std::size_t i = first; i < first + count; ++i) out.emplace_back(language_model_from_row(ModelTable<E>::rows[i]));
  return out;
}

template <ModelEnum E>
std::vector<ProviderModel> image_models_of(std::size_t first, std::size_t count) {
  std::vector<ProviderModel> out;
  out.reserve(count);
  for (std::size_t i = first; i < first + count; ++i) out.emplace_back(image_model_from_row(ModelTable<E>::rows[i]));
  return out;
}

}  // namespace ai
