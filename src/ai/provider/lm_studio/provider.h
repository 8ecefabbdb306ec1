#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "ai/provider/provider_record.h"

namespace ai {

struct LMStudioProvider : HttpProviderRecord {
  std::optional<std::vector<ProviderModel>> models;  // absent until a fetch succeeded
};

LMStudioProvider lm_studio_provider(HttpClientHandle http_client);

// The single disabled row offered while no usable list is there; built once, handed out as copies.
const ProviderModel& lm_studio_remote_models_placeholder();

inline constexpr std::string_view kLMStudioDefaultApiBase = "http://localhost:1234";

}  // namespace ai
