/*
 * Turns message content into its stored JSON text, back again, and into shortened log text.
 * Writing checks all parts before the first byte goes out, since three part kinds have no stored
 * form. Reading goes from the parsed value through a part reader that picks the variant by its tag
 * and then looks its keys up by name; detailed errors arise there, but callers get one fixed
 * message. The log functions nest, content calling part and part calling payload. The file type
 * table serves all three directions.
 */
#include "ai/api/content.h"

#include <array>

#include "ai/debug_text.h"
#include "xjson/json.h"

namespace ai {

namespace {

struct FileTypeNames {
  std::string_view text;
  std::string_view log_name;
};

// Indexed by the enumerator's value, so the rows must stand in the order of FileType: Png is 3 and
// row 3 is {"PNG", "Png"}. A new enumerator needs its row at the same position and a larger array
// size.
constexpr std::array<FileTypeNames, 6> kFileTypes{{
    {"PDF", "Pdf"},
    {"JPG", "Jpg"},
    {"WAV", "Wav"},
    {"PNG", "Png"},
    {"TXT", "Txt"},
    {"UNKNOWN", "Unknown"},
}};

constexpr std::string_view kUntaggedContentError = "data did not match any variant of untagged enum Content";

}  // namespace

// The index is not checked: the value must be one of the declared enumerators.
std::string_view file_type_text(FileType type) noexcept { return kFileTypes[static_cast<std::size_t>(type)].text; }

std::string_view file_type_log_name(FileType type) noexcept {
  return kFileTypes[static_cast<std::size_t>(type)].log_name;
}

// The matching row's index is the enumerator: "WAV" is found in row 2, which is FileType::Wav.
// Case matters, so "wav" gives nullopt.
std::optional<FileType> parse_file_type(std::string_view text) noexcept {
  for (std::size_t i = 0; i < kFileTypes.size(); ++i) {
    if (kFileTypes[i].text == text) return static_cast<FileType>(i);
  }
  return std::nullopt;
}

// A "%20" already in the path is copied as it stands, so "a b" and "a%20b" give the same URL and
// the path cannot be recovered from it.
SharedString file_url(const File& file) {
  std::string url = "file://";
  for (char c : file.path.view()) {
    if (c == ' ') {
      url.append("%20");
    } else {
      url.push_back(c);
    }
  }
  return SharedString(std::move(url));
}

Content content_parts(std::vector<Part> parts) { return Content::parts(std::move(parts)); }

// The body is moved at every step, from the argument into the part and with the vector into the
// content. Copying a BytesBody yields an empty one, so an initializer list here would lose the
// reply.
Content bytes_content_parts(BytesBody body) {
  std::vector<Part> parts;
  parts.push_back(Part::bytes_file(std::move(body)));
  return Content::parts(std::move(parts));
}

SharedString content_text(const Content& content) {
  if (const SharedString* text = content.as_text()) return *text;
  std::string joined;
  // A flag and not joined.empty(), because an empty first text still counts: "" and "b" join to
  // "\n\nb".
  bool first = true;
  // A content that is not text holds parts, so as_parts() cannot be null here.
  for (const Part& part : *content.as_parts()) {
    const SharedString* text = part.as_text();
    if (!text) continue;
    if (!first) joined.append("\n\n");
    first = false;
    joined.append(text->view());
  }
  return SharedString(std::move(joined));
}

// ---------------------------------------------------------------------------------------------------
// JSON text

tl::expected<std::string, std::string> content_to_json(const Content& content) {
  if (const SharedString* text = content.as_text()) {
    // Room for the quotes and some escapes up front: a long reply's text grown by doubling would
    // hold the outgrown copy beside the new one.
    std::string out;
    // For a text of 1600 bytes this reserves 1600 + 100 + 2 = 1702. It is only a first guess; a
    // text with many escapes still grows the string.
    out.reserve(text->size() + text->size() / 16 + 2);
    xjson::append_quoted(out, text->view());
    return out;
  }
  xjson::Writer writer;
  const std::vector<Part>& parts = *content.as_parts();
  // Nothing is written unless every part can be.
  for (const Part& part : parts) {
    // The first memory-only part in list order decides the error. After this pass the writing loop
    // has only Text, File and Link to handle; a new PartKind without a stored form must be refused
    // here, or it would be written as an empty object.
    switch (part.kind()) {
      case PartKind::RemoteFile: return tl::unexpected(std::string("the enum variant Part::RemoteFile cannot be serialized"));
      case PartKind::Base64File: return tl::unexpected(std::string("the enum variant Part::Base64File cannot be serialized"));
      case PartKind::BytesFile: return tl::unexpected(std::string("the enum variant Part::BytesFile cannot be serialized"));
      default: break;
    }
  }
  writer.begin_array();
  for (const Part& part : parts) {
    // The order of the keys is part of the stored form: reading accepts them in any order, but a
    // stored text comes back byte for byte only if it has this one.
    writer.begin_object();
    if (const SharedString* text = part.as_text()) {
      writer.key("type").string("text");
      writer.key("text").string(text->view());
    } else if (const File* file = part.as_file()) {
      writer.key("type").string("file");
      writer.key("path").string(file->path.view());
      // The key is written even without a name, with null as its value.
      writer.key("name");
      if (file->name) {
        writer.string(file->name->view());
      } else {
        writer.null();
      }
      writer.key("file_type").string(file_type_text(file->file_type));
    } else if (const Link* link = part.as_link()) {
      writer.key("type").string("link");
      writer.key("url").string(link->url.view());
      writer.key("content").string(link->content.view());
    }
    writer.end_object();
  }
  writer.end_array();
  return std::move(writer).str();
}

namespace {

// Strings and numbers are quoted with their value, arrays and objects are named by kind only. A
// number appears as its text, so 3 reads "number `3`".
std::string kind_description(const xjson::Value& v) {
  switch (v.kind()) {
    case xjson::Kind::Null: return "null";
    case xjson::Kind::Bool: return v.as_bool() ? "boolean `true`" : "boolean `false`";
    case xjson::Kind::Number: return "number `" + v.number() + "`";
    case xjson::Kind::String: return "string \"" + v.as_string() + "\"";
    case xjson::Kind::Array: return "sequence";
    case xjson::Kind::Object: return "map";
  }
  return "value";
}

// The bare tl::unexpected converts to an expected of any value type, which lets readers of tags,
// strings and parts all return this result directly.
tl::unexpected<std::string> invalid_type(const xjson::Value& v, std::string_view expected) {
  return tl::unexpected("invalid type: " + kind_description(v) + ", expected " + std::string(expected));
}

tl::unexpected<std::string> missing_field(std::string_view name) {
  return tl::unexpected("missing field `" + std::string(name) + "`");
}

enum class StoredKind { Text, File, Link };

// Accepts the variant's name or its index, so "file" and 1 both select File. The indexes 0, 1 and
// 2 follow the order of StoredKind.
tl::expected<StoredKind, std::string> read_tag(const xjson::Value& tag) {
  if (tag.is_string()) {
    const std::string& s = tag.as_string();
    if (s == "text") return StoredKind::Text;
    if (s == "file") return StoredKind::File;
    if (s == "link") return StoredKind::Link;
    return tl::unexpected("unknown variant `" + s + "`, expected one of `text`, `file`, `link`");
  }
  if (tag.is_number()) {
    const std::string& n = tag.number();
    if (n == "0") return StoredKind::Text;
    if (n == "1") return StoredKind::File;
    if (n == "2") return StoredKind::Link;
    // Tells an index out of range from a number that is no index at all: 3 is reported as an
    // invalid value, while -1 and 1.0 contain other characters than digits and fall through to the
    // type error.
    bool is_unsigned_integer = !n.empty() && n.find_first_not_of("0123456789") == std::string::npos;
    if (is_unsigned_integer) {
      return tl::unexpected("invalid value: integer `" + n + "`, expected variant index 0 <= i < 3");
    }
  }
  return invalid_type(tag, "variant identifier");
}

tl::expected<SharedString, std::string> read_string(const xjson::Value& v) {
  if (!v.is_string()) return invalid_type(v, "a string");
  return SharedString(v.as_string());
}

// Keys are looked up by name, so the tag may stand anywhere in the object. The first problem met
// ends the reading, and no half-filled part is returned.
tl::expected<Part, std::string> part_from_value(const xjson::Value& v) {
  if (!v.is_object()) return invalid_type(v, "internally tagged enum Part");
  const xjson::Value* tag = v.find("type");
  if (!tag) return missing_field("type");
  auto kind = read_tag(*tag);
  if (!kind) return tl::unexpected(std::move(kind.error()));

  // Members the variant does not know are skipped; the reader has already rejected repeated keys.
  switch (*kind) {
    case StoredKind::Text: {
      const xjson::Value* text = v.find("text");
      if (!text) return missing_field("text");
      auto s = read_string(*text);
      if (!s) return tl::unexpected(std::move(s.error()));
      return Part::text(std::move(*s));
    }
    case StoredKind::File: {
      File file;
      const xjson::Value* path = v.find("path");
      if (!path) return missing_field("path");
      auto p = read_string(*path);
      if (!p) return tl::unexpected(std::move(p.error()));
      file.path = std::move(*p);
      // An absent name and a null name both leave file.name unset. Any other value that is not a
      // string fails the part.
      if (const xjson::Value* name = v.find("name"); name && !name->is_null()) {
        auto n = read_string(*name);
        if (!n) return tl::unexpected(std::move(n.error()));
        file.name = std::move(*n);
      }
      const xjson::Value* file_type = v.find("file_type");
      if (!file_type) return missing_field("file_type");
      // Unlike the part's tag, a file type has no index form: 3 is refused although it is the
      // value of FileType::Png.
      if (!file_type->is_string()) return invalid_type(*file_type, "variant identifier");
      auto type = parse_file_type(file_type->as_string());
      if (!type) {
        return tl::unexpected("unknown variant `" + file_type->as_string() +
                              "`, expected one of `PDF`, `JPG`, `WAV`, `PNG`, `TXT`, `UNKNOWN`");
      }
      file.file_type = *type;
      return Part::file(std::move(file));
    }
    case StoredKind::Link: {
      const xjson::Value* url = v.find("url");
      if (!url) return missing_field("url");
      auto u = read_string(*url);
      if (!u) return tl::unexpected(std::move(u.error()));
      const xjson::Value* content = v.find("content");
      if (!content) return missing_field("content");
      auto c = read_string(*content);
      if (!c) return tl::unexpected(std::move(c.error()));
      return Part::link(Link{std::move(*u), std::move(*c)});
    }
  }
  // Every StoredKind returns inside the switch; this line only gives the function a result on the
  // path after it.
  return tl::unexpected(std::string("unreachable"));
}

}  // namespace

// The outermost JSON value picks the form: "[]" in quotes is a text of two characters, a bare []
// is a parts content with no parts. Reading is all or nothing, so one bad element drops the parts
// already read.
tl::expected<Content, std::string> content_from_json(std::string_view json) {
  auto parsed = xjson::parse(json);
  if (!parsed) return tl::unexpected(std::string(kUntaggedContentError));
  const xjson::Value& value = *parsed;
  if (value.is_string()) return Content::text(SharedString(value.as_string()));
  if (value.is_array()) {
    std::vector<Part> parts;
    parts.reserve(value.as_array().size());
    for (const xjson::Value& element : value.as_array()) {
      auto part = part_from_value(element);
      // The element's own error is not reported: the content as a whole matched no form.
      if (!part) return tl::unexpected(std::string(kUntaggedContentError));
      parts.push_back(std::move(*part));
    }
    return Content::parts(std::move(parts));
  }
  return tl::unexpected(std::string(kUntaggedContentError));
}

// ---------------------------------------------------------------------------------------------------
// Log forms

std::string to_log_string(const File& file) {
  // The path and name are logged in full.
  std::string out = "File { path: ";
  append_debug_quoted(out, file.path.view());
  out.append(", name: ");
  append_debug_optional(out, file.name);
  out.append(", file_type: ").append(file_type_log_name(file.file_type)).append(" }");
  return out;
}

std::string to_log_string(const Link& link) {
  std::string out = "Link { url: ";
  append_debug_quoted(out, link.url.view());
  out.append(", content: ");
  // Only the page's content is cut; the URL above it stays whole.
  append_debug_quoted(out, cut_text(link.content.view()));
  out.append(" }");
  return out;
}

std::string to_log_string(const RemoteFile& file) {
  // Headed "File" like an attachment; the wrapper added by the Part overload tells the two apart.
  std::string out = "File { url: ";
  append_debug_quoted(out, file.url.view());
  out.append(" }");
  return out;
}

std::string to_log_string(const Base64File& file) {
  std::string out = "Base64File { base64: ";
  append_debug_quoted(out, cut_text(file.base64.view()));
  out.append(" }");
  return out;
}

// The argument is ignored, so logging neither reads nor takes the body.
std::string to_log_string(const BytesFile&) { return "BytesFile { bytes: ... }"; }

// Wraps the payload's own form in the variant's name and field. Text is formatted in place, as a
// bare string has no overload of its own. Each accessor matches the kind just tested, so the
// dereferences cannot hit null.
std::string to_log_string(const Part& part) {
  switch (part.kind()) {
    case PartKind::Text: {
      std::string out = "Text { text: ";
      append_debug_quoted(out, cut_text(part.as_text()->view()));
      return out.append(" }");
    }
    case PartKind::File: return "File { file: " + to_log_string(*part.as_file()) + " }";
    case PartKind::Link: return "Link { link: " + to_log_string(*part.as_link()) + " }";
    case PartKind::RemoteFile: return "RemoteFile { remote_file: " + to_log_string(*part.as_remote_file()) + " }";
    case PartKind::Base64File: return "Base64File { base64_file: " + to_log_string(*part.as_base64_file()) + " }";
    case PartKind::BytesFile: return "BytesFile { bytes_file: " + to_log_string(*part.as_bytes_file()) + " }";
  }
  return {};
}

std::string to_log_string(const Content& content) {
  if (const SharedString* text = content.as_text()) {
    std::string out = "Text(";
    append_debug_quoted(out, cut_text(text->view()));
    return out.append(")");
  }
  std::string out = "Parts([";
  bool first = true;
  // Each part shortens its own texts, but the number of parts is not limited.
  for (const Part& part : *content.as_parts()) {
    if (!first) out.append(", ");
    first = false;
    out.append(to_log_string(part));
  }
  return out.append("])");
}

}  // namespace ai
