/*
 * Turns HTML into markdown in four steps: limit_nesting() rewrites the source without its deepest
 * start tags, Gumbo parses the result, a Writer walks the tree, and cut_at_character() fits the
 * text to the byte limit. The Writer appends to one string and defers its separators: block() and
 * text() only note that newlines or a space are owed, and put() or maybe_space() settles the debt
 * when more text arrives. Headings, links, emphasis and table cells are first rendered to a string
 * by a sub-writer, so the caller knows the content before it writes marks around it.
 */
#include "xhtml_markdown/markdown.h"

#include <gumbo.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

#include "xstd/text.h"

namespace xhtml_markdown {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The c < 0x80 test must come before the cast: U+0120 narrowed to a char would become 0x20 and be
// trimmed as a space.
std::string trim(std::string_view s) {
  return std::string(xstd::trim_matching(s, [](char32_t c) { return c < 0x80 && is_space(static_cast<char>(c)); }));
}

// A missing attribute and an empty one both give an empty view. The view points into the Gumbo
// tree, so it must not outlive the parser output.
std::string_view attr(const GumboElement& el, const char* name) {
  const GumboAttribute* a = gumbo_get_attribute(&el.attributes, name);
  return a ? std::string_view(a->value) : std::string_view();
}

// Elements dropped with everything below them, both by element() and by flat_text().
bool skipped(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_HEAD:
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_TEMPLATE:
    case GUMBO_TAG_SVG:
    case GUMBO_TAG_MATH:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_OBJECT:
    case GUMBO_TAG_EMBED:
    case GUMBO_TAG_CANVAS:
    case GUMBO_TAG_SELECT:
    case GUMBO_TAG_INPUT:
    case GUMBO_TAG_TEXTAREA:
    case GUMBO_TAG_BUTTON:
    case GUMBO_TAG_TITLE:
      return true;
    default:
      return false;
  }
}

// Blocks that stand apart from their neighbours by a blank line.
bool paragraph_block(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_P:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_FIGURE:
    case GUMBO_TAG_DL:
      return true;
    default:
      return false;
  }
}

// Blocks that only start a new line.
bool line_block(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_SECTION:
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_HEADER:
    case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_MAIN:
    case GUMBO_TAG_NAV:
    case GUMBO_TAG_ASIDE:
    case GUMBO_TAG_ADDRESS:
    case GUMBO_TAG_FIGCAPTION:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_DETAILS:
    case GUMBO_TAG_SUMMARY:
    case GUMBO_TAG_FORM:
    case GUMBO_TAG_FIELDSET:
    case GUMBO_TAG_CAPTION:
      return true;
    default:
      return false;
  }
}

// Returns 0 for a tag that is no heading, which element() relies on to use the result as a
// condition.
int heading_level(GumboTag tag) {
  switch (tag) {
    case GUMBO_TAG_H1: return 1;
    case GUMBO_TAG_H2: return 2;
    case GUMBO_TAG_H3: return 3;
    case GUMBO_TAG_H4: return 4;
    case GUMBO_TAG_H5: return 5;
    case GUMBO_TAG_H6: return 6;
    default: return 0;
  }
}

// Nesting deeper than this carries no structure a reader could use; below it the content is kept as
// plain text, so a hostile page cannot exhaust the stack or make the walk quadratic.
constexpr int kMaxDepth = 100;
// Counts open containers in the source, while kMaxDepth counts nodes of the parsed tree from the
// document down, so a tree can still pass kMaxDepth and reach flat_text().
constexpr int kMaxParsedDepth = 128;

// One open list. It sits on the Writer's lists_ stack while the list's children are walked, and
// `next` is the number the following ordered item takes.
struct ListState {
  bool ordered = false;
  long next = 1;
};

// Builds the markdown in out_. Page text should enter through text() and finished markdown through
// emit() or emit_inline(), since these settle the owed space before put() adds the owed newlines
// and line prefixes.
class Writer {
 public:
  explicit Writer(Options options) : options_(options) {}

  std::string finish() { return trim(out_); }

  void node(const GumboNode* n) {
    if (full()) return;
    // Only nodes that would recurse are diverted. Text at this depth goes on to the switch below,
    // as it adds no further stack frames.
    if (depth_ >= kMaxDepth && (n->type == GUMBO_NODE_ELEMENT || n->type == GUMBO_NODE_TEMPLATE)) {
      flat_text(n);
      return;
    }
    ++depth_;
    // Undoes the increment on each way out of the function, so siblings start from the same depth.
    struct Leave {
      int& depth;
      ~Leave() { --depth; }
    } leave{depth_};
    switch (n->type) {
      case GUMBO_NODE_DOCUMENT:
        children(n->v.document.children);
        break;
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE:
        element(n->v.element);
        break;
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_CDATA:
      case GUMBO_NODE_WHITESPACE:
        text(n->v.text.text);
        break;
      case GUMBO_NODE_COMMENT:
        break;
    }
  }

 private:
  void children(const GumboVector& v) {
    for (unsigned i = 0; i < v.length; ++i) node(static_cast<const GumboNode*>(v.data[i]));
  }

  // The text below `n`, walked with an explicit stack, skipping what the writer drops anyway.
  void flat_text(const GumboNode* root) {
    std::vector<const GumboNode*> stack{root};
    // Stops early once the output is full, so a huge subtree is not walked for text that put()
    // would discard.
    while (!stack.empty() && !full()) {
      const GumboNode* n = stack.back();
      stack.pop_back();
      if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_CDATA || n->type == GUMBO_NODE_WHITESPACE) {
        text(n->v.text.text);
        continue;
      }
      if (n->type != GUMBO_NODE_ELEMENT && n->type != GUMBO_NODE_TEMPLATE) continue;
      if (skipped(n->v.element.tag)) continue;
      // A nested element still separates words.
      space_pending_ = true;
      const GumboVector& v = n->v.element.children;
      // Pushed last to first, because the stack pops the newest entry: children a, b, c are pushed
      // as c, b, a and read as a, b, c.
      for (unsigned i = v.length; i > 0; --i) stack.push_back(static_cast<const GumboNode*>(v.data[i - 1]));
    }
  }

  // Once this holds, node() and put() do nothing. newline() and raw <pre> text append without
  // asking, so out_ can end above the limit and convert() makes the final cut.
  bool full() const { return out_.size() >= options_.max_bytes; }

  // A writer for a part of this one's output, sharing its depth and limits.
  Writer sub_writer() const {
    // Line prefixes stay with the parent: the sub-writer's text is later passed through the
    // parent's put(), which adds them there.
    Writer sub(options_);
    sub.depth_ = depth_;
    sub.in_code_ = in_code_;
    sub.in_cell_ = in_cell_;
    return sub;
  }

  // Everything below `el` as one line of inline text.
  // Leading and trailing white space inside the element still separates it from its neighbours.
  std::string inline_text(const GumboElement& el) {
    Writer sub = sub_writer();
    sub.children(el.children);
    if (sub.leading_space_) space_pending_ = true;
    // Kept apart from space_pending_ because the element's own text is not written yet; setting
    // that flag now would put the space before the element. For "a<b> bold </b>b" the leading
    // space is owed at once and the trailing one after end_inline(), giving "a **bold** b".
    trailing_space_after_inline_ = sub.space_pending_;
    std::string s = sub.finish();
    // A line break would end a heading or a table row, so "a<br>b" inside one becomes "a b".
    for (char& c : s) {
      if (c == '\n') c = ' ';
    }
    return s;
  }

  void element(const GumboElement& el) {
    GumboTag tag = el.tag;
    if (skipped(tag)) return;
    if (int level = heading_level(tag)) {
      // Rendered before block() is called, so a heading without text leaves neither a marker nor a
      // blank line.
      std::string body = inline_text(el);
      if (body.empty()) return;
      block(2);
      emit(std::string(static_cast<std::size_t>(level), '#') + " " + body);
      block(2);
      return;
    }
    switch (tag) {
      case GUMBO_TAG_BR:
        if (!out_.empty()) newline();
        return;
      case GUMBO_TAG_HR:
        block(2);
        emit("---");
        block(2);
        return;
      case GUMBO_TAG_A: {
        std::string body = inline_text(el);
        std::string href = trim(attr(el, "href"));
        // The link vanishes but its white space still counts: "a<a> </a>b" gives "a b".
        if (body.empty()) return end_inline();
        // rfind() with position 0 matches only at the start of the string. Script links and links
        // within the page have no useful target in the output, so just their text is kept.
        if (href.empty() || href.rfind("javascript:", 0) == 0 || href[0] == '#') {
          emit_inline(body);
        } else {
          emit_inline("[" + body + "](" + href + ")");
        }
        return end_inline();
      }
      case GUMBO_TAG_IMG: {
        std::string src = trim(attr(el, "src"));
        if (src.empty()) return;
        emit_inline("![" + trim(attr(el, "alt")) + "](" + src + ")");
        return;
      }
      case GUMBO_TAG_B:
      case GUMBO_TAG_STRONG:
        wrap(el, "**");
        return;
      case GUMBO_TAG_I:
      case GUMBO_TAG_EM:
        wrap(el, "*");
        return;
      case GUMBO_TAG_DEL:
      case GUMBO_TAG_S:
      case GUMBO_TAG_STRIKE:
        wrap(el, "~~");
        return;
      case GUMBO_TAG_CODE:
        // The surrounding fence already marks the text as code, and backticks inside it would show
        // up literally.
        if (in_pre_) {
          children(el.children);
        } else {
          // in_code_ has to be set before inline_text(), since sub_writer() copies it and
          // put_escaped() then leaves the code unescaped. The old value is restored so that an
          // inner <code> does not end an outer one.
          bool was = in_code_;
          in_code_ = true;
          std::string body = inline_text(el);
          in_code_ = was;
          if (!body.empty()) emit_inline("`" + body + "`");
        }
        return;
      case GUMBO_TAG_PRE: {
        block(2);
        Writer sub = sub_writer();
        sub.in_pre_ = true;
        sub.children(el.children);
        // Reads out_ directly because finish() would trim the indentation of the first line. Only
        // newlines are removed at both ends, so the fences sit tight against the code.
        std::string body = sub.out_;
        while (!body.empty() && body.back() == '\n') body.pop_back();
        while (!body.empty() && body.front() == '\n') body.erase(body.begin());
        emit("```");
        newline();
        emit_raw_lines(body);
        newline();
        emit("```");
        block(2);
        return;
      }
      case GUMBO_TAG_BLOCKQUOTE:
        block(2);
        prefixes_.push_back("> ");
        children(el.children);
        // put() reads prefixes_ when it writes owed newlines, not when block() asks for them.
        // Popping before further text leaves the blank line after the quote without a marker: ">
        // q2\n\nafter".
        prefixes_.pop_back();
        block(2);
        return;
      case GUMBO_TAG_UL:
      case GUMBO_TAG_OL: {
        // An outermost list gets a blank line around it, a nested one only a new line, which keeps
        // it attached to its parent item.
        block(lists_.empty() ? 2 : 1);
        ListState state;
        state.ordered = tag == GUMBO_TAG_OL;
        if (state.ordered) {
          std::string_view start = attr(el, "start");
          // The copy gives strtol() the terminating null that a string_view does not promise.
          // Without a start value the list counts from 1.
          if (!start.empty()) state.next = std::strtol(std::string(start).c_str(), nullptr, 10);
        }
        lists_.push_back(state);
        children(el.children);
        lists_.pop_back();
        block(lists_.empty() ? 2 : 1);
        return;
      }
      case GUMBO_TAG_LI: {
        block(1);
        std::string marker = "- ";
        // Uses the number, then advances it: start="3" yields "3. " and "4. ". An item outside any
        // list falls back to the dash.
        if (!lists_.empty() && lists_.back().ordered) marker = std::to_string(lists_.back().next++) + ". ";
        // A nested list's items sit under the enclosing item's prefix.
        emit(marker);
        space_pending_ = false;
        // Pushed after the marker is emitted, so only the following lines are indented, by the
        // marker's width: two spaces for "- ", four for "10. ".
        prefixes_.push_back(std::string(marker.size(), ' '));
        // The marker already ends in a space. This keeps maybe_space() from adding another when
        // the item's text begins with white space.
        item_start_ = true;
        children(el.children);
        item_start_ = false;
        prefixes_.pop_back();
        block(1);
        return;
      }
      case GUMBO_TAG_TABLE:
        table(el);
        return;
      default:
        break;
    }
    if (paragraph_block(tag)) {
      block(2);
      children(el.children);
      block(2);
    } else if (line_block(tag)) {
      block(1);
      children(el.children);
      block(1);
    } else {
      children(el.children);
    }
  }

  void wrap(const GumboElement& el, const char* mark) {
    std::string body = inline_text(el);
    // An empty body writes no marks, since "****" would appear as text; end_inline() still keeps
    // the white space that was inside.
    if (!body.empty()) emit_inline(mark + body + mark);
    end_inline();
  }

  // Called after the element's text is out, turning the trailing space inline_text() found into an
  // ordinary owed space.
  void end_inline() {
    if (trailing_space_after_inline_) space_pending_ = true;
    trailing_space_after_inline_ = false;
  }

  // Appends rows in document order. It descends only into row groups, so rows of a table nested in
  // a cell are not taken for rows of this one.
  void collect_rows(const GumboElement& el, std::vector<const GumboElement*>& rows) {
    for (unsigned i = 0; i < el.children.length; ++i) {
      const auto* c = static_cast<const GumboNode*>(el.children.data[i]);
      if (c->type != GUMBO_NODE_ELEMENT) continue;
      const GumboElement& ce = c->v.element;
      if (ce.tag == GUMBO_TAG_TR) {
        rows.push_back(&ce);
      } else if (ce.tag == GUMBO_TAG_THEAD || ce.tag == GUMBO_TAG_TBODY || ce.tag == GUMBO_TAG_TFOOT) {
        collect_rows(ce, rows);
      }
    }
  }

  void table(const GumboElement& el) {
    std::vector<const GumboElement*> rows;
    collect_rows(el, rows);
    if (in_cell_) {
      // A table inside a cell cannot keep its rows; its cells become words of the outer cell.
      space_pending_ = true;
      for (const GumboElement* row : rows) {
        // Cell text is not escaped here, because the outer table escapes the whole cell once it is
        // complete.
        for (const GumboElement* cell : cells_of(*row)) {
          std::string body = inline_text(*cell);
          if (!body.empty()) emit_inline(body);
          space_pending_ = true;
        }
      }
      return;
    }
    block(2);
    bool first = true;
    for (const GumboElement* row : rows) {
      std::vector<std::string> cells;
      for (const GumboElement* cell : cells_of(*row)) {
        // Set before inline_text() so that the sub-writer inherits it and a table nested in this
        // cell takes the branch above.
        in_cell_ = true;
        std::string body = inline_text(*cell);
        in_cell_ = false;
        cells.push_back(escape_cell(body));
      }
      // A row without cells is skipped before `first` is looked at, so it cannot take the place of
      // the header.
      if (cells.empty()) continue;
      std::string line = "|";
      for (const auto& c : cells) line += " " + c + " |";
      if (!first) newline();
      emit(line);
      // The first row with cells serves as the header whether it holds <th> or <td>, because a
      // markdown table needs a separator line under its first row.
      if (first) {
        std::string sep = "|";
        for (std::size_t i = 0; i < cells.size(); ++i) sep += " --- |";
        newline();
        emit(sep);
        first = false;
      }
    }
    block(2);
  }

  // Takes only direct <td> and <th> children. The pointers refer to the Gumbo tree and own
  // nothing.
  static std::vector<const GumboElement*> cells_of(const GumboElement& row) {
    std::vector<const GumboElement*> cells;
    for (unsigned i = 0; i < row.children.length; ++i) {
      const auto* c = static_cast<const GumboNode*>(row.children.data[i]);
      if (c->type != GUMBO_NODE_ELEMENT) continue;
      if (c->v.element.tag != GUMBO_TAG_TD && c->v.element.tag != GUMBO_TAG_TH) continue;
      cells.push_back(&c->v.element);
    }
    return cells;
  }

  // A '|' inside a cell would end it: escape each one that is not escaped already (an odd run of
  // backslashes before it), so the text is escaped once however it was produced.
  static std::string escape_cell(const std::string& cell) {
    std::string out;
    out.reserve(cell.size());
    std::size_t backslashes = 0;
    for (char ch : cell) {
      // With one backslash before it the pipe in "a\|b" is already escaped and stays as is. In
      // "a\\|b" the two backslashes form a pair, so the pipe is bare and gets its own.
      if (ch == '|' && backslashes % 2 == 0) out += '\\';
      out += ch;
      backslashes = ch == '\\' ? backslashes + 1 : 0;
    }
    return out;
  }

  void text(const char* raw) {
    // in_pre_ is set only on the sub-writer made for a <pre>. Its text is copied verbatim here,
    // and the parent adds prefixes line by line afterwards.
    if (in_pre_) {
      out_ += raw;
      return;
    }
    std::string_view s(raw);
    for (char c : s) {
      if (is_space(c)) {
        // Noted only before the first visible character, so that inline_text() can hand the space
        // to the parent.
        if (!seen_text_) leading_space_ = true;
        space_pending_ = true;
        continue;
      }
      seen_text_ = true;
      maybe_space();
      put_escaped(c);
    }
  }

  // Only page text passes through here. Markers and text already rendered go straight to put(), so
  // they are not escaped a second time.
  void put_escaped(char c) {
    if (options_.commonmark && !in_code_) {
      switch (c) {
        case '\\': case '*': case '_': case '[': case ']': case '`': case '#': case '<': case '>': case '~': case '|':
          put('\\');
          break;
        default:
          break;
      }
    }
    put(c);
  }

  // A line holding just "> " or an item's indentation counts as its start, so no extra space
  // follows the prefix.
  bool at_line_start() const { return out_.empty() || out_.back() == '\n' || line_has_only_prefix_; }

  // Inline text already in markdown form.
  void emit_inline(const std::string& s) {
    maybe_space();
    for (char c : s) put(c);
  }

  // A collapsed run of white space between two pieces of the same line.
  void maybe_space() {
    // No space is written when a newline is owed, at a line start, or right after a list marker.
    // The debt is cleared either way.
    if (space_pending_ && pending_ == 0 && !at_line_start() && !item_start_) out_ += ' ';
    space_pending_ = false;
  }

  // Block-level text at the start of a line.
  void emit(const std::string& s) {
    space_pending_ = false;
    for (char c : s) put(c);
  }

  // Goes through newline() for each break so that code inside a quote or list item carries the
  // prefix on every line.
  void emit_raw_lines(const std::string& s) {
    for (char c : s) {
      if (c == '\n') {
        newline();
      } else {
        put(c);
      }
    }
  }

  // Breaks the line at once, unlike block(), and replaces any newlines still owed.
  void newline() {
    out_ += '\n';
    pending_ = 0;
    line_has_only_prefix_ = false;
    write_prefix();
  }

  void block(int n) {
    if (out_.empty()) return;
    // The larger request wins instead of the sum: the end of one paragraph and the start of the
    // next both ask for 2, and the result is still a single blank line. Nothing is owed while the
    // output is empty, which avoids leading blank lines.
    pending_ = std::max(pending_, n);
    space_pending_ = false;
    item_start_ = false;
  }

  void write_prefix() {
    for (const auto& p : prefixes_) out_ += p;
    line_has_only_prefix_ = !prefixes_.empty();
  }

  void put(char c) {
    if (full()) return;
    // block() records nothing on empty output, so the first line has to receive its prefix here.
    if (out_.empty() && !prefixes_.empty()) write_prefix();
    if (pending_ > 0 && !out_.empty()) {
      // Drop trailing blanks of the line that ends here.
      while (!out_.empty() && out_.back() == ' ') out_.pop_back();
      int n = pending_;
      pending_ = 0;
      // In a quote with n = 2 this writes a newline, ">", and another newline; write_prefix() then
      // adds "> ". Two quoted paragraphs thus read "> q1\n>\n> q2".
      for (int i = 0; i < n; ++i) {
        out_ += '\n';
        if (i + 1 < n) {
          // Keep a quote's marker on its blank lines, without the trailing blank.
          std::string p;
          for (const auto& q : prefixes_) p += q;
          while (!p.empty() && p.back() == ' ') p.pop_back();
          out_ += p;
        }
      }
      write_prefix();
    }
    pending_ = 0;
    out_ += c;
    // A blank after the prefix does not count as content, so the line is still treated as not
    // begun.
    if (c != ' ') line_has_only_prefix_ = false;
    item_start_ = false;
  }

  Options options_;
  std::string out_;
  // Newlines owed before the next character: 0 for none, 1 for a new line, 2 for a blank line
  // between blocks.
  int pending_ = 0;
  bool space_pending_ = false;
  bool line_has_only_prefix_ = false;
  bool item_start_ = false;
  bool in_pre_ = false;
  bool in_code_ = false;
  bool seen_text_ = false;
  bool leading_space_ = false;
  bool trailing_space_after_inline_ = false;
  bool in_cell_ = false;
  int depth_ = 0;
  // Prefixes of the open quotes and list items, outermost first, joined in that order on each new
  // line.
  std::vector<std::string> prefixes_;
  std::vector<ListState> lists_;
};

bool ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool tag_is(std::string_view name, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names) {
    if (n == name) return true;
  }
  return false;
}

// Elements that never hold children, or that the parser closes by itself when a sibling starts, do
// not deepen the tree the way an unclosed container does.
bool deepens(std::string_view name) {
  // The name must be in lower case already, as limit_nesting() builds it. In "<ul><li><ul><li>"
  // only the two lists count towards the limit.
  return !tag_is(name, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param",
                        "source", "track", "wbr", "li", "p", "td", "th", "tr", "dt", "dd", "option", "optgroup",
                        "thead", "tbody", "tfoot", "colgroup", "caption", "rb", "rt", "rp", "html", "head", "body"});
}

}  // namespace

std::string limit_nesting(std::string_view html, int max_depth) {
  std::string out;
  out.reserve(html.size());
  int depth = 0;
  // Counts start tags left out and not yet matched. End tags use up this count first, on the
  // assumption that the innermost container closes first. With max_depth 2, three nested <div>
  // elements lose the third start tag and the first end tag.
  int dropped = 0;
  std::size_t i = 0;
  const std::size_t n = html.size();
  // Finds `needle`, which must be in lower case, ignoring ASCII case in the page. Returns n when
  // there is no match, so callers copy the rest of the input.
  auto find_ci = [&](std::size_t from, std::string_view needle) {
    for (std::size_t k = from; k + needle.size() <= n; ++k) {
      std::size_t m = 0;
      while (m < needle.size() && ascii_lower(html[k + m]) == needle[m]) ++m;
      if (m == needle.size()) return k;
    }
    return n;
  };
  while (i < n) {
    std::size_t lt = html.find('<', i);
    if (lt == std::string_view::npos) lt = n;
    out.append(html.substr(i, lt - i));
    i = lt;
    if (i >= n) break;
    // Copied whole so that tags inside a comment are not counted. A comment without an end runs to
    // the end of the input.
    if (html.substr(i, 4) == "<!--") {
      std::size_t end = html.find("-->", i + 4);
      end = end == std::string_view::npos ? n : end + 3;
      out.append(html.substr(i, end - i));
      i = end;
      continue;
    }
    bool closing = i + 1 < n && html[i + 1] == '/';
    std::size_t name_start = i + (closing ? 2 : 1);
    // Not a tag, as in "a < b" or a doctype: the bracket is copied and the scan moves on by one
    // character, so it always makes progress.
    if (name_start >= n || !ascii_alpha(html[name_start])) {
      out += '<';
      ++i;
      continue;
    }
    std::size_t name_end = name_start;
    std::string name;
    while (name_end < n && html[name_end] != '>' && html[name_end] != '/' && !is_space(html[name_end])) {
      name += ascii_lower(html[name_end]);
      ++name_end;
    }
    std::size_t end = name_end;
    char quote = 0;
    // A '>' inside a quoted value, as in title="a>b", does not end the tag. An unfinished tag
    // extends to the end of the input.
    while (end < n && (quote || html[end] != '>')) {
      if (quote) {
        if (html[end] == quote) quote = 0;
      } else if (html[end] == '"' || html[end] == '\'') {
        quote = html[end];
      }
      ++end;
    }
    // Must be read before `end` moves past the '>'.
    bool self_closing = end > name_end && html[end - 1] == '/';
    end = end < n ? end + 1 : n;
    bool keep = true;
    if (deepens(name) && !self_closing) {
      if (closing) {
        if (dropped > 0) {
          --dropped;
          keep = false;
        } else if (depth > 0) {
          --depth;
        }
      } else if (depth >= max_depth) {
        ++dropped;
        keep = false;
      } else {
        ++depth;
      }
    }
    if (keep) out.append(html.substr(i, end - i));
    i = end;
    // The content of these elements is text, so a "<div>" in a script string must not be counted.
    // The copy stops before the end tag, which the next round handles like any other.
    if (!closing && keep && tag_is(name, {"script", "style", "textarea", "title", "xmp", "noscript"})) {
      std::size_t close = find_ci(i, "</" + name);
      out.append(html.substr(i, close - i));
      i = close;
    }
  }
  return out;
}

namespace {

// The output limit may fall inside a multi-byte character: end before it.
std::string cut_at_character(std::string s, std::size_t max_bytes) {
  // A string of exactly max_bytes is still checked, because put() may have stopped in the middle
  // of a character.
  if (s.size() < max_bytes) return s;
  s.resize(max_bytes);
  std::size_t lead = s.size();
  while (lead > 0 && (static_cast<unsigned char>(s[lead - 1]) & 0xC0) == 0x80) --lead;
  if (lead == 0) return s;
  --lead;
  auto b = static_cast<unsigned char>(s[lead]);
  std::size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
  // The lead byte tells how long the character should be. With 101 bytes ending in a lone 0xC3,
  // the lead is at 100 and needs 2 bytes; 102 exceeds 101, so the string shrinks to 100.
  if (lead + length > s.size()) s.resize(lead);
  return s;
}

}  // namespace

tl::expected<std::string, std::string> convert(std::string_view html, Options options) {
  GumboOptions gumbo_options = kGumboDefaultOptions;
  // The parser's error list keeps a copy of the open-element stack per error; nobody reads it.
  gumbo_options.max_errors = 0;
  // Needs a name that lives until the walk ends, as Gumbo's tree keeps pointers into the buffer it
  // parsed.
  const std::string limited = limit_nesting(html, kMaxParsedDepth);
  std::unique_ptr<GumboOutput, void (*)(GumboOutput*)> output(
      gumbo_parse_with_options(&gumbo_options, limited.data(), limited.size()),
      [](GumboOutput* o) { gumbo_destroy_output(&kGumboDefaultOptions, o); });
  if (!output || !output->document) return tl::unexpected(std::string("html should be parsed"));
  Writer writer(options);
  writer.node(output->document);
  // Trimming comes before the cut, and the cut only ever shortens the text.
  return cut_at_character(writer.finish(), options.max_bytes);
}

}  // namespace xhtml_markdown
