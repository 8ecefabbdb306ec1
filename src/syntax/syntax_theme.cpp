/*
 * Turns TOML theme tables into the styles used for highlighting. compute_syntax_theme follows the
 * chain of "inherits" names through the given sources and folds each child over its parent with
 * merge_theme_values, yielding one flat table. compute_syntax_theme_styles takes such a table,
 * builds a palette and runs parse_style on each remaining key, with resolve_color trying palette
 * names before literal colours. The parsers report failure as an error string in tl::expected, and
 * compute_syntax_theme_styles is where style errors become log warnings. color_to_rgba and the
 * debug_string overloads work on the finished values.
 */
#include "syntax/syntax_theme.h"

#include <algorithm>
#include <sstream>

#include "xlog/log.h"
#include "xstd/str.h"

namespace syntax::syntax_theme {

namespace {

using Kind = Color::Kind;

constexpr std::string_view kStylesTarget = "syntax::syntax_theme::compute_syntax_theme_styles";

// A copy of any node, as the owning pointer the merge works with.
std::unique_ptr<toml::node> clone(const toml::node& n) {
  // toml::node is an abstract base, so the copy has to be made from the concrete type that visit
  // supplies. Dropping const and the reference gives make_unique a plain node type to build.
  return n.visit([](const auto& concrete) -> std::unique_ptr<toml::node> {
    return std::make_unique<std::remove_cvref_t<decltype(concrete)>>(concrete);
  });
}

void insert_node(toml::table& t, std::string_view key, std::unique_ptr<toml::node> value) {
  // The value must not be null. Its content is moved into the table and the emptied node is freed
  // on return; an entry already under that key is replaced.
  value->visit([&](auto& concrete) { t.insert_or_assign(key, std::move(concrete)); });
}

void push_node(toml::array& a, std::unique_ptr<toml::node> value) {
  value->visit([&](auto& concrete) { a.push_back(std::move(concrete)); });
}

// The `name` string of an array element that is a table, if it has one.
std::optional<std::string_view> element_name(const toml::node& n) {
  if (const toml::table* t = n.as_table()) {
    // The returned view points into the node's own string, so it is valid just as long as that
    // node is alive and unchanged.
    if (const toml::node* name = t->get("name")) {
      if (auto s = name->value<std::string_view>()) return *s;
    }
  }
  return std::nullopt;
}

// Rust's unsigned parser: an optional '+', then at least one digit of the radix.
std::optional<unsigned> parse_unsigned(std::string_view s, unsigned radix, unsigned max) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  unsigned v = 0;
  for (char c : s) {
    unsigned d;
    // Letters up to z become digits 10 to 35 here, and the radix test below then rejects those too
    // large, so 'g' (16) fails for radix 16.
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'z') d = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'Z') d = static_cast<unsigned>(c - 'A' + 10);
    else return std::nullopt;
    if (d >= radix) return std::nullopt;
    v = v * radix + d;
    // Testing after each digit also keeps v from wrapping on long input: with max 255 and radix
    // 16, the largest value reached before the test is 255 * 16 + 15 = 4095. For "300" in radix
    // 10, v goes 3, 30, 300 and is refused.
    if (v > max) return std::nullopt;
  }
  return v;
}

}  // namespace

// Built once, on first use, and shared by reference; callers that need to add entries copy it
// first. These names can be used in styles without being declared in a theme's palette.
const Palette& default_palette() {
  static const Palette palette = {
      {"default", Color::named(Kind::Reset)},
      {"black", Color::named(Kind::Black)},
      {"red", Color::named(Kind::Red)},
      {"green", Color::named(Kind::Green)},
      {"yellow", Color::named(Kind::Yellow)},
      {"blue", Color::named(Kind::Blue)},
      {"magenta", Color::named(Kind::Magenta)},
      {"cyan", Color::named(Kind::Cyan)},
      {"gray", Color::named(Kind::Gray)},
      {"light-red", Color::named(Kind::LightRed)},
      {"light-green", Color::named(Kind::LightGreen)},
      {"light-yellow", Color::named(Kind::LightYellow)},
      {"light-blue", Color::named(Kind::LightBlue)},
      {"light-magenta", Color::named(Kind::LightMagenta)},
      {"light-cyan", Color::named(Kind::LightCyan)},
      {"light-gray", Color::named(Kind::LightGray)},
      {"white", Color::named(Kind::White)},
  };
  return palette;
}

// Renders a node as one line of TOML-like text for error messages, recursing through arrays and
// tables.
std::string toml_text(const toml::node& value) {
  if (auto s = value.value_exact<std::string>()) {
    std::string out = "\"";
    // Bytes are read as unsigned so that UTF-8 bytes from 0x80 up do not look like negative values
    // below 0x20; they pass through unescaped.
    for (unsigned char c : *s) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += static_cast<char>(c);
      } else if (c == '\n') {
        out += "\\n";
      } else if (c == '\t') {
        out += "\\t";
      } else if (c < 0x20 || c == 0x7f) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 15];
      } else {
        out += static_cast<char>(c);
      }
    }
    return out + "\"";
  }
  if (const toml::array* a = value.as_array()) {
    std::string out = "[";
    for (std::size_t i = 0; i < a->size(); ++i) out += (i ? ", " : "") + toml_text((*a)[i]);
    return out + "]";
  }
  if (const toml::table* t = value.as_table()) {
    std::string out = "{ ";
    bool first = true;
    for (const auto& [k, v] : *t) {
      out += (first ? "" : ", ") + std::string(k.str()) + " = " + toml_text(v);
      first = false;
    }
    // The opening text already ends in a space, so an empty table closes without another one and
    // reads "{ }".
    return out + (first ? "}" : " }");
  }
  // Scalars other than strings, such as numbers, booleans and dates, use the library's own stream
  // output.
  std::ostringstream os;
  value.visit([&](const auto& concrete) { os << concrete; });
  return os.str();
}

// Returns the named theme with its ancestors merged in. The visited set collects names along one
// inheritance chain, so it should start empty for each top-level call; a name left from an earlier
// call would be reported as a cycle.
tl::expected<toml::table, std::string> compute_syntax_theme(const std::string& name, const Sources& sources,
                                                            std::unordered_set<std::string>& visited) {
  if (visited.contains(name)) return tl::unexpected("syntax theme, cycle inherits, name=" + name);
  auto found = sources.find(name);
  if (found == sources.end()) return tl::unexpected("syntax theme, not found, name=" + name);
  visited.insert(name);
  const toml::table& theme = found->second;

  const toml::node* inherits = theme.get("inherits");
  // A theme without a parent ends the recursion and is returned as a copy, leaving the sources
  // untouched.
  if (!inherits) return theme;
  auto parent_name = inherits->value<std::string>();
  if (!inherits->is_string() || !parent_name)
    return tl::unexpected("Expected 'inherits' to be a string: " + toml_text(*inherits));
  auto parent = compute_syntax_theme(*parent_name, sources, visited);
  if (!parent) return parent;

  const toml::node* parent_palette = parent->get("palette");
  const toml::node* child_palette = theme.get("palette");
  std::unique_ptr<toml::node> palette;
  // Depth 2 reaches the individual colours: a parent palette {a, b} and a child palette {b, c}
  // give a from the parent, b and c from the child.
  if (parent_palette && child_palette) palette = merge_theme_values(*parent_palette, *child_palette, 2);
  else if (parent_palette) palette = clone(*parent_palette);
  else if (child_palette) palette = clone(*child_palette);
  else palette = std::make_unique<toml::table>();

  toml::table palette_only;
  insert_node(palette_only, "palette", std::move(palette));
  // At depth 1 a style key present in both themes is taken whole from the child; its attributes
  // are not mixed with the parent's. The same rule would let the child's palette replace the
  // parent's entirely, so the palette merged above is put back by the second merge.
  std::unique_ptr<toml::node> merged = merge_theme_values(*parent, theme, 1);
  merged = merge_theme_values(*merged, palette_only, 1);
  // Both inputs were tables, so the merge took its table branch and as_table cannot be null here.
  return std::move(*merged->as_table());
}

// Combines two nodes into a new one that shares nothing with its inputs. The right side wins
// wherever the two cannot be merged: at depth 0, for scalars, or when the types differ. Depth is
// the number of container levels still merged, and it is tested for 0 before each decrement
// because it is unsigned.
std::unique_ptr<toml::node> merge_theme_values(const toml::node& left, const toml::node& right, unsigned depth) {
  if (left.is_array() && right.is_array()) {
    if (depth == 0) return clone(right);
    // Holds the left elements not yet matched; they are borrowed pointers into the left array.
    std::vector<const toml::node*> lefts;
    for (const toml::node& n : *left.as_array()) lefts.push_back(&n);
    std::vector<std::unique_ptr<toml::node>> rights;
    for (const toml::node& r : *right.as_array()) {
      std::unique_ptr<toml::node> item;
      if (auto name = element_name(r)) {
        // The name on the right is known to be present, so a left element without a name compares
        // unequal and cannot match.
        auto match = std::find_if(lefts.begin(), lefts.end(), [&](const toml::node* l) { return element_name(*l) == name; });
        if (match != lefts.end()) {
          item = merge_theme_values(**match, r, depth - 1);
          // Each left element is used for one match at most. A second right element with the same
          // name finds no further partner unless the left also repeats it, and is otherwise copied
          // as it is.
          lefts.erase(match);
        }
      }
      rights.push_back(item ? std::move(item) : clone(r));
    }
    auto out = std::make_unique<toml::array>();
    // Unmatched left elements come first, then the right ones in their own order: left [a, b] with
    // right [b, c] gives [a, b, c], where b is the merged element.
    for (const toml::node* l : lefts) push_node(*out, clone(*l));
    for (auto& r : rights) push_node(*out, std::move(r));
    return out;
  }
  if (left.is_table() && right.is_table()) {
    if (depth == 0) return clone(right);
    auto out = std::make_unique<toml::table>(*left.as_table());
    for (const auto& [key, value] : *right.as_table()) {
      if (const toml::node* existing = out->get(key.str())) {
        // The merge finishes and returns an independent node before the insert overwrites the
        // entry that existing points to.
        insert_node(*out, key.str(), merge_theme_values(*existing, value, depth - 1));
      } else {
        insert_node(*out, key.str(), clone(value));
      }
    }
    return out;
  }
  return clone(right);
}

// The name serves just for the warning text. A value that is not a table gives an empty result.
Styles compute_syntax_theme_styles(std::string_view name, const toml::node& value) {
  Styles styles;
  const toml::table* table = value.as_table();
  if (!table) return styles;
  Palette palette = default_palette();
  if (const toml::node* p = table->get("palette")) {
    // A palette that fails to parse is dropped as a whole and the default colours stay in use; no
    // message is logged for it.
    if (auto parsed = parse_palette(*p)) palette = std::move(*parsed);
  }
  for (const auto& [key, style_value] : *table) {
    // "rainbow" lists the colours of nested brackets, which nothing here draws; it is no style.
    if (key.str() == "inherits" || key.str() == "palette" || key.str() == "rainbow") continue;
    Style style;
    if (auto ok = parse_style(palette, style, style_value); !ok) {
      // The style is still stored after a warning, with whatever attributes were set before the
      // error. Table keys come in sorted order, so { bg = "red", fg = "nope" } keeps its red
      // background.
      XLOG_WARN(kStylesTarget, xstd::str("style should be valid, name=", name, ", key=", key.str(), ", error=", ok.error()));
    }
    styles.insert_or_assign(std::string(key.str()), std::move(style));
  }
  return styles;
}

// Overlays the theme's colours on the defaults, so a theme may redefine "red" and still use
// "blue". One bad entry fails the whole palette.
tl::expected<Palette, std::string> parse_palette(const toml::node& value) {
  const toml::table* table = value.as_table();
  if (!table) return default_palette();
  Palette entries;
  entries.reserve(table->size());
  for (const auto& [key, v] : *table) {
    auto text = v.value<std::string_view>();
    if (!v.is_string() || !text) return tl::unexpected("value is invalid, value=" + toml_text(v));
    // Palette values must be literal colours, a hex string or an index; they cannot refer to
    // another palette name.
    auto c = parse_palette_color(*text);
    if (!c) return tl::unexpected(c.error());
    entries.insert_or_assign(std::string(key.str()), *c);
  }
  Palette out = default_palette();
  for (auto& [k, c] : entries) out.insert_or_assign(k, c);
  return out;
}

// Fills the style in place and stops at the first error, without undoing the attributes already
// set.
tl::expected<void, std::string> parse_style(const Palette& palette, Style& style, const toml::node& value) {
  const toml::table* table = value.as_table();
  // A bare value is shorthand for the foreground, so "red" means the same as { fg = "red" }.
  if (!table) {
    auto c = resolve_color(palette, value);
    if (!c) return tl::unexpected(c.error());
    style.fg = *c;
    return {};
  }
  for (const auto& [key, attr] : *table) {
    const std::string_view k = key.str();
    if (k == "fg" || k == "bg") {
      auto c = resolve_color(palette, attr);
      if (!c) return tl::unexpected(c.error());
      (k == "fg" ? style.fg : style.bg) = *c;
    } else if (k == "modifiers") {
      const toml::array* mods = attr.as_array();
      if (!mods) return tl::unexpected(std::string("Modifiers should be an array"));
      for (const toml::node& m : *mods) {
        auto text = m.value<std::string_view>();
        if (!m.is_string() || !text) return tl::unexpected("modifier should be valid, value=" + toml_text(m));
        // Underlining is held as an underline style and not as a modifier flag, so this name is
        // handled before parse_modifier, which does not know it. The "underline" key sorts after
        // "modifiers", so an explicit style there overrides the line set here.
        if (*text == "underlined") {
          style.underline_style = UnderlineStyle::Line;
          continue;
        }
        auto flag = parse_modifier(*text);
        if (!flag) return tl::unexpected("modifier should be valid, value=" + toml_text(m));
        style.modifiers.push_back(*flag);
      }
    } else if (k == "underline") {
      const toml::table* underline = attr.as_table();
      if (!underline) return tl::unexpected(std::string("underline should be table"));
      for (const auto& [ukey, uvalue] : *underline) {
        if (ukey.str() == "color") {
          auto c = resolve_color(palette, uvalue);
          if (!c) return tl::unexpected(c.error());
          style.underline_color = *c;
        } else if (ukey.str() == "style") {
          auto text = uvalue.value<std::string_view>();
          auto parsed = uvalue.is_string() && text ? parse_underline_style(*text)
                                                   : tl::expected<UnderlineStyle, std::string>(tl::unexpect, "");
          if (!parsed) return tl::unexpected("underline style shouble be valid, value=" + toml_text(uvalue));
          style.underline_style = *parsed;
        } else {
          return tl::unexpected("unknown underline attribute: " + std::string(ukey.str()));
        }
      }
    } else {
      return tl::unexpected("style attribute invalid: name=" + std::string(k));
    }
  }
  return {};
}

tl::expected<Color, std::string> resolve_color(const Palette& palette, const toml::node& value) {
  auto text = value.value<std::string_view>();
  if (!value.is_string() || !text) return tl::unexpected("value is invalid, value=" + toml_text(value));
  // The palette is searched first, so an entry whose name looks like a literal, for instance "12",
  // hides that literal colour.
  if (auto found = palette.find(std::string(*text)); found != palette.end()) return found->second;
  return parse_palette_color(*text);
}

// Accepts "#rrggbb" or a decimal terminal index from 0 to 255. Empty text falls through to the
// index parser, which rejects it.
tl::expected<Color, std::string> parse_palette_color(std::string_view text) {
  if (!text.empty() && text.front() == '#') {
    auto fail = [&] { return tl::unexpected("hex should be valid, str=" + std::string(text)); };
    // At least seven characters are required, which keeps the fixed substr positions below in
    // range. Characters after the seventh are not read, so "#ff800080" gives 255, 128, 0.
    if (text.size() <= 6) return fail();
    for (std::size_t i = 0; i < 7; ++i) {
      if (static_cast<unsigned char>(text[i]) >= 0x80) return fail();
    }
    auto r = parse_unsigned(text.substr(1, 2), 16, 255);
    auto g = parse_unsigned(text.substr(3, 2), 16, 255);
    auto b = parse_unsigned(text.substr(5, 2), 16, 255);
    if (!r || !g || !b) return fail();
    return Color::rgb(static_cast<std::uint8_t>(*r), static_cast<std::uint8_t>(*g), static_cast<std::uint8_t>(*b));
  }
  auto index = parse_unsigned(text, 10, 255);
  if (!index) return tl::unexpected("ansi should be valid, str=" + std::string(text));
  return Color::indexed(static_cast<std::uint8_t>(*index));
}

tl::expected<Modifier, std::string> parse_modifier(std::string_view text) {
  static constexpr std::pair<std::string_view, Modifier> kNames[] = {
      {"bold", Modifier::Bold},           {"dim", Modifier::Dim},
      {"italic", Modifier::Italic},       {"slow_blink", Modifier::SlowBlink},
      {"rapid_blink", Modifier::RapidBlink}, {"reversed", Modifier::Reversed},
      {"hidden", Modifier::Hidden},       {"crossed_out", Modifier::CrossedOut},
  };
  // The match is exact and case-sensitive.
  for (const auto& [name, m] : kNames) {
    if (name == text) return m;
  }
  return tl::unexpected(std::string("Invalid modifier"));
}

tl::expected<UnderlineStyle, std::string> parse_underline_style(std::string_view text) {
  if (text == "line") return UnderlineStyle::Line;
  if (text == "curl") return UnderlineStyle::Curl;
  if (text == "dotted") return UnderlineStyle::Dotted;
  if (text == "dashed") return UnderlineStyle::Dashed;
  if (text == "double_line") return UnderlineStyle::DoubleLine;
  return tl::unexpected(std::string("Invalid underline style"));
}

color::Rgba color_to_rgba(Color c) noexcept {
  // Rows are picked by the numeric value of Kind, so their order must follow the enum from Reset
  // to White. Adding or moving a kind means changing this table and the names in debug_string as
  // well.
  static constexpr std::uint8_t kNamed[17][3] = {
      {0, 0, 0},       {0, 0, 0},       {255, 0, 0},     {0, 255, 0},     {255, 255, 0},   {0, 0, 255},
      {255, 0, 255},   {0, 255, 255},   {128, 128, 128}, {255, 128, 128}, {128, 255, 128}, {255, 255, 128},
      {128, 128, 255}, {255, 128, 255}, {128, 255, 255}, {192, 192, 192}, {255, 255, 255},
  };
  // Terminal order of the first 16 indices, as named colours.
  static constexpr Kind kAnsi[16] = {
      Kind::Black, Kind::Red,      Kind::Green,      Kind::Yellow,      Kind::Blue,         Kind::Magenta,
      Kind::Cyan,  Kind::LightGray, Kind::Gray,      Kind::LightRed,    Kind::LightGreen,   Kind::LightYellow,
      Kind::LightBlue, Kind::LightMagenta, Kind::LightCyan, Kind::White,
  };
  // Reset has zero alpha, which sets it apart from opaque black; its row in the table above just
  // keeps the indices aligned.
  if (c.kind == Kind::Reset) return {0.0f, 0.0f, 0.0f, 0.0f};
  if (c.kind == Kind::Indexed) {
    // An indexed colour carries its index in the r component.
    const unsigned i = c.r;
    // The recursion goes one level deep, as kAnsi holds named kinds alone.
    if (i < 16) return color_to_rgba(Color::named(kAnsi[i]));
    if (i < 232) {
      static constexpr std::uint8_t kLevels[6] = {0, 95, 135, 175, 215, 255};
      const unsigned n = i - 16;
      // Indices 16 to 231 form a 6x6x6 cube, with red changing slowest. Index 208 gives n = 192,
      // hence levels 5, 2 and 0, which is 255, 135, 0.
      return color::rgb_from_255(kLevels[n / 36], kLevels[(n / 6) % 6], kLevels[n % 6]);
    }
    // The last 24 indices are a grey ramp in steps of 10, from 8 at index 232 to 238 at index 255.
    const float grey = static_cast<float>(8 + 10 * (i - 232));
    return color::rgb_from_255(grey, grey, grey);
  }
  if (c.kind == Kind::Rgb) return color::rgb_from_255(c.r, c.g, c.b);
  // Indexed and Rgb have returned by now; they have no row in the table.
  const auto& v = kNamed[static_cast<unsigned>(c.kind)];
  return color::rgb_from_255(v[0], v[1], v[2]);
}

std::string debug_string(const Color& c) {
  static constexpr std::string_view kNames[] = {
      "Reset",    "Black",      "Red",         "Green",     "Yellow",       "Blue",      "Magenta",
      "Cyan",     "Gray",       "LightRed",    "LightGreen", "LightYellow", "LightBlue", "LightMagenta",
      "LightCyan", "LightGray", "White",
  };
  // The components are widened to unsigned so that they print as numbers and not as characters.
  if (c.kind == Kind::Rgb) return xstd::str("Rgb(", unsigned(c.r), ", ", unsigned(c.g), ", ", unsigned(c.b), ")");
  if (c.kind == Kind::Indexed) return xstd::str("Indexed(", unsigned(c.r), ")");
  return std::string(kNames[static_cast<unsigned>(c.kind)]);
}

std::string debug_string(Modifier m) {
  static constexpr std::pair<Modifier, std::string_view> kFlags[] = {
      {Modifier::Bold, "BOLD"},         {Modifier::Dim, "DIM"},           {Modifier::Italic, "ITALIC"},
      {Modifier::SlowBlink, "SLOW_BLINK"}, {Modifier::RapidBlink, "RAPID_BLINK"}, {Modifier::Reversed, "REVERSED"},
      {Modifier::Hidden, "HIDDEN"},     {Modifier::CrossedOut, "CROSSED_OUT"},
  };
  std::string out;
  for (const auto& [flag, name] : kFlags) {
    // Each flag is tested as a bit, so a combined value lists its names in table order, such as
    // "BOLD | ITALIC", and a value with no bits set gives an empty string.
    if (static_cast<std::uint16_t>(m) & static_cast<std::uint16_t>(flag)) {
      if (!out.empty()) out += " | ";
      out += name;
    }
  }
  return out;
}

std::string debug_string(const Style& s) {
  auto opt = [](const std::optional<Color>& c) { return c ? "Some(" + debug_string(*c) + ")" : std::string("None"); };
  // Indexed by the enum's numeric value, so the order must match UnderlineStyle.
  static constexpr std::string_view kUnderline[] = {"Line", "Curl", "Dotted", "Dashed", "DoubleLine"};
  std::string out = "Style { fg: " + opt(s.fg) + ", bg: " + opt(s.bg) + ", underline_color: " + opt(s.underline_color) +
                    ", underline_style: ";
  out += s.underline_style ? xstd::str("Some(", kUnderline[static_cast<unsigned>(*s.underline_style)], ")") : "None";
  out += ", modifiers: [";
  for (std::size_t i = 0; i < s.modifiers.size(); ++i) {
    if (i) out += ", ";
    out += debug_string(s.modifiers[i]);
  }
  out += "] }";
  return out;
}

}  // namespace syntax::syntax_theme

namespace syntax {

std::string debug_string(const SyntaxTheme& theme) {
  std::string out = xstd::str("SyntaxTheme { name: \"", theme.name.view(), "\", theme_mode: ");
  if (theme.theme_mode) out += *theme.theme_mode == syntax_theme::ThemeMode::Light ? "Some(Light)" : "Some(Dark)";
  else out += "None";
  out += ", styles: {";
  // Keys are sorted through pointers to avoid copying the strings, which makes the text
  // independent of the map's iteration order. The pointers hold because the theme is not modified
  // here.
  std::vector<const std::string*> keys;
  for (const auto& [k, _] : theme.styles) keys.push_back(&k);
  std::sort(keys.begin(), keys.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i) out += ", ";
    out += xstd::str("\"", *keys[i], "\": ", syntax_theme::debug_string(theme.styles.at(*keys[i])));
  }
  out += "} }";
  return out;
}

}  // namespace syntax
