// Build-time generator of the icon sets' tables from the pinned icon packages. Writes, into the
// output folder, values.inc (the enumerators, for the sets whose names come from the package) and
// data.inc (names, stems, the sorted paths, the documents and the rows), and fails the build when a
// table would break its invariants (duplicate names or paths, an unknown source file).
//
//   icon_table_gen tabler <package> <out>
//   icon_table_gen radix <package> <out> [<stem>=<existing stem>...]
//   icon_table_gen lucide <package> <out>
//   icon_table_gen ai <manifest> <out> <key>=<folder>...
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "icon_assets/kebab_case.h"
#include "xjson/json.h"

namespace fs = std::filesystem;

namespace {

// Thrown by the helpers for input that cannot be turned into a table; main catches it along with
// every other std::exception, prints the text and returns 1.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The path is complete, with the set's prefix and the ".svg" ending, and is what a lookup must
// match.
struct Row {
  std::string path;
  std::string document;
};

// What each *_set function hands to write_set. An empty names or stems list means that the
// matching array is left out of the output. Names and stems share one order, which need not be
// that of the rows.
struct Set {
  std::string prefix;
  std::vector<std::string> names;  // value order; empty when the enumeration is written by hand
  std::vector<std::string> stems;  // value order; only where a value keeps its stem
  std::vector<Row> rows;           // any order; sorted before writing
};

std::string read_file(const fs::path& path) {
  // Binary mode keeps the bytes as they are on disk; the sizes written into the rows count exactly
  // these bytes.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure("cannot read " + path.string());
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Must order paths just as compare_paths does, since the lookup halves a range of rows sorted with
// this function. The casts make bytes above 0x7F sort after ASCII whatever the sign of char.
bool byte_less(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

// The SVG file stems of a folder, in byte order of their file names.
std::vector<std::string> svg_stems(const fs::path& folder) {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name.ends_with(".svg")) files.push_back(name);
  }
  if (files.empty()) throw Failure("no SVG documents in " + folder.string());
  // A directory iterator gives no fixed order, so sorting keeps the output repeatable. It is done
  // with the ending still attached: "a-b-2.svg" comes before "a-b.svg" because '-' is less than
  // '.', while the bare stems would sort the other way round.
  std::sort(files.begin(), files.end(), byte_less);
  for (auto& file : files) file.resize(file.size() - 4);
  return files;
}

// "auth-2fa" gives "Auth2Fa": every hyphen-separated part and every letter after a digit upper-cased.
std::string name_from_stem(std::string_view stem) {
  // In "auth-2fa" the hyphen sets part_start, the '2' clears it and sets after_digit, so 'f'
  // becomes 'F' and the last 'a' stays. Different stems can give one name, as "a-1" and "a1" both
  // give "A1"; write_set refuses such a set.
  std::string name;
  bool part_start = true;
  bool after_digit = false;
  for (char c : stem) {
    if (c == '-') {
      part_start = true;
      continue;
    }
    const bool lower = c >= 'a' && c <= 'z';
    name += (lower && (part_start || after_digit)) ? static_cast<char>(c - 'a' + 'A') : c;
    after_digit = c >= '0' && c <= '9';
    part_start = false;
  }
  return name;
}

// Looks up a key that has to be there. The reference points into the given object, which must
// outlive it; the last argument serves only the error text.
const xjson::Value& member(const xjson::Value& object, std::string_view key, std::string_view where) {
  const xjson::Value* value = object.find(key);
  if (!value) throw Failure("missing \"" + std::string(key) + "\" in " + std::string(where));
  return *value;
}

xjson::Value parse_json_file(const fs::path& path) {
  auto parsed = xjson::parse(read_file(path));
  if (!parsed) throw Failure(path.string() + ": " + parsed.error().to_string());
  return std::move(*parsed);
}

// YAML flow-list form of a metadata tag (the published metadata holds a few non-strings).
std::string tag_text(const xjson::Value& tag) {
  if (tag.is_string()) return tag.as_string();
  if (tag.is_number()) return tag.number();
  if (tag.is_null()) return "null";
  return xjson::to_string(tag);
}

// The outline documents of the package are the published source files with their metadata
// comment lifted out into icons.json and a class attribute and an invisible bounding path added;
// this puts the comment back and takes the additions out again.
std::string tabler_outline_document(std::string svg, const xjson::Value& meta, const std::string& stem) {
  // The search text is 10 characters long, so at + 10 is the first character of the attribute's
  // value and the next quote closes it. The erased range runs from the line break before the
  // attribute through that quote, which leaves the following line break in place.
  if (auto at = svg.find("\n  class=\""); at != std::string::npos) {
    const auto end = svg.find('"', at + 10);
    svg.erase(at, end + 1 - at);
  }
  const std::string bounding = "  <path stroke=\"none\" d=\"M0 0h24v24H0z\" fill=\"none\"/>\n";
  // Matches this exact line, indentation and line break included; a document without it passes
  // unchanged.
  if (auto at = svg.find(bounding); at != std::string::npos) svg.erase(at, bounding.size());
  const xjson::Value& outline = member(member(meta, "styles", stem), "outline", stem);
  std::string comment = "<!--\n";
  // Category and tags are optional and their lines are dropped when empty, whereas a missing
  // outline style, version or unicode entry stops the build.
  if (const auto* category = meta.find("category"); category && category->is_string() && !category->as_string().empty()) {
    comment += "category: " + category->as_string() + "\n";
  }
  if (const auto* tags = meta.find("tags"); tags && tags->is_array() && !tags->as_array().empty()) {
    comment += "tags: [";
    bool first = true;
    for (const auto& tag : tags->as_array()) {
      if (!first) comment += ", ";
      comment += tag_text(tag);
      first = false;
    }
    comment += "]\n";
  }
  comment += "version: \"" + member(outline, "version", stem).as_string() + "\"\n";
  comment += "unicode: \"" + member(outline, "unicode", stem).as_string() + "\"\n";
  comment += "-->\n";
  return comment + svg;
}

// The filled documents on one line, without the class attribute.
std::string tabler_filled_document(std::string svg) {
  if (auto at = svg.find("\n  class=\""); at != std::string::npos) {
    const auto end = svg.find('"', at + 10);
    svg.erase(at, end + 1 - at);
  }
  std::string out;
  std::istringstream lines(svg);
  for (std::string line; std::getline(lines, line);) {
    const auto first = line.find_first_not_of(" \t\r");
    // Lines holding only blanks vanish; the others lose their indentation and trailing blanks,
    // including the '\r' of a CRLF ending.
    if (first == std::string::npos) continue;
    line = line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
    // A space is needed only between pieces inside a tag. The lines "<svg", "width=\"24\"", ">"
    // and "<path" become <svg width="24"><path: one space before the attribute, none before '>' or
    // '<'.
    const bool glue = out.empty() || out.back() == '>' || line.front() == '>' || line.front() == '<';
    if (!glue) out += ' ';
    out += line;
  }
  return out;
}

Set tabler_set(const fs::path& package) {
  const xjson::Value meta = parse_json_file(package / "icons.json");
  Set set{"tabler-icons/", {}, {}, {}};
  std::vector<std::string> stems = svg_stems(package / "icons" / "outline");
  for (const auto& stem : stems) {
    const std::string svg = read_file(package / "icons" / "outline" / (stem + ".svg"));
    // Every outline file needs an entry of its own stem in icons.json; without one the build
    // fails.
    set.rows.push_back({set.prefix + stem + ".svg", tabler_outline_document(svg, member(meta, stem, "icons.json"), stem)});
  }
  // Only these three filled documents are taken in. Each stem must also exist among the outline
  // icons, because the reordering below looks its twin up by name.
  const std::vector<std::string> filled_twins = {"bookmark", "ghost", "star"};
  for (const auto& twin : filled_twins) {
    const std::string svg = read_file(package / "icons" / "filled" / (twin + ".svg"));
    set.rows.push_back({set.prefix + twin + "-filled.svg", tabler_filled_document(svg)});
    stems.push_back(twin + "-filled");
  }
  // Value order: byte order of the paths, with each filled icon right after its outline twin.
  std::sort(stems.begin(), stems.end(), [](const std::string& a, const std::string& b) {
    return byte_less(a + ".svg", b + ".svg");
  });
  // The sort puts "star-filled.svg" before "star.svg", since '-' is less than '.'. Each filled
  // stem is therefore taken out and put back one place after its twin. The value order now differs
  // from the row order, so a value must not be used as a row index for this set.
  for (const auto& twin : filled_twins) {
    const std::string filled = twin + "-filled";
    stems.erase(std::find(stems.begin(), stems.end(), filled));
    stems.insert(std::find(stems.begin(), stems.end(), twin) + 1, filled);
  }
  for (const auto& stem : stems) {
    set.names.push_back(name_from_stem(stem));
    set.stems.push_back(stem);
  }
  return set;
}

Set radix_set(const fs::path& package, const std::vector<std::string>& stand_ins) {
  const xjson::Value json = parse_json_file(package / "icons.json");
  const xjson::Value& icons = member(json, "icons", "icons.json");
  std::map<std::string, std::string> bodies;
  for (const auto& [stem, icon] : icons.as_object()) bodies[stem] = member(icon, "body", stem).as_string();
  std::map<std::string, std::string> aliases;
  if (const auto* list = json.find("aliases")) {
    for (const auto& [stem, alias] : list->as_object()) aliases[stem] = member(alias, "parent", stem).as_string();
  }
  for (const auto& stand_in : stand_ins) {
    const auto eq = stand_in.find('=');
    if (eq == std::string::npos) throw Failure("stand-in without '=': " + stand_in);
    const std::string stem = stand_in.substr(0, eq);
    if (!bodies.contains(stem) && !aliases.contains(stem)) aliases[stem] = stand_in.substr(eq + 1);
  }
  for (const auto& [stem, parent] : aliases) {
    // Aliases are resolved in stem order and each is added to bodies at once, so an alias may
    // point to another alias only if that one sorts before it. Otherwise its parent is unknown
    // here and the build fails.
    auto body = bodies.find(parent);
    if (body == bodies.end()) throw Failure("alias " + stem + " of unknown icon " + parent);
    // emplace leaves an existing entry alone, so an icon with its own body is not replaced by an
    // alias of the same stem.
    bodies.emplace(stem, body->second);
  }
  Set set{"radix-icons/", {}, {}, {}};
  std::vector<std::string> stems;
  for (const auto& [stem, body] : bodies) {
    set.rows.push_back({set.prefix + stem + ".svg",
                        "<svg width=\"15\" height=\"15\" viewBox=\"0 0 15 15\" fill=\"none\" "
                        "xmlns=\"http://www.w3.org/2000/svg\">" + body + "</svg>"});
    stems.push_back(stem);
  }
  // The map yields bare stems in order, which is not path order: "a-b" comes before "a-b-2" there,
  // but "a-b-2.svg" before "a-b.svg". Sorting with the ending brings the names into the order that
  // the rows get in write_set.
  std::sort(stems.begin(), stems.end(), [](const std::string& a, const std::string& b) {
    return byte_less(a + ".svg", b + ".svg");
  });
  for (const auto& stem : stems) set.names.push_back(name_from_stem(stem));
  return set;
}

Set lucide_set(const fs::path& package) {
  Set set{"lucide-icons/", {}, {}, {}};
  // The stem finds the source file, while the stored path comes from the name, so the two may
  // differ. If two names led to the same path, write_set would stop the build.
  for (const auto& stem : svg_stems(package / "icons")) {
    const std::string name = name_from_stem(stem);
    // The path is formed from the name, as the set's path operation forms it.
    set.rows.push_back({set.prefix + icon_assets::kebab_case(name) + ".svg", read_file(package / "icons" / (stem + ".svg"))});
    set.names.push_back(name);
  }
  return set;
}

// Manifest lines: "<stem> <key>:<file> [<extra SVG elements>]", '#' starts a comment line. Extra
// elements are placed before the document's closing tag.
Set ai_set(const fs::path& manifest, const std::map<std::string, fs::path>& folders) {
  Set set{"ai-icons/", {}, {}, {}};
  std::istringstream lines(read_file(manifest));
  for (std::string line; std::getline(lines, line);) {
    // Only a '#' in the first column marks a comment, and only a line with no characters at all
    // counts as empty.
    if (line.empty() || line.front() == '#') continue;
    std::istringstream fields(line);
    std::string stem, source;
    fields >> stem >> source;
    std::string extra;
    // Takes the whole rest of the line, so the extra elements may contain spaces; the blanks in
    // front of them are stripped next. The line "logo a:mark.svg <g/>" gives the stem "logo", the
    // source "a:mark.svg" and the extra "<g/>".
    std::getline(fields, extra);
    if (const auto first = extra.find_first_not_of(' '); first != std::string::npos) extra = extra.substr(first);
    else extra.clear();
    const auto colon = source.find(':');
    if (colon == std::string::npos) throw Failure("manifest line without <key>:<file>: " + line);
    // Split at the first colon, so the key cannot contain one but the file part can.
    const auto folder = folders.find(source.substr(0, colon));
    if (folder == folders.end()) throw Failure("manifest names an unknown folder: " + line);
    std::string document = read_file(folder->second / source.substr(colon + 1));
    if (!extra.empty()) {
      // Searching from the end finds the outermost closing tag, even when the document nests
      // another svg element.
      const auto close = document.rfind("</svg>");
      if (close == std::string::npos) throw Failure("no closing tag in " + source);
      document.insert(close, extra + "\n");
    }
    set.rows.push_back({set.prefix + stem + ".svg", std::move(document)});
  }
  // Names stay empty for this set, so write_set produces neither values.inc nor kNames and skips
  // its checks on names.
  return set;
}

// Appends the bytes as a C++ string literal that yields exactly them again, one character for each
// byte. The offsets in write_set depend on this.
void append_literal(std::string& out, std::string_view bytes) {
  out += '"';
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      // Ends the literal after the escaped line break and opens another on the next line; the
      // compiler joins adjacent literals, so nothing is added to the value.
      out += "\\n\"\n\"";
    } else if (b >= 0x20 && b < 0x7F && c != '?') {
      // A '?' goes to the octal branch, so no trigraph can form in the generated source.
      out += c;
    } else {
      char escape[5];
      // An octal escape ends after three digits, so with all three written a digit that follows is
      // not drawn into it. A '?' followed by '1' becomes \0771, which reads as '?' and '1'. The
      // largest byte gives \377, and with the terminator that fills the five characters.
      std::snprintf(escape, sizeof escape, "\\%03o", b);
      out += escape;
    }
  }
  out += '"';
}

void append_list(std::string& out, std::string_view declaration, const std::vector<std::string>& items) {
  out += declaration;
  out += " = {\n";
  for (const auto& item : items) {
    append_literal(out, item);
    out += ",\n";
  }
  out += "};\n";
}

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // One check after writing covers a failed open as well, because the stream then stays in its
  // failed state.
  if (!out) throw Failure("cannot write " + path.string());
}

void write_set(Set set, const fs::path& out_dir) {
  // Sorting is what makes the halving search of find_row valid, and it brings equal paths next to
  // each other, so comparing neighbours finds every duplicate.
  std::sort(set.rows.begin(), set.rows.end(), [](const Row& a, const Row& b) { return byte_less(a.path, b.path); });
  for (std::size_t i = 1; i < set.rows.size(); ++i) {
    if (set.rows[i - 1].path == set.rows[i].path) throw Failure("two documents under " + set.rows[i].path);
  }
  if (!set.names.empty()) {
    // Compares the counts only; that names and rows describe the same icons is up to the function
    // that built the set.
    if (set.names.size() != set.rows.size()) throw Failure("names and documents differ in number");
    // The names become enumerators in values.inc, where a repeated one would not compile.
    std::set<std::string> distinct(set.names.begin(), set.names.end());
    if (distinct.size() != set.names.size()) throw Failure("two icons share a name");
  }
  fs::create_directories(out_dir);
  std::string data = "// Generated at build time from the pinned icon package; not to be edited.\n";
  if (!set.names.empty()) {
    std::string values;
    for (const auto& name : set.names) values += name + ",\n";
    write_file(out_dir / "values.inc", values);
    append_list(data, "constexpr std::string_view kNames[]", set.names);
  }
  if (!set.stems.empty()) append_list(data, "constexpr std::string_view kStems[]", set.stems);
  std::vector<std::string> paths;
  // Taken from the sorted rows, so kPaths[i] is the path of row i; the rows written below refer to
  // it by that index.
  for (const auto& row : set.rows) paths.push_back(row.path);
  append_list(data, "constexpr std::string_view kPaths[]", paths);
  // All documents go into one array, joined without separators. They must be written in the same
  // order in which the offsets are summed up below.
  data += "constexpr char kDocuments[] =\n";
  for (const auto& row : set.rows) {
    append_literal(data, row.document);
    data += '\n';
  }
  data += ";\nconstexpr icon_assets::AssetEntry kRows[] = {\n";
  std::size_t offset = 0;
  for (std::size_t i = 0; i < set.rows.size(); ++i) {
    // Each row is a view given by start and length. With documents of 120 and 80 bytes the first
    // row gets offset 0 and size 120, the second offset 120 and size 80. The sizes are those of
    // the unescaped documents, matching the array's contents after compilation.
    data += "{kPaths[" + std::to_string(i) + "], {kDocuments + " + std::to_string(offset) + ", " +
            std::to_string(set.rows[i].document.size()) + "}},\n";
    offset += set.rows[i].document.size();
  }
  data += "};\n";
  write_file(out_dir / "data.inc", data);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // Comes before any use of argv[1] to argv[3]; with exactly four entries the list of remaining
    // arguments is empty.
    if (argc < 4) throw Failure("usage: icon_table_gen tabler|radix|lucide|ai <source> <out> [args...]");
    const std::string mode = argv[1];
    const fs::path source = argv[2];
    const fs::path out = argv[3];
    std::vector<std::string> rest(argv + 4, argv + argc);
    if (mode == "tabler") {
      write_set(tabler_set(source), out);
    } else if (mode == "radix") {
      write_set(radix_set(source, rest), out);
    } else if (mode == "lucide") {
      write_set(lucide_set(source), out);
    } else if (mode == "ai") {
      std::map<std::string, fs::path> folders;
      for (const auto& arg : rest) {
        const auto eq = arg.find('=');
        if (eq == std::string::npos) throw Failure("folder without '=': " + arg);
        // Split at the first '=', so a folder name may contain another; a repeated key keeps the
        // last folder given.
        folders[arg.substr(0, eq)] = arg.substr(eq + 1);
      }
      write_set(ai_set(source, folders), out);
    } else {
      throw Failure("unknown set " + mode);
    }
  } catch (const std::exception& e) {
    std::cerr << "icon_table_gen: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
