/*
 * Decodes one streamed payload into either a reply chunk or an error object, then turns that
 * record into the element the stream hands on. Each decoder reads its members through an
 * ObjectReader and leaves the verdict to finish, so the reads are not checked one by one. Nested
 * members go through the decode_json of their own type, and a failure there fails the whole
 * payload.
 */
#include "ai/provider/open_ai/language_model/response.h"

namespace ai::open_ai {

namespace {

// The match is exact: "Assistant" or "tool" is refused, and the chunk that holds it with it.
constexpr xjson::EnumEntry<Role> kRoles[] = {
    {"user", Role::User}, {"assistant", Role::Assistant}, {"system", Role::System}};

tl::expected<Role, xjson::Error> decode_role(const xjson::Value& v) { return xjson::decode_enum(v, "Role", kRoles); }

tl::expected<Chunk, xjson::Error> decode_chunk(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct Chunk", xjson::ObjectReader::Form::ObjectOnly);
  Chunk c;
  c.created = r.required<std::uint64_t>("created");
  c.model = r.required<std::string>("model");
  c.choices = r.required<std::vector<ChoiceDelta>>("choices");
  c.usage = r.optional<Usage>("usage");
  return r.finish(std::move(c));
}

tl::expected<ResponseError, xjson::Error> decode_error(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct ResponseError", xjson::ObjectReader::Form::ObjectOnly);
  ResponseError e;
  e.error = r.required<Error>("error");
  return r.finish(std::move(e));
}

}  // namespace

tl::expected<Delta, xjson::Error> Delta::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct Delta");
  Delta d;
  d.content = r.optional<std::string>("content");
  d.role = r.optional<Role>("role", &decode_role);
  return r.finish(std::move(d));
}

tl::expected<ChoiceDelta, xjson::Error> ChoiceDelta::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct ChoiceDelta");
  ChoiceDelta c;
  c.index = r.required<std::uint32_t>("index");
  c.delta = r.required<Delta>("delta");
  c.finish_reason = r.optional<std::string>("finish_reason");
  return r.finish(std::move(c));
}

// Usage may be missing or null in a chunk, but once present it needs all three counts.
tl::expected<Usage, xjson::Error> Usage::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct Usage");
  Usage u;
  u.prompt_tokens = r.required<std::uint32_t>("prompt_tokens");
  u.completion_tokens = r.required<std::uint32_t>("completion_tokens");
  u.total_tokens = r.required<std::uint32_t>("total_tokens");
  return r.finish(std::move(u));
}

// Malformed JSON returns the parser's own error with its position, while well-formed JSON of the
// wrong shape gets the general untagged message. Repeated keys are kept while parsing so that the
// decoders can judge them: a repeat matters only for a key they read.
tl::expected<ResponseStream, xjson::Error> decode_open_ai_chunk(std::string_view payload) {
  auto v = xjson::parse(payload, xjson::DuplicateKeys::Keep);
  if (!v) return tl::unexpected(std::move(v.error()));
  // The order decides when both forms fit: a payload with all chunk members and an "error" is
  // taken as a chunk.
  return xjson::decode_untagged<ResponseStream>(*v, "ResponseStream", &decode_chunk, &decode_error);
}

std::optional<StreamElement> StreamFlavour::element(Record&& record) {
  if (auto* error = std::get_if<ResponseError>(&record)) {
    return StreamElement(tl::unexpected(AppError(error->error.message.str())));
  }
  // Only two alternatives exist, so a record that is not an error holds a Chunk and this get
  // cannot throw.
  return last_choice_text(std::get<Chunk>(record).choices);
}

}  // namespace ai::open_ai
