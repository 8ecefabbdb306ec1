#pragma once
// Keychain: the App global that keeps provider API keys. Entries are addressed by URL; the entry
// key is url + "#" + service. Two back ends behind the same operations:
//   system store (installed at start-up, service "tovana-ai-chat"): the Secret Service;
//   file (tests only): one JSON object {"<key>": ["<user>", [bytes...]]}, mode 0600.
// Every operation runs on the IoRuntime (spawn_io) and returns its Task; nothing here blocks the
// main thread. Log records carry the entry key only, never a secret.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <tl/expected.hpp>

#include "xkeychain/secret_store.h"
#include "xstd/type_name.h"
#include "zazi/future/future.h"
#include "zazi/future/task.h"

namespace zazi {
class App;
}

namespace xkeychain {

inline constexpr std::string_view kServiceName = "tovana-ai-chat";

struct SystemStore {
  std::string service;
};
struct FileStore {
  std::filesystem::path path;
  std::string service;
  // Runs on the blocking thread before each operation: a test holds the store with it.
  std::function<void()> before_each;
};

using VoidResult = tl::expected<void, Error>;
using ReadResult = tl::expected<std::optional<Credential>, Error>;

class Keychain {
 public:
  static Keychain system(std::string_view service = kServiceName) { return Keychain(SystemStore{std::string(service)}); }
  static Keychain file(std::filesystem::path path, std::string_view service = kServiceName,
                       std::function<void()> before_each = {}) {
    return Keychain(FileStore{std::move(path), std::string(service), std::move(before_each)});
  }

  std::string entry_key(std::string_view url) const;
  bool is_file_store() const { return std::holds_alternative<FileStore>(backend_); }

  // Stores the secret text's UTF-8 bytes under url, replacing an existing entry.
  zazi::Task<VoidResult> create_or_update(zazi::App& app, std::string url, std::string user, std::string secret) const;
  // The user name and secret bytes, or absent (file store only: the system store reports a
  // missing entry as an error).
  zazi::Task<ReadResult> read(zazi::App& app, std::string url) const;
  zazi::Task<VoidResult> delete_entry(zazi::App& app, std::string url) const;

  // The same work as futures, for callers already on the runtime.
  zazi::Future<VoidResult> create_or_update_future(std::string url, std::string user, std::string secret) const;
  zazi::Future<ReadResult> read_future(std::string url) const;
  zazi::Future<VoidResult> delete_future(std::string url) const;

 private:
  explicit Keychain(std::variant<SystemStore, FileStore> backend) : backend_(std::move(backend)) {}
  std::variant<SystemStore, FileStore> backend_;
};

// Installs the system-store keychain with the service "tovana-ai-chat" as the App global.
void init(zazi::App& app);

}  // namespace xkeychain

XSTD_TYPE_NAME(xkeychain::Keychain, "xkeychain::keychain::Keychain");
