#include "tovana_ai_chat/app_config_state/app_config_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "geometry/serde.h"
#include "xjson/decode.h"
#include "xjson/json.h"
#include "xdirs/xdirs.h"
#include "xstd/str.h"

namespace tovana_ai_chat {

namespace {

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

template <class T, class F>
std::string optional_debug(const std::optional<T>& v, F&& text) {
  if (!v) return "None";
  return "Some(" + text(*v) + ")";
}

tl::expected<AppThemeMode, xjson::Error> decode_theme_mode(const xjson::Value& v) {
  if (!v.is_string()) return tl::unexpected(xjson::invalid_type(v, "enum AppThemeMode"));
  if (auto mode = app_theme_mode_from_text(v.as_string())) return *mode;
  std::string_view texts[] = {"LIGHT", "DARK", "SYSTEM"};
  return tl::unexpected(xjson::unknown_variant(v.as_string(), texts, v));
}

std::string os_error_text(int err) { return xstd::str(std::strerror(err), " (os error ", err, ")"); }

zazi::Error io_error(std::string_view what, const std::filesystem::path& path, int err) {
  return zazi::Error(xstd::str(what, " ", path.string(), ": ", os_error_text(err)));
}

// Writes all of `bytes` to `fd`.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string temporary_name() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = ".app_config.json.";
  std::uint64_t bits = random();
  for (int i = 0; i < 16; ++i) out += kHex[(bits >> (i * 4)) & 0xF];
  out += ".tmp";
  return out;
}

}  // namespace

std::string_view app_theme_mode_text(AppThemeMode mode) { return xjson::enum_text(mode, kThemeModes); }

std::optional<AppThemeMode> app_theme_mode_from_text(std::string_view text) {
  return xjson::enum_from_text(text, kThemeModes);
}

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
  auto done = r.finish();
  if (!done) return tl::unexpected(zazi::Error(done.error().to_string()));
  return s;
}

std::string debug_string(const AppConfigState& s) {
  auto display = [](zazi::DisplayId id) { return zazi::debug_string(id); };
  auto bounds = [](const zazi::WindowBounds& b) { return zazi::debug_string(b); };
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
  std::ifstream in(path, std::ios::binary);
  if (!in) return tl::unexpected(io_error("failed to open", path, errno ? errno : ENOENT));
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return tl::unexpected(io_error("failed to read", path, errno ? errno : EIO));
  return parse_app_config_state(bytes.str());
}

tl::expected<void, zazi::Error> write_app_config_file(const std::filesystem::path& path, const AppConfigState& state) {
  std::string bytes;
  bytes.reserve(128);
  bytes += serialize_app_config_state(state);

  const std::filesystem::path folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return tl::unexpected(io_error("failed to create folder", folder, ec.value()));

  const std::filesystem::path temporary = folder / temporary_name();
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return tl::unexpected(io_error("failed to create", temporary, errno));
  auto fail = [&](std::string_view what, const std::filesystem::path& where) {
    int err = errno;
    if (fd >= 0) ::close(fd);
    ::unlink(temporary.c_str());
    return tl::unexpected(io_error(what, where, err));
  };
  if (!write_all(fd, bytes)) return fail("failed to write", temporary);
  if (::fsync(fd) != 0) return fail("failed to flush", temporary);
  if (::close(fd) != 0) {
    fd = -1;
    return fail("failed to close", temporary);
  }
  fd = -1;
  if (::rename(temporary.c_str(), path.c_str()) != 0) return fail("failed to replace", path);
  // The rename itself reaches the disk with the folder.
  int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

std::filesystem::path app_config_state_path(std::string_view app_id) {
  // Asked on every call (not cached) so that the folder follows the environment it runs in.
  std::filesystem::path home = xdirs::config_home().value_or(std::filesystem::path());
  return home / std::string(app_id) / std::string(kAppConfigFileName);
}

tl::expected<AppConfigState, zazi::Error> read_app_config_state(std::string_view app_id) {
  if (!xdirs::config_home()) return tl::unexpected(zazi::Error("Config directory must exist"));
  return read_app_config_file(app_config_state_path(app_id));
}

tl::expected<void, zazi::Error> write_app_config_state(std::string_view app_id, const AppConfigState& state) {
  if (!xdirs::config_home()) return tl::unexpected(zazi::Error("Config directory must exist"));
  return write_app_config_file(app_config_state_path(app_id), state);
}

zazi::Entity<AppConfigState> new_app_config_state_entity(zazi::App& app) {
  AppConfigState state = read_app_config_state(kAppIdentifier).value_or(AppConfigState{});
  return app.new_entity<AppConfigState>([&](zazi::Context<AppConfigState>&) { return std::move(state); });
}

}  // namespace tovana_ai_chat
