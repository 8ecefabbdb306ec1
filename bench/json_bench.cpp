// Throughput of the strict JSON reader and writer on streamed chat-completion chunks: one 1 MiB
// array of chunk objects, the same chunks as separate texts (one per stream event), typed decoding
// of those texts, and writing the document back with the streaming writer.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "xjson/decode.h"
#include "xjson/json.h"

namespace {

constexpr std::size_t kDocumentBytes = 1 << 20;

const char* const kWords[] = {"Hello", " world", ",", " how", " can", " I", " help", " you",
                              " today", "?", " \"quoted\"", " line\n", " caf\xC3\xA9", " \xE2\x9C\x93"};

struct Chunk {
  std::uint64_t created;
  std::string content;
  bool last;
};

std::vector<Chunk> make_chunks() {
  std::vector<Chunk> chunks;
  std::size_t bytes = 0;
  for (std::size_t i = 0; bytes < kDocumentBytes; ++i) {
    chunks.push_back({1700000000 + i / 50, kWords[i % std::size(kWords)], i % 97 == 96});
    bytes += 160;
  }
  return chunks;
}

void write_chunk(xjson::Writer& w, std::size_t i, const Chunk& c) {
  w.begin_object()
      .key("id").string("chatcmpl-" + std::to_string(i / 97))
      .key("object").string("chat.completion.chunk")
      .key("created").u64(c.created)
      .key("model").string("gpt-4o")
      .key("choices").begin_array()
      .begin_object()
      .key("index").u64(0)
      .key("delta").begin_object().key("content").string(c.content).end_object()
      .key("finish_reason");
  if (c.last) {
    w.string("stop");
  } else {
    w.null();
  }
  w.end_object().end_array().end_object();
}

std::string write_document(const std::vector<Chunk>& chunks) {
  xjson::Writer w;
  w.begin_array();
  for (std::size_t i = 0; i < chunks.size(); ++i) write_chunk(w, i, chunks[i]);
  w.end_array();
  return std::move(w).str();
}

std::vector<std::string> write_events(const std::vector<Chunk>& chunks) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    xjson::Writer w;
    write_chunk(w, i, chunks[i]);
    out.push_back(std::move(w).str());
  }
  return out;
}

const std::vector<Chunk>& chunks() {
  static const std::vector<Chunk> c = make_chunks();
  return c;
}
const std::string& document() {
  static const std::string d = write_document(chunks());
  return d;
}
const std::vector<std::string>& events() {
  static const std::vector<std::string> e = write_events(chunks());
  return e;
}
std::size_t event_bytes() {
  std::size_t n = 0;
  for (const auto& e : events()) n += e.size();
  return n;
}

// The typed records a stream reader decodes each event into.
struct Delta {
  std::optional<std::string> content;
  static tl::expected<Delta, xjson::Error> decode_json(const xjson::Value& v) {
    xjson::ObjectReader r(v, "struct Delta");
    Delta d;
    d.content = r.optional<std::string>("content");
    return r.finish(std::move(d));
  }
};
struct Choice {
  std::uint32_t index = 0;
  Delta delta;
  std::optional<std::string> finish_reason;
  static tl::expected<Choice, xjson::Error> decode_json(const xjson::Value& v) {
    xjson::ObjectReader r(v, "struct ChoiceDelta");
    Choice c;
    c.index = r.required<std::uint32_t>("index");
    c.delta = r.required<Delta>("delta");
    c.finish_reason = r.optional<std::string>("finish_reason");
    return r.finish(std::move(c));
  }
};
struct ChunkRecord {
  std::uint64_t created = 0;
  std::string model;
  std::vector<Choice> choices;
  static tl::expected<ChunkRecord, xjson::Error> decode_json(const xjson::Value& v) {
    xjson::ObjectReader r(v, "struct Chunk", xjson::ObjectReader::Form::ObjectOnly);
    ChunkRecord c;
    c.created = r.required<std::uint64_t>("created");
    c.model = r.required<std::string>("model");
    c.choices = r.required<std::vector<Choice>>("choices");
    return r.finish(std::move(c));
  }
};

void BM_ParseDocument(benchmark::State& state) {
  const std::string& doc = document();
  for (auto _ : state) {
    auto v = xjson::parse(doc);
    if (!v) state.SkipWithError(v.error().to_string().c_str());
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_ParseDocument)->Unit(benchmark::kMillisecond);

void BM_ParseEvents(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& e : events()) {
      auto v = xjson::parse(e);
      benchmark::DoNotOptimize(v);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * event_bytes()));
}
BENCHMARK(BM_ParseEvents)->Unit(benchmark::kMillisecond);

void BM_DecodeEvents(benchmark::State& state) {
  for (auto _ : state) {
    for (const auto& e : events()) {
      auto c = xjson::from_json<ChunkRecord>(e);
      if (!c) state.SkipWithError(c.error().to_string().c_str());
      benchmark::DoNotOptimize(c);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * event_bytes()));
}
BENCHMARK(BM_DecodeEvents)->Unit(benchmark::kMillisecond);

void BM_WriteDocument(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = write_document(chunks());
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteDocument)->Unit(benchmark::kMillisecond);

void BM_ToStringDocument(benchmark::State& state) {
  auto v = xjson::parse(document());
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string out = xjson::to_string(*v);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ToStringDocument)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
