#include "xkeychain/secret_store.h"

#include <libsecret/secret.h>

#include <memory>
#include <string>
#include <vector>

#include "xstd/str.h"

namespace xkeychain {

namespace {

const SecretSchema* schema() {
  static const SecretSchema value = {
      "tovana.ai.chat.Credential",
      SECRET_SCHEMA_NONE,
      {
          {"target", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
      },
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &value;
}

std::string target_of(std::string_view key) { return xstd::str(kTargetPrefix, key); }

Error service_error(GError* error) {
  std::string text = xstd::str("Secret Service error: ", error != nullptr ? error->message : "unknown failure");
  if (error != nullptr) g_error_free(error);
  return Error(std::move(text));
}

constexpr std::string_view kMissingPrefix = "no credential stored under ";

struct ListFree {
  void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};

}  // namespace

tl::expected<void, Error> write_credentials(std::string_view key, std::string_view user, std::string_view secret) {
  return write_credentials_in(SECRET_COLLECTION_DEFAULT, key, user, secret);
}

tl::expected<void, Error> write_credentials_in(const char* collection, std::string_view key, std::string_view user,
                                               std::string_view secret) {
  std::string target = target_of(key);
  std::string user_text(user);
  GError* error = nullptr;
  // Stored first: a failed store leaves the earlier credential as it was.
  SecretValue* value = secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "application/octet-stream");
  gboolean stored = secret_password_store_binary_sync(schema(), collection, target.c_str(), value, nullptr, &error,
                                                      "target", target.c_str(), "user", user_text.c_str(), nullptr);
  secret_value_unref(value);
  if (error != nullptr) return tl::unexpected(service_error(error));
  if (!stored) return tl::unexpected(Error(xstd::str("Secret Service error: could not store ", target)));
  // One item per target: the store replaced the item of the same user name; drop any other.
  std::unique_ptr<GList, ListFree> items(secret_password_search_sync(schema(), SECRET_SEARCH_ALL, nullptr, &error,
                                                                     "target", target.c_str(), nullptr));
  if (error != nullptr) return tl::unexpected(service_error(error));
  std::vector<std::string> others;
  for (GList* at = items.get(); at != nullptr; at = at->next) {
    GHashTable* attributes = secret_retrievable_get_attributes(static_cast<SecretRetrievable*>(at->data));
    if (attributes == nullptr) continue;
    const char* other = static_cast<const char*>(g_hash_table_lookup(attributes, "user"));
    if (other != nullptr && user_text != other) others.emplace_back(other);
    g_hash_table_unref(attributes);
  }
  for (const std::string& other : others) {
    secret_password_clear_sync(schema(), nullptr, &error, "target", target.c_str(), "user", other.c_str(), nullptr);
    if (error != nullptr) return tl::unexpected(service_error(error));
  }
  return {};
}

tl::expected<std::optional<Credential>, Error> read_credentials(std::string_view key) {
  std::string target = target_of(key);
  GError* error = nullptr;
  std::unique_ptr<GList, ListFree> items(secret_password_search_sync(
      schema(), static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr, &error,
      "target", target.c_str(), nullptr));
  if (error != nullptr) return tl::unexpected(service_error(error));
  if (!items) return tl::unexpected(missing_credential_error(target));
  auto* item = static_cast<SecretRetrievable*>(items->data);
  GHashTable* attributes = secret_retrievable_get_attributes(item);
  const char* user = attributes != nullptr ? static_cast<const char*>(g_hash_table_lookup(attributes, "user")) : nullptr;
  Credential credential;
  credential.user = user != nullptr ? user : "";
  if (attributes != nullptr) g_hash_table_unref(attributes);
  SecretValue* value = secret_retrievable_retrieve_secret_sync(item, nullptr, &error);
  if (error != nullptr) return tl::unexpected(service_error(error));
  if (value == nullptr) return tl::unexpected(missing_credential_error(target));
  gsize length = 0;
  const gchar* bytes = secret_value_get(value, &length);
  credential.secret.assign(reinterpret_cast<const std::uint8_t*>(bytes), reinterpret_cast<const std::uint8_t*>(bytes) + length);
  secret_value_unref(value);
  if (!g_utf8_validate(credential.user.data(), static_cast<gssize>(credential.user.size()), nullptr)) {
    return tl::unexpected(Error(xstd::str("the user name stored under ", target, " is not valid text")));
  }
  return std::optional<Credential>(std::move(credential));
}

tl::expected<void, Error> delete_credentials(std::string_view key) {
  std::string target = target_of(key);
  GError* error = nullptr;
  gboolean removed = secret_password_clear_sync(schema(), nullptr, &error, "target", target.c_str(), nullptr);
  if (error != nullptr) return tl::unexpected(service_error(error));
  if (!removed) return tl::unexpected(missing_credential_error(target));
  return {};
}

Error missing_credential_error(std::string_view target) { return Error(xstd::str(kMissingPrefix, target)); }

bool is_missing_credential(const Error& error) {
  return error.causes().empty() && error.message().starts_with(kMissingPrefix);
}

bool secret_service_available() {
  GError* error = nullptr;
  GList* items = secret_password_search_sync(schema(), SECRET_SEARCH_NONE, nullptr, &error, "target",
                                             "vud:url=availability-probe", nullptr);
  g_list_free_full(items, g_object_unref);
  if (error == nullptr) return true;
  g_error_free(error);
  return false;
}

}  // namespace xkeychain
