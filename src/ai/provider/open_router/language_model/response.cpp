#include "ai/provider/open_router/language_model/response.h"

namespace ai::open_router {

namespace {
constexpr xjson::EnumEntry<Role> kRoles[] = {
    {"user", Role::User}, {"assistant", Role::Assistant}, {"system", Role::System}, {"tool", Role::Tool}};
tl::expected<Role, xjson::Error> decode_role(const xjson::Value& v) { return xjson::decode_enum(v, "Role", kRoles); }
}  // namespace

tl::expected<Function, xjson::Error> Function::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct Function");
  Function f;
  f.name = r.optional<std::string>("name");
  f.arguments = r.optional<std::string>("arguments");
  return r.finish(std::move(f));
}

tl::expected<ToolCall, xjson::Error> ToolCall::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct ToolCall");
  ToolCall t;
  t.index = r.required<std::uint64_t>("index");
  t.id = r.optional<std::string>("id");
  t.function = r.optional<Function>("function");
  return r.finish(std::move(t));
}

tl::expected<MessageDelta, xjson::Error> MessageDelta::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct MessageDelta");
  MessageDelta d;
  d.role = r.optional<Role>("role", &decode_role);
  d.content = r.optional<std::string>("content");
  d.reasoning = r.optional<std::string>("reasoning");
  d.tool_calls = r.optional<std::vector<ToolCall>>("tool_calls");
  return r.finish(std::move(d));
}

tl::expected<ChoiceDelta, xjson::Error> ChoiceDelta::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct ChoiceDelta");
  ChoiceDelta c;
  c.index = r.required<std::uint32_t>("index");
  c.delta = r.required<MessageDelta>("delta");
  c.finish_reason = r.optional<std::string>("finish_reason");
  return r.finish(std::move(c));
}

tl::expected<Usage, xjson::Error> Usage::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct Usage");
  Usage u;
  u.prompt_tokens = r.required<std::uint64_t>("prompt_tokens");
  u.completion_tokens = r.required<std::uint64_t>("completion_tokens");
  u.total_tokens = r.required<std::uint64_t>("total_tokens");
  return r.finish(std::move(u));
}

tl::expected<ResponseStream, xjson::Error> ResponseStream::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct ResponseStream");
  ResponseStream s;
  s.id = r.optional<std::string>("id");
  s.created = r.required<std::uint32_t>("created");
  s.model = r.required<std::string>("model");
  s.choices = r.required<std::vector<ChoiceDelta>>("choices");
  s.usage = r.optional<Usage>("usage");
  return r.finish(std::move(s));
}

tl::expected<ResponseStream, xjson::Error> decode_open_router_chunk(std::string_view payload) {
  return xjson::from_json<ResponseStream>(payload, xjson::DuplicateKeys::Keep);
}

std::optional<StreamElement> StreamFlavour::element(Record&& record) {
  return last_choice_text(record.choices);
}

}  // namespace ai::open_router
