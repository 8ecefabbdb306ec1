#include "xkeychain/keychain.h"

#include "xkeychain/file_store.h"
#include "xlog/log.h"
#include "xruntime/io_runtime.h"
#include "xruntime/spawn_io.h"
#include "xstd/str.h"
#include "zazi/app/app.h"

namespace xkeychain {

namespace {
constexpr const char* kTarget = "xkeychain::keychain";
}

std::string Keychain::entry_key(std::string_view url) const {
  const std::string& service = std::visit([](const auto& b) -> const std::string& { return b.service; }, backend_);
  return xstd::str(url, "#", service);
}

// The futures are lazy and may first run on a worker after this Keychain is gone, so everything they
// need is copied out of it before the coroutine starts; the coroutines take no `this`.
using Backend = std::variant<SystemStore, FileStore>;

static zazi::Future<VoidResult> create_or_update_job(Backend backend, std::string key, std::string user, std::string secret) {
  auto job = xruntime::blocking([backend, key, user, secret]() -> VoidResult {
    if (const auto* file = std::get_if<FileStore>(&backend)) {
      if (file->before_each) file->before_each();
      return file_create_or_update(file->path, key, user, secret);
    }
    XLOG_DEBUG(kTarget, xstd::str("create_or_update, url=", key));
    return write_credentials(key, user, secret);
  });
  VoidResult result = co_await job;
  co_return result;
}

static zazi::Future<ReadResult> read_job(Backend backend, std::string key) {
  auto job = xruntime::blocking([backend, key]() -> ReadResult {
    if (const auto* file = std::get_if<FileStore>(&backend)) {
      if (file->before_each) file->before_each();
      return file_read(file->path, key);
    }
    XLOG_DEBUG(kTarget, xstd::str("read, url=", key));
    return read_credentials(key);
  });
  ReadResult result = co_await job;
  co_return result;
}

static zazi::Future<VoidResult> delete_job(Backend backend, std::string key) {
  auto job = xruntime::blocking([backend, key]() -> VoidResult {
    if (const auto* file = std::get_if<FileStore>(&backend)) {
      if (file->before_each) file->before_each();
      return file_delete(file->path, key);
    }
    XLOG_DEBUG(kTarget, xstd::str("delete, url=", key));
    return delete_credentials(key);
  });
  VoidResult result = co_await job;
  co_return result;
}

zazi::Future<VoidResult> Keychain::create_or_update_future(std::string url, std::string user, std::string secret) const {
  return create_or_update_job(backend_, entry_key(url), std::move(user), std::move(secret));
}

zazi::Future<ReadResult> Keychain::read_future(std::string url) const { return read_job(backend_, entry_key(url)); }

zazi::Future<VoidResult> Keychain::delete_future(std::string url) const { return delete_job(backend_, entry_key(url)); }

zazi::Task<VoidResult> Keychain::create_or_update(zazi::App& app, std::string url, std::string user,
                                                  std::string secret) const {
  return xruntime::spawn_io(app, create_or_update_future(std::move(url), std::move(user), std::move(secret)));
}

zazi::Task<ReadResult> Keychain::read(zazi::App& app, std::string url) const {
  return xruntime::spawn_io(app, read_future(std::move(url)));
}

zazi::Task<VoidResult> Keychain::delete_entry(zazi::App& app, std::string url) const {
  return xruntime::spawn_io(app, delete_future(std::move(url)));
}

void init(zazi::App& app) { app.set_global<Keychain>(Keychain::system(kServiceName)); }

}  // namespace xkeychain
