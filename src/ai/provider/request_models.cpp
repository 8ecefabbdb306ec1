/*
 * Fetches a provider's model list and turns it into rows. request_models_task is the outer step:
 * it waits for the validated provider, stops early for vendors without a remote list, and
 * otherwise calls request_models, which picks the vendor's coroutine by kind. OpenRouter, PublicAI
 * and LM Studio share fetch_list for sending, reading and decoding and then map or filter the
 * records, while Ollama goes through its own client. The first step that fails ends the chain, and
 * its error becomes the result.
 */
#include "ai/provider/request_models.h"

#include <algorithm>

#include "ai/provider/debug_form.h"
#include "ai/provider/vendor_post.h"
#include "ai/provider/xresponse/reply_steps.h"
#include "xlog/log.h"

namespace ai {

namespace {

constexpr std::string_view kLMStudioTarget = "ai::provider::lm_studio::provider";
constexpr std::string_view kPublicAITarget = "ai::provider::publicai_co::provider";

// The code point that ends at `end` (exclusive) of valid UTF-8 text, and its first byte's offset.
std::pair<char32_t, std::size_t> last_code_point(std::string_view s, std::size_t end) {
  // Steps back over continuation bytes (10xxxxxx) to the lead byte. `end` must be greater than
  // zero, or end - 1 would wrap around.
  std::size_t start = end - 1;
  while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
  auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[i])); };
  std::size_t n = end - start;
  // The lead byte loses its length marker and each continuation byte gives six bits. U+3000 is
  // stored as E3 80 80: 0x3 << 12 plus two zero groups gives 0x3000.
  char32_t cp = 0;
  if (n == 1) cp = b(start);
  else if (n == 2) cp = ((b(start) & 0x1F) << 6) | (b(start + 1) & 0x3F);
  else if (n == 3) cp = ((b(start) & 0x0F) << 12) | ((b(start + 1) & 0x3F) << 6) | (b(start + 2) & 0x3F);
  else cp = ((b(start) & 0x07) << 18) | ((b(start + 1) & 0x3F) << 12) | ((b(start + 2) & 0x3F) << 6) | (b(start + 3) & 0x3F);
  return {cp, start};
}

// Reads the length from the lead byte, then lets last_code_point decode the piece that ends there.
// The length is capped at the end of the text, and `begin` must lie inside it.
std::pair<char32_t, std::size_t> first_code_point(std::string_view s, std::size_t begin) {
  auto b0 = static_cast<unsigned char>(s[begin]);
  std::size_t n = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : 4;
  n = std::min(n, s.size() - begin);
  auto [cp, start] = last_code_point(s, begin + n);
  (void)start;
  return {cp, begin + n};
}

// Tests code points rather than bytes, so that a no-break space (U+00A0) or an ideographic space
// (U+3000) around a name is trimmed too.
bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

LanguageModel text_model(SharedString id) {
  LanguageModel m;
  // The name is copied before the id is moved; in the other order it would be taken from a
  // moved-from string.
  m.name = id;
  m.id = std::move(id);
  m.input_modalities = {Modality::Text};
  m.output_modalities = {Modality::Text};
  return m;
}

std::string rows_debug_form(const std::vector<ProviderModel>& rows) {
  return debug_form::list_of(rows, [](const ProviderModel& m) { return to_debug_string(m); });
}

template <class Record>
using ListDecoder = tl::expected<std::vector<Record>, xjson::Error> (*)(std::string_view);

// GET the list, read the body whatever the status, test the status, decode.
template <class Record>
zazi::Future<tl::expected<std::vector<Record>, AppError>> fetch_list(HttpClientHandle client, std::string url,
                                                                     http_client::Headers headers, std::string label,
                                                                     bool log_body, ListDecoder<Record> decode) {
  auto sending = vendor_send(std::move(client), "GET", std::move(url), std::move(headers), std::string());
  auto response = co_await sending;
  if (!response) co_return tl::unexpected(std::move(response.error()));
  std::uint16_t status = response->status;
  const bool success = is_success_status(status);
  http_client::AsyncBody body = std::move(response->body);
  auto reading = read_reply_body(body, success ? kModelListLimit : kErrorBodyLimit);
  BodyText read = co_await reading;
  // Saved before `read` is moved into body_text.
  const bool truncated = read.truncated;
  auto text = body_text(std::move(read));
  if (!text) co_return tl::unexpected(std::move(text.error()));
  // A list that was cut off is an error, as part of it is missing. A cut-off error body is let
  // through, because it is only quoted in the failure text below.
  if (success && truncated) co_return tl::unexpected(AppError(label + " request models error: " + model_list_too_large_error()));
  // Only LM Studio asks for the body to be logged, which is why its target is used here although
  // three vendors share this function.
  if (log_body) XLOG_TRACE(kLMStudioTarget, "body=" + *text);
  if (!success) {
    co_return tl::unexpected(AppError(label + " request models error: " + status_failure_text(status, *text)));
  }
  auto records = decode(*text);
  if (!records) {
    co_return tl::unexpected(AppError(records.error().to_string()).context(label + " request models error"));
  }
  co_return std::move(*records);
}

zazi::Future<ModelsResult> open_router_models(const OpenRouterProvider& p) {
  auto fetching = fetch_list<open_router::Model>(p.http_client, p.api_base.str() + "/api/v1/models",
                                                 {{"Accept", "application/json"}}, "OpenRouter", false,
                                                 &open_router::decode_open_router_models);
  auto records = co_await fetching;
  if (!records) co_return tl::unexpected(std::move(records.error()));
  std::vector<ProviderModel> rows;
  rows.reserve(records->size());
  for (const open_router::Model& r : *records) rows.emplace_back(open_router_model_from_record(r));
  sort_models_by_name(rows);
  co_return rows;
}

zazi::Future<ModelsResult> public_ai_models(const PublicAICoProvider& p) {
  // Must come first: the header below dereferences the key, and without one nothing is sent.
  if (!p.api_key) co_return tl::unexpected(AppError(missing_api_key_error(p.name.view())));
  auto fetching = fetch_list<publicai_co::Model>(
      p.http_client, p.api_base.str() + "/v1/models",
      {{"Accept", "application/json"}, {"Authorization", "Bearer " + p.api_key->str()}}, std::string(kPublicAICoLabel),
      false, &publicai_co::decode_publicai_models);
  auto records = co_await fetching;
  if (!records) co_return tl::unexpected(std::move(records.error()));
  std::vector<ProviderModel> rows = filter_public_ai_models(*records);
  XLOG_DEBUG(kPublicAITarget, "models=" + rows_debug_form(rows));
  co_return rows;
}

zazi::Future<ModelsResult> lm_studio_models(const LMStudioProvider& p) {
  auto fetching = fetch_list<lm_studio::Model>(p.http_client, p.api_base.str() + "/api/v0/models",
                                               {{"Accept", "application/json"}}, "LM Studio", true,
                                               &lm_studio::decode_lm_studio_models);
  auto records = co_await fetching;
  if (!records) co_return tl::unexpected(std::move(records.error()));
  std::vector<ProviderModel> rows = filter_lm_studio_models(*records);
  XLOG_DEBUG(kLMStudioTarget, "models=" + rows_debug_form(rows));
  co_return rows;
}

zazi::Future<ModelsResult> ollama_models(const OllamaProvider& p) {
  auto listing = ollama::ollama_list_local_models(p.client);
  auto models = co_await listing;
  if (!models) co_return tl::unexpected(std::move(models.error()));
  std::vector<ProviderModel> rows;
  rows.reserve(models->size());
  for (const ollama::LocalModel& m : *models) rows.emplace_back(ollama_model_from_record(m));
  co_return rows;
}

}  // namespace

// Keeps what follows the last colon and trims both ends, so "Vendor: Model A" becomes "Model A". A
// name without a colon is used whole, and one that ends in a colon gives an empty string.
std::string open_router_display_name(std::string_view name) {
  std::size_t colon = name.rfind(':');
  std::string_view tail = colon == std::string_view::npos ? name : name.substr(colon + 1);
  std::size_t begin = 0;
  std::size_t end = tail.size();
  while (begin < end) {
    auto [cp, next] = first_code_point(tail, begin);
    if (!is_unicode_white_space(cp)) break;
    begin = next;
  }
  // `end` never passes `begin`, so a tail made only of white space ends with both equal and gives
  // an empty name.
  while (end > begin) {
    auto [cp, start] = last_code_point(tail, end);
    if (!is_unicode_white_space(cp)) break;
    end = start;
  }
  return std::string(tail.substr(begin, end - begin));
}

// Only the id and the shortened name come from the record. The other fields keep their defaults,
// so the row starts disabled.
LanguageModel open_router_model_from_record(const open_router::Model& record) {
  LanguageModel m;
  m.id = record.id;
  m.name = SharedString(open_router_display_name(record.name.view()));
  return m;
}

std::optional<LanguageModel> public_ai_model_from_record(const publicai_co::Model& record) {
  std::string_view id = record.id.view();
  if (record.object.view() != "model") return std::nullopt;
  // Matches anywhere in the id and with regard to case, so "meta-llama/x" and "y/Cohere-z" are
  // both dropped.
  if (id.find("meta-llama") != std::string_view::npos || id.find("Cohere") != std::string_view::npos) {
    return std::nullopt;
  }
  return text_model(record.id);
}

// Entries of any type other than "llm" and "vlm" are dropped. The rows that remain are enabled at
// once, unlike those built here for the other vendors, and reasoning support is derived from the
// id alone.
std::optional<LanguageModel> lm_studio_model_from_record(const lm_studio::Model& record) {
  if (record.object.view() != "model") return std::nullopt;
  if (record.type.view() != "llm" && record.type.view() != "vlm") return std::nullopt;
  LanguageModel m = text_model(record.id);
  m.is_reasoning_supported = record.id.view().find("gpt-oss-20b") != std::string_view::npos;
  m.is_enabled = true;
  return m;
}

// Modalities are left empty here; they become Text once the rows are stored in an Ollama provider.
LanguageModel ollama_model_from_record(const ollama::LocalModel& record) {
  LanguageModel m;
  m.id = SharedString(record.name);
  m.name = m.id;
  return m;
}

std::vector<ProviderModel> filter_public_ai_models(const std::vector<publicai_co::Model>& records) {
  std::vector<ProviderModel> rows;
  for (const publicai_co::Model& r : records) {
    if (auto m = public_ai_model_from_record(r)) rows.emplace_back(std::move(*m));
  }
  return rows;
}

std::vector<ProviderModel> filter_lm_studio_models(const std::vector<lm_studio::Model>& records) {
  std::vector<ProviderModel> rows;
  for (const lm_studio::Model& r : records) {
    if (auto m = lm_studio_model_from_record(r)) rows.emplace_back(std::move(*m));
  }
  return rows;
}

// Names are compared byte by byte, so "Zeta" comes before "alpha". An image row counts as having
// an empty name and moves to the front, and rows with equal names keep their order.
void sort_models_by_name(std::vector<ProviderModel>& models) {
  auto name = [](const ProviderModel& m) -> std::string_view {
    return m.is_language() ? m.language()->name.view() : std::string_view();
  };
  std::stable_sort(models.begin(), models.end(),
                   [&](const ProviderModel& a, const ProviderModel& b) { return name(a) < name(b); });
}

// Takes the provider by value because the vendor coroutines hold references into it. It lives in
// this coroutine's frame, which waits for them, so the references stay valid across each
// suspension.
zazi::Future<ModelsResult> request_models(Provider provider) {
  switch (provider.kind()) {
    case ProviderKind::OpenRouter: {
      auto f = open_router_models(*provider.get_if<OpenRouterProvider>());
      co_return co_await f;
    }
    case ProviderKind::PublicAICo: {
      auto f = public_ai_models(*provider.get_if<PublicAICoProvider>());
      co_return co_await f;
    }
    case ProviderKind::LMStudio: {
      auto f = lm_studio_models(*provider.get_if<LMStudioProvider>());
      co_return co_await f;
    }
    case ProviderKind::Ollama: {
      auto f = ollama_models(*provider.get_if<OllamaProvider>());
      co_return co_await f;
    }
    // The remaining vendors answer from the provider itself, without a request.
    default: co_return provider_models(provider);
  }
}

// Has three outcomes: an error, an absent list when the provider has nothing to fetch, and a list
// that may be empty. Callers must keep the last two apart, since an empty list is a real answer
// from the server.
zazi::Future<ModelsTaskResult> request_models_task(zazi::Future<tl::expected<Provider, AppError>> validation) {
  auto validated = co_await validation;
  if (!validated) co_return tl::unexpected(std::move(validated.error()));
  bool are_models_updatable = provider_has_remote_models(*validated);
  XLOG_DEBUG("tovana_ui::xsettings::ai_providers_section::xsubsection",
             std::string("request_models, are_models_updatable=") + (are_models_updatable ? "true" : "false"));
  if (!are_models_updatable) co_return std::optional<std::vector<ProviderModel>>();
  // The provider is moved away here, so whatever is needed from it has to be read before this
  // point.
  auto requesting = request_models(std::move(*validated));
  auto rows = co_await requesting;
  if (!rows) co_return tl::unexpected(std::move(rows.error()));
  co_return std::optional<std::vector<ProviderModel>>(std::move(*rows));
}

}  // namespace ai
