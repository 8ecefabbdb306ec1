/*
 * Recognises an audio file by its first bytes and opens a decoder that yields 16-bit interleaved
 * samples. open_audio_file reads up to 16 bytes, lets detect_audio_kind choose, and passes the
 * path to open_wave or open_mp3, which open the file again from its start. Each opener settles the
 * format before it returns a decoder, and the decoder then owns the open file. Callers repeat read
 * until it gives 0. WAVE samples are converted here, while MP3 goes through libmpg123, loaded at
 * run time.
 */
#include "xaudio/audio_decoder.h"

#include <fcntl.h>
#include <mpg123.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "xstd/lazy_library.h"
#include "xstd/os_error.h"

namespace xaudio {

namespace {

const Error kUnsupported("unsupported audio format");

// The top byte is widened before its shift, so a value of 0x80 or more does not land in the sign
// bit of an int. Bytes 80 3E 00 00 give 0x3E80, that is 16000.
std::uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// --- RIFF WAVE ---------------------------------------------------------------------------------

class WaveDecoder final : public AudioDecoder {
 public:
  enum class Sample : std::uint8_t { U8, S16, S24, S32, F32 };
  WaveDecoder(std::ifstream in, PcmFormat format, Sample sample, std::uint64_t data_bytes)
      : in_(std::move(in)), format_(format), sample_(sample), left_(data_bytes) {}

  PcmFormat format() const override { return format_; }

  tl::expected<std::size_t, Error> read(std::span<std::int16_t> samples) override {
    std::size_t width = sample_width();
    // Counts whole samples only. With 5 bytes left of 16-bit data this allows 2 samples; the odd
    // byte then gives 1 / 2 = 0 and ends the stream.
    std::size_t n = std::min<std::uint64_t>(samples.size(), left_ / width);
    if (n == 0) return 0;
    raw_.resize(n * width);
    in_.read(raw_.data(), static_cast<std::streamsize>(raw_.size()));
    // A file cut short (or streamed with an unknown length) ends where its bytes end.
    std::size_t got = static_cast<std::size_t>(in_.gcount()) / width;
    // Without this the count would still promise data, and each later call would try the exhausted
    // stream again.
    if (got == 0) left_ = 0;
    left_ -= got * width;
    const auto* p = reinterpret_cast<const unsigned char*>(raw_.data());
    for (std::size_t i = 0; i < got; ++i, p += width) samples[i] = convert(p);
    return got;
  }

 private:
  std::size_t sample_width() const {
    switch (sample_) {
      case Sample::U8: return 1;
      case Sample::S16: return 2;
      case Sample::S24: return 3;
      default: return 4;
    }
  }
  std::int16_t convert(const unsigned char* p) const {
    switch (sample_) {
      // Unsigned 8-bit silence is 128, so it is centred before scaling: 0 becomes -32768, 128
      // becomes 0 and 255 becomes 32512.
      case Sample::U8: return static_cast<std::int16_t>((p[0] - 128) << 8);
      case Sample::S16: return static_cast<std::int16_t>(le16(p));
      // Little-endian order puts the low byte first; skipping it keeps the upper 16 of the 24
      // bits. The 32-bit case below skips two bytes likewise.
      case Sample::S24: return static_cast<std::int16_t>(le16(p + 1));
      case Sample::S32: return static_cast<std::int16_t>(le16(p + 2));
      case Sample::F32: {
        std::uint32_t bits = le32(p);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        // A NaN would pass through clamp unchanged and has no integer value, so it becomes
        // silence, as infinities do. Finite values are limited to full scale: 0.5 gives 16384 and
        // 1.7 gives 32767.
        if (!std::isfinite(f)) f = 0;
        return static_cast<std::int16_t>(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f));
      }
    }
    return 0;
  }

  std::ifstream in_;
  PcmFormat format_;
  Sample sample_;
  // Bytes of the data chunk not yet consumed, at first the size the header claims, which may
  // exceed what the file holds.
  std::uint64_t left_;
  std::vector<char> raw_;
};

// Walks the RIFF chunks until "data" and leaves the stream at its first sample. "fmt " has to come
// earlier, since the samples cannot be interpreted without it. Running out of chunks is reported
// as "no audio data".
tl::expected<std::unique_ptr<AudioDecoder>, Error> open_wave(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return tl::unexpected(Error("cannot open the audio file"));
  std::array<unsigned char, 12> riff{};
  if (!in.read(reinterpret_cast<char*>(riff.data()), riff.size())) return tl::unexpected(kUnsupported);
  std::optional<PcmFormat> format;
  std::optional<WaveDecoder::Sample> sample;
  for (;;) {
    std::array<unsigned char, 8> head{};
    if (!in.read(reinterpret_cast<char*>(head.data()), head.size())) return tl::unexpected(Error("no audio data"));
    std::uint32_t size = le32(head.data() + 4);
    if (std::memcmp(head.data(), "fmt ", 4) == 0) {
      // 16 bytes cover the fields read below, and 64 is the size of the buffer the chunk is read
      // into.
      if (size < 16 || size > 64) return tl::unexpected(kUnsupported);
      std::array<unsigned char, 64> fmt{};
      if (!in.read(reinterpret_cast<char*>(fmt.data()), size)) return tl::unexpected(kUnsupported);
      if (size % 2) in.ignore(1);
      std::uint16_t tag = le16(fmt.data());
      std::uint16_t channels = le16(fmt.data() + 2);
      std::uint32_t rate = le32(fmt.data() + 4);
      std::uint16_t bits = le16(fmt.data() + 14);
      // The extensible format keeps its real tag at offset 24, so the chunk must hold at least 26
      // bytes for both tag bytes to be present.
      if (tag == 0xFFFE && size >= 26) tag = le16(fmt.data() + 24);  // the sub-format's first two bytes
      if (channels == 0 || channels > 8 || rate < 1000 || rate > 384000) return tl::unexpected(kUnsupported);
      if (tag == 1 && bits == 8) {
        sample = WaveDecoder::Sample::U8;
      } else if (tag == 1 && bits == 16) {
        sample = WaveDecoder::Sample::S16;
      } else if (tag == 1 && bits == 24) {
        sample = WaveDecoder::Sample::S24;
      } else if (tag == 1 && bits == 32) {
        sample = WaveDecoder::Sample::S32;
      } else if (tag == 3 && bits == 32) {
        sample = WaveDecoder::Sample::F32;
      } else {
        return tl::unexpected(kUnsupported);
      }
      format = PcmFormat{rate, channels};
    } else if (std::memcmp(head.data(), "data", 4) == 0) {
      if (!format) return tl::unexpected(kUnsupported);
      // The sample kind is set whenever the format is, so checking the format covers both. The
      // stream moves along with its position.
      return std::make_unique<WaveDecoder>(std::move(in), *format, *sample, size);
    } else {
      // Chunks are padded to an even length and the size field leaves the pad byte out: a chunk of
      // size 5 takes 6 bytes. Missing it would misalign every later chunk header.
      in.ignore(static_cast<std::streamsize>(size) + (size % 2));
    }
  }
}

// --- MPEG audio --------------------------------------------------------------------------------

// Opened at the first MP3, not at every start.
xstd::LazyLibrary& mpg123_library() {
  static xstd::LazyLibrary library("libmpg123.so.0");
  return library;
}
#define MPG123(name) XSTD_LAZY_CALL(mpg123_library(), name)

// Closing needs a live handle, and mpg123_delete frees it, so the order is fixed.
struct HandleDeleter {
  void operator()(mpg123_handle* h) const {
    MPG123(mpg123_close)(h);
    MPG123(mpg123_delete)(h);
  }
};

class Mp3Decoder final : public AudioDecoder {
 public:
  Mp3Decoder(std::unique_ptr<mpg123_handle, HandleDeleter> handle, int fd, PcmFormat format)
      : handle_(std::move(handle)), fd_(fd), format_(format) {}
  ~Mp3Decoder() override {
    // The handle still refers to the descriptor, so it goes first. mpg123 does not close a
    // descriptor given to mpg123_open_fd, which leaves that to this class.
    handle_.reset();
    ::close(fd_);
  }

  PcmFormat format() const override { return format_; }

  tl::expected<std::size_t, Error> read(std::span<std::int16_t> samples) override {
    std::size_t bytes = 0;
    // A result can carry no samples, as when a format is announced, so the loop goes on: returning
    // 0 would tell the caller that the audio has ended. Samples delivered together with
    // MPG123_DONE are still returned, and the next call gives 0.
    while (!done_ && bytes == 0) {
      int r = MPG123(mpg123_read)(handle_.get(), reinterpret_cast<unsigned char*>(samples.data()), samples.size_bytes(), &bytes);
      if (r == MPG123_DONE) {
        done_ = true;
      } else if (r == MPG123_NEW_FORMAT) {
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        MPG123(mpg123_getformat)(handle_.get(), &rate, &channels, &encoding);
        // The output stream keeps the first format.
        if (static_cast<std::uint32_t>(rate) != format_.rate || channels != format_.channels) {
          return tl::unexpected(Error("the audio format changes within the file"));
        }
      } else if (r != MPG123_OK) {
        return tl::unexpected(Error(std::string("cannot decode the audio: ") + MPG123(mpg123_strerror)(handle_.get())));
      }
    }
    return bytes / sizeof(std::int16_t);
  }

 private:
  std::unique_ptr<mpg123_handle, HandleDeleter> handle_;
  int fd_;
  PcmFormat format_;
  bool done_ = false;
};

tl::expected<std::unique_ptr<AudioDecoder>, Error> open_mp3(const std::filesystem::path& path) {
  // Checked before the first MPG123 call, so a machine without the library gets an error it can
  // show.
  if (!mpg123_library().available()) {
    return tl::unexpected(Error(std::string("cannot decode the audio: ") + mpg123_library().soname() + " is missing"));
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return tl::unexpected(Error("cannot open the audio file: " + xstd::os_error_text(errno)));
  int error = MPG123_OK;
  std::unique_ptr<mpg123_handle, HandleDeleter> handle(MPG123(mpg123_new)(nullptr, &error));
  if (!handle) {
    ::close(fd);
    // There is no handle to ask for its last error, so the text comes from the code that
    // mpg123_new stored.
    return tl::unexpected(Error(std::string("cannot decode the audio: ") + MPG123(mpg123_plain_strerror)(error)));
  }
  MPG123(mpg123_param)(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // Signed 16-bit at whatever rate and channel count the stream has.
  MPG123(mpg123_format_none)(handle.get());
  const long* rates = nullptr;
  std::size_t rate_count = 0;
  MPG123(mpg123_rates)(&rates, &rate_count);
  for (std::size_t i = 0; i < rate_count; ++i) {
    // read passes the caller's 16-bit buffer straight to mpg123, so no other encoding may be
    // enabled.
    MPG123(mpg123_format)(handle.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  }
  auto fail = [&](const char* what) -> tl::expected<std::unique_ptr<AudioDecoder>, Error> {
    // The text is copied out first because it is fetched through the handle that the next line
    // destroys.
    std::string text = std::string(what) + MPG123(mpg123_strerror)(handle.get());
    handle.reset();
    ::close(fd);
    return tl::unexpected(Error(std::move(text)));
  };
  if (MPG123(mpg123_open_fd)(handle.get(), fd) != MPG123_OK) return fail("cannot decode the audio: ");
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  // Makes mpg123 find the first frame now, so format() is valid before any read and a file without
  // decodable audio fails at opening.
  if (MPG123(mpg123_getformat)(handle.get(), &rate, &channels, &encoding) != MPG123_OK) return fail("cannot decode the audio: ");
  PcmFormat format{static_cast<std::uint32_t>(rate), static_cast<std::uint16_t>(channels)};
  return std::make_unique<Mp3Decoder>(std::move(handle), fd, format);
}

// Reads three bytes, which the caller must have checked for. FF FB 90 passes: version bits 3,
// layer bits 1, bit rate index 9, sampling index 0. FF FB F0 fails on bit rate index 15.
bool is_mpeg_frame_header(const unsigned char* p) {
  // Sync, a known version, a layer, a bit rate that is not "bad" and a known sampling rate.
  return p[0] == 0xFF && (p[1] & 0xE0) == 0xE0 && ((p[1] >> 3) & 3) != 1 && ((p[1] >> 1) & 3) != 0 &&
         (p[2] >> 4) != 15 && ((p[2] >> 2) & 3) != 3;
}

}  // namespace

AudioKind detect_audio_kind(std::string_view head) {
  const auto* p = reinterpret_cast<const unsigned char*>(head.data());
  // The sizes are tested before any byte is looked at, so an empty or short head ends as
  // Unsupported. "RIFF" alone is not enough, since other formats use the same container.
  if (head.size() >= 12 && head.substr(0, 4) == "RIFF" && head.substr(8, 4) == "WAVE") return AudioKind::Wave;
  if (head.size() >= 10 && head.substr(0, 3) == "ID3") return AudioKind::Mp3;
  if (head.size() >= 4 && is_mpeg_frame_header(p)) return AudioKind::Mp3;
  return AudioKind::Unsupported;
}

tl::expected<std::unique_ptr<AudioDecoder>, Error> open_audio_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return tl::unexpected(Error("cannot open the audio file"));
  std::string head(16, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // A file shorter than 16 bytes keeps just the bytes read, so the zero filling never takes part
  // in detection.
  head.resize(static_cast<std::size_t>(in.gcount()));
  switch (detect_audio_kind(head)) {
    case AudioKind::Wave: return open_wave(path);
    case AudioKind::Mp3: return open_mp3(path);
    case AudioKind::Unsupported: break;
  }
  return tl::unexpected(kUnsupported);
}

}  // namespace xaudio
