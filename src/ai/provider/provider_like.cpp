/*
 * Answers from a fixed table which request kinds a vendor supports, and composes the error texts
 * for an unsupported kind and for a missing key. The missing-key text depends on the table too,
 * since a kind the vendor lacks has no key check.
 */
#include "ai/provider/provider_like.h"

#include <array>

namespace ai {

namespace {

struct Capabilities {
  bool stream_language;
  bool image;
  bool speech;
};

// Indexed by ProviderKind, so the rows must keep the enum's order: XAI is 7 and reads the eighth
// row. A kind added to the enum needs its row and a larger extent, as the lookup has no bounds
// check.
constexpr std::array<Capabilities, 12> kCapabilities{{
    {true, true, true},     // OpenAI
    {true, true, false},    // HuggingFace
    {false, true, false},   // Stability
    {true, false, false},   // OpenRouter
    {true, false, false},   // Anthropic
    {true, true, false},    // GoogleAI
    {true, false, false},   // PublicAICo
    {true, true, false},    // XAI
    {true, false, false},   // LMStudio
    {true, false, false},   // Vercel
    {false, false, false},  // GitHubCopilot
    {true, false, false},   // Ollama
}};

}  // namespace

bool provider_supports(const Provider& provider, RequestKind kind) noexcept {
  const Capabilities& c = kCapabilities[static_cast<std::size_t>(provider.kind())];
  switch (kind) {
    case RequestKind::StreamLanguage: return c.stream_language;
    case RequestKind::Image: return c.image;
    case RequestKind::Speech: return c.speech;
  }
  return false;
}

std::string unsupported_request_error(std::string_view provider_name, RequestKind kind) {
  std::string text(provider_name);
  switch (kind) {
    case RequestKind::StreamLanguage: text.append(" does not support stream language request"); break;
    case RequestKind::Image: text.append(" does not support image request"); break;
    case RequestKind::Speech: text.append(" does not support speech request"); break;
  }
  return text;
}

std::optional<std::string> missing_api_key_message(const Provider& provider, RequestKind kind) {
  // This does not look at whether a key is set; the caller decides that. Stability with Speech
  // gives nothing, and so does Ollama with StreamLanguage.
  if (!provider_supports(provider, kind) || !provider_requires_api_key(provider)) return std::nullopt;
  switch (provider.kind()) {
    case ProviderKind::OpenRouter: return std::string("provide your Open Router API key in the settings to continue");
    case ProviderKind::Anthropic: return std::string("provide your Anthropic API key in the settings to continue");
    case ProviderKind::XAI: return std::string("provide your xAI API key in the settings to continue");
    case ProviderKind::Vercel: return std::string("provide your Vercel API key in the settings to continue");
    // Reached by OpenAI, HuggingFace, Stability, GoogleAI and PublicAICo. GitHubCopilot supports
    // no kind and has already returned above.
    default: return missing_api_key_error(provider_name(provider).view());
  }
}

}  // namespace ai
