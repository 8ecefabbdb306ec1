#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "ai/provider/provider_record.h"

namespace ai {

struct OpenRouterProvider : HttpProviderRecord {
  std::vector<ProviderModel> models;  // the last fetched list, empty until a fetch succeeded
};

OpenRouterProvider open_router_provider(HttpClientHandle http_client);

// The single disabled row offered while no usable list is there; built once, handed out as copies.
const ProviderModel& open_router_remote_models_placeholder();

}  // namespace ai
