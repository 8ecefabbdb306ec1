#pragma once
// Forming and sending one vendor request through a provider's HttpClient: a URL that does not
// parse, or a header value that could not stand in a request (a control character in a key), fails
// before anything is sent, with the HTTP layer's text; so does a provider without a client.
#include <string>

#include "ai/provider/http_client_fwd.h"
#include "http_client/http_client.h"

namespace ai {

// `method` to `url` with `headers` in order and `body` as a bytes body (none when empty and
// `method` is GET).
zazi::Future<http_client::ResponseResult> vendor_send(HttpClientHandle client, std::string method, std::string url,
                                                      http_client::Headers headers, std::string body);

// POST with "Content-Type": content_type first, then `headers`.
zazi::Future<http_client::ResponseResult> vendor_post(HttpClientHandle client, std::string url,
                                                      std::string content_type, http_client::Headers headers,
                                                      std::string body);

}  // namespace ai
