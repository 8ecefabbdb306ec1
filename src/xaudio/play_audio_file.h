#pragma once
// Plays an audio file on the default output of the sound server, through its simple API, and
// returns once the last sample has been played: a blocking call for a thread set aside for it.
#include <filesystem>

#include <tl/expected.hpp>

#include "xaudio/audio_decoder.h"

namespace xaudio {

struct PlaybackOptions {
  float volume = 1.0f;  // scales the samples (clipped)
  float speed = 1.0f;   // scales the rate the samples are played at
};

// The decoder's error, or "No audio output: <reason>" when the sound server cannot be reached.
tl::expected<void, Error> play_audio_file(const std::filesystem::path& path, PlaybackOptions options = {});

// The volume applied to a block of samples.
void scale_samples(std::span<std::int16_t> samples, float volume);

}  // namespace xaudio
