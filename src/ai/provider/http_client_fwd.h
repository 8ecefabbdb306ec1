#pragma once
// The HTTP client types the provider layer holds but never looks into here; their definitions belong
// to the HTTP client library.
#include <memory>

namespace http_client {
class HttpClient;
class AsyncBody;
}  // namespace http_client

namespace ai {

// The application's one HTTP client, shared by every provider and every copy of one.
using HttpClientHandle = std::shared_ptr<http_client::HttpClient>;

}  // namespace ai
