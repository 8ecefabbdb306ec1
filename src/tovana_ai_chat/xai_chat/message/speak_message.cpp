/*
 * Sends a message's markdown to the provider's speech interface, collects the whole audio reply in
 * memory, then plays it from a short-lived file. The click handler takes a copy of the provider
 * and starts this chain on the IO runtime as a detached task. The steps are awaited in order, and
 * the first one that fails ends the chain with its error, which the detached task logs.
 */
#include "tovana_ai_chat/xai_chat/message/speak_message.h"

#include <system_error>

#include "ai/provider/speech_request.h"
#include "http_client/async_body.h"
#include "tovana_ai_chat/xai_chat/message/speech_folder.h"
#include "xlog/log.h"
#include "xruntime/io_runtime.h"
#include "xruntime/spawn_io.h"
#include "xstd/str.h"

namespace tovana_ai_chat {

namespace {

constexpr const char* kTarget = "tovana_ai_chat::ai_chat::messages_section::actions_section::xspeak_message_button";

// The reply's bytes, at most kMaxSpeechBytes.
zazi::Future<EngineResult<std::string>> read_audio(http_client::AsyncBody body) {
  std::string bytes;
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    // The buffer is reused for each read, so only its first *n bytes belong to the current one.
    auto reading = http_client::read_some(body, buffer);
    auto n = co_await reading;
    if (!n) co_return tl::unexpected(std::move(n.error()));
    // Zero bytes mark the end of the body, so an empty body gives an empty string and no error.
    if (*n == 0) break;
    // Tested before the append, so the string never outgrows the limit: with 67,108,864 allowed
    // and 67,108,000 held, 864 more bytes fit and 865 are refused.
    if (bytes.size() + *n > kMaxSpeechBytes) co_return tl::unexpected(EngineError("the speech audio is too large"));
    bytes.append(buffer.data(), *n);
  }
  co_return bytes;
}

// Saves, plays and removes one audio reply.
EngineResult<void> play_reply(const std::string& bytes, xaudio::PlaybackOptions options) {
  auto folder = speech_folder();
  if (!folder) return tl::unexpected(std::move(folder.error()));
  auto path = write_speech_file(*folder, bytes);
  if (!path) return tl::unexpected(std::move(path.error()));
  XLOG_DEBUG(kTarget, xstd::str("speech_file=", path->filename().string(), ", bytes.len=", bytes.size()));
  auto played = xaudio::play_audio_file(*path, options);
  // The file goes before the playback result is looked at, and a failed removal neither throws nor
  // replaces that result.
  std::error_code ignored;
  std::filesystem::remove(*path, ignored);
  if (!played) return tl::unexpected(std::move(played.error()));
  return {};
}

}  // namespace

zazi::Future<EngineResult<void>> speak_message(ai::Provider provider, xstd::SharedString markdown,
                                               xaudio::PlaybackOptions options) {
  XLOG_DEBUG(kTarget, xstd::str("speak_message, markdown.len=", markdown.size()));
  auto request = ai::speech_request(std::move(provider), std::move(markdown));
  ai::SpeechRequestResult body = co_await request;
  if (!body) co_return tl::unexpected(std::move(body.error()));
  auto reading = read_audio(std::move(*body));
  EngineResult<std::string> bytes = co_await reading;
  if (!bytes) co_return tl::unexpected(std::move(bytes.error()));
  // Writing the file and waiting for the end of the sound block: a thread set aside for it.
  auto playing = xruntime::blocking([bytes = std::move(*bytes), options]() { return play_reply(bytes, options); });
  // The job owns the bytes through its capture, so the reference play_reply takes stays valid
  // during playback.
  EngineResult<void> played = co_await playing;
  co_return played;
}

void speak_message_click(zazi::App& app, const zazi::Entity<ai::Provider>& provider, xstd::SharedString markdown) {
  ai::Provider copy = provider.read(app);
  xruntime::spawn_io(app, speak_message(std::move(copy), std::move(markdown))).detach_with_error_log(app);
}

}  // namespace tovana_ai_chat
