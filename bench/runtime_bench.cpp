// Streams a 64 MiB body from a loopback server through NetworkHttpClient (read in 64 KiB reads,
// as the provider layer reads event streams) and through the `curl` command line into /dev/null,
// then prints client throughput / command-line throughput.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "network_http_client/network_http_client.h"
#include "network_http_client/test_server.h"
#include "xruntime/io_runtime.h"
#include "xruntime/test_support.h"

namespace {

constexpr std::size_t kBodySize = 64u << 20;

network_http_client::testing::LoopbackServer& server() {
  static auto* s = [] {
    auto* server = new network_http_client::testing::LoopbackServer();
    static const std::string block = [] {
      std::string b(1 << 16, '\0');
      for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>(i * 31 + 7);
      return b;
    }();
    server->server().Get("/body", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(kBodySize, "application/octet-stream",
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

zazi::Future<std::size_t> stream_body(std::shared_ptr<network_http_client::NetworkHttpClient> client, std::string url) {
  http_client::Request request = *http_client::Request::build("GET", url);
  request.extensions.streamed_response = true;
  auto send = client->send(std::move(request));
  http_client::ResponseResult response = co_await send;
  if (!response) co_return 0;
  std::vector<char> buffer(1 << 16);
  std::size_t total = 0;
  for (;;) {
    auto read = http_client::read_some(response->body, std::span<char>(buffer.data(), buffer.size()));
    auto n = co_await read;
    if (!n || *n == 0) break;
    total += *n;
  }
  co_return total;
}

void BM_NetworkHttpClient(benchmark::State& state) {
  auto client = network_http_client::NetworkHttpClient::create();
  auto runtime = xruntime::IoRuntime::create(5);
  std::string url = server().url("/body");
  for (auto _ : state) {
    auto task = runtime.spawn(stream_body(client, url));
    std::size_t n = xruntime::testing::block_on(zazi::into_future(std::move(task)));
    if (n != kBodySize) state.SkipWithError("short body");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBodySize));
}
BENCHMARK(BM_NetworkHttpClient)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_CurlCommandLine(benchmark::State& state) {
  std::string command = "curl -s -o /dev/null " + server().url("/body");
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBodySize));
}
BENCHMARK(BM_CurlCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      auto it = run.counters.find("bytes_per_second");
      if (it != run.counters.end()) rates_[run.benchmark_name()] = it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    double client = 0, cli = 0;
    for (const auto& [name, rate] : rates_) {
      if (name.find("BM_NetworkHttpClient") == 0) client = rate;
      if (name.find("BM_CurlCommandLine") == 0) cli = rate;
    }
    if (client > 0 && cli > 0) {
      std::printf("client %.0f MiB/s, curl command line %.0f MiB/s, ratio client/command line = %.2f\n",
                  client / (1 << 20), cli / (1 << 20), client / cli);
    }
  }

 private:
  std::map<std::string, double> rates_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
