/*
 * Opens a pool on a database file, first creating the file in WAL mode through a short-lived
 * connection when it is missing. A failed creation is returned to the caller, while a path that is
 * not UTF-8 or a pool that fails to open ends the process.
 */
#include "xdb/init.h"

#include <cstdint>
#include <cstring>
#include <system_error>

#include "xlog/log.h"
#include "xstd/fatal.h"
#include "xstd/str.h"

namespace xdb {

bool is_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    // Stored text is mostly ASCII: eight bytes at a time while none has its high bit.
    while (i + 8 <= s.size()) {
      std::uint64_t word;
      std::memcpy(&word, s.data() + i, sizeof word);
      if (word & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= s.size()) break;
    auto c = static_cast<unsigned char>(s[i]);
    // `n` is the number of continuation bytes and `cp` gathers the code point: C3 A9 starts with
    // 3, then (3 << 6) | 0x29 gives 0xE9.
    std::size_t n;
    std::uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      n = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + n >= s.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Refuses overlong forms (C0 AF decodes to 0x2F, which fits one byte), surrogates and values
    // above the Unicode range.
    if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += n + 1;
  }
  return true;
}

Result<std::shared_ptr<Pool>> open_database(const std::filesystem::path& location, PoolOptions options) {
  XLOG_DEBUG("xdb::init", "xdb::init");
  const std::string path = location.native();
  if (!is_utf8(path)) xstd::fatal("db path should be converted to str");

  std::error_code ec;
  // A failed lookup counts as missing; creating then opens a file that is there after all without
  // emptying it.
  const bool exists = std::filesystem::exists(location, ec) && !ec;
  if (exists) {
    XLOG_DEBUG("xdb::init", xstd::str("db is already present: db_path=", path));
  } else {
    XLOG_DEBUG("xdb::init", xstd::str("db is being created: db_path=", path));
    // Works on a copy, so the pool still opens with the caller's own options.
    ConnectOptions create = options.connect;
    create.create_if_missing = true;
    create.wal = true;
    auto conn = Connection::open(path, create);
    if (!conn) return error(xstd::str("error: ", conn.error().message), conn.error().code);
    conn->reset();  // the creating connection is closed at once
    XLOG_DEBUG("xdb::init", "db is created successfully");
  }
  auto pool = Pool::open(path, std::move(options));
  if (!pool) xstd::fatal(xstd::str("db should be connected before the app can start: ", pool.error().message));
  return std::move(*pool);
}

}  // namespace xdb
