#pragma once
// A loopback TCP server whose one handler writes whatever bytes it likes, for replies no HTTP
// server library sends: a connection dropped mid-body, a server that never answers.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tovana_ai_chat::testing {

class RawServer {
 public:
  explicit RawServer(std::function<void(int fd)> handler) : handler_(std::move(handler)) {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // The port stays zero, so the kernel picks a free one, which getsockname reads back below.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listen_, 8);
    socklen_t len = sizeof addr;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] {
      for (;;) {
        int fd = ::accept(listen_, nullptr, nullptr);
        if (fd < 0 || stop_) {
          if (fd >= 0) ::close(fd);
          return;
        }
        workers_.emplace_back([this, fd] {
          read_request(fd);
          handler_(fd);
          ::close(fd);
        });
      }
    });
  }
  ~RawServer() {
    stop_ = true;
    ::shutdown(listen_, SHUT_RDWR);
    ::close(listen_);
    // The accept thread appends to workers_, so it must have ended before the loop below walks the
    // vector.
    thread_.join();
    for (auto& w : workers_) w.join();
  }
  std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // A handler that holds its connection open can poll this flag to learn when to return; otherwise
  // the destructor waits on its worker.
  std::atomic<bool>& stopping() { return stop_; }

  static void send_all(int fd, const std::string& s) { (void)::send(fd, s.data(), s.size(), MSG_NOSIGNAL); }
  // "hello" becomes "5\r\nhello\r\n"; an empty string gives "0\r\n\r\n", which ends a chunked
  // body.
  static std::string chunk(const std::string& s) {
    char head[32];
    std::snprintf(head, sizeof head, "%zx\r\n", s.size());
    return head + s + "\r\n";
  }

 private:
  static void read_request(int fd) {
    std::string got;
    char buf[4096];
    while (got.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return;
      got.append(buf, static_cast<std::size_t>(n));
    }
    auto at = got.find("Content-Length: ");
    if (at == std::string::npos) at = got.find("content-length: ");
    if (at == std::string::npos) return;
    std::size_t length = std::stoul(got.substr(at + 16));
    // Part of the body may have arrived with the headers: with 120 bytes read and the blank line
    // at 96, 20 already count.
    std::size_t have = got.size() - (got.find("\r\n\r\n") + 4);
    while (have < length) {
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return;
      have += static_cast<std::size_t>(n);
    }
  }

  std::function<void(int)> handler_;
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::vector<std::thread> workers_;
};

inline const std::string kStreamHead =
    "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nTransfer-Encoding: chunked\r\n\r\n";

}  // namespace tovana_ai_chat::testing
