/*
 * Turns two constant tables into the Hugging Face model list, chat rows first and image rows after
 * them, each in table order. One chat row also gets a description, matched by its id.
 */
#include "ai/provider/hugging_face/models.h"

#include "ai/provider/model_table.h"

namespace ai {

namespace {

// The array length is spelled out: a twelfth row needs 12 here, and a length above the number of
// rows would leave blank models at the end of the list.
constexpr std::array<ModelRow, 11> kRouterChatRows{{
    {"openai/gpt-oss-120b:fireworks-ai", "GPT OSS 120b", 0, 0, kTextOnly, kTextOnly, false},
    {"openai/gpt-oss-20b:fireworks-ai", "GPT OSS 20b", 0, 0, kTextOnly, kTextOnly, false},
    {"google/gemma-3-27b-it:featherless-ai", "Gemma 3 27B IT", 128000, 8192, kTextOnly, kTextOnly, false},
    {"deepseek-ai/DeepSeek-V3-0324:fireworks-ai", "DeepSeek V3 0324", 0, 0, kNoModalities, kTextOnly, false},
    {"deepseek-ai/DeepSeek-R1-Distill-Llama-70B:nebius", "DeepSeek R1 Distill Llama 70B", 0, 0, kTextOnly, kTextOnly,
     false},
    {"deepseek-ai/DeepSeek-R1:fireworks-ai", "DeepSeek R1", 0, 0, kTextOnly, kTextOnly, false},
    {"CohereLabs/c4ai-command-a-03-2025:cohere", "C4AI Command", 256000, 0, kTextOnly, kTextOnly, false},
    {"meta-llama/Meta-Llama-3.1-8B-Instruct:fireworks-ai", "Meta Llama 3.1 8B Instruct", 0, 0, kTextOnly, kTextOnly,
     false},
    {"microsoft/phi-4:nebius", "Phi 4", 0, 0, kTextOnly, kTextOnly, false},
    {"Qwen/Qwen2.5-7B-Instruct-1M:featherless-ai", "Qwen2.5 7B Instruct 1M", 0, 0, kTextOnly, kTextOnly, false},
    {"Qwen/Qwen2.5-Coder-32B-Instruct:featherless-ai", "Qwen2.5 Coder 32B Instruct", 0, 0, kTextOnly, kTextOnly,
     false},
}};

constexpr std::array<ModelRow, 2> kRouterImageRows{{
    {"black-forest-labs/FLUX.1-dev", "FLUX.1 dev", 0, 0, kTextOnly, kImageOnly, false},
    {"stabilityai/stable-diffusion-3-medium-diffusers", "Stable Diffusion 3 Medium", 0, 0, kTextOnly, kImageOnly,
     false},
}};

// Must match the id in the table character for character, ":nebius" included; if the two drift
// apart, the description vanishes without an error.
constexpr std::string_view kPhi4Id = "microsoft/phi-4:nebius";

}  // namespace

std::vector<ProviderModel> hugging_face_router_models() {
  std::vector<ProviderModel> out;
  // Room for 11 + 2 = 13 entries, so the list is not reallocated while it fills.
  out.reserve(kRouterChatRows.size() + kRouterImageRows.size());
  for (const ModelRow& row : kRouterChatRows) {
    LanguageModel model = language_model_from_row(row);
    if (row.text == kPhi4Id) model.description = SharedString("Powerful text generation model by Microsoft.");
    out.emplace_back(std::move(model));
  }
  for (const ModelRow& row : kRouterImageRows) out.emplace_back(image_model_from_row(row));
  return out;
}

}  // namespace ai
