/*
 * Turns a LanguageModelRequest into an OpenRouter chat body and writes that body as JSON or as a
 * shortened debug line. Building runs from parts to messages to the request, and whatever cannot
 * be sent is dropped on the way by returning an empty optional. The writers cover more than the
 * builder fills in, such as system and tool messages, tools and reasoning, so a Request put
 * together elsewhere can be serialized too.
 */
#include "ai/provider/open_router/language_model/request.h"

#include "ai/provider/debug_form.h"

namespace ai::open_router {

namespace d = debug_form;

namespace {

// A list counts as empty when it has no parts or when each part is empty. One filled part is
// enough to keep the message, and its empty neighbours are then sent along with it.
bool content_is_empty(const MessageContent& content) {
  if (const auto* text = std::get_if<SharedString>(&content)) return text->empty();
  for (const ContentPart& p : std::get<std::vector<ContentPart>>(content)) {
    if (!p.text.empty()) return false;
  }
  return true;
}

// Plain text becomes a bare JSON string and a list of parts becomes an array, even when it has a
// single part.
void write_content(xjson::Writer& w, const MessageContent& content) {
  if (const auto* text = std::get_if<SharedString>(&content)) {
    w.string(text->view());
    return;
  }
  w.begin_array();
  for (const ContentPart& p : std::get<std::vector<ContentPart>>(content)) {
    w.begin_object();
    if (p.kind == ContentPart::Kind::Text) {
      w.key("type").string("text");
      w.key("text").string(p.text.view());
    } else {
      w.key("type").string("image_url");
      w.key("image_url").string(p.text.view());
    }
    w.end_object();
  }
  w.end_array();
}

// Name, description and parameters are written in each case, with null for an unset one, unlike
// the optional members of the request, which are left out.
void write_function(xjson::Writer& w, const ToolFunction& f) {
  w.begin_object();
  w.key("name").string(f.name);
  w.key("description");
  if (f.description) w.string(*f.description); else w.null();
  w.key("parameters");
  if (f.parameters) w.value(*f.parameters); else w.null();
  w.end_object();
}

// Used both for the entries of "tools" and for a "tool_choice" that names one function, so a
// change here alters both.
void write_tool(xjson::Writer& w, const ToolDefinition& t) {
  w.begin_object();
  w.key("type").string("function");
  w.key("function");
  write_function(w, t.function);
  w.end_object();
}

// Texts are passed through cut_text before quoting, so this form is for reading and cannot stand
// in for the JSON body.
std::string content_debug_form(const MessageContent& content) {
  if (const auto* text = std::get_if<SharedString>(&content)) return "Plain(" + d::quoted(cut_text(text->view())) + ")";
  return "Multipart(" + d::list_of(std::get<std::vector<ContentPart>>(content), [](const ContentPart& p) {
           return d::record(p.kind == ContentPart::Kind::Text ? "Text" : "Image",
                            {{p.kind == ContentPart::Kind::Text ? "text" : "image_url", d::quoted(cut_text(p.text.view()))}});
         }) + ")";
}

}  // namespace

std::optional<ContentPart> open_router_content_part(ai::Part part) {
  if (SharedString* t = part.as_text()) return ContentPart{ContentPart::Kind::Text, std::move(*t)};
  if (const Base64File* f = part.as_base64_file()) return ContentPart{ContentPart::Kind::Image, f->base64};
  return std::nullopt;
}

// Gives none for a message with nothing left to send, for example one whose only part is a link:
// the part is dropped, the list stays empty and so the message goes too.
std::optional<Message> open_router_message_from_request_message(ai::RequestMessage message) {
  MessageContent content;
  if (SharedString* text = message.content.as_text()) {
    content = std::move(*text);
  } else {
    std::vector<ContentPart> parts;
    // Content that is not text must hold parts, as the pointer is used without a test. The parts
    // are moved out, which is fine because the message was taken by value.
    for (ai::Part& p : *message.content.as_parts()) {
      if (auto c = open_router_content_part(std::move(p))) parts.push_back(std::move(*c));
    }
    content = std::move(parts);
  }
  if (content_is_empty(content)) return std::nullopt;
  if (message.role == MessageRole::User) return Message(UserMessage{std::move(content)});
  // Any role other than User ends up here as an assistant message, with no tool calls.
  return Message(AssistantMessage{std::move(content), {}});
}

// Messages keep their order, but the result may hold fewer than the request did. Apart from the
// model id and the messages, only the output limit and the temperature are taken over.
Request open_router_request_from_messages(LanguageModelRequest request) {
  Request out;
  out.model = std::move(request.model_id);
  out.messages.reserve(request.messages.size());
  for (ai::RequestMessage& m : request.messages) {
    if (auto message = open_router_message_from_request_message(std::move(m))) out.messages.push_back(std::move(*message));
  }
  // The vendor takes no negative limit: such a setting is left out.
  if (request.output_token_limit && *request.output_token_limit >= 0) {
    // Without the sign check, a limit of -5 would turn into 18446744073709551611 in this cast. A
    // limit of 0 passes and is sent as 0.
    out.max_tokens = static_cast<std::uint64_t>(*request.output_token_limit);
  }
  // An unset temperature becomes 0.0 and cannot be told from a chosen 0.0 afterwards. A set one is
  // only narrowed to float, not rescaled: 0.5 stays 0.5.
  out.temperature = request.temperature ? static_cast<float>(*request.temperature) : 0.0f;
  out.usage = UsageOption{false};
  out.stream = false;
  return out;
}

// Members come out in a fixed order, and optional ones are skipped when unset. Model, messages,
// stream, temperature and usage are present in each body.
std::string serialize_chat_request(const Request& request) {
  xjson::Writer w;
  w.begin_object();
  w.key("model").string(request.model.view());
  w.key("messages").begin_array();
  for (const Message& m : request.messages) {
    w.begin_object();
    std::visit(
        [&w](const auto& msg) {
          using T = std::decay_t<decltype(msg)>;
          // Each branch is compiled only for its own message type, so it may use members that the
          // other types need not have. The last branch has no type test: it serves tool messages
          // and would also receive any alternative added to Message later.
          if constexpr (std::is_same_v<T, UserMessage>) {
            w.key("role").string("user");
            w.key("content");
            write_content(w, msg.content);
          } else if constexpr (std::is_same_v<T, SystemMessage>) {
            w.key("role").string("system");
            w.key("content");
            write_content(w, msg.content);
          } else if constexpr (std::is_same_v<T, AssistantMessage>) {
            w.key("role").string("assistant");
            w.key("content");
            // The content key stays even when there is no content, as null, which lets an
            // assistant message consist of tool calls alone.
            if (msg.content) write_content(w, *msg.content); else w.null();
            if (!msg.tool_calls.empty()) {
              w.key("tool_calls").begin_array();
              for (const ToolCallContent& c : msg.tool_calls) {
                w.begin_object();
                w.key("id").string(c.id);
                w.key("type").string("function");
                w.key("function").begin_object();
                w.key("name").string(c.function.name);
                // The arguments go out as a JSON string, not as a nested object, so argument text
                // that is itself JSON appears escaped.
                w.key("arguments").string(c.function.arguments);
                w.end_object();
                w.end_object();
              }
              w.end_array();
            }
          } else {
            w.key("role").string("tool");
            w.key("content");
            write_content(w, msg.content);
            w.key("tool_call_id").string(msg.tool_call_id);
          }
        },
        m);
    w.end_object();
  }
  w.end_array();
  w.key("stream").boolean(request.stream);
  if (request.max_tokens) w.key("max_tokens").u64(*request.max_tokens);
  // An empty stop list is left out altogether, not sent as an empty array.
  if (!request.stop.empty()) {
    w.key("stop").begin_array();
    for (const std::string& s : request.stop) w.string(s);
    w.end_array();
  }
  w.key("temperature").f32(request.temperature);
  if (request.tool_choice) {
    w.key("tool_choice");
    // A choice is either a mode, written as a plain word, or one particular tool, written as a
    // full definition. Any mode besides Auto and Required is written as "none".
    if (const auto* mode = std::get_if<ToolChoiceMode>(&*request.tool_choice)) {
      w.string(*mode == ToolChoiceMode::Auto ? "auto" : *mode == ToolChoiceMode::Required ? "required" : "none");
    } else {
      write_tool(w, std::get<ToolDefinition>(*request.tool_choice));
    }
  }
  if (request.parallel_tool_calls) w.key("parallel_tool_calls").boolean(*request.parallel_tool_calls);
  if (!request.tools.empty()) {
    w.key("tools").begin_array();
    for (const ToolDefinition& t : request.tools) write_tool(w, t);
    w.end_array();
  }
  // A reasoning value with none of its four members set still writes an empty object, so present
  // but empty differs from absent.
  if (request.reasoning) {
    const Reasoning& r = *request.reasoning;
    w.key("reasoning").begin_object();
    if (r.effort) w.key("effort").string(*r.effort);
    if (r.max_tokens) w.key("max_tokens").u64(*r.max_tokens);
    if (r.exclude) w.key("exclude").boolean(*r.exclude);
    if (r.enabled) w.key("enabled").boolean(*r.enabled);
    w.end_object();
  }
  w.key("usage").begin_object().key("include").boolean(request.usage.include).end_object();
  w.end_object();
  return std::move(w).str();
}

// Only messages and simple settings are spelled out. Tools and reasoning show merely whether they
// are there, and the tool calls of an assistant message print as [..] even when there are none.
std::string request_debug_form(const Request& request) {
  std::string messages = d::list_of(request.messages, [](const Message& m) {
    return std::visit(
        [](const auto& msg) -> std::string {
          using T = std::decay_t<decltype(msg)>;
          if constexpr (std::is_same_v<T, UserMessage>) {
            return d::record("User", {{"content", content_debug_form(msg.content)}});
          } else if constexpr (std::is_same_v<T, SystemMessage>) {
            return d::record("System", {{"content", content_debug_form(msg.content)}});
          } else if constexpr (std::is_same_v<T, AssistantMessage>) {
            return d::record("Assistant", {{"content", d::optional(msg.content, content_debug_form)},
                                           {"tool_calls", "[..]"}});
          } else {
            return d::record("Tool", {{"content", content_debug_form(msg.content)},
                                      {"tool_call_id", d::quoted(msg.tool_call_id)}});
          }
        },
        m);
  });
  return d::record(
      "Request",
      {{"model", d::quoted(request.model.view())},
       {"messages", messages},
       {"stream", d::boolean(request.stream)},
       {"max_tokens", d::optional(request.max_tokens, [](std::uint64_t v) { return d::number(v); })},
       {"stop", d::list_of(request.stop, [](const std::string& s) { return d::quoted(s); })},
       {"temperature", d::number(request.temperature)},
       {"tool_choice", request.tool_choice ? "Some(..)" : "None"},
       {"parallel_tool_calls", d::optional(request.parallel_tool_calls, d::boolean)},
       {"tools", request.tools.empty() ? "[]" : "[..]"},
       {"reasoning", request.reasoning ? "Some(Reasoning { .. })" : "None"},
       {"usage", d::record("Usage", {{"include", d::boolean(request.usage.include)}})}});
}

}  // namespace ai::open_router
