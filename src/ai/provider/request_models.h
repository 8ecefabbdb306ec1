#pragma once
// The model lists that vendors serve instead of a fixed table, and the rows made from them:
//   OpenRouter  GET api_base + "/api/v1/models"   every entry, names after their last ":", sorted
//   PublicAI    GET api_base + "/v1/models"       key required; "model" entries, no "meta-llama" or
//                                                 "Cohere" ids; server order
//   LM Studio   GET api_base + "/api/v0/models"   "model" entries of type "llm" or "vlm", enabled
//   Ollama      the Ollama client's local models  every model, by name
// Any other vendor answers with its own fixed rows, without a request. The base is used as stored:
// a trailing "/" gives a doubled slash.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "ai/provider/lm_studio/models_response.h"
#include "ai/provider/ollama/ollama_generate.h"
#include "ai/provider/open_router/models_response.h"
#include "ai/provider/provider.h"
#include "ai/provider/publicai_co/models_response.h"
#include "ai/provider/xresponse/response_stream.h"
#include "zazi/future/future.h"

namespace ai {

using ModelsResult = tl::expected<std::vector<ProviderModel>, AppError>;

// The text after the last ":" of an OpenRouter name (all of it without one), Unicode white space
// trimmed from both ends.
std::string open_router_display_name(std::string_view name);

LanguageModel open_router_model_from_record(const open_router::Model& record);
// None when the entry is not a "model" or its id holds "meta-llama" or "Cohere".
std::optional<LanguageModel> public_ai_model_from_record(const publicai_co::Model& record);
// None unless the entry is a "model" of type "llm" or "vlm".
std::optional<LanguageModel> lm_studio_model_from_record(const lm_studio::Model& record);
LanguageModel ollama_model_from_record(const ollama::LocalModel& record);

std::vector<ProviderModel> filter_public_ai_models(const std::vector<publicai_co::Model>& records);
std::vector<ProviderModel> filter_lm_studio_models(const std::vector<lm_studio::Model>& records);

// Stable ascending sort by the names' bytes (a prefix first); an image row counts as unnamed.
void sort_models_by_name(std::vector<ProviderModel>& models);

// The vendor's rows, fetched on the I/O runtime from a copy of the provider taken on the main
// thread.
zazi::Future<ModelsResult> request_models(Provider provider);

// The settings' refresh after an API base was validated: the validation's error unchanged; nothing
// for a vendor without a served list; else request_models' rows or error.
using ModelsTaskResult = tl::expected<std::optional<std::vector<ProviderModel>>, AppError>;
zazi::Future<ModelsTaskResult> request_models_task(zazi::Future<tl::expected<Provider, AppError>> validation);

}  // namespace ai
