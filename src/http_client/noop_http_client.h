#pragma once
// The client installed before the network one: every request fails with "http client is not
// provided", nothing is sent.
#include "http_client/http_client.h"

namespace http_client {

class NoopHttpClient final : public HttpClient {
 public:
  std::string_view type_name() const override { return "http_client::noop_http_client::NoopHttpClient"; }
  ResponseFuture send(Request request) const override;
};

}  // namespace http_client
