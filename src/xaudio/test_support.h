#pragma once
// For tests that play sound: a private sound server whose only sink is a null sink, a recorder of
// that sink's monitor, and MP3 and WAVE files of a tone made here (the MP3 by the LAME encoder).
#include <lame.h>
#include <pulse/simple.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "xstd/test_temp_dir.h"

extern char** environ;

namespace xaudio::testing {

// Interleaved signed 16-bit samples of a sine tone at half scale.
inline std::vector<std::int16_t> tone(double seconds, double hz, int rate, int channels = 1) {
  std::vector<std::int16_t> pcm;
  auto frames = static_cast<std::size_t>(seconds * rate);
  for (std::size_t i = 0; i < frames; ++i) {
    auto v = static_cast<std::int16_t>(16000.0 * std::sin(2 * M_PI * hz * static_cast<double>(i) / rate));
    for (int c = 0; c < channels; ++c) pcm.push_back(v);
  }
  return pcm;
}

// MPEG-1/2 Layer III frames of a mono tone.
inline std::string mp3_tone(double seconds, double hz, int rate = 24000) {
  lame_t lame = lame_init();
  lame_set_in_samplerate(lame, rate);
  lame_set_out_samplerate(lame, rate);
  lame_set_num_channels(lame, 1);
  lame_set_mode(lame, MONO);
  lame_set_brate(lame, 64);
  lame_set_bWriteVbrTag(lame, 0);
  lame_init_params(lame);
  std::vector<std::int16_t> pcm = tone(seconds, hz, rate);
  std::vector<unsigned char> out(pcm.size() * 5 / 4 + 7200 + 8192);
  int n = lame_encode_buffer(lame, pcm.data(), pcm.data(), static_cast<int>(pcm.size()), out.data(),
                             static_cast<int>(out.size()));
  int m = n < 0 ? 0 : lame_encode_flush(lame, out.data() + n, static_cast<int>(out.size()) - n);
  lame_close(lame);
  if (n < 0 || m < 0) return {};
  return std::string(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(n + m));
}

// A RIFF WAVE file of 16-bit samples.
inline std::string wave_file(const std::vector<std::int16_t>& pcm, std::uint32_t rate, std::uint16_t channels) {
  auto le = [](std::string& s, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  std::string w = "RIFF";
  std::uint32_t data = static_cast<std::uint32_t>(pcm.size() * 2);
  le(w, 36 + data, 4);
  w += "WAVEfmt ";
  le(w, 16, 4);
  le(w, 1, 2);
  le(w, channels, 2);
  le(w, rate, 4);
  le(w, rate * channels * 2, 4);
  le(w, channels * 2u, 2);
  le(w, 16, 2);
  w += "data";
  le(w, data, 4);
  for (std::int16_t s : pcm) le(w, static_cast<std::uint16_t>(s), 2);
  return w;
}

// A sound server of its own (PULSE_SERVER points at it while the object lives) with one null sink
// "test" (without rewinds its latency is 50 ms instead of 2 s). `ok()` tells whether it came up.
class NullSinkServer {
 public:
  NullSinkServer() : dir_("xaudio-pulse") {
    std::filesystem::create_directories(dir_.path() / "home");
    std::filesystem::create_directories(dir_.path() / "run");
    socket_ = (dir_.path() / "run" / "native").string();
    std::vector<std::string> env = {"HOME=" + (dir_.path() / "home").string(),
                                    "XDG_RUNTIME_DIR=" + (dir_.path() / "run").string(),
                                    "PULSE_RUNTIME_PATH=" + (dir_.path() / "run").string(),
                                    "PATH=/usr/bin:/bin"};
    std::vector<std::string> args = {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes",
                                     "--log-level=error", "-L", "module-null-sink sink_name=test norewinds=1",
                                     "-L", "module-native-protocol-unix socket=" + socket_ + " auth-anonymous=1"};
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawnp(&pid_, "pulseaudio", nullptr, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    if (pid_ <= 0) return;
    previous_ = std::getenv("PULSE_SERVER") ? std::optional<std::string>(std::getenv("PULSE_SERVER")) : std::nullopt;
    ::setenv("PULSE_SERVER", ("unix:" + socket_).c_str(), 1);
    // Up once a client gets through.
    for (int i = 0; i < 200 && !ok_; ++i) {
      if (std::filesystem::exists(socket_)) {
        pa_sample_spec spec{PA_SAMPLE_S16LE, 8000, 1};
        int error = 0;
        if (pa_simple* probe = pa_simple_new(nullptr, "probe", PA_STREAM_RECORD, "test.monitor", "probe", &spec, nullptr,
                                             nullptr, &error)) {
          pa_simple_free(probe);
          ok_ = true;
          break;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
  ~NullSinkServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    if (previous_) {
      ::setenv("PULSE_SERVER", previous_->c_str(), 1);
    } else {
      ::unsetenv("PULSE_SERVER");
    }
  }
  NullSinkServer(const NullSinkServer&) = delete;
  NullSinkServer& operator=(const NullSinkServer&) = delete;

  bool ok() const { return ok_; }

 private:
  xstd::testing::TempDir dir_;
  std::string socket_;
  pid_t pid_ = -1;
  bool ok_ = false;
  std::optional<std::string> previous_;
};

// Records the null sink's monitor on a thread of its own and keeps the loudest sample heard.
class MonitorRecorder {
 public:
  MonitorRecorder() {
    pa_sample_spec spec{PA_SAMPLE_S16LE, 24000, 1};
    // Small fragments: a read returns every 20 ms, so stopping never waits long.
    pa_buffer_attr buffer{};
    buffer.maxlength = static_cast<std::uint32_t>(-1);
    buffer.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(20'000, &spec));
    int error = 0;
    in_ = pa_simple_new(nullptr, "recorder", PA_STREAM_RECORD, "test.monitor", "recorder", &spec, nullptr, &buffer, &error);
    if (in_ == nullptr) return;
    thread_ = std::thread([this] {
      std::vector<std::int16_t> block(480);
      int error = 0;
      while (!stop_.load()) {
        if (pa_simple_read(in_, block.data(), block.size() * 2, &error) < 0) break;
        for (std::int16_t s : block) {
          int a = std::abs(static_cast<int>(s));
          if (a > peak_.load()) peak_.store(a);
        }
        frames_ += block.size();
      }
    });
  }
  ~MonitorRecorder() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (in_ != nullptr) pa_simple_free(in_);
  }
  bool ok() const { return in_ != nullptr; }
  int peak() const { return peak_.load(); }

 private:
  pa_simple* in_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> peak_{0};
  std::atomic<std::size_t> frames_{0};
};

}  // namespace xaudio::testing
