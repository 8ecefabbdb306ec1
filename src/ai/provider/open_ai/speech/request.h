#pragma once
// The body of a text-to-speech request: {"model", "input", "voice"} in that order. No audio format is
// asked for, so the vendor's default format comes back.
#include <string>
#include <string_view>

#include "xstd/shared_string.h"

namespace ai::open_ai {

inline constexpr std::string_view kSpeechModel = "gpt-4o-mini-tts";
inline constexpr std::string_view kSpeechVoice = "alloy";

struct SpeechRequest {
  xstd::SharedString model;
  xstd::SharedString input;
  xstd::SharedString voice;
};

// The request that reads `text` aloud with the application's model and voice.
SpeechRequest speech_request_for_text(xstd::SharedString text);

std::string serialize_speech_request(const SpeechRequest& request);

// Request { model: "...", input: "...", voice: "..." }
std::string speech_request_debug_form(const SpeechRequest& request);

}  // namespace ai::open_ai
