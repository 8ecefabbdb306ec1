#include "xkeychain/file_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "xjson/json.h"
#include "xlog/log.h"
#include "xstd/str.h"

namespace xkeychain {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTarget = "xkeychain::debug_keychain";

std::string io_error(int error) {
  return xstd::str(std::error_code(error, std::generic_category()).message(), " (os error ", error, ")");
}

tl::expected<Credential, std::string> decode_entry(const xjson::Value& value) {
  if (!value.is_array() || value.as_array().size() != 2) return tl::unexpected(std::string("entry is not a pair"));
  const xjson::Value& user = value.as_array()[0];
  const xjson::Value& bytes = value.as_array()[1];
  if (!user.is_string() || !bytes.is_array()) return tl::unexpected(std::string("entry is not a user and bytes"));
  Credential credential;
  credential.user = user.as_string();
  for (const xjson::Value& byte : bytes.as_array()) {
    if (!byte.is_number()) return tl::unexpected(std::string("secret byte is not a number"));
    const std::string& text = byte.number();
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos ||
        (text.size() > 1 && text[0] == '0')) {
      return tl::unexpected(xstd::str("secret byte out of range: ", text));
    }
    int v = std::stoi(text);
    if (v > 255) return tl::unexpected(xstd::str("secret byte out of range: ", text));
    credential.secret.push_back(static_cast<std::uint8_t>(v));
  }
  return credential;
}

}  // namespace

tl::expected<KeychainMap, Error> read_keychain_file(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return tl::unexpected(Error(io_error(errno)));
  std::string text;
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int error = errno;
      ::close(fd);
      return tl::unexpected(Error(io_error(error)));
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  auto value = xjson::parse(text);
  if (!value) return tl::unexpected(Error(xstd::str("keychain file is unreadable: ", value.error().to_string())));
  if (!value->is_object()) return tl::unexpected(Error("keychain file is unreadable: not an object"));
  KeychainMap map;
  for (const auto& [key, entry] : value->as_object()) {
    auto credential = decode_entry(entry);
    if (!credential) return tl::unexpected(Error(xstd::str("keychain file is unreadable: ", credential.error())));
    map.emplace(key, std::move(*credential));
  }
  return map;
}

tl::expected<void, Error> write_keychain_file(const fs::path& path, const KeychainMap& map) {
  xjson::Writer writer;
  writer.begin_object();
  for (const auto& [key, credential] : map) {
    writer.key(key).begin_array().string(credential.user).begin_array();
    for (std::uint8_t byte : credential.secret) writer.u64(byte);
    writer.end_array().end_array();
  }
  writer.end_object();
  const std::string& text = writer.str();
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return tl::unexpected(Error(io_error(errno)));
  // An older file may have been created with wider access.
  ::fchmod(fd, 0600);
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int error = errno;
      ::close(fd);
      return tl::unexpected(Error(io_error(error)));
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) return tl::unexpected(Error(io_error(errno)));
  return {};
}

namespace {

// The map to change: empty for a missing file, an error for one that cannot be read.
tl::expected<KeychainMap, Error> load_for_change(const fs::path& path) {
  std::error_code ec;
  if (!fs::exists(path, ec) && !ec) return KeychainMap{};
  return read_keychain_file(path);
}

}  // namespace

tl::expected<void, Error> file_create_or_update(const fs::path& path, const std::string& key, std::string_view user,
                                                std::string_view secret) {
  XLOG_DEBUG(kTarget, xstd::str("create_or_update, url=", key));
  auto map = load_for_change(path);
  if (!map) return tl::unexpected(std::move(map.error()));
  (*map)[key] = Credential{std::string(user), std::vector<std::uint8_t>(secret.begin(), secret.end())};
  return write_keychain_file(path, *map);
}

std::optional<Credential> file_read(const fs::path& path, const std::string& key) {
  XLOG_DEBUG(kTarget, xstd::str("read, url=", key));
  auto map = read_keychain_file(path);
  if (!map) return std::nullopt;
  auto it = map->find(key);
  if (it == map->end()) return std::nullopt;
  return it->second;
}

tl::expected<void, Error> file_delete(const fs::path& path, const std::string& key) {
  XLOG_DEBUG(kTarget, xstd::str("delete, url=", key));
  auto map = load_for_change(path);
  if (!map) return tl::unexpected(std::move(map.error()));
  map->erase(key);
  return write_keychain_file(path, *map);
}

}  // namespace xkeychain
