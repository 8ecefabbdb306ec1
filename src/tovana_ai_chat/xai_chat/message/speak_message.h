#pragma once
// Reading a message aloud: the reply of the provider's speech interface is saved in the speech
// folder and played on the default audio output, then the file is removed (also after a failure).
#include <cstddef>

#include "ai/provider/provider.h"
#include "tovana_ai_chat/xai_chat/chat_engine.h"
#include "xaudio/play_audio_file.h"
#include "xstd/shared_string.h"
#include "zazi/app/app.h"
#include "zazi/future/future.h"

namespace tovana_ai_chat {

// Larger audio replies are refused.
inline constexpr std::size_t kMaxSpeechBytes = 64u << 20;

// The speech task, for the IoRuntime. `provider` is a copy taken on the main thread; the markdown
// is sent as it is. The playback is a blocking job.
zazi::Future<EngineResult<void>> speak_message(ai::Provider provider, xstd::SharedString markdown,
                                               xaudio::PlaybackOptions options = {});

// The Speak button: a copy of the provider (the application's OpenAI provider) and the markdown
// go to speak_message on the IoRuntime; a failure is logged, nothing is shown. Each click plays on
// its own.
void speak_message_click(zazi::App& app, const zazi::Entity<ai::Provider>& provider, xstd::SharedString markdown);

}  // namespace tovana_ai_chat
