#pragma once
// The handle through which the Ollama provider reaches its server: the server's base address and
// the HTTP transport (connection pool) its requests go through. Copies keep their own base and
// share the transport, so a provider copy on the I/O runtime talks through the same connections.
// The generation and model-list requests are built on top of this handle.
#include <string_view>

#include "ai/provider/http_client_fwd.h"
#include "xstd/shared_string.h"

namespace ai {

class OllamaClient {
 public:
  static constexpr std::string_view kDefaultBase = "http://localhost:11434";

  // The local server on its default port.
  OllamaClient() noexcept : base_url_(xstd::SharedString::from_static(kDefaultBase)) {}
  OllamaClient(xstd::SharedString base_url, HttpClientHandle transport) noexcept
      : base_url_(std::move(base_url)), transport_(std::move(transport)) {}

  const xstd::SharedString& base_url() const noexcept { return base_url_; }
  // May be null until a transport is installed with with_transport.
  const HttpClientHandle& transport() const noexcept { return transport_; }

  // A client for another server; the transport is kept.
  OllamaClient with_base_url(xstd::SharedString base_url) const { return OllamaClient(std::move(base_url), transport_); }
  OllamaClient with_transport(HttpClientHandle transport) const { return OllamaClient(base_url_, std::move(transport)); }

 private:
  xstd::SharedString base_url_;
  HttpClientHandle transport_;
};

}  // namespace ai
