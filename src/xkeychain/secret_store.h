#pragma once
// The system credential store: items of the Secret Service (libsecret) with the attributes
// target = "vud:url=" + key and user = the user name, labelled with the target. Blocking calls:
// run them as blocking jobs of the IoRuntime, never on the main thread. Without a reachable
// Secret Service every call fails with an error saying so; nothing falls back to a file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "zazi/future/error.h"

namespace xkeychain {

using Error = zazi::Error;

struct Credential {
  std::string user;
  std::vector<std::uint8_t> secret;
  friend bool operator==(const Credential&, const Credential&) = default;
};

inline constexpr std::string_view kTargetPrefix = "vud:url=";

// Stores (replacing any item for the same target) the user name and secret bytes. The new item is
// stored before the others are removed, so a failure keeps the earlier credential.
tl::expected<void, Error> write_credentials(std::string_view key, std::string_view user, std::string_view secret);
// The same into `collection` (an alias or a collection's object path); the one above uses the
// default collection.
tl::expected<void, Error> write_credentials_in(const char* collection, std::string_view key, std::string_view user,
                                               std::string_view secret);
// The stored user name and secret; a key never written is an error, not absent.
tl::expected<std::optional<Credential>, Error> read_credentials(std::string_view key);
// Removes the item; a key never written is an error.
tl::expected<void, Error> delete_credentials(std::string_view key);

// "no credential stored under <target>": what read and delete answer for a key never written.
Error missing_credential_error(std::string_view target);
// True for that error, and only for it.
bool is_missing_credential(const Error& error);

// True when a Secret Service answers on the session bus.
bool secret_service_available();

}  // namespace xkeychain
