/*
 * Turns JSON layout fixtures into a laid-out-ready node tree and flattens a tree's results into
 * boxes for comparison. Text goes through parse_json into a Json value, build_fixture walks that
 * value recursively, and parse_style converts the CSS-like properties of a node on the way. Nodes
 * are listed parent first in document order, and absolute_boxes returns its boxes in that same
 * order. Malformed JSON, unknown properties and unsupported values throw std::runtime_error, so a
 * fixture cannot silently lose a style.
 */
#include "fixture_reader.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace layout_fixture {

using namespace xlayout;

// Linear search, so the first of two equal keys wins. The pointer refers into this object and
// lasts only as long as it does; a value with no members yields null.
const Json* Json::find(std::string_view key) const {
  for (const auto& [k, v] : object) {
    if (k == key) return &v;
  }
  return nullptr;
}

namespace {

// Recursive descent over a view: i_ is the offset of the next unread character, and the viewed
// text must outlive the parser.
class Parser {
 public:
  explicit Parser(std::string_view t) : t_(t) {}

  Json document() {
    Json v = value();
    space();
    if (i_ != t_.size()) fail("trailing text");
    return v;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error("JSON: " + what + " at offset " + std::to_string(i_));
  }
  void space() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\n' || t_[i_] == '\r' || t_[i_] == '\t')) ++i_;
  }
  // Skips whitespace even when the character does not match, but consumes the character itself
  // only on a match. That lets value() probe for a comma or closing bracket without backtracking.
  bool eat(char c) {
    space();
    if (i_ < t_.size() && t_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  void expect(char c) {
    if (!eat(c)) fail(std::string("expected '") + c + "'");
  }
  std::string str() {
    expect('"');
    std::string out;
    while (i_ < t_.size() && t_[i_] != '"') {
      char c = t_[i_++];
      if (c == '\\') {
        if (i_ >= t_.size()) fail("bad escape");
        const char e = t_[i_++];
        switch (e) {
          case 'n': c = '\n'; break;
          case 't': c = '\t'; break;
          case '"': case '\\': case '/': c = e; break;
          default: fail("unsupported escape");
        }
      }
      out += c;
    }
    // The loop ends at a closing quote or at the end of the text; only the former leaves a
    // character here to step over.
    if (i_ >= t_.size()) fail("unterminated string");
    ++i_;
    return out;
  }
  Json value() {
    space();
    if (i_ >= t_.size()) fail("unexpected end");
    Json v;
    const char c = t_[i_];
    if (c == '{') {
      ++i_;
      v.type = Json::Type::Object;
      if (eat('}')) return v;
      // A comma commits to another member, so a trailing comma fails when str() meets the closing
      // brace instead of a quote.
      do {
        space();
        std::string key = str();
        expect(':');
        v.object.emplace_back(std::move(key), value());
      } while (eat(','));
      expect('}');
    } else if (c == '[') {
      ++i_;
      v.type = Json::Type::Array;
      if (eat(']')) return v;
      do {
        v.array.push_back(value());
      } while (eat(','));
      expect(']');
    } else if (c == '"') {
      v.type = Json::Type::String;
      v.string = str();
    } else if (t_.substr(i_, 4) == "true" || t_.substr(i_, 5) == "false") {
      v.type = Json::Type::Bool;
      v.boolean = t_[i_] == 't';
      i_ += v.boolean ? 4 : 5;
    } else if (t_.substr(i_, 4) == "null") {
      i_ += 4;
    } else {
      // strtod needs a terminated string, which a view does not promise, hence the copy. It is
      // capped at 64 characters so that the rest of the document is not copied for each number.
      // With "12.5, 3" left, strtod stops at the comma and i_ moves on by 4.
      const std::string rest(t_.substr(i_, 64));
      char* end = nullptr;
      v.number = std::strtod(rest.c_str(), &end);
      if (end == rest.c_str()) fail("bad value");
      v.type = Json::Type::Number;
      i_ += static_cast<std::size_t>(end - rest.c_str());
    }
    return v;
  }

  std::string_view t_;
  std::size_t i_ = 0;
};

// Being noreturn, it can end the converters below in place of a return statement.
[[noreturn]] void bad(const std::string& key, const std::string& value) {
  throw std::runtime_error("unsupported value '" + value + "' of '" + key + "'");
}

std::vector<std::string> words_of(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// The whole string must be numeric: "12" passes, while "12px" and an empty string throw.
float number(const std::string& key, const std::string& s) {
  char* end = nullptr;
  const float v = std::strtof(s.c_str(), &end);
  if (end == s.c_str() || *end != '\0') bad(key, s);
  return v;
}

// "12.5px" gives a length of 12.5 and "50%" a percentage stored as the fraction 0.5. A unitless
// value is accepted only as the exact string "0". A JSON number 0 arrives from parse_style as
// "0.000000" and is rejected, so fixtures write lengths as strings.
Dimension dimension(const std::string& key, const std::string& s) {
  if (s == "auto") return Dimension::automatic();
  if (s.size() > 2 && s.compare(s.size() - 2, 2, "px") == 0) {
    return Dimension::length(number(key, s.substr(0, s.size() - 2)));
  }
  if (s.size() > 1 && s.back() == '%') return Dimension::percent(number(key, s.substr(0, s.size() - 1)) / 100);
  if (s == "0") return Dimension::length(0);
  bad(key, s);
}

// Shares the syntax of dimension() but refuses "auto", which this type is not built from here. A
// percentage is already a fraction at this point and must not be divided again.
LengthPercentage length_percentage(const std::string& key, const std::string& s) {
  const Dimension d = dimension(key, s);
  if (d.kind == Dimension::Kind::Auto) bad(key, s);
  return d.kind == Dimension::Kind::Percent ? LengthPercentage::percent(d.value)
                                            : LengthPercentage::length(d.value);
}

// Expands one to four words as the CSS shorthand does: a missing second or third word repeats the
// first, and a missing fourth repeats the second. "1px 2px 3px" therefore gives 1, 2, 3, 2. The
// callback converts a single word, so margins can allow "auto" while padding does not.
template <typename T, typename F>
Edges<T> edges(const std::string& key, const std::string& s, F one) {
  const auto w = words_of(s);
  if (w.empty() || w.size() > 4) bad(key, s);
  const T a = one(key, w[0]);
  const T b = w.size() > 1 ? one(key, w[1]) : a;
  const T c = w.size() > 2 ? one(key, w[2]) : a;
  const T d = w.size() > 3 ? one(key, w[3]) : b;
  return {a, b, c, d};
}

Overflow overflow(const std::string& key, const std::string& s) {
  if (s == "visible") return Overflow::Visible;
  if (s == "clip") return Overflow::Clip;
  if (s == "hidden") return Overflow::Hidden;
  if (s == "scroll") return Overflow::Scroll;
  bad(key, s);
}

AlignItems align_items(const std::string& key, const std::string& s) {
  if (s == "start") return AlignItems::Start;
  if (s == "end") return AlignItems::End;
  if (s == "flex-start") return AlignItems::FlexStart;
  if (s == "flex-end") return AlignItems::FlexEnd;
  if (s == "center") return AlignItems::Center;
  if (s == "baseline") return AlignItems::Baseline;
  if (s == "stretch") return AlignItems::Stretch;
  bad(key, s);
}

AlignContent align_content(const std::string& key, const std::string& s) {
  if (s == "start") return AlignContent::Start;
  if (s == "end") return AlignContent::End;
  if (s == "flex-start") return AlignContent::FlexStart;
  if (s == "flex-end") return AlignContent::FlexEnd;
  if (s == "center") return AlignContent::Center;
  if (s == "stretch") return AlignContent::Stretch;
  if (s == "space-between") return AlignContent::SpaceBetween;
  if (s == "space-evenly") return AlignContent::SpaceEvenly;
  if (s == "space-around") return AlignContent::SpaceAround;
  bad(key, s);
}

// Accepts "auto", "span 2" or a bare line number such as "-1"; the line type is signed so that
// negative numbers fit. An empty word list throws, which catches a slash with nothing on one side.
GridPlacement placement(const std::string& key, const std::vector<std::string>& w) {
  if (w.size() == 1 && w[0] == "auto") return GridPlacement::automatic();
  if (w.size() == 2 && w[0] == "span") {
    return GridPlacement::span(static_cast<std::uint16_t>(number(key, w[1])));
  }
  if (w.size() == 1) return GridPlacement::line(static_cast<std::int16_t>(number(key, w[0])));
  bad(key, "?");
}

GridLine grid_line(const std::string& key, const std::string& s) {
  const auto slash = s.find('/');
  GridLine line;
  // Without a slash, find returns npos and substr takes the whole string; the end then keeps its
  // default placement. "1 / span 2" sets both sides.
  line.start = placement(key, words_of(s.substr(0, slash)));
  if (slash != std::string::npos) line.end = placement(key, words_of(s.substr(slash + 1)));
  return line;
}

}  // namespace

Json parse_json(std::string_view text) { return Parser(text).document(); }

// Properties apply in the order they stand in the object, so a later one overrides an earlier:
// "margin" followed by "margin-top" changes just the top, while the reverse order loses the single
// side.
Style parse_style(const Json& style) {
  Style s;
  if (style.type != Json::Type::Object) throw std::runtime_error("style is not an object");
  for (const auto& [key, v] : style.object) {
    // Numbers are turned back into text so that every property below parses one form; 1.5 becomes
    // "1.500000". to_string keeps six decimals, so finer digits are lost.
    std::string val = v.type == Json::Type::Number ? std::to_string(v.number) : v.string;
    if (v.type != Json::Type::String && v.type != Json::Type::Number) bad(key, "?");
    if (key == "display") {
      if (val == "block") s.display = Display::Block;
      else if (val == "flex") s.display = Display::Flex;
      else if (val == "grid") s.display = Display::Grid;
      else if (val == "none") s.display = Display::None;
      else bad(key, val);
    } else if (key == "position") {
      if (val == "relative") s.position = Position::Relative;
      else if (val == "absolute") s.position = Position::Absolute;
      else bad(key, val);
    } else if (key == "overflow") {
      const auto w = words_of(val);
      if (w.empty() || w.size() > 2) bad(key, val);
      s.overflow_x = overflow(key, w[0]);
      // A single word covers both axes; with two, the first is horizontal.
      s.overflow_y = overflow(key, w.size() > 1 ? w[1] : w[0]);
    } else if (key == "overflow-x") {
      s.overflow_x = overflow(key, val);
    } else if (key == "overflow-y") {
      s.overflow_y = overflow(key, val);
    } else if (key == "scrollbar-width") {
      s.scrollbar_width = number(key, val);
    } else if (key == "top") {
      s.inset.top = dimension(key, val);
    } else if (key == "right") {
      s.inset.right = dimension(key, val);
    } else if (key == "bottom") {
      s.inset.bottom = dimension(key, val);
    } else if (key == "left") {
      s.inset.left = dimension(key, val);
    } else if (key == "width") {
      s.size.width = dimension(key, val);
    } else if (key == "height") {
      s.size.height = dimension(key, val);
    } else if (key == "min-width") {
      s.min_size.width = dimension(key, val);
    } else if (key == "min-height") {
      s.min_size.height = dimension(key, val);
    } else if (key == "max-width") {
      s.max_size.width = dimension(key, val);
    } else if (key == "max-height") {
      s.max_size.height = dimension(key, val);
    } else if (key == "aspect-ratio") {
      // Both "1.5" and "16 / 9" are accepted; the latter gives about 1.778.
      const auto slash = val.find('/');
      if (slash == std::string::npos) {
        s.aspect_ratio = number(key, val);
      } else {
        const auto a = words_of(val.substr(0, slash));
        const auto b = words_of(val.substr(slash + 1));
        if (a.size() != 1 || b.size() != 1) bad(key, val);
        s.aspect_ratio = number(key, a[0]) / number(key, b[0]);
      }
    } else if (key == "margin") {
      s.margin = edges<Dimension>(key, val, dimension);
    } else if (key == "margin-top") {
      s.margin.top = dimension(key, val);
    } else if (key == "margin-right") {
      s.margin.right = dimension(key, val);
    } else if (key == "margin-bottom") {
      s.margin.bottom = dimension(key, val);
    } else if (key == "margin-left") {
      s.margin.left = dimension(key, val);
    } else if (key == "padding") {
      s.padding = edges<LengthPercentage>(key, val, length_percentage);
    } else if (key == "padding-top") {
      s.padding.top = length_percentage(key, val);
    } else if (key == "padding-right") {
      s.padding.right = length_percentage(key, val);
    } else if (key == "padding-bottom") {
      s.padding.bottom = length_percentage(key, val);
    } else if (key == "padding-left") {
      s.padding.left = length_percentage(key, val);
    } else if (key == "border-width") {
      s.border = edges<LengthPercentage>(key, val, length_percentage);
    } else if (key == "align-items") {
      s.align_items = align_items(key, val);
    } else if (key == "align-self") {
      // "auto" leaves the field at its default instead of storing an alignment.
      if (val != "auto") s.align_self = align_items(key, val);
    } else if (key == "align-content") {
      s.align_content = align_content(key, val);
    } else if (key == "justify-content") {
      s.justify_content = align_content(key, val);
    } else if (key == "gap") {
      const auto w = words_of(val);
      if (w.empty() || w.size() > 2) bad(key, val);
      // The first word is the gap between rows, a vertical distance, so it goes to height: "10px
      // 20px" gives height 10 and width 20.
      s.gap.height = length_percentage(key, w[0]);
      s.gap.width = length_percentage(key, w.size() > 1 ? w[1] : w[0]);
    } else if (key == "row-gap") {
      s.gap.height = length_percentage(key, val);
    } else if (key == "column-gap") {
      s.gap.width = length_percentage(key, val);
    } else if (key == "flex-direction") {
      if (val == "row") s.flex_direction = FlexDirection::Row;
      else if (val == "column") s.flex_direction = FlexDirection::Column;
      else if (val == "row-reverse") s.flex_direction = FlexDirection::RowReverse;
      else if (val == "column-reverse") s.flex_direction = FlexDirection::ColumnReverse;
      else bad(key, val);
    } else if (key == "flex-wrap") {
      if (val == "nowrap") s.flex_wrap = FlexWrap::NoWrap;
      else if (val == "wrap") s.flex_wrap = FlexWrap::Wrap;
      else if (val == "wrap-reverse") s.flex_wrap = FlexWrap::WrapReverse;
      else bad(key, val);
    } else if (key == "flex-basis") {
      s.flex_basis = dimension(key, val);
    } else if (key == "flex-grow") {
      s.flex_grow = number(key, val);
    } else if (key == "flex-shrink") {
      s.flex_shrink = number(key, val);
    } else if (key == "grid-cols") {
      s.grid_template_columns = static_cast<std::uint16_t>(number(key, val));
    } else if (key == "grid-rows") {
      s.grid_template_rows = static_cast<std::uint16_t>(number(key, val));
    } else if (key == "grid-row") {
      s.grid_row = grid_line(key, val);
    } else if (key == "grid-column") {
      s.grid_column = grid_line(key, val);
    } else {
      throw std::runtime_error("unsupported property '" + key + "'");
    }
  }
  return s;
}

// Stands in for text made of equal words that wrap without spaces between them. The lambda
// captures by value, so it stays valid after this call. word_width is a divisor and must be above
// zero. Five words of 10 by 20 offered a width of 35 keep that width, fit three to a line, need
// two lines and measure 35 by 40.
MeasureFunction word_measure(int words, float word_width, float word_height) {
  return [=](Size<std::optional<float>> known, Size<AvailableSpace> available) {
    const float min_c = word_width;
    const float max_c = word_width * static_cast<float>(words);
    float width;
    if (known.width) {
      width = *known.width;
    } else if (available.width.kind == AvailableSpace::Kind::MinContent) {
      width = min_c;
    } else if (available.width.kind == AvailableSpace::Kind::MaxContent) {
      width = max_c;
    } else {
      // A block of inline content takes the space offered, between its min- and max-content.
      width = std::min(max_c, std::max(min_c, available.width.value));
    }
    // The 0.01 absorbs float rounding, so a width of 29.999 still holds three words of 10. At
    // least one word goes on a line even when the width is narrower than a word, which also keeps
    // the division below from dividing by zero.
    const int per_line =
        std::max(1, static_cast<int>(std::floor((width + 0.01f) / word_width)));
    // Integer division rounded up: five words at three per line give 7 / 3 = 2 lines, and zero
    // words give none.
    const int lines = (words + per_line - 1) / per_line;
    const float height = known.height ? *known.height : static_cast<float>(lines) * word_height;
    return Size<float>{width, height};
  };
}

namespace {

using Edit = std::function<void(std::size_t, Style&)>;

// Creates children before their parent, since new_node takes the finished child ids, yet lists
// nodes parent first. A root with children A and B, where A holds A1, is listed as root, A, A1, B.
// The edit callback sees that same index and may change the style before the node is made.
NodeId build_node(const Json& node, Tree& tree, std::vector<NodeId>& order, const Edit& edit) {
  const Json* style = node.find("style");
  Style s = style ? parse_style(*style) : Style{};
  const std::size_t slot = order.size();
  if (edit) edit(slot, s);
  // Reserves the slot before the recursion appends descendants. It is remembered as an index
  // because growth of the vector would invalidate a reference.
  order.emplace_back();
  std::vector<NodeId> kids;
  if (const Json* children = node.find("children")) {
    for (const Json& c : children->array) kids.push_back(build_node(c, tree, order, edit));
  }
  NodeId id;
  if (const Json* m = node.find("measure")) {
    if (!kids.empty()) throw std::runtime_error("a measured leaf has children");
    const Json* words = m->find("words");
    const Json* word = m->find("word");
    if (!words || !word || word->array.size() != 2) throw std::runtime_error("bad measure");
    id = tree.new_leaf_with_measure(
        s, word_measure(static_cast<int>(words->number), static_cast<float>(word->array[0].number),
                        static_cast<float>(word->array[1].number)));
  } else {
    auto made = tree.new_node(s, kids);
    // new_node reports failure in its return value; it is turned into an exception like the other
    // fixture errors.
    if (std::holds_alternative<Error>(made)) throw std::runtime_error(std::get<Error>(made).message);
    id = std::get<NodeId>(made);
  }
  order[slot] = id;
  return id;
}

}  // namespace

// The empty edit function means styles are used as parsed; build_node tests for it before calling.
Fixture build_fixture(const Json& fixture) { return build_fixture(fixture, std::make_unique<Tree>(), {}); }

// Takes ownership of the tree and clears it first, so a tree that already held nodes can be passed
// in for another fixture. The viewport is optional and keeps the Fixture defaults when absent, but
// a root is required.
Fixture build_fixture(const Json& fixture, std::unique_ptr<Tree> tree, const Edit& edit) {
  Fixture f;
  f.tree = std::move(tree);
  f.tree->clear();
  if (const Json* vp = fixture.find("viewport")) {
    if (vp->array.size() != 2) throw std::runtime_error("bad viewport");
    f.viewport_width = static_cast<float>(vp->array[0].number);
    f.viewport_height = static_cast<float>(vp->array[1].number);
  }
  const Json* root = fixture.find("root");
  if (!root) throw std::runtime_error("fixture without root");
  f.root = build_node(*root, *f.tree, f.nodes, edit);
  return f;
}

std::vector<Box> parse_boxes(const Json& boxes) {
  std::vector<Box> out;
  for (const Json& b : boxes.array) {
    if (b.type == Json::Type::Null) {
      // A null entry still takes up a place, so later boxes keep their index; the false flag tells
      // it apart from a real box of zero size.
      out.push_back({0, 0, 0, 0, false});
      continue;
    }
    if (b.array.size() != 4) throw std::runtime_error("a box needs x, y, width, height");
    out.push_back({static_cast<float>(b.array[0].number), static_cast<float>(b.array[1].number),
                   static_cast<float>(b.array[2].number), static_cast<float>(b.array[3].number),
                   true});
  }
  return out;
}

// Layout locations are relative to the parent, so the locations of all ancestors are added up. A
// node at (3, 4) in a parent at (10, 5) under a root at the origin ends at (13, 9). It only reads
// stored results, so the layout must have been computed beforehand. The rounded flag picks the
// same kind of layout for the node and its ancestors, as mixing the two would shift the sums.
std::vector<Box> absolute_boxes(const Fixture& f, bool rounded) {
  std::vector<Box> out;
  for (const NodeId id : f.nodes) {
    const Layout& l = rounded ? f.tree->layout(id) : f.tree->unrounded_layout(id);
    Box b{l.location.x, l.location.y, l.size.width, l.size.height};
    for (auto p = f.tree->parent(id); p; p = f.tree->parent(*p)) {
      const Layout& pl = rounded ? f.tree->layout(*p) : f.tree->unrounded_layout(*p);
      b.x += pl.location.x;
      b.y += pl.location.y;
    }
    out.push_back(b);
  }
  return out;
}

// Binary mode keeps the bytes as they are, without newline translation. A file that cannot be
// opened throws, while an empty one yields an empty string.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace layout_fixture
