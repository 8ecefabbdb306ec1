#pragma once
// One entry of OpenRouter's model list ("/api/v1/models"). Only "id" and "name" are used; the rest is
// checked and dropped. One bad entry fails the whole list.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "xjson/decode.h"
#include "xstd/shared_string.h"

namespace ai::open_router {

struct ModelArchitecture {
  std::vector<xstd::SharedString> input_modalities;  // missing: empty; null is an error

  static tl::expected<ModelArchitecture, xjson::Error> decode_json(const xjson::Value& v);
  friend bool operator==(const ModelArchitecture&, const ModelArchitecture&) = default;
};

struct Model {
  xstd::SharedString id;
  xstd::SharedString name;
  std::int64_t created = 0;
  xstd::SharedString description;
  std::optional<std::uint64_t> context_length;         // missing or null: absent
  std::vector<xstd::SharedString> supported_parameters;  // missing: empty; null is an error
  std::optional<ModelArchitecture> architecture;       // missing or null: absent

  static tl::expected<Model, xjson::Error> decode_json(const xjson::Value& v);
  friend bool operator==(const Model&, const Model&) = default;
};

// The entries of the reply's "data", in order.
tl::expected<std::vector<Model>, xjson::Error> decode_open_router_models(std::string_view body);

}  // namespace ai::open_router
