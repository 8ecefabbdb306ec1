#pragma once
// Attachment file writers: futures to run on the IoRuntime (spawn_io); file system work runs as
// blocking jobs there. All but write_async_body_file_as_is pick the file's kind from its
// content, set the extension of that kind on the target path and return the path and kind:
//   PDF -> pdf, JPEG -> jpg, WAV -> wav, PNG -> png, any other valid UTF-8 -> txt;
//   anything else fails with "Unsupported file format: <usual extension>" before the disk is
//   touched. A failed write leaves no file behind.
// Targets are named by new_file_stem(folder): a fresh lower-case UUID v4, no extension.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "http_client/http_client.h"
#include "zazi/future/error.h"
#include "zazi/future/future.h"

namespace xfile {

using Error = zazi::Error;

// The attachment kinds of message content.
enum class FileType : std::uint8_t { Pdf, Jpg, Wav, Png, Txt, Unknown };

struct WrittenFile {
  std::filesystem::path path;
  FileType file_type;
  friend bool operator==(const WrittenFile&, const WrittenFile&) = default;
};
using WriteResult = tl::expected<WrittenFile, Error>;

// "xxxxxxxx-xxxx-4xxx-[89ab]xxx-xxxxxxxxxxxx", lower-case, from the system's random source.
std::string new_uuid_v4();
std::filesystem::path new_file_stem(const std::filesystem::path& folder);

// The extension and kind `bytes` would be written with, or the unsupported-format error.
tl::expected<std::pair<std::string_view, FileType>, Error> choose_file_type(std::string_view bytes);

// An attachment is copied only from a regular file of at most this many bytes.
inline constexpr std::uint64_t kMaxAttachmentBytes = 64 * 1024 * 1024;

zazi::Future<WriteResult> write_bytes_file(std::string bytes, std::filesystem::path target);
// Call it qualified (xfile::copy_file): std::filesystem::copy_file is found by argument lookup.
// The source is read with read_regular_file (read_file.h) and kMaxAttachmentBytes: a FIFO, a device
// or a larger file is refused with its error before its bytes are held.
zazi::Future<WriteResult> copy_file(std::filesystem::path source, std::filesystem::path target);
zazi::Future<WriteResult> write_base64_file(std::string base64, std::filesystem::path target);
zazi::Future<WriteResult> write_async_body_file(http_client::AsyncBody body, std::filesystem::path target);
// GET without following redirects; a status outside 200..299 is an error and writes nothing.
zazi::Future<WriteResult> write_remote_file(std::shared_ptr<http_client::HttpClient> client, std::string url,
                                            std::filesystem::path target);
// Writes the body's bytes at exactly `target`: no kind, no extension.
zazi::Future<tl::expected<void, Error>> write_async_body_file_as_is(http_client::AsyncBody body,
                                                                    std::filesystem::path target);

}  // namespace xfile
