#include "http_client/noop_http_client.h"

namespace http_client {

ResponseFuture NoopHttpClient::send(Request request) const {
  { Request released = std::move(request); }
  return failed_response(Error("http client is not provided"));
}

}  // namespace http_client
