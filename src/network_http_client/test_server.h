#pragma once
// Loopback servers for the HTTP client's tests and benchmark (never linked into the program).
//   LoopbackServer   a cpp-httplib server (plain or TLS) on 127.0.0.1 and a free port;
//   RawServer        a bare socket that accepts, records the request and then does as told
//                    (stall without answering, or answer a fixed byte string).
// Link PkgConfig::CPP_HTTPLIB (it brings the TLS define the header needs).
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace network_http_client::testing {

inline std::string tls_fixture(const char* name) { return std::string(TOVANA_SOURCE_DIR) + "/tests/fixtures/tls/" + name; }

class LoopbackServer {
 public:
  explicit LoopbackServer(bool tls = false) {
    if (tls) {
      server_ = std::make_unique<httplib::SSLServer>(tls_fixture("server.pem").c_str(), tls_fixture("server.key").c_str());
    } else {
      server_ = std::make_unique<httplib::Server>();
    }
    tls_ = tls;
    // Small replies go out at once (no waiting on the peer's delayed ACK), and one connection
    // serves a long run of sequential requests.
    server_->set_tcp_nodelay(true);
    server_->set_keep_alive_max_count(100000);
  }
  ~LoopbackServer() { stop(); }

  httplib::Server& server() { return *server_; }
  void start() {
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void stop() {
    if (thread_.joinable()) {
      server_->stop();
      thread_.join();
    }
  }
  int port() const { return port_; }
  std::string url(const std::string& path) const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  bool tls_ = false;
};

class RawServer {
 public:
  // `reply` empty: never answer; keep the connection until the client closes it.
  explicit RawServer(std::string reply = {}) : reply_(std::move(reply)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 8);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~RawServer() {
    stopping_ = true;
    thread_.join();
    ::close(fd_);
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  bool received_request() const { return received_.load(); }
  bool client_closed() const { return closed_.load(); }
  std::string request() const {
    std::lock_guard lock(mutex_);
    return request_;
  }

 private:
  void serve() {
    while (!stopping_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      int client = ::accept(fd_, nullptr, nullptr);
      if (client < 0) continue;
      handle(client);
      ::close(client);
    }
  }
  void handle(int client) {
    char buffer[4096];
    while (!stopping_) {
      pollfd p{client, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) {
        closed_ = true;
        return;
      }
      {
        std::lock_guard lock(mutex_);
        request_.append(buffer, static_cast<std::size_t>(n));
        if (request_.find("\r\n\r\n") != std::string::npos) received_ = true;
      }
      if (received_ && !reply_.empty()) {
        ::send(client, reply_.data(), reply_.size(), MSG_NOSIGNAL);
        reply_.clear();
      }
    }
  }

  int fd_ = -1;
  int port_ = 0;
  std::string reply_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> received_{false};
  std::atomic<bool> closed_{false};
  mutable std::mutex mutex_;
  std::string request_;
};

}  // namespace network_http_client::testing
