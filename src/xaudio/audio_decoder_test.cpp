/*
 * Tests the decoders on files made in a temporary directory, and playback against a sound server
 * started by the test itself. AudioFiles supplies the directory and the helpers to write and fully
 * decode a file; Playback reuses them and adds a NullSinkServer, with a MonitorRecorder to hear
 * what arrives. The server is created before the recorder in each test that uses both.
 */
#include "xaudio/audio_decoder.h"

#include <gtest/gtest.h>

#include <fstream>

#include "xaudio/play_audio_file.h"
#include "xaudio/test_support.h"

namespace xaudio {
namespace {

using namespace testing;

class AudioFiles : public ::testing::Test {
 protected:
  std::filesystem::path write(const std::string& name, const std::string& bytes) {
    std::filesystem::path p = dir.path() / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  // Every sample of the file.
  static std::vector<std::int16_t> decode_all(AudioDecoder& d) {
    // The block is smaller than the test files' audio, so samples must also join correctly across
    // calls. The 3200 samples of the WAVE test take reads of 1000, 1000, 1000 and 200, then a 0.
    std::vector<std::int16_t> all, block(1000);
    for (;;) {
      auto n = d.read(block);
      EXPECT_TRUE(n) << (n ? "" : n.error().message());
      // EXPECT_TRUE does not stop the loop, so an error has to end it here.
      if (!n || *n == 0) break;
      all.insert(all.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(*n));
    }
    return all;
  }
  xstd::testing::TempDir dir{"xaudio"};
};

TEST_F(AudioFiles, WaveSamplesAreReadAsTheyAre) {
  std::vector<std::int16_t> pcm = tone(0.1, 440, 16000, 2);
  // The file name has no extension: the kind must come from the content alone.
  auto d = open_audio_file(write("a", wave_file(pcm, 16000, 2)));
  ASSERT_TRUE(d) << d.error().message();
  EXPECT_EQ((*d)->format().rate, 16000u);
  EXPECT_EQ((*d)->format().channels, 2u);
  EXPECT_EQ(decode_all(**d), pcm);
}

TEST_F(AudioFiles, Mp3FramesDecodeToTheTone) {
  std::string mp3 = mp3_tone(0.5, 440, 24000);
  ASSERT_GT(mp3.size(), 1000u);
  auto d = open_audio_file(write("b", mp3));
  ASSERT_TRUE(d) << d.error().message();
  EXPECT_EQ((*d)->format().rate, 24000u);
  EXPECT_EQ((*d)->format().channels, 1u);
  std::vector<std::int16_t> all = decode_all(**d);
  // The encoder's delay and padding add a few frames; the tone's level comes back.
  EXPECT_GE(all.size(), 12000u);
  // Half a second at 24000 Hz is 12000 mono samples; the allowance of 4 * 1152 puts the upper
  // limit at 16608.
  EXPECT_LE(all.size(), 12000u + 4 * 1152u);
  int peak = 0;
  for (std::int16_t s : all) peak = std::max(peak, std::abs(static_cast<int>(s)));
  EXPECT_GT(peak, 12000);
  EXPECT_LT(peak, 20000);
}

TEST_F(AudioFiles, KindsByTheirFirstBytes) {
  struct Case {
    std::string bytes;
    AudioKind kind;
  } cases[] = {
      {std::string("RIFF\x24\0\0\0WAVEfmt ", 16), AudioKind::Wave},
      {std::string("RIFF\x24\0\0\0WEBPVP8 ", 16), AudioKind::Unsupported},
      {std::string("ID3\x04\0\0\0\0\0\0", 10), AudioKind::Mp3},
      {std::string("\xFF\xF3\x84\xC4", 4), AudioKind::Mp3},
      {std::string("\xFF\xFB\xF0\x00", 4), AudioKind::Unsupported},  // the "bad" bit rate
      {std::string("OggS\0\x02", 6), AudioKind::Unsupported},
      {"", AudioKind::Unsupported},
  };
  // The bytes are printed on failure because they hold zeros and unprintable values.
  for (const Case& c : cases) EXPECT_EQ(detect_audio_kind(c.bytes), c.kind) << ::testing::PrintToString(c.bytes);
  auto ogg = open_audio_file(write("c", std::string("OggS\0\x02\0\0\0\0\0\0\0\0", 14)));
  ASSERT_FALSE(ogg);
  EXPECT_EQ(ogg.error().message(), "unsupported audio format");
  // Its first 16 bytes pass as Wave, so open_wave does the refusing: the chunk announces 16 bytes
  // and 2 follow.
  EXPECT_FALSE(open_audio_file(write("d", std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x55\0", 22))));  // no PCM
  EXPECT_FALSE(open_audio_file(dir.path() / "missing"));
}

TEST(ScaleSamples, VolumeScalesAndClips) {
  std::vector<std::int16_t> s = {1000, -1000, 30000, -30000, 0};
  scale_samples(s, 0.5f);
  EXPECT_EQ(s, (std::vector<std::int16_t>{500, -500, 15000, -15000, 0}));
  // Works on the halved values: 15000 * 4 = 60000 is cut to 32767 and -60000 to -32768, while 500
  // still scales exactly to 2000.
  scale_samples(s, 4.0f);
  EXPECT_EQ(s, (std::vector<std::int16_t>{2000, -2000, 32767, -32768, 0}));
}

class Playback : public AudioFiles {};

TEST_F(Playback, TheToneReachesTheSinkAndTheCallReturnsAfterIt) {
  NullSinkServer server;
  ASSERT_TRUE(server.ok()) << "the sound server did not start (package pulseaudio)";
  MonitorRecorder recorder;
  ASSERT_TRUE(recorder.ok());
  auto path = write("tone.mp3", mp3_tone(0.4, 440, 24000));
  auto start = std::chrono::steady_clock::now();
  auto played = play_audio_file(path);
  ASSERT_TRUE(played) << played.error().message();
  // Drained: at least the tone's length has passed.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  // The recorder may lag behind the playback, so its peak is polled for up to 100 * 10 ms, one
  // second.
  for (int i = 0; i < 100 && recorder.peak() < 8000; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GT(recorder.peak(), 8000);
}

TEST_F(Playback, VolumeZeroPlaysSilence) {
  NullSinkServer server;
  ASSERT_TRUE(server.ok());
  MonitorRecorder recorder;
  ASSERT_TRUE(recorder.ok());
  auto played = play_audio_file(write("quiet.wav", wave_file(tone(0.2, 440, 24000), 24000, 1)), {0.0f, 2.0f});
  ASSERT_TRUE(played) << played.error().message();
  // Silence gives no peak to poll for, so a fixed pause lets late samples reach the recorder
  // before it is read.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(recorder.peak(), 0);
}

TEST_F(Playback, WithoutASoundServerTheErrorSaysSo) {
  ::setenv("PULSE_SERVER", ("unix:" + (dir.path() / "none").string()).c_str(), 1);
  auto played = play_audio_file(write("tone.wav", wave_file(tone(0.1, 440, 8000), 8000, 1)));
  ::unsetenv("PULSE_SERVER");
  // Asserted after the variable is cleared, because a failed ASSERT leaves the test at once and
  // would pass the dead server address on to later tests.
  ASSERT_FALSE(played);
  EXPECT_EQ(played.error().message().rfind("No audio output: ", 0), 0u) << played.error().message();
}

}  // namespace
}  // namespace xaudio
