#pragma once
// HTML to markdown for text meant for a language model: headings, paragraphs, lists, links, images,
// emphasis, code, quotes and tables become their markdown forms; scripts, styles, forms and the
// document head are dropped; runs of white space outside <pre> become one space.
//
//   auto md = xhtml_markdown::convert("<h1>Hi</h1><p>a <b>b</b></p>");  // "# Hi\n\na **b**"
//
// Plain mode (the default) writes text as it is. CommonMark mode escapes the characters that would
// otherwise start markdown syntax, so the output renders back to the same text.
#include <string>
#include <string_view>

#include <tl/expected.hpp>

namespace xhtml_markdown {

struct Options {
  bool commonmark = false;
};

// Fails only when the parser gives no document (its error text).
tl::expected<std::string, std::string> convert(std::string_view html, Options options = {});

}  // namespace xhtml_markdown
