#pragma once
// HTML to markdown for text meant for a language model: headings, paragraphs, lists, links, images,
// emphasis, code, quotes and tables become their markdown forms; scripts, styles, forms and the
// document head are dropped; runs of white space outside <pre> become one space.
//
//   auto md = xhtml_markdown::convert("<h1>Hi</h1><p>a <b>b</b></p>");  // "# Hi\n\na **b**"
//
// Plain mode (the default) writes text as it is. CommonMark mode escapes the characters that would
// otherwise start markdown syntax, so the output renders back to the same text.
#include <cstddef>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

namespace xhtml_markdown {

struct Options {
  bool commonmark = false;
  // The most markdown one page produces; the walk stops there.
  std::size_t max_bytes = std::size_t{1} << 20;
};

// The parser's cost grows with the square of the nesting depth of some shapes (unclosed formatting
// elements, lists, tables, nested containers), so start tags beyond `max_depth` open containers are
// left out, with their end tags, before parsing. Text is never dropped. The scan knows just enough
// HTML to find tags: comments, quoted attribute values and the raw text of scripts and styles.
std::string limit_nesting(std::string_view html, int max_depth);

// Fails only when the parser gives no document (its error text).
tl::expected<std::string, std::string> convert(std::string_view html, Options options = {});

}  // namespace xhtml_markdown
