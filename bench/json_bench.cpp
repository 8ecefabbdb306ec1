// The strict JSON reader and writer (src/xjson) against nlohmann's (ordered_json: members in document
// order, as ours keeps them) and simdjson's DOM reader, on the same streamed chat-completion chunks:
//   document:  one 1 MiB array of chunk objects, parsed into a document;
//   events:    the same chunks as separate texts (one per stream event), each parsed;
//   decode:    those texts decoded into typed records (required and optional fields checked);
//   to text:   the parsed document written back as compact text;
//   writer:    the document written with our streaming writer (neither library has one: ours alone).
// Every side warmed up, then rounds interleaved with the order turned round each round; wall and CPU
// time per run, min and median, MB/s, and each reference's time over ours. simdjson reads inputs
// padded as it asks (copied once before the rounds); it checks UTF-8 and builds a tape, not a tree of
// owned values as ours and nlohmann's do.
//   bench_json [rounds] [case-name-part]
#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "interleaved.h"
#include "xjson/decode.h"
#include "xjson/json.h"

namespace {

// Generates stream chunks once, serialises them as one document and as separate event texts, and
// runs each library over the same bytes. The cached chunks, document and events functions build on
// one another, and main calls them before any timing starts. Each case in main builds a list of
// sides and passes it to interleaved::compare, which runs every side once to warm up and then in
// rounds. The decode and writer cases end by checking sizes, so a side that reads or writes
// something different stops the program.
constexpr std::size_t kDocumentBytes = 1 << 20;

// Quotes, a line break and multi-byte UTF-8 are mixed in so that escaping and non-ASCII handling
// are exercised as well as plain text.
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
    // Chunks 0 to 96 share the id "chatcmpl-0" that write_chunk derives from i / 97, and chunk 96
    // is the one marked last. The timestamp moves on every 50 chunks.
    chunks.push_back({1700000000 + i / 50, kWords[i % std::size(kWords)], i % 97 == 96});
    // Each chunk counts as 160 bytes, an estimate and not a measurement: the loop stops after
    // 6,554 chunks. The real document size is whatever the writer produces, and main prints it.
    bytes += 160;
  }
  return chunks;
}

void write_chunk(xjson::Writer& w, std::size_t i, const Chunk& c) {
  // The chain stops right after the finish_reason key, leaving the writer waiting for a value;
  // exactly one of the two branches below must supply it.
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
  // Closes from the inside out: the choice object, the choices array, then the chunk itself.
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
    // A new writer for each chunk, so every event is a complete text of its own.
    xjson::Writer w;
    write_chunk(w, i, chunks[i]);
    out.push_back(std::move(w).str());
  }
  return out;
}

const std::vector<Chunk>& chunks() {
  // Built on the first call and kept for the whole run, so the references handed out stay valid
  // and later calls cost almost nothing.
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
    // The reads hand back plain values with nothing tested between them; it is finish that yields
    // either the record or an error, so it has to be the last call.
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

// The same records read from nlohmann's and simdjson's documents, with the same checks: each
// required field present and of its type, optional ones null or of their type.
using Ordered = nlohmann::ordered_json;

bool optional_string(const Ordered& object, const char* key, std::optional<std::string>& out) {
  auto it = object.find(key);
  // Absent and null both succeed and leave out untouched, so it stays empty; only a present value
  // of another type fails.
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

std::optional<ChunkRecord> decode_nlohmann(const std::string& text) {
  // The null argument means no callback, and false turns exceptions off: bad input comes back as a
  // discarded value, which the next line tests.
  Ordered j = Ordered::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  ChunkRecord c;
  auto created = j.find("created");
  auto model = j.find("model");
  auto choices = j.find("choices");
  // Each iterator is compared with end() before it is dereferenced, so the order within every pair
  // matters.
  if (created == j.end() || !created->is_number_unsigned() || model == j.end() || !model->is_string() ||
      choices == j.end() || !choices->is_array()) {
    return std::nullopt;
  }
  c.created = created->get<std::uint64_t>();
  c.model = model->get<std::string>();
  for (const Ordered& item : *choices) {
    if (!item.is_object()) return std::nullopt;
    Choice choice;
    auto index = item.find("index");
    auto delta = item.find("delta");
    // The range is tested at 64 bits before the value is narrowed: 4294967296 is refused here,
    // where a bare cast would turn it into 0. A negative index already fails the unsigned test.
    if (index == item.end() || !index->is_number_unsigned() || index->get<std::uint64_t>() > UINT32_MAX ||
        delta == item.end() || !delta->is_object()) {
      return std::nullopt;
    }
    choice.index = static_cast<std::uint32_t>(index->get<std::uint64_t>());
    if (!optional_string(*delta, "content", choice.delta.content) ||
        !optional_string(item, "finish_reason", choice.finish_reason)) {
      return std::nullopt;
    }
    c.choices.push_back(std::move(choice));
  }
  return c;
}

bool optional_string(simdjson::dom::object object, const char* key, std::optional<std::string>& out) {
  simdjson::dom::element value;
  // A failed lookup is treated as an absent field. The null test runs only after the lookup has
  // filled in value.
  if (object[key].get(value) != simdjson::SUCCESS || value.is_null()) return true;
  std::string_view text;
  if (value.get(text) != simdjson::SUCCESS) return false;
  // The view points into memory owned by the parser, which the next parse reuses, so the record
  // needs its own copy.
  out = std::string(text);
  return true;
}

std::optional<ChunkRecord> decode_simdjson(simdjson::dom::parser& parser, const simdjson::padded_string& text) {
  simdjson::dom::object object;
  // One test covers both malformed text and a root that isn't an object, since get passes on a
  // parse error.
  if (parser.parse(text).get(object) != simdjson::SUCCESS) return std::nullopt;
  ChunkRecord c;
  std::string_view model;
  simdjson::dom::array choices;
  // Each get checks presence and type together. created is written straight into the record, but
  // model goes through a view and is copied below.
  if (object["created"].get(c.created) != simdjson::SUCCESS || object["model"].get(model) != simdjson::SUCCESS ||
      object["choices"].get(choices) != simdjson::SUCCESS) {
    return std::nullopt;
  }
  c.model = std::string(model);
  for (simdjson::dom::element item : choices) {
    simdjson::dom::object choice_object;
    simdjson::dom::object delta;
    std::uint64_t index = 0;
    if (item.get(choice_object) != simdjson::SUCCESS || choice_object["index"].get(index) != simdjson::SUCCESS ||
        index > UINT32_MAX || choice_object["delta"].get(delta) != simdjson::SUCCESS) {
      return std::nullopt;
    }
    Choice choice;
    choice.index = static_cast<std::uint32_t>(index);
    if (!optional_string(delta, "content", choice.delta.content) ||
        !optional_string(choice_object, "finish_reason", choice.finish_reason)) {
      return std::nullopt;
    }
    c.choices.push_back(std::move(choice));
  }
  return c;
}

// What each side's records hold, to check that all sides read the same.
std::size_t content_bytes(const ChunkRecord& c) {
  std::size_t n = c.model.size();
  for (const Choice& choice : c.choices) {
    n += choice.delta.content ? choice.delta.content->size() : 0;
    n += choice.finish_reason ? choice.finish_reason->size() + 1 : 0;
  }
  return n;
}

// Being noreturn, it lets callers dereference their result straight after the check.
[[noreturn]] void failed(const char* what) {
  std::fprintf(stderr, "bench_json: %s\n", what);
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  // At least 3 rounds are run; text that isn't a number reads as 0 and so also gives 3.
  const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
  const std::string only = argc > 2 ? argv[2] : "";
  // Line buffering makes each finished line appear at once even when the output goes to a pipe or
  // file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const std::string& doc = document();
  const simdjson::padded_string padded_doc(doc);
  // simdjson may read a little past the end of the text, so it needs padded copies; making them
  // here keeps the copying out of its timings.
  std::vector<simdjson::padded_string> padded_events;
  for (const std::string& e : events()) padded_events.emplace_back(e);
  // One parser serves every simdjson side, so its buffers are reused between runs. Whatever it
  // returned last becomes invalid at the next parse.
  simdjson::dom::parser simd;
// Two steps are needed: the outer macro expands SIMDJSON_VERSION to its value before the inner one
// turns it into a string.
#define BENCH_TEXT(x) #x
#define BENCH_VERSION(x) BENCH_TEXT(x)
  std::printf("%zu chunks: a document of %zu bytes, %zu event texts of %zu bytes; nlohmann %d.%d.%d, simdjson %s (%s)\n",
              chunks().size(), doc.size(), events().size(), event_bytes(), NLOHMANN_JSON_VERSION_MAJOR,
              NLOHMANN_JSON_VERSION_MINOR, NLOHMANN_JSON_VERSION_PATCH, BENCH_VERSION(SIMDJSON_VERSION),
              simdjson::get_active_implementation()->name().c_str());
  // Matches any part of a case name, so "doc" selects only the document case; an empty filter runs
  // them all.
  auto wanted = [&](const char* name) { return only.empty() || std::string(name).find(only) != std::string::npos; };
  // Volatile, so the sizes added in the timed closures count as used and the parsing can't be
  // removed.
  volatile std::size_t sink = 0;

  if (wanted("document")) {
    std::vector<interleaved::Side> sides = {
        {"xjson", [&] {
           // The document is destroyed before the closure returns, so freeing its tree is part of
           // the time. The same goes for nlohmann's, while simdjson's memory stays with the
           // parser.
           auto v = xjson::parse(doc);
           if (!v) failed("xjson did not parse the document");
           sink = sink + v->as_array().size();
         }},
        {"nlohmann ordered_json", [&] {
           Ordered j = Ordered::parse(doc, nullptr, false);
           if (j.is_discarded()) failed("nlohmann did not parse the document");
           sink = sink + j.size();
         }},
        {"simdjson dom", [&] {
           simdjson::dom::array a;
           if (simd.parse(padded_doc).get(a) != simdjson::SUCCESS) failed("simdjson did not parse the document");
           sink = sink + a.size();
         }},
    };
    interleaved::compare("document: parse 1 MiB", sides, rounds, doc.size());
  }
  if (wanted("events")) {
    std::vector<interleaved::Side> sides = {
        {"xjson", [&] {
           for (const std::string& e : events()) {
             auto v = xjson::parse(e);
             if (!v) failed("xjson did not parse an event");
             sink = sink + v->as_object().size();
           }
         }},
        {"nlohmann ordered_json", [&] {
           for (const std::string& e : events()) {
             Ordered j = Ordered::parse(e, nullptr, false);
             if (j.is_discarded()) failed("nlohmann did not parse an event");
             sink = sink + j.size();
           }
         }},
        {"simdjson dom", [&] {
           for (const simdjson::padded_string& e : padded_events) {
             simdjson::dom::object o;
             if (simd.parse(e).get(o) != simdjson::SUCCESS) failed("simdjson did not parse an event");
             sink = sink + o.size();
           }
         }},
    };
    interleaved::compare("events: parse each of the chunk texts", sides, rounds, event_bytes());
  }
  if (wanted("decode")) {
    // One total per side. Each run sets its own back to 0 first, because a side runs many times
    // and the check afterwards needs the total of a single run.
    std::size_t bytes[3] = {};
    std::vector<interleaved::Side> sides = {
        {"xjson", [&] {
           bytes[0] = 0;
           for (const std::string& e : events()) {
             auto c = xjson::from_json<ChunkRecord>(e);
             if (!c) failed(c.error().to_string().c_str());
             bytes[0] += content_bytes(*c);
           }
         }},
        {"nlohmann ordered_json", [&] {
           bytes[1] = 0;
           for (const std::string& e : events()) {
             auto c = decode_nlohmann(e);
             if (!c) failed("nlohmann did not decode an event");
             bytes[1] += content_bytes(*c);
           }
         }},
        {"simdjson dom", [&] {
           bytes[2] = 0;
           for (const simdjson::padded_string& e : padded_events) {
             auto c = decode_simdjson(simd, e);
             if (!c) failed("simdjson did not decode an event");
             bytes[2] += content_bytes(*c);
           }
         }},
    };
    interleaved::compare("decode: each chunk text into a typed record", sides, rounds, event_bytes());
    // Made after the rounds so that it costs no measured time. It compares the totals over all
    // events, not record by record.
    if (bytes[0] != bytes[1] || bytes[0] != bytes[2]) failed("the sides decoded different records");
  }
  if (wanted("to text")) {
    // All three parse before the rounds begin, so the closures time only the writing.
    auto ours = xjson::parse(doc);
    Ordered theirs = Ordered::parse(doc, nullptr, false);
    // This element refers to memory inside simd, so the parser must not parse anything else until
    // the case is over.
    simdjson::dom::element simd_doc;
    if (!ours || theirs.is_discarded() || simd.parse(padded_doc).get(simd_doc) != simdjson::SUCCESS) {
      failed("a side did not parse the document");
    }
    std::size_t sizes[3] = {};
    std::vector<interleaved::Side> sides = {
        {"xjson", [&] { sizes[0] = xjson::to_string(*ours).size(); }},
        {"nlohmann ordered_json", [&] { sizes[1] = theirs.dump().size(); }},
        {"simdjson dom", [&] { sizes[2] = simdjson::minify(simd_doc).size(); }},
    };
    interleaved::compare("to text: the parsed document written back", sides, rounds, doc.size());
    // A different length is only reported, not treated as a failure: the same string can be
    // written with different escapes and still be valid JSON.
    if (sizes[0] != doc.size() || sizes[1] != doc.size() || sizes[2] != doc.size()) {
      std::printf("  (texts of %zu, %zu and %zu bytes for a document of %zu: the sides escape differently)\n", sizes[0],
                  sizes[1], sizes[2], doc.size());
    }
  }
  if (wanted("writer")) {
    std::size_t size = 0;
    std::vector<interleaved::Side> sides = {
        {"xjson writer", [&] { size = write_document(chunks()).size(); }},
    };
    interleaved::compare("writer: the document written with the streaming writer", sides, rounds, doc.size());
    // The test compares lengths, with the text that the same function produced at the start as the
    // reference.
    if (size != doc.size()) failed("the writer wrote another document");
  }
  return sink == 0 ? 1 : 0;
}
