#include "zazi/platform/linux/xdnd_uri.h"

#include <unistd.h>

#include <climits>

#include "xstd/text.h"

namespace zazi {

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Printable ASCII without the space; '?' and '#' start a query or a fragment, which a file
// of this machine never has.
bool is_path_char(char c) { return c > ' ' && c < 0x7f && c != '?' && c != '#'; }

bool has_dot_segment(std::string_view path) {
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view segment = path.substr(start, end - start);
    if (segment == "." || segment == "..") return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::optional<std::string> local_path_from_file_uri(std::string_view uri, std::string_view host_name) {
  constexpr std::string_view kScheme = "file://";
  if (uri.size() < kScheme.size() || !xstd::equals_ignore_ascii_case(uri.substr(0, kScheme.size()), kScheme)) return std::nullopt;
  uri.remove_prefix(kScheme.size());
  std::size_t slash = uri.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  std::string_view host = uri.substr(0, slash);
  bool local = host.empty() || xstd::equals_ignore_ascii_case(host, "localhost") ||
               (!host_name.empty() && xstd::equals_ignore_ascii_case(host, host_name));
  if (!local) return std::nullopt;
  std::string_view encoded = uri.substr(slash);
  std::string path;
  path.reserve(encoded.size());
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    char c = encoded[i];
    if (!is_path_char(c)) return std::nullopt;
    if (c != '%') {
      path.push_back(c);
      continue;
    }
    if (i + 2 >= encoded.size()) return std::nullopt;
    int high = hex_digit(encoded[i + 1]), low = hex_digit(encoded[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    char decoded = static_cast<char>(high * 16 + low);
    if (decoded == '\0') return std::nullopt;
    path.push_back(decoded);
    i += 2;
  }
  if (has_dot_segment(path)) return std::nullopt;
  return path;
}

std::vector<std::string> local_paths_from_uri_list(std::string_view list, std::string_view host_name) {
  std::vector<std::string> paths;
  while (!list.empty()) {
    std::size_t end = list.find('\n');
    std::string_view line = list.substr(0, end);
    list = end == std::string_view::npos ? std::string_view() : list.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (auto path = local_path_from_file_uri(line, host_name)) paths.push_back(std::move(*path));
  }
  return paths;
}

const std::string& local_host_name() {
  static const std::string name = [] {
    char buffer[HOST_NAME_MAX + 1] = {};
    if (::gethostname(buffer, sizeof buffer - 1) != 0) return std::string();
    return std::string(buffer);
  }();
  return name;
}

}  // namespace zazi
