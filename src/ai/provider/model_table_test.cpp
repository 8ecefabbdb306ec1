/*
 * Compares the built-in model tables of all vendors with literal copies kept here, then checks the
 * lookups between members and their texts. A change to a table has to be repeated here to pass.
 * The two expect_..._rows helpers do the row comparison from a given starting row, and the
 * round-trip template runs over whole enumerations. Stored ids, display names and wire ids are
 * tested apart, because for some vendors they differ.
 */
#include "ai/provider/model_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/provider/anthropic/models.h"
#include "ai/provider/google_ai/models.h"
#include "ai/provider/hugging_face/models.h"
#include "ai/provider/open_ai/models.h"
#include "ai/provider/stability/models.h"
#include "ai/provider/vercel/models.h"
#include "ai/provider/x_ai/models.h"

namespace ai {
namespace {

using M = std::vector<Modality>;
// Shorthand for the expected modality lists. Comparison is by vector equality, so the order, text
// before image, matters too.
const M kT{Modality::Text};
const M kI{Modality::Image};
const M kTI{Modality::Text, Modality::Image};
const M kNone{};

// The expected values of one language row. They are written out and not taken from ModelRow
// tables, since a comparison of a table with itself would prove nothing.
struct LanguageRow {
  const char* id;
  const char* name;
  std::uint64_t max;
  std::uint64_t max_out;
  M input;
  M output;
  bool reasoning;
};

// Only the id and name vary between image rows; expect_image_rows checks the modalities as fixed
// values.
struct ImageRow {
  const char* id;
  const char* name;
};

// Compares expected rows with the list from index `first` on. Rows beyond the expected ones are
// allowed, so callers check the total themselves.
void expect_language_rows(const std::vector<ProviderModel>& rows, const std::vector<LanguageRow>& expected,
                          std::size_t first = 0) {
  ASSERT_GE(rows.size(), first + expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const LanguageRow& e = expected[i];
    // Names the row in any failure below, which would otherwise show only the loop's line.
    SCOPED_TRACE(e.id);
    // The accessor gives null when the row is not a language model, so the kind is checked before
    // any field is read.
    const LanguageModel* m = rows[first + i].language();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->id, std::string_view(e.id));
    EXPECT_EQ(m->name, std::string_view(e.name));
    EXPECT_EQ(m->max_token_count, e.max);
    EXPECT_EQ(m->max_output_token_count, e.max_out);
    EXPECT_EQ(m->input_modalities, e.input);
    EXPECT_EQ(m->output_modalities, e.output);
    EXPECT_EQ(m->is_reasoning_supported, e.reasoning);
    // Built-in rows never enable themselves, carry no description and no top-k.
    EXPECT_FALSE(m->description.has_value());
    EXPECT_FALSE(m->is_top_k_supported);
    EXPECT_FALSE(m->is_enabled);
  }
}

// The image counterpart, with one difference: the expected rows must reach exactly to the end of
// the list, so an extra image model fails here without a separate count.
void expect_image_rows(const std::vector<ProviderModel>& rows, const std::vector<ImageRow>& expected,
                       std::size_t first = 0) {
  ASSERT_EQ(rows.size(), first + expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].id);
    const ImageModel* m = rows[first + i].image();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->id, std::string_view(expected[i].id));
    EXPECT_EQ(m->name, std::string_view(expected[i].name));
    // Every built-in image model takes text and gives an image, so these two are not part of the
    // expected row.
    EXPECT_EQ(m->input_modalities, kT);
    EXPECT_EQ(m->output_modalities, kI);
    EXPECT_FALSE(m->description.has_value());
    EXPECT_FALSE(m->is_enabled);
  }
}

// OpenAI keeps language and image models in separate enumerations, and each is compared in full.
TEST(ModelTables, OpenAI) {
  std::vector<ProviderModel> rows = open_ai_language_models();
  // The helper accepts a longer list, so this count is what notices an added model.
  EXPECT_EQ(rows.size(), 15u);
  expect_language_rows(rows, {
                                 {"gpt-5", "GPT-5", 272000, 0, kTI, kT, true},
                                 {"gpt-5-mini", "GPT-5 mini", 272000, 0, kTI, kT, true},
                                 {"gpt-5-nano", "GPT-5 nano", 272000, 0, kTI, kT, true},
                                 {"gpt-4.1", "GPT-4.1", 1047576, 0, kT, kT, false},
                                 {"gpt-4.1-mini", "GPT-4.1 mini", 1047576, 0, kT, kT, false},
                                 {"gpt-4.1-nano", "GPT-4.1 nano", 1047576, 0, kT, kT, false},
                                 {"gpt-4", "GPT-4", 8192, 0, kT, kT, false},
                                 {"gpt-4-turbo", "GPT-4 turbo", 128000, 0, kT, kT, false},
                                 {"gpt-4o", "GPT-4o", 128000, 0, kT, kT, false},
                                 {"gpt-4o-mini", "GPT-4o mini", 128000, 0, kT, kT, false},
                                 {"gpt-3.5-turbo", "GPT-3.5 turbo", 16385, 0, kT, kT, false},
                                 {"o4-mini", "o4-mini", 200000, 0, kT, kT, true},
                                 {"o3-mini", "o3-mini", 200000, 0, kT, kT, true},
                                 {"o3", "o3", 200000, 0, kT, kT, true},
                                 {"o1", "o1", 200000, 0, kT, kT, true},
                             });
  expect_image_rows(open_ai_image_models(), {{"gpt-image-1", "GPT Image 1"}, {"dall-e-3", "DALL-E 3"}, {"dall-e-2", "DALL-E 2"}});
}

// Display names need not follow the ids: "claude-opus-4-0" is shown as "Claude Opus 4".
TEST(ModelTables, Anthropic) {
  std::vector<ProviderModel> rows = anthropic_language_models();
  EXPECT_EQ(rows.size(), 8u);
  expect_language_rows(rows, {
                                 {"claude-sonnet-4-5", "Claude Sonnet 4.5", 200000, 0, kT, kT, true},
                                 {"claude-haiku-4-5", "Claude Haiku 4.5", 200000, 0, kT, kT, false},
                                 {"claude-opus-4-1", "Claude Opus 4.1", 200000, 0, kT, kT, true},
                                 {"claude-opus-4-0", "Claude Opus 4", 200000, 0, kT, kT, true},
                                 {"claude-sonnet-4-0", "Claude Sonnet 4", 200000, 0, kT, kT, true},
                                 {"claude-3-7-sonnet-latest", "Claude 3.7 Sonnet", 200000, 0, kT, kT, true},
                                 {"claude-3-5-haiku-latest", "Claude 3.5 Haiku", 200000, 0, kT, kT, false},
                                 {"claude-3-haiku-20240307", "Claude 3 Haiku", 200000, 0, kT, kT, false},
                             });
}

// One enumeration serves both lists: four language rows here and two image rows below make up the
// six members counted in TextFormsParseBack.
TEST(ModelTables, GoogleAI) {
  std::vector<ProviderModel> rows = google_ai_language_models();
  EXPECT_EQ(rows.size(), 4u);
  expect_language_rows(rows, {
                                 {"gemini-2.5-pro", "Gemini 2.5 Pro", 1048576, 65536, kTI, kT, true},
                                 {"gemini-2.5-flash", "Gemini 2.5 Flash", 1048576, 65536, kTI, kT, true},
                                 {"gemini-2.0-flash", "Gemini 2.0 Flash", 1048576, 8192, kTI, kT, false},
                                 {"gemini-2.0-flash-lite", "Gemini 2.0 Flash-Lite", 1048576, 8192, kTI, kT, false},
                             });
  expect_image_rows(google_ai_image_models(),
                    {{"gemini-2.5-flash-image-preview", "Gemini 2.5 Flash Image Preview"},
                     {"gemini-2.0-flash-preview-image-generation", "Gemini 2.0 Flash Preview Image Generation"}});
}

// For xAI's language models the id in the row is a stored form such as "Grok4", while requests use
// "grok-4". The rows and the wire ids are therefore checked separately.
TEST(ModelTables, XAI) {
  std::vector<ProviderModel> rows = x_ai_language_models();
  EXPECT_EQ(rows.size(), 7u);
  expect_language_rows(rows, {
                                 {"GrokCodeFast1", "Grok Code Fast 1", 256000, 0, kT, kT, true},
                                 {"Grok4", "Grok 4", 256000, 0, kTI, kT, true},
                                 {"Grok3", "Grok 3", 131072, 0, kT, kT, false},
                                 {"Grok3Fast", "Grok 3 Fast", 131072, 0, kT, kT, false},
                                 {"Grok3Mini", "Grok 3 Mini", 131072, 0, kT, kT, true},
                                 {"Grok3MiniFast", "Grok 3 Mini Fast", 131072, 0, kT, kT, true},
                                 {"Grok2Vision", "Grok 2 Vision", 8192, 0, kTI, kI, false},
                             });
  expect_image_rows(x_ai_image_models(), {{"grok-2-image-1212", "Grok 2 Image"}});

  // All seven language members are listed, so a wrong or swapped wire id shows up.
  const std::pair<XAIModel, const char*> wire[] = {
      {XAIModel::GrokCodeFast1, "grok-code-fast-1"}, {XAIModel::Grok4, "grok-4"},
      {XAIModel::Grok3, "grok-3"},                   {XAIModel::Grok3Fast, "grok-3-fast"},
      {XAIModel::Grok3Mini, "grok-3-mini"},          {XAIModel::Grok3MiniFast, "grok-3-mini-fast"},
      {XAIModel::Grok2Vision, "grok-2-vision"},
  };
  for (auto [model, id] : wire) EXPECT_EQ(x_ai_model_wire_id(model), id);
}

// Vercel also stores one form and sends another. Here the display name of each row is written like
// the wire id, "v0-1.5-md", while the stored id is "VZeroOnePointFiveMedium".
TEST(ModelTables, VercelAndStability) {
  std::vector<ProviderModel> rows = vercel_language_models();
  EXPECT_EQ(rows.size(), 2u);
  expect_language_rows(rows, {
                                 {"VZeroOnePointFiveLarge", "v0-1.5-lg", 512000, 0, kT, kT, false},
                                 {"VZeroOnePointFiveMedium", "v0-1.5-md", 128000, 0, kT, kT, false},
                             });
  EXPECT_EQ(vercel_model_wire_id(VercelModel::VZeroOnePointFiveMedium), "v0-1.5-md");
  expect_image_rows(stability_image_models(),
                    {{"ultra", "Stable Image Ultra"}, {"core", "Stable Image Core"}, {"sd3", "Stable Diffusion 3.5"}});
}

// The router's list mixes kinds: eleven language rows and then two image rows.
TEST(ModelTables, HuggingFaceRouter) {
  std::vector<ProviderModel> rows = hugging_face_router_models();
  // An ASSERT, because the checks below index the list directly up to row 10.
  ASSERT_EQ(rows.size(), 13u);
  // One entry per language row, in list order, since chat[i] is compared with rows[i]. The phi-4
  // entry is skipped by the loop but has to stay, or the later entries would move out of step.
  std::vector<LanguageRow> chat = {
      {"openai/gpt-oss-120b:fireworks-ai", "GPT OSS 120b", 0, 0, kT, kT, false},
      {"openai/gpt-oss-20b:fireworks-ai", "GPT OSS 20b", 0, 0, kT, kT, false},
      {"google/gemma-3-27b-it:featherless-ai", "Gemma 3 27B IT", 128000, 8192, kT, kT, false},
      {"deepseek-ai/DeepSeek-V3-0324:fireworks-ai", "DeepSeek V3 0324", 0, 0, kNone, kT, false},
      {"deepseek-ai/DeepSeek-R1-Distill-Llama-70B:nebius", "DeepSeek R1 Distill Llama 70B", 0, 0, kT, kT, false},
      {"deepseek-ai/DeepSeek-R1:fireworks-ai", "DeepSeek R1", 0, 0, kT, kT, false},
      {"CohereLabs/c4ai-command-a-03-2025:cohere", "C4AI Command", 256000, 0, kT, kT, false},
      {"meta-llama/Meta-Llama-3.1-8B-Instruct:fireworks-ai", "Meta Llama 3.1 8B Instruct", 0, 0, kT, kT, false},
      {"microsoft/phi-4:nebius", "Phi 4", 0, 0, kT, kT, false},
      {"Qwen/Qwen2.5-7B-Instruct-1M:featherless-ai", "Qwen2.5 7B Instruct 1M", 0, 0, kT, kT, false},
      {"Qwen/Qwen2.5-Coder-32B-Instruct:featherless-ai", "Qwen2.5 Coder 32B Instruct", 0, 0, kT, kT, false},
  };
  // Row 9 is the only one with a description; check the others through the shared helper.
  for (std::size_t i = 0; i < chat.size(); ++i) {
    // Index 8 is the ninth row. The shared helper insists that there is no description, so it
    // would fail on this one.
    if (i == 8) continue;
    // Each row goes in as a list of its own, so the helper starts at 0 and its size check is
    // simply 1 >= 1.
    expect_language_rows({rows[i]}, {chat[i]});
  }
  const LanguageModel* phi = rows[8].language();
  ASSERT_NE(phi, nullptr);
  EXPECT_EQ(phi->id, "microsoft/phi-4:nebius");
  EXPECT_EQ(phi->name, "Phi 4");
  EXPECT_EQ(phi->description, std::optional<SharedString>(SharedString("Powerful text generation model by Microsoft.")));
  EXPECT_EQ(phi->input_modalities, kT);
  // Starts after the eleven language rows: 11 + 2 = 13 matches the full length that the helper
  // demands.
  expect_image_rows(rows,
                    {{"black-forest-labs/FLUX.1-dev", "FLUX.1 dev"},
                     {"stabilityai/stable-diffusion-3-medium-diffusers", "Stable Diffusion 3 Medium"}},
                    11);
}

// Every member's text form parses back to that member, and rows follow member order.
template <class E>
void expect_text_forms_round_trip() {
  // This also catches two rows with the same text. parse_model returns the first match, so if rows
  // 0 and 2 were equal, member 2 would parse back as member 0 and the comparison would fail.
  for (E member : model_members<E>()) {
    auto parsed = parse_model<E>(model_text(member));
    ASSERT_TRUE(parsed) << model_text(member);
    EXPECT_EQ(*parsed, member);
  }
}

// A stored id has to lead back to its member, or a saved choice of model could not be found again.
TEST(ModelTables, TextFormsParseBack) {
  expect_text_forms_round_trip<OpenAIModel>();
  expect_text_forms_round_trip<OpenAIImageModel>();
  expect_text_forms_round_trip<AnthropicModel>();
  expect_text_forms_round_trip<GoogleAIModel>();
  expect_text_forms_round_trip<XAIModel>();
  expect_text_forms_round_trip<XAIImageModel>();
  expect_text_forms_round_trip<VercelModel>();
  // The loops above would pass over a list that had lost a member, so the sizes are fixed here for
  // two enumerations.
  EXPECT_EQ(model_members<OpenAIModel>().size(), 15u);
  EXPECT_EQ(model_members<GoogleAIModel>().size(), 6u);
  EXPECT_EQ(model_text(StabilityModel::SD3), "sd3");
}

// Parsing accepts the text form and nothing near it. The accepted cases come first, one for each
// of six enumerations.
TEST(ModelTables, ParseIsExact) {
  EXPECT_EQ(parse_model<OpenAIModel>("gpt-5"), OpenAIModel::GPT5);
  EXPECT_EQ(parse_model<AnthropicModel>("claude-opus-4-0"), AnthropicModel::ClaudeOpus4);
  EXPECT_EQ(parse_model<XAIModel>("Grok4"), XAIModel::Grok4);
  EXPECT_EQ(parse_model<VercelModel>("VZeroOnePointFiveLarge"), VercelModel::VZeroOnePointFiveLarge);
  EXPECT_EQ(parse_model<GoogleAIModel>("gemini-2.0-flash-preview-image-generation"),
            GoogleAIModel::Gemini20FlashPreviewImageGeneration);
  EXPECT_EQ(parse_model<OpenAIImageModel>("dall-e-2"), OpenAIImageModel::DallE2);

  // Generic because the parse results differ in type from one enumeration to the next, while the
  // error text is the same for all. An ASSERT that fails in here leaves only the lambda, so the
  // calls that follow still run.
  const auto fails = [](auto parsed) {
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().to_string(), "Matching variant not found");
  };
  fails(parse_model<OpenAIModel>("GPT-5"));             // a display name
  fails(parse_model<OpenAIModel>("gpt-5 "));            // surrounding blank
  fails(parse_model<OpenAIModel>(""));
  fails(parse_model<OpenAIModel>("gpt-image-1"));       // a member of another enumeration
  // A mere beginning of an id is refused: the stored form is "claude-opus-4-0".
  fails(parse_model<AnthropicModel>("claude-opus-4"));
  fails(parse_model<XAIModel>("grok-4"));               // the wire id is not the stored id
  fails(parse_model<VercelModel>("v0-1.5-lg"));
  fails(parse_model<GoogleAIModel>("Gemini-2.5-pro"));
  // The member's name is not its text here, unlike Vercel's members, whose names and texts agree.
  fails(parse_model<XAIImageModel>("Grok2Image1212"));
}

// The request builders use lookups that return an optional, not a ParseError. image_request_body
// turns an absent result into "model id should be valid", so a false match here would let a wrong
// id into a request.
TEST(ModelTables, IdLookupsOfTheRequestBuilders) {
  EXPECT_EQ(google_ai_model_id(GoogleAIModel::Gemini20FlashLite), "gemini-2.0-flash-lite");
  EXPECT_EQ(google_ai_model_from_id("gemini-2.5-flash-image-preview"), GoogleAIModel::Gemini25FlashImagePreview);
  // A shared beginning is not a match, even though several ids start this way.
  EXPECT_EQ(google_ai_model_from_id("gemini-2.5"), std::nullopt);
  EXPECT_EQ(open_ai_image_model_from_id("gpt-image-1"), OpenAIImageModel::GPTImage1);
  EXPECT_EQ(open_ai_image_model_from_id("dall-e-3"), OpenAIImageModel::DallE3);
  EXPECT_EQ(open_ai_image_model_from_id("DALL-E 3"), std::nullopt);
  // A language model's id must not pass as an image model, although the vendor is the same.
  EXPECT_EQ(open_ai_image_model_from_id("gpt-5"), std::nullopt);
  EXPECT_EQ(x_ai_image_model_from_id("grok-2-image-1212"), XAIImageModel::Grok2Image1212);
  EXPECT_EQ(x_ai_image_model_from_id("grok-2-image"), std::nullopt);
}

}  // namespace
}  // namespace ai
