// The streamed reply path on a 64 MiB recorded OpenAI-compatible stream: the line reader alone, the
// chunk decoder alone, and the whole reader (lines, payload step, decoder, text items).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ai/provider/open_ai/language_model/response.h"
#include "ai/provider/xresponse/response_stream.h"

namespace {

constexpr std::size_t kStreamBytes = 64u << 20;

// Built once, on the first call, and handed out by reference. The benchmarks fetch it ahead of
// their loops, so building it is not timed.
const std::string& recorded_stream() {
  static const std::string body = [] {
    // Both line endings, a non-ASCII letter and a comment line without data, in turn.
    const std::string lines[] = {
        R"(data: {"id":"chatcmpl-1","object":"chat.completion.chunk","created":1700000000,"model":"gpt-5","choices":[{"index":0,"delta":{"content":"The quick brown "},"finish_reason":null}]})"
        "\n\n",
        R"(data: {"id":"chatcmpl-1","object":"chat.completion.chunk","created":1700000000,"model":"gpt-5","choices":[{"index":0,"delta":{"content":"fox jumps über the lazy dog. "},"finish_reason":null}]})"
        "\r\n\r\n",
        ": keep-alive\n\n",
    };
    std::string out;
    // The loop stops at the first size of 64 MiB or more, so it overshoots by less than one entry;
    // the 512 spare bytes take that and the closing line without a reallocation.
    out.reserve(kStreamBytes + 512);
    for (std::size_t i = 0; out.size() < kStreamBytes; ++i) out += lines[i % 3];
    out += "data: [DONE]\n\n";
    return out;
  }();
  return body;
}

std::vector<std::string> payloads() {
  std::vector<std::string> out;
  const std::string& body = recorded_stream();
  std::size_t at = 0;
  while (at < body.size()) {
    // The body ends with a line feed, so a search from inside it finds one. With npos, nl + 1
    // would wrap to 0 and the scan would start over.
    std::size_t nl = body.find('\n', at);
    std::string line = body.substr(at, nl - at);
    at = nl + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The test includes the brace but the cut keeps it: `data: {"id"` becomes `{"id"`. Blank
    // lines, keep-alives and [DONE] fail the test.
    if (line.rfind("data: {", 0) == 0) out.push_back(line.substr(6));
  }
  return out;
}

void BM_LineReader(benchmark::State& state) {
  const std::string& body = recorded_stream();
  zazi::Waker waker;
  for (auto _ : state) {
    // A pass reads the source to its end, so each iteration needs a new reader, and its
    // construction is timed too.
    ai::LineReader reader(std::make_unique<ai::MemoryByteSource>(body));
    std::size_t lines = 0;
    for (;;) {
      ai::LinePoll p = reader.next_response_line(waker);
      if (p.state == ai::LinePoll::State::End) break;
      ++lines;
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_LineReader)->Unit(benchmark::kMillisecond);

void BM_OpenAIChunkDecoder(benchmark::State& state) {
  static const std::vector<std::string> all = payloads();
  // Counts the JSON alone, without prefixes and line ends: a smaller base than the whole body the
  // other two rates use.
  std::size_t bytes = 0;
  for (const std::string& p : all) bytes += p.size();
  for (auto _ : state) {
    std::size_t ok = 0;
    for (const std::string& p : all) ok += ai::open_ai::decode_open_ai_chunk(p).has_value();
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_OpenAIChunkDecoder)->Unit(benchmark::kMillisecond);

void BM_OpenAIStreamReader(benchmark::State& state) {
  const std::string& body = recorded_stream();
  zazi::Waker waker;
  for (auto _ : state) {
    ai::ResponseStream s =
        ai::box_response_stream<ai::open_ai::StreamFlavour>(std::make_unique<ai::MemoryByteSource>(body));
    std::size_t chars = 0;
    for (;;) {
      ai::StreamPoll p = s.poll_next(waker);
      if (p.state == ai::StreamPoll::State::End) break;
      // A poll may bring no element, or one without an item; both add nothing and the loop goes
      // on.
      if (p.element && *p.element) chars += (*p.element)->text().size();
    }
    benchmark::DoNotOptimize(chars);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_OpenAIStreamReader)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
