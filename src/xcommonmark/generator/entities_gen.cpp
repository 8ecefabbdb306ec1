// Builds the named character reference table from the entity package's index.js, whose map has
// one `name: 'value',` line per entity (values in single quotes, or double quotes for the
// apostrophe; the only escapes are \n, \t and \\). Prints a sorted C++ table.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

bool parse_line(const std::string& line, std::string& name, std::string& value) {
  std::size_t i = line.find_first_not_of(' ');
  if (i == std::string::npos) return false;
  std::size_t colon = line.find(':', i);
  if (colon == std::string::npos) return false;
  name = line.substr(i, colon - i);
  if (name.empty()) return false;
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  std::size_t q = colon + 1;
  while (q < line.size() && line[q] == ' ') ++q;
  if (q >= line.size() || (line[q] != '\'' && line[q] != '"')) return false;
  char quote = line[q];
  value.clear();
  for (std::size_t k = q + 1; k < line.size(); ++k) {
    char c = line[k];
    if (c == quote) return true;
    if (c == '\\' && k + 1 < line.size()) {
      char e = line[++k];
      value += e == 'n' ? '\n' : e == 't' ? '\t' : e;
      continue;
    }
    value += c;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: entities_gen INDEX_JS OUTPUT\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "entities_gen: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<std::pair<std::string, std::string>> entities;
  std::string line, name, value;
  while (std::getline(in, line)) {
    if (parse_line(line, name, value)) entities.emplace_back(name, value);
  }
  // HTML names exactly this many; any other count is a package this table was not made from.
  constexpr std::size_t kHtmlEntities = 2125;
  if (entities.size() != kHtmlEntities) {
    std::fprintf(stderr, "entities_gen: %zu entities in %s, not %zu\n", entities.size(), argv[1], kHtmlEntities);
    return 1;
  }
  std::sort(entities.begin(), entities.end());
  std::ostringstream out;
  out << "// Generated from the character-entities package; do not edit.\n";
  out << "static constexpr NamedEntity kNamedEntities[] = {\n";
  char hex[8];
  for (const auto& [n, v] : entities) {
    out << "  {\"" << n << "\", \"";
    for (unsigned char c : v) {
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out << hex;
    }
    // A hex escape is greedy: the literal ends here, so nothing can run into it.
    out << "\", " << v.size() << "},\n";
  }
  out << "};\n";
  std::ofstream o(argv[2], std::ios::binary);
  o << out.str();
  return o ? 0 : 1;
}
