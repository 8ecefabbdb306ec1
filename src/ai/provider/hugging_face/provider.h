#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "ai/provider/provider_record.h"

namespace ai {

struct HuggingFaceProvider : HttpProviderRecord {
  std::vector<ProviderModel> models;  // the built-in table, never changed
};

HuggingFaceProvider hugging_face_provider(HttpClientHandle http_client);

}  // namespace ai
