#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "ai/provider/provider_record.h"

namespace ai {

struct XAIProvider : HttpProviderRecord {
  std::vector<ProviderModel> models;  // the built-in table, never changed
};

XAIProvider x_ai_provider(HttpClientHandle http_client);

}  // namespace ai
