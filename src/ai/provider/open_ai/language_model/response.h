#pragma once
// The payload of one "data: " line of an OpenAI-compatible streamed reply (OpenAI, Hugging Face,
// PublicAI, xAI, LM Studio, Vercel): a chunk of the reply or an error object, and the reader flavour
// that turns payloads into stream elements.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

#include "ai/provider/xresponse/response.h"
#include "ai/provider/xresponse/response_stream.h"
#include "xjson/decode.h"
#include "xstd/shared_string.h"

namespace ai::open_ai {

enum class Role : std::uint8_t { User, Assistant, System };

struct Delta {
  std::optional<Role> role;
  std::optional<std::string> content;
  static tl::expected<Delta, xjson::Error> decode_json(const xjson::Value& v);
};

struct ChoiceDelta {
  std::uint32_t index = 0;
  Delta delta;
  std::optional<std::string> finish_reason;
  static tl::expected<ChoiceDelta, xjson::Error> decode_json(const xjson::Value& v);
};

struct Usage {
  std::uint32_t prompt_tokens = 0;
  std::uint32_t completion_tokens = 0;
  std::uint32_t total_tokens = 0;
  static tl::expected<Usage, xjson::Error> decode_json(const xjson::Value& v);
};

struct Chunk {
  std::uint64_t created = 0;
  std::string model;
  std::vector<ChoiceDelta> choices;
  std::optional<Usage> usage;
};

struct ResponseError {
  Error error;
};

// Chunk first, then the error form; neither: "data did not match any variant of untagged enum
// ResponseStream".
using ResponseStream = std::variant<Chunk, ResponseError>;

tl::expected<ResponseStream, xjson::Error> decode_open_ai_chunk(std::string_view payload);

struct StreamFlavour {
  using Record = ResponseStream;
  static constexpr std::string_view kTarget = kStreamLogTarget;
  static constexpr bool kSkipDone = true;
  // "data: [DONE]" ends the reply.
  static constexpr bool kDoneEnds = true;
  static bool ends(const Record&) { return false; }
  static constexpr auto decode = &decode_open_ai_chunk;
  static std::optional<StreamElement> element(Record&& record);
};

}  // namespace ai::open_ai
