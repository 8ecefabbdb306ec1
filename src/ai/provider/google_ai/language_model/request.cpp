/*
 * Turns the program's own chat or image request into a Google request body, writes that body as
 * JSON, and decodes the message contents that come back in replies. A builder checks the model id
 * and fills a Request; the serializer then writes it, leaving out optional members that are unset.
 * Content and Part go both ways, written into requests and decoded from replies, so their writers
 * and decoders must agree on key names. A failed model lookup or decode comes back as an error
 * value.
 */
#include "ai/provider/google_ai/language_model/request.h"

#include "ai/provider/debug_form.h"
#include "ai/provider/image_media_type.h"

namespace ai::google_ai {

namespace {

// Used both ways: decode_role reads a reply's role through it and role_text writes a request's.
// The assistant side is called "model" here, so a reply with the role "assistant" matches no row
// and fails to decode.
constexpr xjson::EnumEntry<Role> kRoles[] = {{"user", Role::User}, {"model", Role::Model}};

// One row for each HarmCategory enumerator, used by decode_harm_category for reply ratings and by
// the serializer for safety settings. A new enumerator needs its row here for both directions.
constexpr xjson::EnumEntry<HarmCategory> kHarmCategories[] = {
    {"HARM_CATEGORY_UNSPECIFIED", HarmCategory::Unspecified},
    {"HARM_CATEGORY_DEROGATORY", HarmCategory::Derogatory},
    {"HARM_CATEGORY_TOXICITY", HarmCategory::Toxicity},
    {"HARM_CATEGORY_VIOLENCE", HarmCategory::Violence},
    {"HARM_CATEGORY_SEXUAL", HarmCategory::Sexual},
    {"HARM_CATEGORY_MEDICAL", HarmCategory::Medical},
    {"HARM_CATEGORY_DANGEROUS", HarmCategory::Dangerous},
    {"HARM_CATEGORY_HARASSMENT", HarmCategory::Harassment},
    {"HARM_CATEGORY_HATE_SPEECH", HarmCategory::HateSpeech},
    {"HARM_CATEGORY_SEXUALLY_EXPLICIT", HarmCategory::SexuallyExplicit},
    {"HARM_CATEGORY_DANGEROUS_CONTENT", HarmCategory::DangerousContent},
};

constexpr xjson::EnumEntry<HarmBlockThreshold> kThresholds[] = {
    {"HARM_BLOCK_THRESHOLD_UNSPECIFIED", HarmBlockThreshold::Unspecified},
    {"BLOCK_LOW_AND_ABOVE", HarmBlockThreshold::BlockLowAndAbove},
    {"BLOCK_MEDIUM_AND_ABOVE", HarmBlockThreshold::BlockMediumAndAbove},
    {"BLOCK_ONLY_HIGH", HarmBlockThreshold::BlockOnlyHigh},
    {"BLOCK_NONE", HarmBlockThreshold::BlockNone},
};

constexpr xjson::EnumEntry<FunctionCallingMode> kModes[] = {
    {"auto", FunctionCallingMode::Auto}, {"any", FunctionCallingMode::Any}, {"none", FunctionCallingMode::None}};

using PartValue = std::variant<TextPart, InlineDataPart, FunctionCallPart, FunctionResponsePart, ThoughtPart>;

// Lifts the result for one concrete part into PartValue, so the five part decoders share one
// return type and can be handed together to decode_untagged. An error passes through unchanged.
template <class T>
tl::expected<PartValue, xjson::Error> as_part(tl::expected<T, xjson::Error> r) {
  if (!r) return tl::unexpected(std::move(r.error()));
  return PartValue(std::move(*r));
}

tl::expected<InlineData, xjson::Error> decode_inline_data(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct InlineData");
  InlineData d;
  d.mime_type = r.required<std::string>("mimeType");
  d.data = r.required<std::string>("data");
  return r.finish(std::move(d));
}
tl::expected<FunctionCall, xjson::Error> decode_function_call(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct FunctionCall");
  FunctionCall f;
  f.name = r.required<std::string>("name");
  // The arguments stay a JSON value instead of being mapped to a struct, as their shape depends on
  // the function called.
  f.args = r.required<xjson::Value>("args");
  return r.finish(std::move(f));
}
tl::expected<FunctionResponse, xjson::Error> decode_function_response(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct FunctionResponse");
  FunctionResponse f;
  f.name = r.required<std::string>("name");
  f.response = r.required<xjson::Value>("response");
  return r.finish(std::move(f));
}

// This and the four decoders below are the candidates for Part::decode_json. Each demands its own
// key, and that demand is what rejects another shape: {"functionCall": {...}} has no "text", so
// this one fails and the next is tried.
tl::expected<PartValue, xjson::Error> decode_text_part(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct TextPart");
  TextPart p;
  p.text = r.required<std::string>("text");
  return as_part(r.finish(std::move(p)));
}
tl::expected<PartValue, xjson::Error> decode_inline_part(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct InlineDataPart");
  InlineDataPart p;
  p.inline_data = r.required<InlineData>("inlineData", &decode_inline_data);
  return as_part(r.finish(std::move(p)));
}
tl::expected<PartValue, xjson::Error> decode_call_part(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct FunctionCallPart");
  FunctionCallPart p;
  p.function_call = r.required<FunctionCall>("functionCall", &decode_function_call);
  return as_part(r.finish(std::move(p)));
}
tl::expected<PartValue, xjson::Error> decode_response_part(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct FunctionResponsePart");
  FunctionResponsePart p;
  p.function_response = r.required<FunctionResponse>("functionResponse", &decode_function_response);
  return as_part(r.finish(std::move(p)));
}
tl::expected<PartValue, xjson::Error> decode_thought_part(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct ThoughtPart");
  ThoughtPart p;
  // Both keys are required, so an object with "thought" but no "thoughtSignature" does not match
  // this shape.
  p.thought = r.required<bool>("thought");
  p.thought_signature = r.required<std::string>("thoughtSignature");
  return as_part(r.finish(std::move(p)));
}

tl::expected<Role, xjson::Error> decode_role(const xjson::Value& v) { return xjson::decode_enum(v, "Role", kRoles); }

std::string_view role_text(Role role) { return xjson::enum_text(role, kRoles); }

// Shared by message contents and the system instruction. An empty list still writes [].
void write_parts(xjson::Writer& w, const std::vector<Part>& parts) {
  w.begin_array();
  for (const Part& p : parts) write_part(w, p);
  w.end_array();
}

// Trace text for one part. Message text and base64 data go through cut_text, and function parts
// show the name alone, without arguments or response. The last branch stands for ThoughtPart, so a
// new alternative needs its own branch before it.
std::string part_debug_form(const Part& part) {
  namespace d = debug_form;
  return std::visit(
      [](const auto& p) -> std::string {
        using T = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<T, TextPart>) {
          return d::record("TextPart", {{"text", d::quoted(cut_text(p.text))}});
        } else if constexpr (std::is_same_v<T, InlineDataPart>) {
          return d::record("InlineDataPart",
                           {{"inline_data", d::record("InlineData", {{"mime_type", d::quoted(p.inline_data.mime_type)},
                                                                     {"data", d::quoted(cut_text(p.inline_data.data))}})}});
        } else if constexpr (std::is_same_v<T, FunctionCallPart>) {
          return d::record("FunctionCallPart", {{"function_call", d::quoted(p.function_call.name)}});
        } else if constexpr (std::is_same_v<T, FunctionResponsePart>) {
          return d::record("FunctionResponsePart", {{"function_response", d::quoted(p.function_response.name)}});
        } else {
          return d::record("ThoughtPart", {{"thought", d::boolean(p.thought)},
                                           {"thought_signature", d::quoted(p.thought_signature)}});
        }
      },
      part.value);
}

}  // namespace

tl::expected<HarmCategory, xjson::Error> decode_harm_category(const xjson::Value& v) {
  return xjson::decode_enum(v, "HarmCategory", kHarmCategories);
}

// The first shape that decodes wins, so the order decides for an object that would fit more than
// one. PartValue must list the same alternatives in the same order as Part::value, or building the
// Part below no longer compiles.
tl::expected<Part, xjson::Error> Part::decode_json(const xjson::Value& v) {
  auto r = xjson::decode_untagged<PartValue>(v, "Part", &decode_text_part, &decode_inline_part, &decode_call_part,
                                             &decode_response_part, &decode_thought_part);
  if (!r) return tl::unexpected(std::move(r.error()));
  return Part{std::move(*r)};
}

tl::expected<Content, xjson::Error> Content::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct Content");
  Content c;
  // An absent parts key gives an empty list, while an absent role is an error: {"role":"model"}
  // decodes, {"parts":[]} does not.
  c.parts = r.defaulted<std::vector<Part>>("parts", {});
  c.role = r.required<Role>("role", &decode_role);
  return r.finish(std::move(c));
}

std::optional<Part> google_ai_request_part(ai::Part part) {
  if (const SharedString* text = part.as_text()) return Part{TextPart{text->str()}};
  if (const Base64File* file = part.as_base64_file()) {
    // The media type is worked out from the base64 text itself, not from a label on the file part.
    return Part{InlineDataPart{InlineData{std::string(base64_image_media_type(file->base64.view())), file->base64.str()}}};
  }
  // Not an error: google_parts_from_parts skips the part and the request goes on without it.
  return std::nullopt;
}

// May return fewer parts than it was given: a PDF file followed by a text yields one text part.
std::vector<Part> google_parts_from_parts(std::vector<ai::Part> parts) {
  std::vector<Part> out;
  out.reserve(parts.size());
  for (ai::Part& p : parts) {
    if (auto g = google_ai_request_part(std::move(p))) out.push_back(std::move(*g));
  }
  return out;
}

// Builds the chat body. The request is taken by value so that message parts can be moved out of
// it. Only the settings read below are sent; others, such as frequency_penalty, are dropped
// without an error.
tl::expected<Request, AppError> google_ai_request_from_messages(LanguageModelRequest request) {
  auto model = google_ai_model_from_id(request.model_id.view());
  if (!model) return tl::unexpected(AppError(std::string(ParseError::kMessage)));
  Request out;
  out.model = *model;
  out.contents.reserve(request.messages.size());
  for (RequestMessage& m : request.messages) {
    Content c;
    // There are just two roles to map to, so every message not from the user is sent as the
    // model's.
    c.role = m.role == MessageRole::User ? Role::User : Role::Model;
    if (const SharedString* text = m.content.as_text()) {
      c.parts.push_back(Part{TextPart{text->str()}});
    } else {
      // Relies on content being either text or a part list: as_parts() is dereferenced without a
      // test once as_text() has returned null. If no part can be converted, the Content is still
      // added with an empty list, so turns keep their count and order.
      c.parts = google_parts_from_parts(std::move(*m.content.as_parts()));
    }
    out.contents.push_back(std::move(c));
  }
  // The system prompt travels outside contents, in its own field with no role. Without a prompt
  // the field stays unset and its key is not written.
  if (request.system_prompt) {
    SystemInstruction s;
    s.parts.push_back(Part{TextPart{request.system_prompt->str()}});
    out.system_instruction = std::move(s);
  }
  GenerationConfig g;
  // Set for each chat request, so generationConfig is written even when no other setting is given.
  g.response_modalities = std::vector<ResponseModality>{ResponseModality::Text};
  // The vendor takes no negative counts: such a setting is left out.
  if (request.output_token_limit && *request.output_token_limit >= 0) {
    // The sign check must come before the cast, which would turn -1 into 18446744073709551615.
    // Zero passes the check and is sent as 0.
    g.max_output_tokens = static_cast<std::uint64_t>(*request.output_token_limit);
  }
  g.temperature = request.temperature;
  g.top_p = request.top_p;
  if (request.top_k && *request.top_k >= 0) g.top_k = static_cast<std::uint64_t>(*request.top_k);
  // Effort steps map to fixed budgets, so TWO sends "thinkingConfig":{"thinkingBudget":10000};
  // with no effort the key is absent. There is no default case, so a new effort value would set no
  // budget until it gets its own case.
  if (request.reasoning_effort) {
    switch (*request.reasoning_effort) {
      case ReasoningEffort::ONE: g.thinking_config = ThinkingConfig{5000}; break;
      case ReasoningEffort::TWO: g.thinking_config = ThinkingConfig{10000}; break;
      case ReasoningEffort::THREE: g.thinking_config = ThinkingConfig{20000}; break;
    }
  }
  out.generation_config = std::move(g);
  return out;
}

// Sends one user turn with the prompt, and no sampling settings, token limit or system
// instruction. The model id goes through the same lookup as for chat, but the error text differs,
// and the tests compare both texts.
tl::expected<Request, AppError> google_ai_image_request_from_prompt(std::string_view model_id, SharedString prompt) {
  auto model = google_ai_model_from_id(model_id);
  if (!model) return tl::unexpected(AppError("model id should be valid"));
  Request out;
  out.model = *model;
  Content c;
  c.role = Role::User;
  c.parts.push_back(Part{TextPart{prompt.str()}});
  out.contents.push_back(std::move(c));
  GenerationConfig g;
  g.response_modalities = std::vector<ResponseModality>{ResponseModality::Text, ResponseModality::Image};
  out.generation_config = std::move(g);
  return out;
}

// Writes the keys that Part::decode_json looks for, so names here and in the part decoders must
// change together. The braces are opened and closed outside the visit; each branch adds keys only,
// one for most shapes and two for ThoughtPart.
void write_part(xjson::Writer& w, const Part& part) {
  w.begin_object();
  std::visit(
      [&w](const auto& p) {
        using T = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<T, TextPart>) {
          w.key("text").string(p.text);
        } else if constexpr (std::is_same_v<T, InlineDataPart>) {
          w.key("inlineData").begin_object();
          w.key("mimeType").string(p.inline_data.mime_type);
          w.key("data").string(p.inline_data.data);
          w.end_object();
        } else if constexpr (std::is_same_v<T, FunctionCallPart>) {
          w.key("functionCall").begin_object();
          w.key("name").string(p.function_call.name);
          w.key("args").value(p.function_call.args);
          w.end_object();
        } else if constexpr (std::is_same_v<T, FunctionResponsePart>) {
          w.key("functionResponse").begin_object();
          w.key("name").string(p.function_response.name);
          w.key("response").value(p.function_response.response);
          w.end_object();
        } else {
          w.key("thought").boolean(p.thought);
          w.key("thoughtSignature").string(p.thought_signature);
        }
      },
      part.value);
  w.end_object();
}

void write_content(xjson::Writer& w, const Content& content) {
  w.begin_object();
  w.key("parts");
  write_parts(w, content.parts);
  w.key("role").string(role_text(content.role));
  w.end_object();
}

// Members go out in a fixed order, which the tests compare as exact text. The model and contents
// keys are always present, contents even as []; an unset optional writes no key at all, not a
// null.
std::string serialize_google_ai_request(const Request& request) {
  xjson::Writer w;
  w.begin_object();
  w.key("model").string(google_ai_model_id(request.model));
  w.key("contents").begin_array();
  for (const Content& c : request.contents) write_content(w, c);
  w.end_array();
  if (request.system_instruction) {
    w.key("systemInstruction").begin_object();
    w.key("parts");
    write_parts(w, request.system_instruction->parts);
    w.end_object();
  }
  if (const auto& g = request.generation_config) {
    w.key("generationConfig").begin_object();
    if (g->response_modalities) {
      w.key("responseModalities").begin_array();
      for (ResponseModality m : *g->response_modalities) w.string(m == ResponseModality::Text ? "TEXT" : "IMAGE");
      w.end_array();
    }
    if (g->candidate_count) w.key("candidateCount").u64(*g->candidate_count);
    // A set but empty list writes [], while an unset one writes nothing; the other optional lists
    // follow the same rule.
    if (g->stop_sequences) {
      w.key("stopSequences").begin_array();
      for (const std::string& s : *g->stop_sequences) w.string(s);
      w.end_array();
    }
    if (g->max_output_tokens) w.key("maxOutputTokens").u64(*g->max_output_tokens);
    if (g->temperature) w.key("temperature").f64(*g->temperature);
    if (g->top_p) w.key("topP").f64(*g->top_p);
    if (g->top_k) w.key("topK").u64(*g->top_k);
    if (g->thinking_config) {
      w.key("thinkingConfig").begin_object();
      w.key("thinkingBudget").u64(g->thinking_config->thinking_budget);
      w.end_object();
    }
    w.end_object();
  }
  if (request.safety_settings) {
    w.key("safetySettings").begin_array();
    for (const SafetySetting& s : *request.safety_settings) {
      w.begin_object();
      w.key("category").string(xjson::enum_text(s.category, kHarmCategories));
      w.key("threshold").string(xjson::enum_text(s.threshold, kThresholds));
      w.end_object();
    }
    w.end_array();
  }
  // Each tool wraps its own declarations, so one tool with two functions gives
  // [{"functionDeclarations":[{...},{...}]}].
  if (request.tools) {
    w.key("tools").begin_array();
    for (const Tool& t : *request.tools) {
      w.begin_object();
      w.key("functionDeclarations").begin_array();
      for (const FunctionDeclaration& f : t.function_declarations) {
        w.begin_object();
        w.key("name").string(f.name);
        w.key("description").string(f.description);
        w.key("parameters").value(f.parameters);
        w.end_object();
      }
      w.end_array();
      w.end_object();
    }
    w.end_array();
  }
  if (request.tool_config) {
    const FunctionCallingConfig& f = request.tool_config->function_calling_config;
    w.key("toolConfig").begin_object();
    w.key("functionCallingConfig").begin_object();
    w.key("mode").string(xjson::enum_text(f.mode, kModes));
    if (f.allowed_function_names) {
      w.key("allowedFunctionNames").begin_array();
      for (const std::string& s : *f.allowed_function_names) w.string(s);
      w.end_array();
    }
    w.end_object();
    w.end_object();
  }
  w.end_object();
  // The text is taken out of the moved writer, which is spent afterwards, so this has to follow
  // the closing of the outer object.
  return std::move(w).str();
}

// Uses the struct member names, not the camelCase JSON keys. Safety settings, tools and tool
// config show only whether they are set, as fixed text such as "Some([..])", so their contents do
// not reach a trace record.
std::string request_debug_form(const Request& request) {
  namespace d = debug_form;
  auto content_form = [](const Content& c) {
    return d::record("Content", {{"parts", d::list_of(c.parts, part_debug_form)},
                                 {"role", c.role == Role::User ? "User" : "Model"}});
  };
  auto config_form = [](const GenerationConfig& g) {
    auto u64 = [](std::uint64_t v) { return d::number(v); };
    auto f64 = [](double v) { return d::number(v); };
    return d::record(
        "GenerationConfig",
        {{"response_modalities",
          d::optional(g.response_modalities,
                      [](const auto& list) {
                        return d::list_of(list, [](ResponseModality m) { return std::string(m == ResponseModality::Text ? "Text" : "Image"); });
                      })},
         {"max_output_tokens", d::optional(g.max_output_tokens, u64)},
         {"temperature", d::optional(g.temperature, f64)},
         {"top_p", d::optional(g.top_p, f64)},
         {"top_k", d::optional(g.top_k, u64)},
         {"thinking_config", d::optional(g.thinking_config, [](const ThinkingConfig& t) {
            return d::record("ThinkingConfig", {{"thinking_budget", d::number(t.thinking_budget)}});
          })}});
  };
  std::string model(google_ai_model_id(request.model));
  return d::record(
      "Request",
      {{"model", d::quoted(model)},
       {"contents", d::list_of(request.contents, content_form)},
       {"system_instruction", d::optional(request.system_instruction,
                                          [](const SystemInstruction& s) {
                                            return d::record("SystemInstruction", {{"parts", d::list_of(s.parts, part_debug_form)}});
                                          })},
       {"generation_config", d::optional(request.generation_config, config_form)},
       {"safety_settings", request.safety_settings ? "Some([..])" : "None"},
       {"tools", request.tools ? "Some([..])" : "None"},
       {"tool_config", request.tool_config ? "Some(..)" : "None"}});
}

}  // namespace ai::google_ai
