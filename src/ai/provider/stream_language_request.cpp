/*
 * Sends one chat request to the vendor that the provider's kind selects, and returns either an
 * unread reply stream or an error. The public function only dispatches. For the HTTP vendors a
 * coroutine builds the vendor's body, takes key and base URL from the provider and fills an
 * Exchange. Those coroutines end in exchange(), which sends the POST, judges the status and picks
 * the stream reader or the error text. Ollama bypasses exchange() and goes through its own module.
 * An absent key or a rejected model returns early, before anything is sent.
 */
#include "ai/provider/stream_language_request.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ai/debug_text.h"
#include "ai/provider/anthropic/language_model/request.h"
#include "ai/provider/anthropic/language_model/response.h"
#include "ai/provider/google_ai/language_model/request.h"
#include "ai/provider/google_ai/language_model/response.h"
#include "ai/provider/google_ai/response_error.h"
#include "ai/provider/ollama/ollama_generate.h"
#include "ai/provider/open_ai/language_model/request.h"
#include "ai/provider/open_ai/language_model/response.h"
#include "ai/provider/open_router/language_model/request.h"
#include "ai/provider/open_router/language_model/response.h"
#include "ai/provider/provider_like.h"
#include "ai/provider/xresponse/async_body_source.h"
#include "ai/provider/xresponse/response_error.h"
#include "http_client/http_client.h"
#include "xlog/log.h"

namespace ai {

namespace {

using Result = tl::expected<ResponseStream, AppError>;
using Headers = std::vector<std::pair<std::string, std::string>>;

// Selects how exchange() turns a failed reply's body into a message. Google has its own function
// over the body text; the other two differ only in the ErrorBodyForm handed to
// response_error_from_body.
enum class ErrorProcedure : std::uint8_t { ResponseError, ResponseStringError, Google };

// Selects the StreamFlavour that box() reads the reply with. It follows the stream format, not the
// vendor: Hugging Face, PublicAICo, xAI, LM Studio and Vercel all keep the OpenAI value.
enum class Flavour : std::uint8_t { OpenAI, Anthropic, OpenRouter, Google };

// What exchange() needs for one POST, moved in whole, so url, headers and body are owned by it.
// The string_view members own nothing: they are set from string literals, and a text built at run
// time would have to outlive the awaited exchange.
struct Exchange {
  HttpClientHandle client;
  std::string url;
  Headers headers;  // after "Content-Type"
  std::string body;
  // Where the status record goes and how it starts; none: no record.
  std::string_view status_target;
  // Joined directly to the status number, so it must bring its own separator:
  // "http_response.status=" and 200 give "http_response.status=200".
  std::string_view status_prefix;
  // Where a send failure is logged; none: not logged.
  std::string_view send_error_target;
  ErrorProcedure error_procedure = ErrorProcedure::ResponseError;
  // A road that does not assign this gets the OpenAI reader, so a new vendor with another stream
  // format must set it or its reply goes to the wrong parser.
  Flavour flavour = Flavour::OpenAI;
};

AppError error(std::string text) { return AppError(std::move(text)); }

std::string quoted(std::string_view text) {
  std::string out;
  append_debug_quoted(out, text);
  return out;
}

// The roads dereference the result without testing it, because they ask only after
// provider_api_key() came back empty. The two functions must therefore agree on when a key counts
// as absent.
std::optional<std::string> missing_key(const Provider& provider) {
  return missing_api_key_message(provider, RequestKind::StreamLanguage);
}

// Turns the run-time flavour into the template argument that box_response_stream needs. A new
// Flavour needs its own case, because a value without one drops to the end and yields a
// default-constructed stream.
ResponseStream box(Flavour flavour, http_client::AsyncBody body) {
  auto source = body_source(std::move(body));
  switch (flavour) {
    case Flavour::OpenAI: return box_response_stream<open_ai::StreamFlavour>(std::move(source));
    case Flavour::Anthropic: return box_response_stream<anthropic::StreamFlavour>(std::move(source));
    case Flavour::OpenRouter: return box_response_stream<open_router::StreamFlavour>(std::move(source));
    case Flavour::Google: return box_response_stream<google_ai::StreamFlavour>(std::move(source));
  }
  return ResponseStream();
}

// Steps 5 to 12 of every HTTP vendor: form the POST, send it, test the status, hand the body on.
zazi::Future<Result> exchange(Exchange x) {
  // http_of() gives an empty handle for records that are not HTTP ones, and an HTTP record may
  // hold a null client, so this test has to come before the call through x.client.
  if (!x.client) co_return Result(tl::unexpected(error("http client is not provided")));
  // Fails when base and path do not form a URL, for example with the base "not a url"; the
  // builder's error is then returned unchanged.
  auto request = http_client::Request::build("POST", x.url);
  if (!request) co_return Result(tl::unexpected(std::move(request.error())));
  request->headers.emplace_back("Content-Type", "application/json");
  for (auto& [name, value] : x.headers) {
    // The value is tested before it is moved into the request. A key with a line break, such as
    // "sk\r\nX-Injected: 1", ends here with a fixed text that does not repeat the value, which
    // keeps the key out of the error.
    if (!http_client::is_valid_header_value(value)) co_return Result(tl::unexpected(error("failed to parse header value")));
    request->headers.emplace_back(std::move(name), std::move(value));
  }
  // Has to be set before the request is moved into send(), since the client sees only what the
  // request holds at that point.
  request->extensions.streamed_response = true;
  request->body = http_client::AsyncBody::from_bytes(std::move(x.body));
  auto response = co_await x.client->send(std::move(*request));
  if (!response) {
    // Only open_ai_road sets this target. The record is written before the return because the
    // return moves the error out.
    if (!x.send_error_target.empty()) XLOG_ERROR(x.send_error_target, "error=" + response.error().message());
    co_return Result(tl::unexpected(std::move(response.error())));
  }
  // Comes before the status is tested, so a failed reply leaves its record too.
  if (!x.status_target.empty()) {
    XLOG_DEBUG(x.status_target, std::string(x.status_prefix) + std::to_string(response->status));
  }
  // A status of 299 still hands the body on, while 199 and 300 go to the error path below. The
  // body is not read here, so trouble in the middle of a reply shows up in the stream and not in
  // this Result.
  if (is_success_status(response->status)) co_return Result(box(x.flavour, std::move(response->body)));
  AsyncBodySource body(std::move(response->body));
  std::string message;
  if (x.error_procedure == ErrorProcedure::Google) {
    // Google's message function works on text already read, so the body is fetched here, with
    // kErrorBodyLimit passed to bound it.
    BodyText text = co_await read_body(body, kErrorBodyLimit);
    message = google_ai::google_ai_response_error_message(response->status, text);
  } else {
    message = co_await response_error_from_body(
        response->status, body,
        x.error_procedure == ErrorProcedure::ResponseError ? ErrorBodyForm::ResponseError
                                                           : ErrorBodyForm::ResponseStringError);
  }
  co_return Result(tl::unexpected(error(std::move(message))));
}

Headers bearer(const SharedString& key) { return {{"Authorization", "Bearer " + key.str()}}; }

// The reference points into the provider's own record, so the provider must outlive it; the roads
// copy the handle into their Exchange at once. kNone is static so that the reference also stays
// valid for records without an HTTP client.
const HttpClientHandle& http_of(const Provider& provider) {
  static const HttpClientHandle kNone;
  return std::visit(
      [](const auto& record) -> const HttpClientHandle& {
        // The branch is chosen at compile time because a record type outside HttpProviderRecord
        // need not have an http_client member, and a plain if would have to compile for it as
        // well.
        if constexpr (std::is_base_of_v<HttpProviderRecord, std::decay_t<decltype(record)>>) {
          return record.http_client;
        } else {
          return kNone;
        }
      },
      provider.value());
}

constexpr std::string_view kStatusDot = "http_response.status=";
constexpr std::string_view kStatusComma = "http_response, status=";

zazi::Future<Result> open_ai_road(Provider provider, LanguageModelRequest request) {
  constexpr std::string_view kProvider = "ai::provider::open_ai::provider";
  constexpr std::string_view kXRequest = "ai::provider::open_ai::language_model::xrequest";
  // The body is built before the key is looked up, so a bad model is reported even when no key is
  // set: "gpt-6" without a key gives "api request should be valid". context() puts that text in
  // front and keeps the builder's error as a cause.
  auto body = open_ai::open_ai_request_from_messages(std::move(request));
  if (!body) co_return Result(tl::unexpected(std::move(body.error()).context("api request should be valid")));
  XLOG_TRACE(kProvider, "request=" + open_ai::request_debug_form(*body));
  auto key = provider_api_key(provider);
  if (!key) co_return Result(tl::unexpected(error(*missing_key(provider))));
  Exchange x;
  x.client = http_of(provider);
  x.url = provider_api_base(provider).str() + "/v1/chat/completions";
  x.headers = bearer(*key);
  x.body = open_ai::serialize_chat_request(*body);
  // Records the body alone; the bearer value sits in x.headers, which is not logged.
  XLOG_TRACE(kXRequest, "request=" + x.body);
  x.status_target = kProvider;
  x.status_prefix = kStatusDot;
  x.send_error_target = kXRequest;
  x.error_procedure = ErrorProcedure::ResponseError;
  co_return co_await exchange(std::move(x));
}

zazi::Future<Result> hugging_face_road(Provider provider, LanguageModelRequest request) {
  constexpr std::string_view kProvider = "ai::provider::hugging_face::provider";
  // The key is tested first here, unlike in open_ai_road, so without one the body is never built.
  auto key = provider_api_key(provider);
  if (!key) co_return Result(tl::unexpected(error(*missing_key(provider))));
  hugging_face::Request body = hugging_face::hugging_face_request_from_messages(std::move(request));
  Exchange x;
  x.client = http_of(provider);
  x.url = provider_api_base(provider).str() + "/v1/chat/completions";
  XLOG_TRACE(kProvider, "api_url=" + quoted(x.url) + ", request=" + hugging_face::request_debug_form(body));
  x.headers = bearer(*key);
  x.body = hugging_face::serialize_chat_request(body);
  // No send_error_target is set, so a failed send reaches the caller but writes no record here.
  x.status_target = kProvider;
  x.status_prefix = kStatusDot;
  x.error_procedure = ErrorProcedure::ResponseStringError;
  co_return co_await exchange(std::move(x));
}

zazi::Future<Result> open_router_road(Provider provider, LanguageModelRequest request) {
  constexpr std::string_view kProvider = "ai::provider::open_router::provider";
  open_router::Request body = open_router::open_router_request_from_messages(std::move(request));
  // Set before the trace and the serialization, so that the logged form and the sent body agree.
  body.stream = true;
  XLOG_TRACE(kProvider, "request=" + open_router::request_debug_form(body));
  auto key = provider_api_key(provider);
  if (!key) co_return Result(tl::unexpected(error(*missing_key(provider))));
  Exchange x;
  x.client = http_of(provider);
  x.url = provider_api_base(provider).str() + "/api/v1/chat/completions";
  x.headers = bearer(*key);
  x.body = open_router::serialize_chat_request(body);
  XLOG_TRACE("ai::provider::open_router::language_model::xrequest", "request_body=" + quoted(x.body));
  x.status_target = kProvider;
  x.status_prefix = kStatusComma;
  x.error_procedure = ErrorProcedure::ResponseError;
  x.flavour = Flavour::OpenRouter;
  co_return co_await exchange(std::move(x));
}

zazi::Future<Result> anthropic_road(Provider provider, LanguageModelRequest request) {
  constexpr std::string_view kProvider = "ai::provider::anthropic::provider";
  anthropic::Request body = anthropic::anthropic_request_from_messages(std::move(request));
  body.stream = true;
  XLOG_TRACE(kProvider, "request=" + anthropic::request_debug_form(body));
  auto key = provider_api_key(provider);
  if (!key) co_return Result(tl::unexpected(error(*missing_key(provider))));
  Exchange x;
  x.client = http_of(provider);
  x.url = provider_api_base(provider).str() + "/v1/messages";
  // The key goes bare into x-api-key, without the "Bearer " prefix that bearer() adds for other
  // vendors.
  x.headers = {{"anthropic-version", "2023-06-01"}, {"x-api-key", key->str()}};
  x.body = anthropic::serialize_chat_request(body);
  XLOG_TRACE("ai::provider::anthropic::language_model::xrequest", "request_body=" + quoted(x.body));
  x.status_target = kProvider;
  x.status_prefix = kStatusComma;
  x.error_procedure = ErrorProcedure::ResponseError;
  x.flavour = Flavour::Anthropic;
  co_return co_await exchange(std::move(x));
}

zazi::Future<Result> google_road(Provider provider, LanguageModelRequest request) {
  constexpr std::string_view kProvider = "ai::provider::google_ai::provider";
  auto key = provider_api_key(provider);
  if (!key) co_return Result(tl::unexpected(error(*missing_key(provider))));
  auto body = google_ai::google_ai_request_from_messages(std::move(request));
  // No context() is added, so the caller sees the builder's own message, such as "Matching variant
  // not found", with no causes under it.
  if (!body) co_return Result(tl::unexpected(std::move(body.error())));
  // The model is part of the path, so the body has to exist before the URL can be formed:
  // gemini-2.5-pro gives /v1beta/models/gemini-2.5-pro:streamGenerateContent?alt=sse.
  Exchange x;
  x.client = http_of(provider);
  // The key travels in a header, never in the URL, so it cannot leak into logs and error texts.
  x.url = provider_api_base(provider).str() + "/v1beta/models/" + std::string(google_ai_model_id(body->model)) +
          ":streamGenerateContent?alt=sse";
  XLOG_TRACE(kProvider, "request=" + google_ai::request_debug_form(*body) + ", api_url=" + x.url);
  x.headers = {{"x-goog-api-key", key->str()}};
  x.body = google_ai::serialize_google_ai_request(*body);
  x.status_target = kProvider;
  x.status_prefix = kStatusDot;
  x.error_procedure = ErrorProcedure::Google;
  x.flavour = Flavour::Google;
  co_return co_await exchange(std::move(x));
}

// PublicAICo, XAI, LMStudio and Vercel.
zazi::Future<Result> compatible_road(Provider provider, LanguageModelRequest request) {
  ProviderKind kind = provider.kind();
  // Stays empty for LM Studio, which then gets no Authorization header even if its provider has a
  // key.
  std::optional<SharedString> key;
  if (kind != ProviderKind::LMStudio) {
    key = provider_api_key(provider);
    if (!key) co_return Result(tl::unexpected(error(*missing_key(provider))));
  }
  Exchange x;
  x.client = http_of(provider);
  x.url = provider_api_base(provider).str() + "/v1/chat/completions";
  if (key) x.headers = bearer(*key);
  std::string_view target;
  // Each case moves the request into its builder, and only one case runs. The built body ends with
  // its case, so whatever is needed afterwards must be in x or target.
  switch (kind) {
    case ProviderKind::PublicAICo: {
      target = "ai::provider::publicai_co::provider";
      open_ai::GenericRequest body = open_ai::open_ai_compatible_request_from_messages(std::move(request));
      XLOG_TRACE(target, "request=" + open_ai::request_debug_form(body));
      x.body = open_ai::serialize_chat_request(body);
      x.status_target = target;
      x.status_prefix = kStatusDot;
      x.error_procedure = ErrorProcedure::ResponseError;
      break;
    }
    // Leaves status_target empty, as the xAI and Vercel cases do, so exchange() writes no status
    // record for them.
    case ProviderKind::LMStudio: {
      target = "ai::provider::lm_studio::provider";
      open_ai::GenericRequest body = open_ai::open_ai_compatible_request_from_messages(std::move(request));
      XLOG_TRACE(target, "request=" + open_ai::request_debug_form(body));
      x.body = open_ai::serialize_chat_request(body);
      x.error_procedure = ErrorProcedure::ResponseStringError;
      break;
    }
    case ProviderKind::XAI: {
      target = "ai::provider::x_ai::provider";
      auto body = open_ai::x_ai_request_from_messages(std::move(request));
      if (!body) co_return Result(tl::unexpected(std::move(body.error()).context("api request should be valid")));
      x.body = open_ai::serialize_chat_request(*body);
      x.error_procedure = ErrorProcedure::ResponseStringError;
      break;
    }
    // Stands for Vercel, the only other kind that is dispatched here. A further kind sent to this
    // road without its own case would be built and logged as a Vercel request.
    default: {
      target = "ai::provider::vercel::provider";
      auto body = vercel::vercel_request_from_messages(std::move(request));
      if (!body) co_return Result(tl::unexpected(std::move(body.error()).context("api request should be valid")));
      x.body = vercel::serialize_chat_request(*body);
      x.error_procedure = ErrorProcedure::ResponseError;
      break;
    }
  }
  XLOG_TRACE(target, "request=" + x.body);
  co_return co_await exchange(std::move(x));
}

zazi::Future<Result> ollama_road(Provider provider, LanguageModelRequest request) {
  // Points into the provider parameter, which the coroutine frame keeps alive until the awaited
  // call ends. The dereference relies on the dispatch, which comes here only for
  // ProviderKind::Ollama.
  const OllamaProvider& ollama = *provider.get_if<OllamaProvider>();
  co_return co_await ollama::ollama_generate_stream(ollama.client, ollama::ollama_generate_request(std::move(request)));
}

// Takes the name by value so that the coroutine frame owns it; the caller's provider is gone once
// the future has been returned.
zazi::Future<Result> unsupported(std::string name) {
  co_return Result(tl::unexpected(error(unsupported_request_error(name, RequestKind::StreamLanguage))));
}

}  // namespace

// Not a coroutine itself: it moves both arguments into the chosen road, whose frame then owns
// them, so the future does not depend on the caller's objects.
zazi::Future<Result> stream_language_request(Provider provider, LanguageModelRequest request) {
  switch (provider.kind()) {
    case ProviderKind::OpenAI: return open_ai_road(std::move(provider), std::move(request));
    case ProviderKind::HuggingFace: return hugging_face_road(std::move(provider), std::move(request));
    case ProviderKind::OpenRouter: return open_router_road(std::move(provider), std::move(request));
    case ProviderKind::Anthropic: return anthropic_road(std::move(provider), std::move(request));
    case ProviderKind::GoogleAI: return google_road(std::move(provider), std::move(request));
    case ProviderKind::PublicAICo:
    case ProviderKind::XAI:
    case ProviderKind::LMStudio:
    case ProviderKind::Vercel: return compatible_road(std::move(provider), std::move(request));
    case ProviderKind::Ollama: return ollama_road(std::move(provider), std::move(request));
    // There is no default, so compiler warnings can point at a newly added kind; until it gets a
    // case it ends in unsupported() like these two.
    case ProviderKind::Stability:
    case ProviderKind::GitHubCopilot: break;
  }
  return unsupported(provider_name(provider).str());
}

}  // namespace ai
