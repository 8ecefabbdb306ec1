#pragma once
// A message's content: plain text, or an ordered list of parts (text, an attached file, a fetched web
// page, and three kinds that only live in memory while a request or an image reply is handled). Its
// JSON text is what the chat store keeps; writing and reading it back gives the same bytes.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

#include "ai/provider/http_client_fwd.h"
#include "xstd/shared_string.h"

namespace ai {

using xstd::SharedString;

enum class FileType : std::uint8_t { Pdf, Jpg, Wav, Png, Txt, Unknown };

std::string_view file_type_text(FileType type) noexcept;      // "PDF", "JPG", ... as stored
std::string_view file_type_log_name(FileType type) noexcept;  // "Pdf", "Jpg", ...
std::optional<FileType> parse_file_type(std::string_view text) noexcept;  // exact stored text only

// An attachment saved in the data folder's "files" folder.
struct File {
  SharedString path;
  std::optional<SharedString> name;  // shown to the user and quoted to the model
  FileType file_type = FileType::Unknown;

  friend bool operator==(const File&, const File&) = default;
};

// "file://" + path with every space as "%20"; nothing else is escaped.
SharedString file_url(const File& file);

// A web page fetched for the message, as markdown.
struct Link {
  SharedString url;
  SharedString content;

  friend bool operator==(const Link&, const Link&) = default;
};

// A file a vendor holds, by address (an image reply given as a URL).
struct RemoteFile {
  SharedString url;
  friend bool operator==(const RemoteFile&, const RemoteFile&) = default;
};

// A file's bytes as base64 text, no media type.
struct Base64File {
  SharedString base64;
  friend bool operator==(const Base64File&, const Base64File&) = default;
};

// An unread reply body. Only the value built from the reply can read it: a copy holds no body (so
// build part lists holding one by moving, never through an initializer list, which copies).
class BytesBody {
 public:
  BytesBody() = default;
  explicit BytesBody(std::shared_ptr<http_client::AsyncBody> body) noexcept : body_(std::move(body)) {}
  BytesBody(const BytesBody&) noexcept {}
  BytesBody& operator=(const BytesBody& other) noexcept {
    if (this != &other) body_.reset();
    return *this;
  }
  BytesBody(BytesBody&&) noexcept = default;
  BytesBody& operator=(BytesBody&&) noexcept = default;

  bool empty() const noexcept { return body_ == nullptr; }
  http_client::AsyncBody* get() const noexcept { return body_.get(); }
  // Hands the body over; this value is empty afterwards.
  std::shared_ptr<http_client::AsyncBody> take() noexcept { return std::move(body_); }

  friend bool operator==(const BytesBody& a, const BytesBody& b) noexcept { return a.body_ == b.body_; }

 private:
  std::shared_ptr<http_client::AsyncBody> body_;
};

struct BytesFile {
  BytesBody bytes;
  friend bool operator==(const BytesFile&, const BytesFile&) = default;
};

enum class PartKind : std::uint8_t { Text, File, Link, RemoteFile, Base64File, BytesFile };

class Part {
 public:
  using Value = std::variant<SharedString, File, Link, RemoteFile, Base64File, BytesFile>;

  static Part text(SharedString text) { return Part(Value(std::in_place_index<0>, std::move(text))); }
  static Part file(File file) { return Part(Value(std::move(file))); }
  static Part link(Link link) { return Part(Value(std::move(link))); }
  static Part remote_file(SharedString url) { return Part(Value(RemoteFile{std::move(url)})); }
  static Part base64_file(SharedString base64) { return Part(Value(Base64File{std::move(base64)})); }
  static Part bytes_file(BytesBody body) { return Part(Value(BytesFile{std::move(body)})); }

  PartKind kind() const noexcept { return static_cast<PartKind>(value_.index()); }
  const Value& value() const noexcept { return value_; }
  Value& value() noexcept { return value_; }

  const SharedString* as_text() const noexcept { return std::get_if<0>(&value_); }
  SharedString* as_text() noexcept { return std::get_if<0>(&value_); }
  const File* as_file() const noexcept { return std::get_if<File>(&value_); }
  const Link* as_link() const noexcept { return std::get_if<Link>(&value_); }
  const RemoteFile* as_remote_file() const noexcept { return std::get_if<RemoteFile>(&value_); }
  const Base64File* as_base64_file() const noexcept { return std::get_if<Base64File>(&value_); }
  const BytesFile* as_bytes_file() const noexcept { return std::get_if<BytesFile>(&value_); }
  BytesFile* as_bytes_file() noexcept { return std::get_if<BytesFile>(&value_); }

  friend bool operator==(const Part&, const Part&) = default;

 private:
  explicit Part(Value value) : value_(std::move(value)) {}
  Value value_;
};

class Content {
 public:
  static Content text(SharedString text) { return Content(std::in_place_index<0>, std::move(text)); }
  static Content parts(std::vector<Part> parts) { return Content(std::in_place_index<1>, std::move(parts)); }

  bool is_text() const noexcept { return value_.index() == 0; }
  bool is_parts() const noexcept { return value_.index() == 1; }
  const SharedString* as_text() const noexcept { return std::get_if<0>(&value_); }
  SharedString* as_text() noexcept { return std::get_if<0>(&value_); }
  const std::vector<Part>* as_parts() const noexcept { return std::get_if<1>(&value_); }
  std::vector<Part>* as_parts() noexcept { return std::get_if<1>(&value_); }

  friend bool operator==(const Content&, const Content&) = default;

 private:
  template <std::size_t I, class T>
  Content(std::in_place_index_t<I> index, T&& value) : value_(index, std::forward<T>(value)) {}
  std::variant<SharedString, std::vector<Part>> value_;
};

Content content_parts(std::vector<Part> parts);
// A parts content of exactly one BytesFile part holding `body` (an image reply given as raw bytes).
Content bytes_content_parts(BytesBody body);

// A text content unchanged (shared); a parts content as its Text parts joined by "\n\n".
SharedString content_text(const Content& content);

// The stored JSON text. Fails, writing nothing, when a part lives only in memory:
// "the enum variant Part::RemoteFile cannot be serialized" (likewise Base64File, BytesFile).
tl::expected<std::string, std::string> content_to_json(const Content& content);
// A JSON string is a text content, an array of parts a parts content; anything else fails with
// "data did not match any variant of untagged enum Content".
tl::expected<Content, std::string> content_from_json(std::string_view json);

// Readable, shortened forms for debug records (long texts keep their first 96 characters).
std::string to_log_string(const File& file);
std::string to_log_string(const Link& link);
std::string to_log_string(const RemoteFile& file);
std::string to_log_string(const Base64File& file);
std::string to_log_string(const BytesFile& file);
std::string to_log_string(const Part& part);
std::string to_log_string(const Content& content);

}  // namespace ai
