#pragma once
// The Ollama client's two requests over its transport: streaming generation ("api/generate") and the
// local model list ("api/tags"), and the stream that turns the server's newline-delimited
// generation objects into text items.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "ai/provider/ollama/language_model/request.h"
#include "ai/provider/ollama/ollama_client.h"
#include "ai/provider/xresponse/response_stream.h"
#include "xjson/decode.h"

namespace ai::ollama {

// The client's text for a request that never reached the server; the cause follows it.
inline constexpr std::string_view kTransportFailure = "Ollama server is not reachable";

// The base URL followed directly by `path`; a base with an empty path gets "/" as its path first.
std::string ollama_url(std::string_view base_url, std::string_view path);

struct GenerateResponse {
  std::optional<std::string> response;
  std::optional<bool> done;  // true on the last object of a generation
  static tl::expected<GenerateResponse, xjson::Error> decode_json(const xjson::Value& v);
};

// One element of the generation stream: the objects of the whole lines that arrived, or a read
// failure ("Failed to read response: " + cause).
using GenerateBatch = tl::expected<std::vector<GenerateResponse>, AppError>;

// Text with the batch's "response" texts joined; an error as an error element.
StreamElement ollama_stream_item(GenerateBatch batch);

// The generation objects of a body, one per line. A line that does not parse contributes nothing; a
// line split across pieces waits for its end. A line longer than the limit ends the body with the
// line reader's error, after the lines that came before it. A body that ends before an object with
// `"done": true` came yields the error kReplyCutShort, then the end.
class GenerateStream final : public ResponseStreamSource {
 public:
  explicit GenerateStream(std::unique_ptr<ByteSource> body, std::size_t max_line_bytes = LineReader::kMaxLineBytes)
      : body_(std::move(body)), max_line_bytes_(max_line_bytes) {}
  StreamPoll poll_next(const zazi::Waker& waker) override;

  // The bytes held for an unfinished line.
  std::size_t held_bytes() const noexcept { return pending_.capacity(); }

 private:
  StreamPoll poll_objects(const zazi::Waker& waker);

  std::unique_ptr<ByteSource> body_;
  std::string pending_;       // the start of a line whose end has not come yet
  std::size_t max_line_bytes_;
  bool overlong_ = false;     // the error is still to be given
  bool ended_ = false;
  bool finished_ = false;     // the last object came (or the cut was reported)
};

// POSTs the request as JSON to base + "api/generate" and awaits the head. Errors: the transport
// failure text, or for a failed status the server's answer text.
zazi::Future<tl::expected<ResponseStream, AppError>> ollama_generate_stream(const OllamaClient& client,
                                                                             GenerateRequest request);

struct LocalModel {
  std::string name;
  std::optional<std::string> model;
  std::optional<std::uint64_t> size;
  std::optional<std::string> digest;
  std::optional<std::string> modified_at;
  static tl::expected<LocalModel, xjson::Error> decode_json(const xjson::Value& v);
};

struct LocalModels {
  std::vector<LocalModel> models;
  static tl::expected<LocalModels, xjson::Error> decode_json(const xjson::Value& v);
};

// GET base + "api/tags".
zazi::Future<tl::expected<std::vector<LocalModel>, AppError>> ollama_list_local_models(const OllamaClient& client);

}  // namespace ai::ollama
