#include "ai/provider/anthropic/language_model/response.h"

namespace ai::anthropic {

namespace {

using Block = std::variant<TextBlock, ThinkingBlock, RedactedThinkingBlock, ToolUseBlock>;

tl::expected<Block, xjson::Error> decode_text_block(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct variant Text");
  TextBlock b;
  b.text = r.required<std::string>("text");
  return r.finish(std::move(b));
}
tl::expected<Block, xjson::Error> decode_thinking_block(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct variant Thinking");
  ThinkingBlock b;
  b.thinking = r.required<std::string>("thinking");
  return r.finish(std::move(b));
}
tl::expected<Block, xjson::Error> decode_redacted_block(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct variant RedactedThinking");
  RedactedThinkingBlock b;
  b.data = r.required<std::string>("data");
  return r.finish(std::move(b));
}
tl::expected<Block, xjson::Error> decode_tool_use_block(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct variant ToolUse");
  ToolUseBlock b;
  b.id = r.required<std::string>("id");
  b.name = r.required<std::string>("name");
  b.input = r.required<xjson::Value>("input");
  return r.finish(std::move(b));
}

tl::expected<Block, xjson::Error> decode_block(const xjson::Value& v, std::string_view enum_name) {
  return xjson::decode_tagged<Block>(v, enum_name, "type",
                                     {{"text", &decode_text_block},
                                      {"thinking", &decode_thinking_block},
                                      {"redacted_thinking", &decode_redacted_block},
                                      {"tool_use", &decode_tool_use_block}});
}

using DeltaValue = std::variant<TextDelta, ThinkingDelta, SignatureDelta, InputJsonDelta>;

template <class T>
tl::expected<DeltaValue, xjson::Error> one_string_delta(const xjson::Value& v, std::string_view name,
                                                        std::string_view key) {
  xjson::ObjectReader r(v, name);
  return r.finish(T{r.required<std::string>(key)});
}

tl::expected<DeltaValue, xjson::Error> decode_text_delta(const xjson::Value& v) {
  return one_string_delta<TextDelta>(v, "struct variant TextDelta", "text");
}
tl::expected<DeltaValue, xjson::Error> decode_thinking_delta(const xjson::Value& v) {
  return one_string_delta<ThinkingDelta>(v, "struct variant ThinkingDelta", "thinking");
}
tl::expected<DeltaValue, xjson::Error> decode_signature_delta(const xjson::Value& v) {
  return one_string_delta<SignatureDelta>(v, "struct variant SignatureDelta", "signature");
}
tl::expected<DeltaValue, xjson::Error> decode_input_json_delta(const xjson::Value& v) {
  return one_string_delta<InputJsonDelta>(v, "struct variant InputJsonDelta", "partial_json");
}

tl::expected<ResponseStream, xjson::Error> decode_message_start(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct variant MessageStart");
  MessageStart e;
  e.message = r.required<Message>("message");
  return r.finish(std::move(e));
}
tl::expected<ResponseStream, xjson::Error> decode_block_start(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct variant ContentBlockStart");
  ContentBlockStart e;
  e.index = r.required<std::uint64_t>("index");
  e.content_block = r.required<ContentBlock>("content_block");
  return r.finish(std::move(e));
}
tl::expected<ResponseStream, xjson::Error> decode_block_delta(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct variant ContentBlockDelta");
  ContentBlockDelta e;
  e.index = r.required<std::uint64_t>("index");
  e.delta = r.required<ContentDelta>("delta");
  return r.finish(std::move(e));
}
tl::expected<ResponseStream, xjson::Error> decode_block_stop(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct variant ContentBlockStop");
  ContentBlockStop e;
  e.index = r.required<std::uint64_t>("index");
  return r.finish(std::move(e));
}
tl::expected<ResponseStream, xjson::Error> decode_message_delta(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct variant MessageDelta");
  MessageDelta e;
  e.delta = r.required<MessageDeltaRecord>("delta");
  e.usage = r.required<Usage>("usage");
  return r.finish(std::move(e));
}
tl::expected<ResponseStream, xjson::Error> decode_message_stop(const xjson::Value&) {
  return ResponseStream(MessageStop{});
}
tl::expected<ResponseStream, xjson::Error> decode_ping(const xjson::Value&) { return ResponseStream(Ping{}); }
tl::expected<ResponseStream, xjson::Error> decode_error_event(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct ResponseError");
  ErrorEvent e;
  e.error.error = r.required<Error>("error");
  // The error event sent in the middle of a stream carries no request id; requiring one would
  // replace the vendor's message ("Overloaded") with a format error.
  e.error.request_id = r.defaulted<std::string>("request_id", {});
  return r.finish(std::move(e));
}

}  // namespace

tl::expected<Usage, xjson::Error> Usage::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct Usage");
  Usage u;
  u.input_tokens = r.optional<std::uint64_t>("input_tokens");
  u.output_tokens = r.optional<std::uint64_t>("output_tokens");
  u.cache_creation_input_tokens = r.optional<std::uint64_t>("cache_creation_input_tokens");
  u.cache_read_input_tokens = r.optional<std::uint64_t>("cache_read_input_tokens");
  return r.finish(std::move(u));
}

tl::expected<Content, xjson::Error> Content::decode_json(const xjson::Value& v) {
  return decode_block(v, "Content").map([](Block b) { return Content{std::move(b)}; });
}

tl::expected<ContentBlock, xjson::Error> ContentBlock::decode_json(const xjson::Value& v) {
  return decode_block(v, "ContentBlock").map([](Block b) { return ContentBlock{std::move(b)}; });
}

tl::expected<ContentDelta, xjson::Error> ContentDelta::decode_json(const xjson::Value& v) {
  return xjson::decode_tagged<DeltaValue>(v, "ContentDelta", "type",
                                          {{"text_delta", &decode_text_delta},
                                           {"thinking_delta", &decode_thinking_delta},
                                           {"signature_delta", &decode_signature_delta},
                                           {"input_json_delta", &decode_input_json_delta}})
      .map([](DeltaValue d) { return ContentDelta{std::move(d)}; });
}

tl::expected<Message, xjson::Error> Message::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct Message");
  Message m;
  m.id = r.required<std::string>("id");
  m.type = r.required<std::string>("type");
  m.role = r.required<std::string>("role");
  m.model = r.required<std::string>("model");
  m.content = r.required<std::vector<Content>>("content");
  m.usage = r.optional<Usage>("usage");
  return r.finish(std::move(m));
}

tl::expected<MessageDeltaRecord, xjson::Error> MessageDeltaRecord::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct MessageDelta");
  MessageDeltaRecord d;
  d.stop_reason = r.optional<std::string>("stop_reason");
  d.stop_sequence = r.optional<std::string>("stop_sequence");
  return r.finish(std::move(d));
}

tl::expected<Error, xjson::Error> Error::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct Error");
  Error e;
  e.type = r.required<std::string>("type");
  e.message = r.required<std::string>("message");
  return r.finish(std::move(e));
}

tl::expected<ResponseStream, xjson::Error> decode_anthropic_event(std::string_view payload) {
  auto v = xjson::parse(payload, xjson::DuplicateKeys::Keep);
  if (!v) return tl::unexpected(std::move(v.error()));
  if (!v->is_object()) return tl::unexpected(xjson::invalid_type(*v, "internally tagged enum ResponseStream"));
  return xjson::decode_tagged<ResponseStream>(*v, "ResponseStream", "type",
                                              {{"message_start", &decode_message_start},
                                               {"content_block_start", &decode_block_start},
                                               {"content_block_delta", &decode_block_delta},
                                               {"content_block_stop", &decode_block_stop},
                                               {"message_delta", &decode_message_delta},
                                               {"message_stop", &decode_message_stop},
                                               {"ping", &decode_ping},
                                               {"error", &decode_error_event}});
}

std::optional<StreamElement> StreamFlavour::element(Record&& record) {
  auto text_item = [](std::string text) { return std::optional<StreamElement>(ResponseStreamItem::text(std::move(text))); };
  if (auto* start = std::get_if<MessageStart>(&record)) {
    std::string joined;
    for (Content& c : start->message.content) {
      if (auto* t = std::get_if<TextBlock>(&c.value)) joined += t->text;
    }
    if (joined.empty()) return std::nullopt;
    return text_item(std::move(joined));
  }
  if (auto* start = std::get_if<ContentBlockStart>(&record)) {
    if (auto* t = std::get_if<TextBlock>(&start->content_block.value)) return text_item(std::move(t->text));
    return std::nullopt;
  }
  if (auto* delta = std::get_if<ContentBlockDelta>(&record)) {
    if (auto* t = std::get_if<TextDelta>(&delta->delta.value)) return text_item(std::move(t->text));
    return std::nullopt;
  }
  if (auto* error = std::get_if<ErrorEvent>(&record)) {
    return StreamElement(tl::unexpected(AppError(std::move(error->error.error.message))));
  }
  return std::nullopt;
}

}  // namespace ai::anthropic
