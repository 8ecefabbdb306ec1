/*
 * Carries one vendor request from loose strings to an awaited reply. vendor_post only adds its
 * content type and then takes the same path as vendor_send, so the checks ahead of the send hold
 * for both.
 */
#include "ai/provider/vendor_post.h"

#include "http_client/http_client.h"

namespace ai {

zazi::Future<http_client::ResponseResult> vendor_send(HttpClientHandle client, std::string method, std::string url,
                                                      http_client::Headers headers, std::string body) {
  if (!client) co_return tl::unexpected(http_client::Error("http client is not provided"));
  auto request = http_client::Request::build(std::move(method), url);
  if (!request) co_return tl::unexpected(std::move(request.error()));
  if (auto checked = http_client::check_headers(headers); !checked) co_return tl::unexpected(std::move(checked.error()));
  request->headers = std::move(headers);
  // An empty POST still gets a bytes body of length zero, and only an empty GET goes without one.
  // The method is read back from the request because `method` was moved into it above.
  if (!body.empty() || request->method != "GET") request->body = http_client::AsyncBody::from_bytes(std::move(body));
  auto sending = client->send(std::move(*request));
  co_return co_await sending;
}

zazi::Future<http_client::ResponseResult> vendor_post(HttpClientHandle client, std::string url,
                                                      std::string content_type, http_client::Headers headers,
                                                      std::string body) {
  headers.insert(headers.begin(), {"Content-Type", std::move(content_type)});
  auto sending = vendor_send(std::move(client), "POST", std::move(url), std::move(headers), std::move(body));
  co_return co_await sending;
}

}  // namespace ai
