/*
 * Plays one audio file to the end through the PulseAudio simple API and blocks the caller
 * meanwhile. The decoder's format fixes the output stream, then blocks are decoded, scaled in
 * place and written until read gives 0, and a final drain waits for the sound to finish. Decoder
 * errors pass through unchanged, while failures of the output begin with "No audio output: ".
 */
#include "xaudio/play_audio_file.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "xlog/log.h"
#include "xstd/lazy_library.h"
#include "xstd/str.h"

namespace xaudio {

namespace {

constexpr const char* kTarget = "xaudio::play_audio_file";

// Opened at the first playback, not at every start (it brings the sound server's client library).
xstd::LazyLibrary& pulse_library() {
  static xstd::LazyLibrary library("libpulse-simple.so.0");
  return library;
}
#define PULSE(name) XSTD_LAZY_CALL(pulse_library(), name)

struct SimpleDeleter {
  void operator()(pa_simple* s) const { PULSE(pa_simple_free)(s); }
};

Error output_error(int error) { return Error(std::string("No audio output: ") + PULSE(pa_strerror)(error)); }

}  // namespace

// Expects a finite volume, which play_audio_file ensures. Clamping precedes the cast because
// converting an out-of-range float to a 16-bit integer is undefined.
void scale_samples(std::span<std::int16_t> samples, float volume) {
  if (volume == 1.0f) return;
  for (std::int16_t& s : samples) {
    float v = std::round(static_cast<float>(s) * volume);
    s = static_cast<std::int16_t>(std::clamp(v, -32768.0f, 32767.0f));
  }
}

tl::expected<void, Error> play_audio_file(const std::filesystem::path& path, PlaybackOptions options) {
  auto decoder = open_audio_file(path);
  if (!decoder) return tl::unexpected(std::move(decoder.error()));
  PcmFormat format = (*decoder)->format();
  float speed = std::isfinite(options.speed) ? std::clamp(options.speed, 0.25f, 4.0f) : 1.0f;
  float volume = std::isfinite(options.volume) ? std::clamp(options.volume, 0.0f, 4.0f) : 1.0f;
  pa_sample_spec spec{};
  spec.format = PA_SAMPLE_S16LE;
  // Speed is applied by declaring a different rate, not by resampling: 24000 Hz at 1.5 is played
  // as 36000 Hz, which raises the pitch too.
  spec.rate = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::lround(format.rate * speed)));
  spec.channels = static_cast<std::uint8_t>(format.channels);
  if (!pulse_library().available()) {
    return tl::unexpected(Error(std::string("No audio output: ") + pulse_library().soname() + " is missing"));
  }
  // Tested after the speed is applied, so a rate pushed beyond PulseAudio's limits is refused here
  // too.
  if (!PULSE(pa_sample_spec_valid)(&spec)) return tl::unexpected(Error("unsupported audio format"));
  XLOG_DEBUG(kTarget, xstd::str("rate=", spec.rate, ", channels=", format.channels));
  // A quarter second of buffer: enough against stalls, and the server's latency (which the end of
  // playback waits for) stays that short instead of its default of seconds.
  pa_buffer_attr buffer{};
  // The value -1 leaves a field to the server's default. Only tlength is set: 24000 Hz mono at 2
  // bytes a sample makes 12000 bytes.
  buffer.maxlength = static_cast<std::uint32_t>(-1);
  buffer.tlength = static_cast<std::uint32_t>(PULSE(pa_usec_to_bytes)(250'000, &spec));
  buffer.prebuf = static_cast<std::uint32_t>(-1);
  buffer.minreq = static_cast<std::uint32_t>(-1);
  buffer.fragsize = static_cast<std::uint32_t>(-1);
  int error = 0;
  std::unique_ptr<pa_simple, SimpleDeleter> out(
      PULSE(pa_simple_new)(nullptr, "Tovana AI Chat", PA_STREAM_PLAYBACK, nullptr, "Speech", &spec, nullptr, &buffer, &error));
  if (!out) return tl::unexpected(output_error(error));
  // A multiple of the channel count, so a full block ends on a whole frame.
  std::vector<std::int16_t> block(4096u * format.channels);
  for (;;) {
    auto n = (*decoder)->read(block);
    if (!n) return tl::unexpected(std::move(n.error()));
    if (*n == 0) break;
    std::span<std::int16_t> samples(block.data(), *n);
    scale_samples(samples, volume);
    if (PULSE(pa_simple_write)(out.get(), samples.data(), samples.size_bytes(), &error) < 0) {
      return tl::unexpected(output_error(error));
    }
  }
  // A write returns once its data is buffered, not heard. Freeing the stream without this wait
  // would cut off the end of the sound.
  if (PULSE(pa_simple_drain)(out.get(), &error) < 0) return tl::unexpected(output_error(error));
  return {};
}

}  // namespace xaudio
