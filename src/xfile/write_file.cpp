/*
 * Turns bytes from memory, a local file, base64 text, a response body or a URL into a file on
 * disk. Each source is first gathered into one string, and all but one of the writers then hand it
 * to write_bytes_file, which picks the extension from the content and starts a blocking job that
 * runs write_all. Errors travel back as values through the awaited futures, so a step that fails
 * ends the chain before the next one starts.
 */
#include "xfile/write_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <random>
#include <system_error>

#include "xfile/base64.h"
#include "xfile/file_kind.h"
#include "xfile/read_file.h"
#include "xfile/sniff.h"
#include "xruntime/io_runtime.h"
#include "xstd/os_error.h"
#include "xstd/str.h"

namespace xfile {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kRemoteChunk = 8 * 1024;

// Creates (or truncates) `path` and writes every byte; on failure removes what it created. A new
// file is the owner's only: attachments and pictures of the user's conversations.
tl::expected<void, Error> write_all(const fs::path& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return tl::unexpected(Error(xstd::os_error_text(errno)));
  std::size_t done = 0;
  int error = 0;
  // write may accept fewer bytes than asked, so the loop continues from `done`. Empty content
  // skips the loop and leaves an empty file.
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // A full disk or a device error may be reported only here or by close, so success is not claimed
  // before both have returned.
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  // close stands first in the condition so that it runs even after an earlier failure; its own
  // error is kept only if there was none before.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(path.c_str());
    return tl::unexpected(Error(xstd::os_error_text(error)));
  }
  return {};
}

}  // namespace

std::string new_uuid_v4() {
  // One engine per thread, seeded on first use, so calls need no lock.
  thread_local std::mt19937_64 engine = [] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }();
  std::uint64_t hi = engine();
  std::uint64_t lo = engine();
  // The mask clears the four version bits before they are set: low bits 0xABCD become 0x4BCD.
  // Likewise a leading byte 0xFF in `lo` becomes 0xBF, which keeps the first digit of the fourth
  // group between 8 and b.
  hi = (hi & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;  // version 4
  lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // variant 10
  // 32 hex digits, 4 dashes and the terminating NUL.
  char text[37];
  std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
  return std::string(text, 36);
}

// A UUID contains no dot, so replace_extension later appends to this name instead of cutting part
// of it off.
fs::path new_file_stem(const fs::path& folder) { return folder / new_uuid_v4(); }

// The signatures go before the text test because a PDF can be valid UTF-8 and would otherwise be
// stored as txt. Kinds such as HTML or JSON have no branch of their own and become txt when they
// are valid text. Empty content is text too. The returned extension views a literal, so it
// outlives `bytes`.
tl::expected<std::pair<std::string_view, FileType>, Error> choose_file_type(std::string_view bytes) {
  const Kind& kind = detect_kind(bytes);
  if (kind == kinds::kPdf) return std::pair<std::string_view, FileType>{"pdf", FileType::Pdf};
  if (kind == kinds::kJpeg) return std::pair<std::string_view, FileType>{"jpg", FileType::Jpg};
  if (kind == kinds::kWav) return std::pair<std::string_view, FileType>{"wav", FileType::Wav};
  if (kind == kinds::kPng) return std::pair<std::string_view, FileType>{"png", FileType::Png};
  if (is_text_file(bytes)) return std::pair<std::string_view, FileType>{"txt", FileType::Txt};
  return tl::unexpected(Error(xstd::str("Unsupported file format: ", kind.extension)));
}

zazi::Future<WriteResult> write_bytes_file(std::string bytes, fs::path target) {
  // Must come before `bytes` is moved into the job below. An unsupported format returns here, with
  // no job started.
  auto chosen = choose_file_type(bytes);
  if (!chosen) co_return tl::unexpected(std::move(chosen.error()));
  fs::path path = target;
  // An extension already on the target is replaced: "x.tmp" with PNG content becomes "x.png".
  path.replace_extension(chosen->first);
  FileType type = chosen->second;
  // The job owns what it writes: it runs to its end even when this future is dropped first.
  auto job = xruntime::blocking([path, bytes = std::move(bytes)]() { return write_all(path, bytes); });
  tl::expected<void, Error> written = co_await job;
  if (!written) co_return tl::unexpected(std::move(written.error()));
  co_return WrittenFile{std::move(path), type};
}

zazi::Future<WriteResult> copy_file(fs::path source, fs::path target) {
  auto job = xruntime::blocking([source]() { return read_regular_file(source, kMaxAttachmentBytes); });
  tl::expected<std::string, Error> bytes = co_await job;
  if (!bytes) co_return tl::unexpected(std::move(bytes.error()));
  // The copy is named after its content, not its source: a PNG called notes.txt is written with
  // the extension png.
  auto write = write_bytes_file(std::move(*bytes), std::move(target));
  WriteResult result = co_await write;
  co_return result;
}

zazi::Future<WriteResult> write_base64_file(std::string base64, fs::path target) {
  auto decoded = base64_decode(base64);
  if (!decoded) co_return tl::unexpected(Error(decoded.error()));
  auto write = write_bytes_file(std::move(*decoded), std::move(target));
  WriteResult result = co_await write;
  co_return result;
}

zazi::Future<WriteResult> write_async_body_file(http_client::AsyncBody body, fs::path target) {
  auto read = http_client::read_to_end(std::move(body));
  tl::expected<std::string, Error> bytes = co_await read;
  if (!bytes) co_return tl::unexpected(std::move(bytes.error()));
  auto write = write_bytes_file(std::move(*bytes), std::move(target));
  WriteResult result = co_await write;
  co_return result;
}

zazi::Future<WriteResult> write_remote_file(std::shared_ptr<http_client::HttpClient> client, std::string url,
                                            fs::path target) {
  auto send = client->http_client_get(url, http_client::AsyncBody::empty(), false);
  http_client::ResponseResult response = co_await send;
  if (!response) co_return tl::unexpected(std::move(response.error()));
  // The request itself succeeded, but an error page must not be stored as an attachment. 204
  // passes this test, 304 does not. The URL goes through redact_url before it enters the message.
  if (response->status < 200 || response->status > 299) {
    co_return tl::unexpected(
        Error(xstd::str("Unexpected status ", response->status, " for ", http_client::redact_url(url))));
  }
  auto read = http_client::read_to_end(std::move(response->body), kRemoteChunk);
  tl::expected<std::string, Error> bytes = co_await read;
  if (!bytes) co_return tl::unexpected(std::move(bytes.error()));
  auto write = write_bytes_file(std::move(*bytes), std::move(target));
  WriteResult result = co_await write;
  co_return result;
}

// Skips choose_file_type, so content of an unsupported kind is written as well. The job holds its
// own copy of the path and owns the bytes, so it does not depend on this coroutine's frame.
zazi::Future<tl::expected<void, Error>> write_async_body_file_as_is(http_client::AsyncBody body, fs::path target) {
  auto read = http_client::read_to_end(std::move(body));
  tl::expected<std::string, Error> bytes = co_await read;
  if (!bytes) co_return tl::unexpected(std::move(bytes.error()));
  auto job = xruntime::blocking([target, data = std::move(*bytes)]() { return write_all(target, data); });
  tl::expected<void, Error> written = co_await job;
  co_return written;
}

}  // namespace xfile
