#pragma once
// Decoders of the audio files the program plays: MP3 (MPEG audio, through libmpg123) and RIFF
// WAVE PCM (8-, 16-, 24- and 32-bit integers, 32-bit floats), read directly. Both give signed
// 16-bit interleaved samples. Anything else is "unsupported audio format".
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

#include <tl/expected.hpp>

#include "zazi/future/error.h"

namespace xaudio {

using Error = zazi::Error;

struct PcmFormat {
  std::uint32_t rate = 0;  // frames per second
  std::uint16_t channels = 0;
};

class AudioDecoder {
 public:
  virtual ~AudioDecoder() = default;
  virtual PcmFormat format() const = 0;
  // Fills `samples` (interleaved) from the start; the count written, 0 at the end.
  virtual tl::expected<std::size_t, Error> read(std::span<std::int16_t> samples) = 0;
};

enum class AudioKind : std::uint8_t { Mp3, Wave, Unsupported };
// From the first bytes: an ID3 tag or an MPEG audio frame header, a RIFF WAVE header.
AudioKind detect_audio_kind(std::string_view head);

// Opens the file and reads its header; the format is known once it returns.
tl::expected<std::unique_ptr<AudioDecoder>, Error> open_audio_file(const std::filesystem::path& path);

}  // namespace xaudio
