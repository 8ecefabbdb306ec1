/*
 * Deletes a stored key through spawn_io, with a wrapper coroutine that turns the missing-entry
 * error into success before the task ends.
 */
#include "tovana_ai_chat/xkeychain/delete_api_key.h"

#include "xkeychain/keychain.h"
#include "xruntime/spawn_io.h"

namespace tovana_ai_chat {

namespace {

// Takes the future by value, so the coroutine's own frame keeps it alive while it waits.
zazi::Future<xkeychain::VoidResult> absent_counts_as_deleted(zazi::Future<xkeychain::VoidResult> deletion) {
  xkeychain::VoidResult deleted = co_await deletion;
  if (!deleted && xkeychain::is_missing_credential(deleted.error())) co_return xkeychain::VoidResult();
  co_return deleted;
}

}  // namespace

zazi::Task<tl::expected<void, zazi::Error>> delete_api_key(zazi::App& app, const xstd::SharedString& api_base) {
  return xruntime::spawn_io(app, absent_counts_as_deleted(app.global<xkeychain::Keychain>().delete_future(api_base.str())));
}

}  // namespace tovana_ai_chat
