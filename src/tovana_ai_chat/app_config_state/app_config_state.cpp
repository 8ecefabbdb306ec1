/*
 * Converts the settings record to and from JSON and keeps it in a file that is replaced whole. At
 * start-up, load_app_config_state tightens the file's permissions, clears leftovers of interrupted
 * writes, then reads, checks and parses the file; a failure there becomes the all-absent record
 * instead of an error. Writing serializes the record into a randomly named temporary file, flushes
 * it and renames it over the final target. The writer and the cleaner share the temporary name's
 * prefix and suffix, and both resolve symbolic links with final_target, so leftovers are looked
 * for where writes put them.
 */
#include "tovana_ai_chat/app_config_state/app_config_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

#include "geometry/serde.h"
#include "xjson/decode.h"
#include "xjson/json.h"
#include "xdirs/xdirs.h"
#include "xfile/read_file.h"
#include "xlog/log.h"
#include "xstd/str.h"
#include "xstd/utf8.h"

namespace tovana_ai_chat {

namespace {

constexpr const char* kTarget = "tovana_ai_chat::app_config_state::app_config_state";
// temporary_name builds names from this pair and remove_stale_app_config_temporaries recognizes
// them by it. After a change here, leftovers with the old pattern would no longer be found.
constexpr std::string_view kTemporaryPrefix = ".app_config.json.";
constexpr std::string_view kTemporarySuffix = ".tmp";

// One table serves both writing and reading, so the stored texts round-trip. decode_theme_mode
// repeats the texts for its error message, so a new mode has to be added there too.
constexpr xjson::EnumEntry<AppThemeMode> kThemeModes[] = {
    {"LIGHT", AppThemeMode::Light},
    {"DARK", AppThemeMode::Dark},
    {"SYSTEM", AppThemeMode::System},
};

std::string_view theme_mode_debug_name(AppThemeMode mode) { return zizurez::display_name(mode); }

// Text in debug records: quoted, with quotes, backslashes and control characters escaped.
std::string debug_quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // The cast matters where char is signed: bytes of a multi-byte UTF-8 character would be
        // negative there, compare below 0x20 and be escaped instead of copied.
        if (static_cast<unsigned char>(c) < 0x20) {
          static constexpr char kHex[] = "0123456789abcdef";
          out += "\\u{";
          if (static_cast<unsigned char>(c) >= 0x10) out += kHex[static_cast<unsigned char>(c) >> 4];
          out += kHex[static_cast<unsigned char>(c) & 0xF];
          out += "}";
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

// `text` turns the held value into a string and is not called for an absent one. With
// debug_quoted, an optional holding abc gives Some("abc").
template <class T, class F>
std::string optional_debug(const std::optional<T>& v, F&& text) {
  if (!v) return "None";
  return "Some(" + text(*v) + ")";
}

// Tells two failures apart: a value that is not a string is a type error, and a string outside the
// table is an unknown variant, reported with the accepted texts.
tl::expected<AppThemeMode, xjson::Error> decode_theme_mode(const xjson::Value& v) {
  if (!v.is_string()) return tl::unexpected(xjson::invalid_type(v, "enum AppThemeMode"));
  if (auto mode = app_theme_mode_from_text(v.as_string())) return *mode;
  std::string_view texts[] = {"LIGHT", "DARK", "SYSTEM"};
  return tl::unexpected(xjson::unknown_variant(v.as_string(), texts, v));
}

std::string os_error_text(int err) { return xstd::str(std::strerror(err), " (os error ", err, ")"); }

// The error number is a parameter, so the caller fixes it before the string building here can
// change errno.
zazi::Error io_error(std::string_view what, const std::filesystem::path& path, int err) {
  return zazi::Error(xstd::str(what, " ", path.string(), ": ", os_error_text(err)));
}

// Writes all of `bytes` to `fd`.
bool write_all(int fd, std::string_view bytes) {
  // write may take fewer bytes than offered, so the loop goes on with the rest: if 100 of 300
  // bytes are taken, the next call offers the remaining 200. Empty input succeeds without a call.
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      // A signal interrupted the call before anything was written, so the same bytes are offered
      // again.
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string temporary_name() {
  // One generator per thread, so concurrent writers need no lock.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(kTemporaryPrefix);
  std::uint64_t bits = random();
  // Sixteen hex digits use up the 64 random bits, lowest four first. With prefix and suffix the
  // name has 17 + 16 + 4 = 37 characters.
  for (int i = 0; i < 16; ++i) out += kHex[(bits >> (i * 4)) & 0xF];
  out += kTemporarySuffix;
  return out;
}

// A base URL longer than any real one is dropped (the setting counts as absent), with a reason that
// names the key and the length, never the value.
void drop_unreasonable_base(std::optional<xstd::SharedString>& base, std::string_view key) {
  // The limit itself is allowed: 2048 bytes stay, 2049 are dropped.
  if (!base || base->size() <= kMaxApiBaseBytes) return;
  XLOG_WARN(kTarget, xstd::str("ignoring ", key, " of the configuration file: ", base->size(),
                               " bytes, over the limit of ", kMaxApiBaseBytes));
  base.reset();
}

// A reason quotes at most this much of the file (a value in a type error, say).
constexpr std::size_t kMaxReasonBytes = 300;

std::string shortened(std::string text) {
  if (text.size() <= kMaxReasonBytes) return text;
  // text[cut] is the first byte to go. While it is a UTF-8 continuation byte the cut moves back,
  // so no character is split: with a three-byte character at 299 to 301, the cut goes from 300 to
  // 299 and the whole character is dropped. The ellipsis comes on top of the limit.
  std::size_t cut = kMaxReasonBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  return text + "…";
}

// The target of a symbolic link, followed to its end (a dangling link gives the path it names).
std::filesystem::path final_target(const std::filesystem::path& path) {
  std::filesystem::path at = path;
  // The bound ends a walk through links that point at each other.
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    // symlink_status looks at the link itself, not at what it names. A path that does not exist is
    // no link either and is returned as it stands, which covers both a first write and a dangling
    // link.
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(at, ec)) || ec) return at;
    std::filesystem::path next = std::filesystem::read_symlink(at, ec);
    if (ec) return at;
    // A relative link counts from the folder holding it: /a/x naming ../b/y gives /a/../b/y, which
    // is not normalized.
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  return at;  // a loop: the rename then fails like any other
}

}  // namespace

std::string_view app_theme_mode_text(AppThemeMode mode) { return xjson::enum_text(mode, kThemeModes); }

std::optional<AppThemeMode> app_theme_mode_from_text(std::string_view text) {
  return xjson::enum_from_text(text, kThemeModes);
}

// The keys must match those in parse_app_config_state letter by letter. Since unknown keys are
// ignored on reading, a differing name would lose its setting without an error.
std::string serialize_app_config_state(const AppConfigState& s) {
  auto display = [](xjson::Writer& w, zazi::DisplayId id) { zazi::write_json(w, id); };
  auto bounds = [](xjson::Writer& w, const zazi::WindowBounds& b) { zazi::write_json(w, b); };
  auto text = [](xjson::Writer& w, const xstd::SharedString& t) { w.string(t.view()); };
  xjson::Writer w;
  w.begin_object();
  w.nullable("ai_chat_window_display_id", s.ai_chat_window_display_id, display);
  w.nullable("ai_chat_window_bounds", s.ai_chat_window_bounds, bounds);
  w.nullable("ai_chat_sidebar_width", s.ai_chat_sidebar_width,
             [](xjson::Writer& w, geometry::Pixels p) { geometry::write_json(w, p); });
  w.nullable("settings_window_bounds", s.settings_window_bounds, bounds);
  w.nullable("settings_window_display_id", s.settings_window_display_id, display);
  w.nullable("app_theme_mode", s.app_theme_mode,
             [](xjson::Writer& w, AppThemeMode m) { w.string(app_theme_mode_text(m)); });
  w.nullable("light_syntax_theme_name", s.light_syntax_theme_name, text);
  w.nullable("dark_syntax_theme_name", s.dark_syntax_theme_name, text);
  w.nullable("ollama_api_base", s.ollama_api_base, text);
  w.nullable("lm_studio_api_base", s.lm_studio_api_base, text);
  w.end_object();
  return std::move(w).str();
}

tl::expected<AppConfigState, zazi::Error> parse_app_config_state(std::string_view bytes) {
  auto value = xjson::parse(bytes);
  if (!value) return tl::unexpected(zazi::Error(value.error().to_string()));
  const xjson::Value& v = *value;
  if (!v.is_object()) {
    return tl::unexpected(zazi::Error(xjson::invalid_type(v, "struct AppConfigState").to_string()));
  }
  // The reader keeps decoding errors to itself while the fields are filled, so the record counts
  // for nothing until finish has succeeded.
  xjson::ObjectReader r(v, "struct AppConfigState", xjson::ObjectReader::Form::ObjectOnly);
  AppConfigState s;
  s.ai_chat_window_display_id = r.optional<zazi::DisplayId>("ai_chat_window_display_id");
  s.ai_chat_window_bounds = r.optional<zazi::WindowBounds>("ai_chat_window_bounds");
  s.ai_chat_sidebar_width = r.optional<geometry::Pixels>("ai_chat_sidebar_width", &geometry::decode_pixels);
  s.settings_window_bounds = r.optional<zazi::WindowBounds>("settings_window_bounds");
  s.settings_window_display_id = r.optional<zazi::DisplayId>("settings_window_display_id");
  s.app_theme_mode = r.optional<AppThemeMode>("app_theme_mode", &decode_theme_mode);
  s.light_syntax_theme_name = r.optional<xstd::SharedString>("light_syntax_theme_name");
  s.dark_syntax_theme_name = r.optional<xstd::SharedString>("dark_syntax_theme_name");
  s.ollama_api_base = r.optional<xstd::SharedString>("ollama_api_base");
  s.lm_studio_api_base = r.optional<xstd::SharedString>("lm_studio_api_base");
  // The one place where a bad field shows up; the partly filled record is then discarded.
  auto done = r.finish();
  if (!done) return tl::unexpected(zazi::Error(done.error().to_string()));
  return s;
}

std::string debug_string(const AppConfigState& s) {
  auto display = [](zazi::DisplayId id) { return zazi::debug_string(id); };
  auto bounds = [](const zazi::WindowBounds& b) { return zazi::debug_string(b); };
  // Names and addresses come from the file and may hold quotes or line breaks, so they are quoted
  // to keep the record on one line.
  auto text = [](const xstd::SharedString& t) { return debug_quoted(t.view()); };
  return xstd::str(
      "AppConfigState { ai_chat_window_display_id: ", optional_debug(s.ai_chat_window_display_id, display),
      ", ai_chat_window_bounds: ", optional_debug(s.ai_chat_window_bounds, bounds),
      ", ai_chat_sidebar_width: ",
      optional_debug(s.ai_chat_sidebar_width, [](geometry::Pixels p) { return geometry::debug_string(p); }),
      ", settings_window_bounds: ", optional_debug(s.settings_window_bounds, bounds),
      ", settings_window_display_id: ", optional_debug(s.settings_window_display_id, display),
      ", app_theme_mode: ",
      optional_debug(s.app_theme_mode, [](AppThemeMode m) { return std::string(theme_mode_debug_name(m)); }),
      ", light_syntax_theme_name: ", optional_debug(s.light_syntax_theme_name, text),
      ", dark_syntax_theme_name: ", optional_debug(s.dark_syntax_theme_name, text),
      ", ollama_api_base: ", optional_debug(s.ollama_api_base, text),
      ", lm_studio_api_base: ", optional_debug(s.lm_studio_api_base, text), " }");
}

tl::expected<AppConfigState, zazi::Error> read_app_config_file(const std::filesystem::path& path) {
  auto bytes = xfile::read_regular_file(path, kMaxAppConfigFileBytes);
  if (!bytes) return tl::unexpected(std::move(bytes.error()));
  // Checked before parsing, so the strings taken into the record come from valid text.
  if (!xstd::valid_utf8(*bytes)) return tl::unexpected(zazi::Error("the file is not UTF-8 text"));
  return parse_app_config_state(*bytes);
}

// The steps depend on their order: the contents are flushed before the rename, and the folder
// after it. Until the rename succeeds the old file is untouched, and each failure after the
// temporary file is created removes that file again.
tl::expected<void, zazi::Error> write_app_config_file(const std::filesystem::path& path, const AppConfigState& state) {
  std::string bytes;
  bytes.reserve(128);
  bytes += serialize_app_config_state(state);

  // Through a symbolic link the file it names is replaced, and the link stays.
  const std::filesystem::path target = final_target(path);
  // A bare file name has an empty parent path, which could not be created or opened as a folder,
  // so the current folder stands in. The temporary file goes into the target's own folder because
  // rename cannot cross file systems.
  const std::filesystem::path folder = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
  if (auto made = xdirs::ensure_dir(folder); !made) {
    return tl::unexpected(zazi::Error(xstd::str("failed to create folder ", folder.string(), ": ", made.error())));
  }

  // Owner-only, as every file of the program: the window's places and the local servers' bases.
  const std::filesystem::path temporary = folder / temporary_name();
  // O_EXCL refuses a name that already exists, even as a symbolic link, so a clash of random names
  // is an error and not an overwrite.
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  // Returns directly and not through `fail`, whose unlink could delete a file that this call did
  // not create.
  if (fd < 0) return tl::unexpected(io_error("failed to create", temporary, errno));
  auto fail = [&](std::string_view what, const std::filesystem::path& where) {
    // Saved first, because close and unlink may overwrite errno.
    int err = errno;
    if (fd >= 0) ::close(fd);
    ::unlink(temporary.c_str());
    return tl::unexpected(io_error(what, where, err));
  };
  if (!write_all(fd, bytes)) return fail("failed to write", temporary);
  // Without this flush, a crash after the rename could leave the new name on incomplete contents.
  if (::fsync(fd) != 0) return fail("failed to flush", temporary);
  if (::close(fd) != 0) {
    // On Linux the descriptor is released even when close reports an error. Clearing it keeps
    // `fail` from closing the number again, which another thread may have been given by then.
    fd = -1;
    return fail("failed to close", temporary);
  }
  fd = -1;
  // Replaces the old file in one step, so a reader opens either the old contents or the new ones.
  // The error names the target, but the temporary file is what gets removed.
  if (::rename(temporary.c_str(), target.c_str()) != 0) return fail("failed to replace", target);
  // The rename itself reaches the disk with the folder.
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Best effort: the new file is already in place, so a folder that cannot be opened or flushed
  // does not turn the write into a failure.
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

std::filesystem::path app_config_state_path(std::string_view app_id) {
  // Asked on every call (not cached) so that the folder follows the environment it runs in.
  std::filesystem::path home = xdirs::config_home().value_or(std::filesystem::path());
  // With no configuration home this is a path relative to the current folder,
  // tovana-ai-chat/app_config.json for the program's own identifier. The functions here that read
  // or write by identifier therefore check config_home first.
  return home / std::string(app_id) / std::string(kAppConfigFileName);
}

tl::expected<AppConfigState, zazi::Error> read_app_config_state(std::string_view app_id) {
  if (!xdirs::config_home()) return tl::unexpected(zazi::Error("Config directory must exist"));
  return read_app_config_file(app_config_state_path(app_id));
}

tl::expected<void, zazi::Error> write_app_config_state(std::string_view app_id, const AppConfigState& state) {
  // Checked before the path is built, so that the settings are not written below the current
  // folder.
  if (!xdirs::config_home()) return tl::unexpected(zazi::Error("Config directory must exist"));
  return write_app_config_file(app_config_state_path(app_id), state);
}

void remove_stale_app_config_temporaries(const std::filesystem::path& folder, std::chrono::seconds min_age) {
  std::error_code ec;
  auto now = std::filesystem::file_time_type::clock::now();
  // The error_code forms keep a missing or unreadable folder from throwing; the loop then ends and
  // nothing is reported.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    // Prefix and suffix take 21 characters, so a name needs at least 22 to have something between
    // them.
    if (name.size() <= kTemporaryPrefix.size() + kTemporarySuffix.size() || !name.starts_with(kTemporaryPrefix) ||
        !name.ends_with(kTemporarySuffix)) {
      continue;
    }
    std::error_code item;
    // is_regular_file follows links, so links are ruled out separately.
    if (!it->is_regular_file(item) || it->is_symlink(item)) continue;
    auto written = it->last_write_time(item);
    // With the default of 60 seconds, a file 59 seconds old stays and one of 60 goes. A time stamp
    // in the future gives a negative age, so that file stays as well.
    if (item || now - written < min_age) continue;  // maybe a write under way in another instance
    // Gives false when the file is already gone, so losing a race with another instance is not
    // logged as a removal.
    if (std::filesystem::remove(it->path(), item)) {
      XLOG_DEBUG(kTarget, "removed the stale temporary file " + it->path().string());
    }
  }
}

AppConfigState load_app_config_state(std::string_view app_id) {
  // Without a configuration home there is nothing to read, and the defaults are returned without a
  // log line.
  if (!xdirs::config_home()) return AppConfigState{};
  const std::filesystem::path path = app_config_state_path(app_id);
  // An earlier run may have left them readable by others.
  xdirs::make_owner_only(path.parent_path());
  xdirs::make_owner_only(path);
  remove_stale_app_config_temporaries(path.parent_path());
  const std::filesystem::path target = final_target(path);
  // When app_config.json is a link, writes put their temporary files beside the file it names, so
  // that folder is swept as well. The paths are compared as text, so another spelling of the same
  // folder just means a second sweep.
  if (target.parent_path() != path.parent_path()) remove_stale_app_config_temporaries(target.parent_path());
  auto state = read_app_config_file(path);
  if (!state) {
    // A missing file is the first start, nothing to tell; the file itself is left as it is.
    std::error_code ec;
    // Asks about the path itself without following a link, so a dangling link is not taken for a
    // first start and its read error is logged.
    if (std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found) {
      XLOG_WARN(kTarget, xstd::str("ignoring the configuration file ", path.string(), ": ",
                                   shortened(state.error().message()), "; the settings start unset"));
    }
    return AppConfigState{};
  }
  // The length limit is applied here and not in the parser, so read_app_config_state returns an
  // overlong base as stored.
  drop_unreasonable_base(state->ollama_api_base, "ollama_api_base");
  drop_unreasonable_base(state->lm_studio_api_base, "lm_studio_api_base");
  return std::move(*state);
}

zazi::Entity<AppConfigState> new_app_config_state_entity(zazi::App& app) {
  AppConfigState state = load_app_config_state(kAppIdentifier);
  // The builder moves the loaded record out of the local variable, so it can supply the settings
  // only once.
  return app.new_entity<AppConfigState>([&](zazi::Context<AppConfigState>&) { return std::move(state); });
}

}  // namespace tovana_ai_chat
