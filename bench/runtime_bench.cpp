// The HTTP client against libcurl's easy interface, in one process, on the same loopback server
// (TCP_NODELAY, keep-alive): the same requests on every side, run interleaved (the order rotating) for
// several repetitions; min and median of wall time and of the process's CPU time per side, and the
// ratio client speed / libcurl speed.
//   64 MiB   one streamed body;
//   1 MiB    one body;
//   100 x 1 KiB  sequential requests on one reused connection.
// The libcurl side reuses one easy handle (its connection stays open) and sends the client's user
// agent. It runs twice: counting the bytes only (the floor), and copying them into a 64 KiB reader's
// buffer (every byte copied once out of curl's buffer, as the client does).
// The client reads each body three ways: borrowing (each view consumed whole, as the event-stream
// line readers and the whole-body readers read) on the calling thread, allowed to wait on sockets
// as a runtime worker is (the same thread work as the easy interface); borrowing as a task on the IO
// runtime awaited from the calling thread (the application's path, with the runtime's two hand-offs
// per repetition); and copying into a 64 KiB buffer on the calling thread.
// Usage: bench_runtime [repetitions-scale [scenario-name-part [side-name-part]]]   (exit status 1 when a body came back short)
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "http_client/io_wait.h"
#include "network_http_client/network_http_client.h"
#include "network_http_client/test_server.h"
#include "xruntime/io_runtime.h"
#include "xruntime/test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

network_http_client::testing::LoopbackServer& server() {
  static auto* s = [] {
    auto* server = new network_http_client::testing::LoopbackServer();
    static const std::string block = [] {
      std::string b(1 << 16, '\0');
      for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>(i * 31 + 7);
      return b;
    }();
    // /bytes/<n>: n bytes of a fixed pattern.
    server->server().Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      std::size_t size = std::stoull(req.matches[1]);
      res.set_content_provider(size, "application/octet-stream",
                               [](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 std::size_t at = offset % block.size();
                                 std::size_t n = std::min(length, block.size() - at);
                                 return sink.write(block.data() + at, n);
                               });
    });
    server->start();
    return server;
  }();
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

// Borrowing: each view of the body is consumed whole, as the line readers of event streams and
// the whole-body readers go through them. Copying: read into a 64 KiB buffer.
zazi::Future<std::size_t> fetch_all(std::shared_ptr<network_http_client::NetworkHttpClient> client, std::string url,
                                    int requests, bool borrowing) {
  std::vector<char> buffer(kReadSize);
  std::size_t total = 0;
  for (int i = 0; i < requests; ++i) {
    http_client::Request request = *http_client::Request::build("GET", url);
    request.extensions.streamed_response = true;
    auto send = client->send(std::move(request));
    http_client::ResponseResult response = co_await send;
    if (!response) co_return 0;
    for (;;) {
      if (borrowing) {
        http_client::AsyncBody* body = &response->body;
        auto leaf = zazi::poll_fn([body](const zazi::Waker& waker) { return body->poll_borrow(waker); });
        tl::expected<std::span<const char>, http_client::Error> view = co_await leaf;
        if (!view || view->empty()) break;
        total += view->size();
        body->consume(view->size());
        continue;
      }
      auto read = http_client::read_some(response->body, std::span<char>(buffer.data(), buffer.size()));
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
  explicit Easy(bool copy) {
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, copy ? &copy_bytes : &count_bytes);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // The receive buffer the client uses, so both read the socket the same way.
    curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, network_http_client::kReceiveBuffer);
    curl_easy_setopt(handle, CURLOPT_USERAGENT, std::string(network_http_client::kDefaultUserAgent).c_str());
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

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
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
  Easy counting(false), copying(true);
  bool short_body = false;

  for (const Scenario& s : scenarios) {
    if (argc > 2 && std::string(s.name).find(argv[2]) == std::string::npos) continue;
    std::string url = server().url("/bytes/" + std::to_string(s.body));
    std::size_t expected = s.body * static_cast<std::size_t>(s.requests);
    struct Side {
      const char* name;
      std::function<std::size_t()> run;
      std::vector<double> ms;
      std::vector<double> cpu_ms;
    };
    auto timed = [&](Side& side) {
      double cpu = process_cpu_ms();
      auto start = Clock::now();
      std::size_t n = side.run();
      side.ms.push_back(ms_since(start));
      side.cpu_ms.push_back(process_cpu_ms() - cpu);
      if (n != expected) short_body = true;
    };
    Side sides[] = {
        // The client on the calling thread, which may wait on sockets as a runtime worker does: the
        // same thread work as libcurl's easy interface. Borrowing reads.
        {"client here",
         [&] {
           http_client::ScopedIoWait wait(xruntime::kWorkerIoWait);
           return xruntime::testing::block_on(fetch_all(client, url, s.requests, true));
         },
         {},
         {}},
        // The client as the application uses it: a task on the I/O runtime, awaited from this thread
        // (adds the runtime's two hand-offs per repetition). Borrowing reads.
        {"client task",
         [&] {
           auto task = runtime.spawn(fetch_all(client, url, s.requests, true));
           return xruntime::testing::block_on(zazi::into_future(std::move(task)));
         },
         {},
         {}},
        // On the calling thread, copying reads into a 64 KiB buffer.
        {"client here copy",
         [&] {
           http_client::ScopedIoWait wait(xruntime::kWorkerIoWait);
           return xruntime::testing::block_on(fetch_all(client, url, s.requests, false));
         },
         {},
         {}},
        {"libcurl counting", [&] { return counting.fetch_all(url, s.requests); }, {}, {}},
        {"libcurl copying", [&] { return copying.fetch_all(url, s.requests); }, {}, {}},
    };
    constexpr int kSides = 5;
    constexpr int kClients = 3;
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
    }
    int reps = std::max(3, static_cast<int>(s.repetitions * scale));
    for (int r = 0; r < reps; ++r) {
      // Rotating order: each side runs in each place equally often.
      for (int k = 0; k < kSides; ++k) {
        Side& side = sides[(r + k) % kSides];
        if (picked(side)) timed(side);
      }
    }
    auto min_of = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
    std::printf("%s, %d repetitions (the transfer thread took over %zu times)\n", s.name, reps,
                client->transfer_thread_turns() - turns);
    bool all = true;
    for (const Side& side : sides) {
      all = all && picked(side);
      if (!picked(side)) continue;
      std::printf("  %-17s min %8.3f ms  median %8.3f ms   process CPU min %8.3f ms  median %8.3f ms\n", side.name,
                  min_of(side.ms), median(side.ms), min_of(side.cpu_ms), median(side.cpu_ms));
    }
    for (int c = kClients; all && c < kSides; ++c) {
      const Side& curl = sides[c];
      std::printf("  ratio to %-16s", curl.name);
      for (int k = 0; k < kClients; ++k) {
        std::printf("  %s %5.2f / %5.2f", sides[k].name + 7, min_of(curl.ms) / min_of(sides[k].ms),
                    median(curl.ms) / median(sides[k].ms));
      }
      std::printf("\n");
    }
  }
  std::printf("ratio = libcurl time / client time, min / median (client speed as a share of libcurl's); %s\n",
              short_body ? "A BODY CAME BACK SHORT" : "all bodies complete");
  curl_global_cleanup();
  return short_body ? 1 : 0;
}
