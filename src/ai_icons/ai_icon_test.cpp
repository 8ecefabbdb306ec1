/*
 * Pins the icon numbering, names, paths and embedded documents, and the names that other code uses
 * to reach them. The first tests check the tables by themselves and against each other; the last
 * goes from providers and reasoning efforts through their icon names back to the numbers. A
 * renumbered or renamed icon should therefore fail here before it shows a wrong picture.
 */
#include "ai_icons/ai_icon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/api/reasoning_effort.h"
#include "ai/provider/catalogue.h"
#include "ai/provider/provider.h"
#include "ai_icons/asset_manager.h"
#include "icon_assets/icon_set_test_support.h"

namespace ai_icons {
namespace {

AiIcon icon(std::uint8_t value) { return static_cast<AiIcon>(value); }

TEST(AiIcons, NamesAndPaths) {
  struct Case {
    AiIcon icon;
    std::uint8_t value;
    const char* name;
    const char* path;
  };
  // Samples both spellings of names, hyphenated and capitalised, because the two must lead to the
  // same kind of path. The numbers are written out so that inserting an enumerator in the middle
  // is noticed.
  const Case cases[] = {
      {AiIcon::Ai, 0, "Ai", "ai-icons/ai.svg"},
      {AiIcon::OpenAi, 3, "open-ai", "ai-icons/open-ai.svg"},
      {AiIcon::HuggingFace, 6, "HuggingFace", "ai-icons/hugging-face.svg"},
      {AiIcon::PublicaiCo, 9, "publicai-co", "ai-icons/publicai-co.svg"},
      {AiIcon::XAi, 10, "x-ai", "ai-icons/x-ai.svg"},
      {AiIcon::LmStudio, 11, "lm-studio", "ai-icons/lm-studio.svg"},
      {AiIcon::V0, 12, "V0", "ai-icons/v0.svg"},
      {AiIcon::OpenRouter, 13, "OpenRouter", "ai-icons/open-router.svg"},
      {AiIcon::Reasoning, 17, "Reasoning", "ai-icons/reasoning.svg"},
      {AiIcon::ReasoningNone, 18, "ReasoningNone", "ai-icons/reasoning-none.svg"},
      {AiIcon::ReasoningEffortTwo, 20, "ReasoningEffortTwo", "ai-icons/reasoning-effort-two.svg"},
      {AiIcon::ReasoningEffortThree, 21, "ReasoningEffortThree", "ai-icons/reasoning-effort-three.svg"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<std::uint8_t>(c.icon), c.value) << c.name;
    EXPECT_EQ(ai_icon_name(c.icon), c.name);
    EXPECT_EQ(ai_icon_path(c.icon), c.path);
    EXPECT_EQ(ai_icon_from_name(c.name), c.icon);
  }
  // The enumerator's spelling is not a display name, so it finds nothing.
  EXPECT_EQ(ai_icon_from_name("OpenAi"), std::nullopt);
  EXPECT_EQ(ai_icon_from_name(""), std::nullopt);
}

TEST(AiIcons, ListIsInByteOrderWithTheReasoningPathsLongestFirst) {
  icon_assets::testing::expect_sorted_table(ai_icons_table(), kAiIconCount);
  // Sorting covers the whole path with its extension: "-" (0x2D) comes before "." (0x2E), so
  // reasoning-none.svg precedes reasoning.svg although its stem is longer.
  const std::vector<std::string> stems = {
      "ai", "anthropic", "arrow", "claude", "gemini", "google-ai", "hugging-face", "image", "lm-studio", "ollama",
      "open-ai", "open-router", "publicai-co", "reasoning-effort-one", "reasoning-effort-three",
      "reasoning-effort-two", "reasoning-none", "reasoning", "stability", "text", "v0", "x-ai"};
  const auto list = ai_icons_list();
  // Stops on a size mismatch, since the loop below indexes both lists by the same position.
  ASSERT_EQ(list.size(), stems.size());
  for (std::size_t i = 0; i < stems.size(); ++i) EXPECT_EQ(list[i], "ai-icons/" + stems[i] + ".svg");
  // With 22 paths the middle index is 22 / 2 = 11.
  EXPECT_EQ(list[11], "ai-icons/open-router.svg");  // the first probe of every load
  icon_assets::testing::expect_every_icon_has_its_row<AiIcon>(kAiIconCount, ai_icons_table(), ai_icon_path, ai_icons_load);
}

TEST(AiIcons, DocumentsOfTheirKind) {
  // Dereferences the load result unchecked, so it may only be given icons whose path is known to
  // load.
  const auto doc = [](AiIcon i) { return std::string(*ai_icons_load(ai_icon_path(i))); };
  for (AiIcon stroked : {AiIcon::Arrow, AiIcon::Text, AiIcon::Image, AiIcon::Reasoning, AiIcon::ReasoningNone,
                         AiIcon::ReasoningEffortOne, AiIcon::ReasoningEffortTwo, AiIcon::ReasoningEffortThree}) {
    EXPECT_NE(doc(stroked).find("stroke-width=\"2\""), std::string::npos) << ai_icon_name(stroked);
    EXPECT_NE(doc(stroked).find("viewBox=\"0 0 24 24\""), std::string::npos) << ai_icon_name(stroked);
  }
  // Values 0 to 13 run from Ai to OpenRouter, the icons before the stroked ones tested above; they
  // must take their colour from the surrounding text.
  for (std::uint8_t v = 0; v <= 13; ++v) {
    EXPECT_NE(doc(icon(v)).find("currentColor"), std::string::npos) << ai_icon_name(icon(v));
  }
  EXPECT_NE(doc(AiIcon::Reasoning), doc(AiIcon::ReasoningNone));
  // The effort bulbs fill up bar by bar.
  EXPECT_TRUE(doc(AiIcon::ReasoningEffortTwo).starts_with(doc(AiIcon::ReasoningEffortOne).substr(0, doc(AiIcon::Reasoning).size() - 6)));
  // Growing length stands in for added bars, as each level's drawing has to be longer than the one
  // before.
  EXPECT_LT(doc(AiIcon::ReasoningEffortOne).size(), doc(AiIcon::ReasoningEffortTwo).size());
  EXPECT_LT(doc(AiIcon::ReasoningEffortTwo).size(), doc(AiIcon::ReasoningEffortThree).size());
}

TEST(AiIcons, LoadReadsBackslashesButNoCaseFolding) {
  const auto open_ai = ai_icons_load("ai-icons/open-ai.svg");
  // Without this check, two failed loads would compare equal below and the backslash test would
  // pass for nothing.
  ASSERT_TRUE(open_ai.has_value());
  EXPECT_EQ(ai_icons_load("ai-icons\\open-ai.svg"), open_ai);
  EXPECT_EQ(ai_icons_load("ai-icons/open-ai.SVG"), std::nullopt);
  EXPECT_EQ(ai_icons_load(""), std::nullopt);
}

// The provider table and the reasoning levels name their icons; the names lead to these numbers.
TEST(AiIcons, ProviderAndReasoningEffortMappings) {
  auto owner = std::make_shared<int>(0);
  // The pointer really addresses an int, so it must never be called through; it only fills the
  // argument needed to build a provider.
  const ai::HttpClientHandle client(owner, reinterpret_cast<http_client::HttpClient*>(owner.get()));
  const std::vector<std::pair<ai::ProviderKind, std::uint8_t>> providers = {
      {ai::ProviderKind::OpenAI, 3},    {ai::ProviderKind::HuggingFace, 6}, {ai::ProviderKind::Stability, 7},
      {ai::ProviderKind::OpenRouter, 13}, {ai::ProviderKind::Anthropic, 1}, {ai::ProviderKind::GoogleAI, 5},
      {ai::ProviderKind::PublicAICo, 9}, {ai::ProviderKind::XAI, 10},     {ai::ProviderKind::LMStudio, 11},
      {ai::ProviderKind::Vercel, 12},   {ai::ProviderKind::Ollama, 4},
  };
  for (const auto& [kind, value] : providers) {
    const ai::Provider provider = ai::catalogue_provider(kind, client);
    // An icon name missing from the table gives nullopt, which never equals an icon, so a misspelt
    // name fails here as well.
    EXPECT_EQ(ai_icon_from_name(ai::provider_icon(provider)), icon(value)) << ai::provider_icon(provider);
  }
  EXPECT_EQ(ai_icon_from_name(ai::reasoning_effort_icon(true, std::nullopt)), AiIcon::ReasoningNone);
  for (const ai::ReasoningEffort effort : ai::reasoning_efforts()) {
    // Effort values are offsets from ReasoningEffortOne (19): 0 gives 19 and 2 gives 21, so the
    // order of the efforts and of the icons must agree.
    EXPECT_EQ(ai_icon_from_name(ai::reasoning_effort_icon(true, effort)),
              icon(static_cast<std::uint8_t>(19 + static_cast<int>(effort))));
  }
}

}  // namespace
}  // namespace ai_icons
