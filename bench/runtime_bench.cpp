// The HTTP client against libcurl's easy interface, in one process, on the same loopback server
// thread (TCP_NODELAY, keep-alive, no pacing): the same requests on every side, run interleaved (the
// order shuffled) for several repetitions; min and median of wall time and of the process's CPU time
// per side (CPU time does not depend on how long a thread waited for a CPU), the ratio client speed /
// libcurl speed, and, when the times fall in two modes, each side's share of fast repetitions and
// min / median of each mode; beside, the calling thread's own CPU time (the server thread's is the
// same for every side).
//   64 MiB   one streamed body;
//   1 MiB    one body;
//   100 x 1 KiB  sequential requests on one reused connection.
// The libcurl side reuses one easy handle (its connection stays open) and sends the client's user
// agent. It runs twice: counting the bytes only (the floor), and copying them into a 64 KiB reader's
// buffer (every byte copied once out of curl's buffer, as the client does); and once more copying
// and keeping each response's status and headers, as the client hands them over (all its work).
// The client reads each body three ways: borrowing (each view consumed whole, as the event-stream
// line readers and the whole-body readers read) on the calling thread, allowed to wait on sockets
// as a runtime worker is (the same thread work as the easy interface); borrowing as a task on the IO
// runtime awaited from the calling thread (the application's path, with the runtime's two hand-offs
// per repetition); and copying into a 64 KiB buffer on the calling thread. The copying libcurl side
// also runs as such a task, which pays the same hand-offs and runs on a worker thread as the
// client's task does.
// Usage: bench_runtime [repetitions-scale [scenario-name-part [side-name-part]]]   (exit status 1 when a body came back short)
//        BENCH_PIN=A,B in the environment: see pin_threads.
//        BENCH_NO_WARM_UP=1: no long streams before the timing (for a profiler's or a cache
//        simulator's run of the short cases; the 1 MiB figures then depend on the receive buffers).
#include <arpa/inet.h>
#include <curl/curl.h>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "http_client/io_wait.h"
#include "load_average.h"
#include "network_http_client/network_http_client.h"
#include "xruntime/io_runtime.h"
#include "xruntime/test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

// The loopback server: one thread, one event loop, serving every connection (HTTP/1.1 keep-alive,
// TCP_NODELAY). Every side's connection is then served by the same thread: a server thread per
// connection made each side's time depend on where the scheduler put that side's server thread
// against the calling thread (on this machine a request answered across two CPUs costs ~100 us of
// wake-ups, on one CPU ~25 us), not on the side.
//   GET /bytes/<n>: n bytes of a fixed pattern; anything else: 404.
class BytesServer {
 public:
  BytesServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 64) != 0) {
      std::perror("bench server");
      std::exit(2);
    }
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    block_.resize(1 << 16);
    for (std::size_t i = 0; i < block_.size(); ++i) block_[i] = static_cast<char>(i * 31 + 7);
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    watch(listener_, EPOLLIN, EPOLL_CTL_ADD);
    thread_ = std::thread([this] { loop(); });
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int port() const { return port_; }

 private:
  struct Connection {
    int fd = -1;
    std::string in;           // received, not yet answered
    std::string head;         // the response head still to send
    std::size_t head_sent = 0;
    std::size_t body_left = 0;
    std::size_t body_at = 0;  // offset into the pattern
    bool wants_out = false;
  };

  void watch(int fd, std::uint32_t events, int op) {
    epoll_event e{};
    e.events = events;
    e.data.fd = fd;
    ::epoll_ctl(epoll_, op, fd, &e);
  }

  void loop() {
    epoll_event events[64];
    for (;;) {
      int n = ::epoll_wait(epoll_, events, 64, -1);
      for (int i = 0; i < n; ++i) {
        int fd = events[i].data.fd;
        if (fd == listener_) {
          for (;;) {
            int c = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (c < 0) break;
            int one = 1;
            ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            // No pacing: a pacing congestion control (this host defaults to one) keeps a rate estimate
            // per connection, and the client's connection, shared by its three sides, then sends at
            // another rate than each libcurl side's own; 1 MiB times spread over 0.2-1.3 ms with it.
            ::setsockopt(c, IPPROTO_TCP, TCP_CONGESTION, "reno", 4);
            connections_[c].fd = c;
            watch(c, EPOLLIN, EPOLL_CTL_ADD);
          }
          continue;
        }
        auto it = connections_.find(fd);
        if (it == connections_.end()) continue;
        if (!serve(it->second)) {
          ::close(fd);
          connections_.erase(it);
        }
      }
    }
  }

  // Reads what came, answers every whole request in turn as far as the socket takes it. False when
  // the connection is done.
  bool serve(Connection& c) {
    char buffer[16384];
    for (;;) {
      ssize_t got = ::recv(c.fd, buffer, sizeof buffer, 0);
      if (got > 0) {
        c.in.append(buffer, static_cast<std::size_t>(got));
        continue;
      }
      if (got == 0) return false;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      if (errno != EINTR) return false;
    }
    for (;;) {
      if (!send_pending(c)) return false;
      if (!c.head.empty() || c.body_left > 0) break;  // the socket is full: wait until writable
      std::size_t end = c.in.find("\r\n\r\n");
      if (end == std::string::npos) break;
      start_response(c, std::string_view(c.in).substr(0, end));
      c.in.erase(0, end + 4);
    }
    bool wants_out = !c.head.empty() || c.body_left > 0;
    if (wants_out != c.wants_out) {
      c.wants_out = wants_out;
      watch(c.fd, wants_out ? EPOLLIN | EPOLLOUT : EPOLLIN, EPOLL_CTL_MOD);
    }
    return true;
  }

  void start_response(Connection& c, std::string_view request) {
    std::size_t size = 0;
    bool found = false;
    constexpr std::string_view kPrefix = "GET /bytes/";
    if (request.substr(0, kPrefix.size()) == kPrefix) {
      std::size_t i = kPrefix.size();
      for (; i < request.size() && request[i] >= '0' && request[i] <= '9'; ++i) {
        size = size * 10 + static_cast<std::size_t>(request[i] - '0');
        found = true;
      }
      found = found && i < request.size() && request[i] == ' ';
    }
    if (!found) size = 0;
    c.head = std::string(found ? "HTTP/1.1 200 OK" : "HTTP/1.1 404 Not Found") +
             "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(size) +
             "\r\nKeep-Alive: timeout=5, max=100000\r\n\r\n";
    c.head_sent = 0;
    c.body_left = size;
    c.body_at = 0;
  }

  // The head and the body's start go out in one call, the rest in pieces of the pattern. False on a
  // broken connection.
  bool send_pending(Connection& c) {
    while (!c.head.empty() || c.body_left > 0) {
      iovec parts[2];
      int count = 0;
      if (!c.head.empty()) parts[count++] = {c.head.data() + c.head_sent, c.head.size() - c.head_sent};
      std::size_t piece = std::min(c.body_left, block_.size() - c.body_at);
      if (piece > 0) parts[count++] = {block_.data() + c.body_at, piece};
      msghdr message{};
      message.msg_iov = parts;
      message.msg_iovlen = static_cast<std::size_t>(count);
      ssize_t sent = ::sendmsg(c.fd, &message, MSG_NOSIGNAL);
      if (sent < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
        if (errno == EINTR) continue;
        return false;
      }
      auto n = static_cast<std::size_t>(sent);
      if (!c.head.empty()) {
        std::size_t from_head = std::min(n, c.head.size() - c.head_sent);
        c.head_sent += from_head;
        n -= from_head;
        if (c.head_sent == c.head.size()) c.head.clear();
      }
      c.body_left -= n;
      c.body_at = (c.body_at + n) % block_.size();
    }
    return true;
  }

  int listener_ = -1;
  int epoll_ = -1;
  int port_ = 0;
  std::string block_;
  std::unordered_map<int, Connection> connections_;
  std::thread thread_;  // runs for the program's life
};

BytesServer& server() {
  static auto* s = new BytesServer();
  return *s;
}

struct Scenario {
  const char* name;
  std::size_t body;      // bytes per response
  int requests;          // sequential requests per repetition
  int repetitions;
};

// Client side ---------------------------------------------------------------------------------

constexpr std::size_t kReadSize = 1 << 16;

// Borrowing (`copy_into` null): each view of the body is consumed whole, as the line readers of
// event streams and the whole-body readers go through them. Copying: read into `copy_into`, a
// 64 KiB buffer the caller keeps, as the libcurl side keeps its own (no allocation per repetition
// on either side).
zazi::Future<std::size_t> fetch_all(std::shared_ptr<network_http_client::NetworkHttpClient> client, std::string url,
                                    int requests, std::vector<char>* copy_into) {
  std::size_t total = 0;
  for (int i = 0; i < requests; ++i) {
    http_client::Request request = *http_client::Request::build("GET", url);
    request.extensions.streamed_response = true;
    auto send = client->send(std::move(request));
    http_client::ResponseResult response = co_await send;
    if (!response) co_return 0;
    for (;;) {
      if (copy_into == nullptr) {
        http_client::AsyncBody* body = &response->body;
        auto leaf = zazi::poll_fn([body](const zazi::Waker& waker) { return body->poll_borrow(waker); });
        tl::expected<std::span<const char>, http_client::Error> view = co_await leaf;
        if (!view || view->empty()) break;
        total += view->size();
        body->consume(view->size());
        continue;
      }
      auto read = http_client::read_some(response->body, std::span<char>(copy_into->data(), copy_into->size()));
      auto n = co_await read;
      if (!n || *n == 0) break;
      total += *n;
    }
  }
  co_return total;
}

// libcurl side --------------------------------------------------------------------------------

struct Easy {
  CURL* handle = curl_easy_init();
  std::size_t received = 0;
  std::vector<char> buffer = std::vector<char>(kReadSize);  // a reader's buffer, refilled from its start
  std::size_t filled = 0;
  // What a response head leaves with the `headed` side, as the client hands it over: the status
  // and each header's trimmed name and value.
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  explicit Easy(bool copy, bool headed = false) {
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, copy ? &copy_bytes : &count_bytes);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
    if (headed) {
      curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &keep_header);
      curl_easy_setopt(handle, CURLOPT_HEADERDATA, this);
    }
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // The receive buffer the client uses, so both read the socket the same way.
    curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, network_http_client::kReceiveBuffer);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, std::string(network_http_client::kDefaultUserAgent).c_str());
  }
  static std::size_t keep_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto& e = *static_cast<Easy*>(user);
    std::string_view line(data, size * count);
    auto trim = [](std::string_view t) {
      while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
      while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r' || t.back() == '\n')) t.remove_suffix(1);
      return t;
    };
    if (line.substr(0, 5) == "HTTP/") {
      e.headers.clear();
      std::size_t space = line.find(' ');
      e.status = space == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(space + 1, 3)).c_str());
    } else if (std::size_t colon = line.find(':'); colon != std::string_view::npos) {
      e.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    }
    return size * count;
  }
  static std::size_t count_bytes(char*, std::size_t size, std::size_t count, void* user) {
    static_cast<Easy*>(user)->received += size * count;
    return size * count;
  }
  static std::size_t copy_bytes(char* data, std::size_t size, std::size_t count, void* user) {
    auto& e = *static_cast<Easy*>(user);
    for (std::size_t n = size * count; n > 0;) {
      if (e.filled == e.buffer.size()) e.filled = 0;
      std::size_t part = std::min(n, e.buffer.size() - e.filled);
      std::memcpy(e.buffer.data() + e.filled, data, part);
      e.filled += part;
      data += part;
      n -= part;
    }
    e.received += size * count;
    return size * count;
  }
  ~Easy() { curl_easy_cleanup(handle); }
  std::size_t fetch_all(const std::string& url, int requests) {
    received = 0;
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    for (int i = 0; i < requests; ++i) {
      if (curl_easy_perform(handle) != CURLE_OK) return 0;
    }
    return received;
  }
};

// The easy interface inside a runtime task: it blocks its worker on the sockets, as the client's
// task waits on them from its worker.
zazi::Future<std::size_t> easy_task(Easy& easy, const std::string& url, int requests) {
  co_return easy.fetch_all(url, requests);
}

// BENCH_PIN=A,B: the calling thread on CPU A, every other thread of the process (the server, the
// client's transfer thread, the runtime's workers) on CPU B; to see what the placement of the two ends
// of a connection costs apart from the sides.
void pin_threads() {
  const char* pin = std::getenv("BENCH_PIN");
  int calling = -1, others = -1;
  if (pin == nullptr || std::sscanf(pin, "%d,%d", &calling, &others) != 2 || calling < 0 || others < 0) return;
  auto self = static_cast<pid_t>(::syscall(SYS_gettid));
  DIR* tasks = ::opendir("/proc/self/task");
  if (tasks == nullptr) return;
  while (dirent* entry = ::readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    pid_t tid = std::atoi(entry->d_name);
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(tid == self ? calling : others, &set);
    if (::sched_setaffinity(tid, sizeof set, &set) != 0) std::perror("BENCH_PIN");
  }
  ::closedir(tasks);
  std::printf("calling thread on CPU %d, the other threads on CPU %d\n", calling, others);
}

// The kernel sizes a connection's receive buffer by how fast its reader seemed to drain it, and on
// loopback some connections, the client's or libcurl's at random, keep one below 1 MiB for the
// whole run (seen: 0.5-0.9 MB against 6-14 MB), which makes a 1 MiB body take more turns between the
// server and the reader. Every client-side connection to the server gets the same fixed buffer.
void fix_receive_buffers(int server_port) {
  DIR* fds = ::opendir("/proc/self/fd");
  if (fds == nullptr) return;
  int fixed = 0;
  while (dirent* entry = ::readdir(fds)) {
    if (entry->d_name[0] == '.') continue;
    int fd = std::atoi(entry->d_name);
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sin_family != AF_INET ||
        ntohs(peer.sin_port) != server_port) {
      continue;
    }
    int size = 8 << 20;  // the kernel caps it at net.core.rmem_max (and doubles it)
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size) == 0) ++fixed;
  }
  ::closedir(fds);
  std::printf("receive buffers fixed on %d connections\n", fixed);
}

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// CPU time of the whole process (every thread: the reader, the client's transfer thread, the
// runtime's workers and the server's threads).
double process_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// CPU time of the calling thread alone (the sides that run here; a task's work is on a worker).
double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Wall times of all sides together fall in two modes when their sorted values jump by half or more
// with at least a tenth of them on either side: then the time between the two (geometric middle of
// the widest such jump), else 0.
double mode_split(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::size_t least = std::max<std::size_t>(1, v.size() / 10);
  double widest = 1.5, split = 0;
  for (std::size_t i = least; i + least <= v.size(); ++i) {
    if (v[i - 1] > 0 && v[i] / v[i - 1] >= widest) {
      widest = v[i] / v[i - 1];
      split = std::sqrt(v[i] * v[i - 1]);
    }
  }
  return split;
}

}  // namespace

int main(int argc, char** argv) {
  double scale = argc > 1 ? std::atof(argv[1]) : 1.0;
  if (scale <= 0) scale = 1.0;
  curl_global_init(CURL_GLOBAL_DEFAULT);
  const Scenario scenarios[] = {
      {"64 MiB streamed", 64u << 20, 1, 15},
      {"1 MiB", 1u << 20, 1, 60},
      {"100 x 1 KiB, one connection", 1u << 10, 100, 30},
  };
  auto client = network_http_client::NetworkHttpClient::create();
  auto runtime = xruntime::IoRuntime::create(4);
  // `twin` does what `copying` does on a connection of its own: how far apart two connections
  // doing the same work land is the least difference between sides that means anything.
  Easy counting(false), copying(true), twin(true), headed(true, true);
  std::vector<char> client_buffer(kReadSize);  // the copying client side's reader buffer
  server();
  pin_threads();
  bool short_body = false;

  if (std::getenv("BENCH_NO_WARM_UP") == nullptr) {
    // Before any timing every connection carries long streams: the kernel grows a connection's
    // receive buffer by how fast its reader drains it, and one that saw only short bodies may keep,
    // for the whole run, a buffer smaller than a 1 MiB body (which then takes more turns between the
    // server and the reader), on one side and not the other.
    std::string warm = server().url("/bytes/" + std::to_string(64u << 20));
    http_client::ScopedIoWait wait(xruntime::kWorkerIoWait);
    for (int i = 0; i < 2; ++i) {
      xruntime::testing::block_on(fetch_all(client, warm, 1, nullptr));
      counting.fetch_all(warm, 1);
      copying.fetch_all(warm, 1);
      twin.fetch_all(warm, 1);
      headed.fetch_all(warm, 1);
    }
  }
  fix_receive_buffers(server().port());
  for (const Scenario& s : scenarios) {
    if (argc > 2 && std::string(s.name).find(argv[2]) == std::string::npos) continue;
    std::string url = server().url("/bytes/" + std::to_string(s.body));
    std::size_t expected = s.body * static_cast<std::size_t>(s.requests);
    struct Side {
      const char* name;
      std::function<std::size_t()> run;
      std::vector<double> ms;
      std::vector<double> cpu_ms;
      std::vector<double> thread_ms;
    };
    auto timed = [&](Side& side) {
      double cpu = process_cpu_ms();
      double thread_cpu = thread_cpu_ms();
      auto start = Clock::now();
      std::size_t n = side.run();
      side.ms.push_back(ms_since(start));
      side.cpu_ms.push_back(process_cpu_ms() - cpu);
      side.thread_ms.push_back(thread_cpu_ms() - thread_cpu);
      if (n != expected) short_body = true;
    };
    Side sides[] = {
        // The client on the calling thread, which may wait on sockets as a runtime worker does: the
        // same thread work as libcurl's easy interface. Borrowing reads.
        {"client here",
         [&] {
           http_client::ScopedIoWait wait(xruntime::kWorkerIoWait);
           return xruntime::testing::block_on(fetch_all(client, url, s.requests, nullptr));
         },
         {},
         {},
         {}},
        // The client as the application uses it: a task on the I/O runtime, awaited from this thread
        // (adds the runtime's two hand-offs per repetition). Borrowing reads.
        {"client task",
         [&] {
           auto task = runtime.spawn(fetch_all(client, url, s.requests, nullptr));
           return xruntime::testing::block_on(zazi::into_future(std::move(task)));
         },
         {},
         {},
         {}},
        // On the calling thread, copying reads into a 64 KiB buffer.
        {"client here copy",
         [&] {
           http_client::ScopedIoWait wait(xruntime::kWorkerIoWait);
           return xruntime::testing::block_on(fetch_all(client, url, s.requests, &client_buffer));
         },
         {},
         {},
         {}},
        {"libcurl counting", [&] { return counting.fetch_all(url, s.requests); }, {}, {}, {}},
        {"libcurl copying", [&] { return copying.fetch_all(url, s.requests); }, {}, {}, {}},
        {"libcurl task",
         [&] {
           auto task = runtime.spawn(easy_task(copying, url, s.requests));
           return xruntime::testing::block_on(zazi::into_future(std::move(task)));
         },
         {},
         {},
         {}},
        {"libcurl twin", [&] { return twin.fetch_all(url, s.requests); }, {}, {}, {}},
        // Copying, and keeping each response's status and headers as the client hands them over:
        // the client's whole work.
        {"libcurl headers", [&] { return headed.fetch_all(url, s.requests); }, {}, {}, {}},
    };
    constexpr int kSides = 8;
    constexpr int kHeaded = 7;
    constexpr int kClients = 3;
    constexpr int kCopying = 4;
    constexpr int kTwin = 6;
    // A third argument picks sides by name, a whole name or else a part (to profile one alone).
    bool whole_name = argc > 3 && std::any_of(std::begin(sides), std::end(sides), [&](const Side& side) { return std::string(side.name) == argv[3]; });
    auto picked = [&](const Side& side) {
      if (argc <= 3) return true;
      return whole_name ? std::string(side.name) == argv[3] : std::string(side.name).find(argv[3]) != std::string::npos;
    };
    std::size_t turns = client->transfer_thread_turns();
    // A warm-up of each side opens its connection.
    for (Side& side : sides) {
      if (!picked(side)) continue;
      timed(side);
      side.ms.clear();
      side.cpu_ms.clear();
      side.thread_ms.clear();
    }
    int reps = std::max(3, static_cast<int>(s.repetitions * scale));
    // A new order every repetition (the same ones in every run): each side runs in each place, and
    // after each other side, about equally often. A rotation keeps every side behind the same one,
    // whose traces (a worker thread's turn, a cold cache) it then always meets.
    std::mt19937 shuffler(27);
    int order[kSides];
    std::iota(std::begin(order), std::end(order), 0);
    for (int r = 0; r < reps; ++r) {
      std::shuffle(std::begin(order), std::end(order), shuffler);
      for (int k : order) {
        if (picked(sides[k])) timed(sides[k]);
      }
    }
    auto min_of = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    std::printf("%s, %d repetitions (the transfer thread took over %zu times; %s)\n", s.name, reps,
                client->transfer_thread_turns() - turns, load_average().c_str());
    std::vector<double> pooled;
    for (const Side& side : sides) pooled.insert(pooled.end(), side.ms.begin(), side.ms.end());
    double split = mode_split(pooled);
    bool all = true;
    for (const Side& side : sides) {
      all = all && picked(side);
      if (!picked(side)) continue;
      std::printf("  %-17s min %8.3f ms  median %8.3f ms   process CPU min %8.3f ms  median %8.3f ms\n", side.name,
                  min_of(side.ms), median(side.ms), min_of(side.cpu_ms), median(side.cpu_ms));
      std::printf("  %-17s calling thread CPU min %8.3f ms  median %8.3f ms\n", "", min_of(side.thread_ms), median(side.thread_ms));
      if (split <= 0) continue;
      std::vector<double> fast, slow;
      for (double ms : side.ms) (ms < split ? fast : slow).push_back(ms);
      std::printf("  %-17s %3.0f%% fast", "", 100.0 * static_cast<double>(fast.size()) / static_cast<double>(side.ms.size()));
      if (!fast.empty()) std::printf(": min %8.3f ms  median %8.3f ms", min_of(fast), median(fast));
      if (!slow.empty()) std::printf(";  slow: min %8.3f ms  median %8.3f ms", min_of(slow), median(slow));
      std::printf("\n");
    }
    if (split > 0) std::printf("  (two modes: fast below %.3f ms)\n", split);
    if (all) {
      // Reference time over the other side's, min / median.
      auto print_ratio = [&](const Side& reference, const Side& other) {
        std::printf(" %5.2f / %5.2f", min_of(reference.ms) / min_of(other.ms), median(reference.ms) / median(other.ms));
      };
      for (int c = kClients; c < kTwin; ++c) {
        std::printf("  ratio to %-16s", sides[c].name);
        for (int k = 0; k < kClients; ++k) {
          std::printf("  %s", sides[k].name + 7);
          print_ratio(sides[c], sides[k]);
        }
        std::printf("\n");
      }
      std::printf("  ratio to %-16s", sides[kHeaded].name);
      for (int k = 0; k < kClients; ++k) {
        std::printf("  %s", sides[k].name + 7);
        print_ratio(sides[kHeaded], sides[k]);
      }
      std::printf("\n");
      std::printf("  the same on two connections: %s / %s ", sides[kCopying].name, sides[kTwin].name);
      print_ratio(sides[kCopying], sides[kTwin]);
      std::printf("\n");
    }
  }
  std::printf("ratio = libcurl time / client time, min / median (client speed as a share of libcurl's); %s\n",
              short_body ? "A BODY CAME BACK SHORT" : "all bodies complete");
  curl_global_cleanup();
  return short_body ? 1 : 0;
}
