#pragma once
// The fields every vendor record carries. The catalogue fills id, name and description with static
// texts that never change; api_base, api_key and the fetched model lists change through the
// provider's entity on the main thread.
#include <optional>

#include "ai/provider/http_client_fwd.h"
#include "ai/provider/provider_model.h"
#include "xstd/shared_string.h"

namespace ai {

struct ProviderRecord {
  SharedString id;
  SharedString name;
  SharedString description;
  SharedString api_base;
  std::optional<SharedString> api_key;
};

// A vendor reached through the application's shared HTTP client.
struct HttpProviderRecord : ProviderRecord {
  HttpClientHandle http_client;
};

}  // namespace ai
