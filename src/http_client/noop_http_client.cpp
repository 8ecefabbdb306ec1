#include "http_client/noop_http_client.h"

namespace http_client {

// Here rather than beside the client's URL parsing: a program whose App holds only this client
// then links no libcurl.
ResponseFuture failed_response(Error error) { co_return tl::unexpected(std::move(error)); }

ResponseFuture NoopHttpClient::send(Request request) const {
  { Request released = std::move(request); }
  return failed_response(Error("http client is not provided"));
}

}  // namespace http_client
