#pragma once
// Scanners for the constructs that both passes read: link labels, destinations and titles,
// reference definitions, HTML tags, autolinks and table rows. Each returns the offset just past
// what it read, or 0 when the text there is not that construct.
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace xcommonmark::detail {

// Where a search for a terminator once failed: searching again from a later start must fail
// too, so it is not repeated (which would make hostile input quadratic).
struct ScanMemo {
  static constexpr std::size_t kNever = static_cast<std::size_t>(-1);
  std::size_t comment = kNever, instruction = kNever, cdata = kNever, declaration = kNever;
  std::size_t double_quote = kNever, single_quote = kNever, paren_title = kNever;
  void clear() { *this = ScanMemo{}; }
};

// s[i] == '['. The end just past ']' of a label of at most 999 characters, not blank, with no
// unescaped bracket inside. With `ran_out`: whether a 0 came from reaching the end of `s` (a longer
// text might still close the label there).
std::size_t scan_link_label(std::string_view s, std::size_t i, bool* ran_out = nullptr);

// A destination at s[i]: <...> or a run without spaces or controls whose parentheses balance.
// `start`/`end` bound its text (without the angle brackets). May be empty only in <> form.
// With `ran_out`: whether a 0 came from reaching the end of `s`.
std::size_t scan_link_destination(std::string_view s, std::size_t i, std::size_t& start, std::size_t& end,
                                  bool* ran_out = nullptr);

// A title at s[i] in "", '' or (); `start`/`end` bound its text.
std::size_t scan_link_title(std::string_view s, std::size_t i, std::size_t& start, std::size_t& end, ScanMemo& memo);

// Spaces and tabs, then at most one line ending, then spaces and tabs.
std::size_t skip_space_one_line(std::string_view s, std::size_t i, bool* had_line_end = nullptr);

struct LinkReferenceDefinition {
  std::string_view label, destination, title;
};
// s[i] == '['. The end of the definition's last line (past its line ending).
std::size_t scan_link_reference_definition(std::string_view s, std::size_t i, LinkReferenceDefinition& out,
                                           ScanMemo& memo);

// s[i] == '<': an open tag, closing tag, comment, processing instruction, declaration or CDATA
// section (only the first two when `tags_only`).
std::size_t scan_html_tag(std::string_view s, std::size_t i, ScanMemo& memo, bool tags_only = false,
                          bool* ran_out = nullptr);

// s[i] == '<': an autolink; `email` tells which kind.
std::size_t scan_autolink(std::string_view s, std::size_t i, bool& email, bool* ran_out = nullptr);

// The cells of a table row text[from..to): each the trimmed content between unescaped pipes,
// after dropping a leading and a trailing pipe.
void split_table_row(std::string_view text, std::size_t from, std::size_t to,
                     std::vector<std::pair<std::size_t, std::size_t>>& cells);

}  // namespace xcommonmark::detail
