#pragma once
// NetworkHttpClient: the HttpClient that talks to servers, over libcurl's multi interface. A send
// future may be polled on any thread. A thread that may wait on sockets (http_client/io_wait.h: the
// runtime's workers) runs the transfers itself while nobody else does, so a quick exchange costs no
// hand-off; everything else is run by a transfer thread of the client's own, summoned when needed.
// HTTP/1.1 and HTTP/2, TLS against the system roots, proxies from the environment (as the client
// is made, when one proxy holds for http and https alike; else at each transfer), no compressed
// encodings requested, connections pooled across requests.
//
// Time limits: connecting and receiving the response head must finish within `time_limit` of the
// start; a body read whole must be complete by then too; a body marked streamed
// (Extensions::streamed_response) fails only when no byte arrives for `time_limit`.
// Redirects: RedirectRule never / count / always (100); without a rule, 10. Only http and https.
// Dropping the send future after its first poll, or the response body before its end, aborts the
// transfer. Error texts show URLs without their query strings.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http_client/http_client.h"

namespace network_http_client {

inline constexpr std::string_view kDefaultUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/136.0.0.0 "
    "Safari/537.36";

// Bytes libcurl receives per socket read (CURLOPT_BUFFERSIZE): its own default, one write callback
// per read, so a pause holds back no more than one piece.
inline constexpr long kReceiveBuffer = 16 * 1024;

struct Options {
  std::chrono::milliseconds time_limit{60'000};
  std::string user_agent{kDefaultUserAgent};
  // Tests only: trust the certificates of this PEM file instead of the system roots.
  std::optional<std::string> ca_file;
  // Tests only: names answered without asking the resolver ("host:port:address" entries).
  std::vector<std::string> resolve;
};

class Engine;

class NetworkHttpClient final : public http_client::HttpClient {
 public:
  // Fatal "HTTP client should be initialized" when libcurl cannot be set up.
  static std::shared_ptr<NetworkHttpClient> create(Options options = {});
  ~NetworkHttpClient() override;

  std::string_view type_name() const override { return "network_http_client::network_http_client::NetworkHttpClient"; }
  http_client::ResponseFuture send(http_client::Request request) const override;

  // Transfers in progress (tests).
  std::size_t active_transfers() const;
  // Tests: how often the transfer thread took over the transfers, whether it rests (no turn
  // running or wanted, the last one's heap noted), and whether a polling thread runs them now.
  std::size_t transfer_thread_turns() const;
  bool transfer_thread_at_rest() const;
  bool driven_by_polling_thread() const;
  // Tests: transfers paused because their reader fell behind.
  std::size_t paused_transfers() const;
  // Tests: the bytes the buffers kept from ended transfers for the next ones hold.
  std::size_t spare_inbox_bytes() const;
  // Tests: the transfer handles made so far (ended ones are kept for the next transfers).
  std::size_t handles_made() const;

 private:
  explicit NetworkHttpClient(std::shared_ptr<Engine> engine) : engine_(std::move(engine)) {}
  std::shared_ptr<Engine> engine_;
};

// `network_http_client_new`: the client with the default options.
std::shared_ptr<NetworkHttpClient> network_http_client_new();

}  // namespace network_http_client
