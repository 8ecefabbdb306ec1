#pragma once
// PublicAI, labelled by its web domain name. It may start with a default key taken from the
// environment at start-up (TOVANA_PUBLICAI_API_KEY); no key is built into the program.
#include <string_view>
#include <vector>

#include "ai/provider/provider_record.h"

namespace ai {

inline constexpr std::string_view kPublicAICoLabel = "publicai.co";
inline constexpr std::string_view kPublicAICoDefaultKeyVariable = "TOVANA_PUBLICAI_API_KEY";

struct PublicAICoProvider : HttpProviderRecord {
  std::vector<ProviderModel> models;  // the last fetched list, empty until a fetch succeeded
};

// `default_api_key` is the key the provider starts with (absent: none).
PublicAICoProvider publicai_co_provider(HttpClientHandle http_client, std::optional<SharedString> default_api_key);
// The start-up form: the default key from TOVANA_PUBLICAI_API_KEY when it is set and not empty.
PublicAICoProvider publicai_co_provider(HttpClientHandle http_client);

const ProviderModel& publicai_co_remote_models_placeholder();

}  // namespace ai
