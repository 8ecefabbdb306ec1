#pragma once
// Inputs that make careless markdown parsers slow (quadratic) or deep (recursion): the tests run
// them for balance and crashes, the benchmark times them at one and two times their size.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <string>
#include <vector>

namespace xcommonmark::hostile {

struct Shape {
  const char* name;
  std::string (*make)(std::size_t scale);
};

inline std::string repeat(std::string_view s, std::size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += s;
  return out;
}

// The ten kinds of block a chat-style reply is made of (chat_text), each ending in a blank line.
inline constexpr const char* kChatBlocks[] = {
      "## Getting started\n\n",
      "Sure! Here is a **quick overview** of how the *configuration* works, with `config.toml` as the "
      "entry point. See [the guide](https://example.com/guide \"Guide\") for details, or ~~the old notes~~.\n\n",
      "The cost grows as $O(n \\log n)$ when the input is sorted, and the constant stays small: "
      "don't worry about it -- it's fine... \"mostly\".\n\n",
      "1. Install the package\n2. Run `make build` in the root\n3. Check the output:\n   - no warnings\n"
      "   - the tests pass\n\n",
      "- [x] parse the input\n- [ ] write the renderer\n- [ ] ship it\n\n",
      "```python\ndef greet(name: str) -> str:\n    return f\"Hello, {name}!\"\n\nprint(greet(\"world\"))\n```\n\n",
      "| Option | Default | Meaning |\n|:-------|:-------:|--------:|\n| `verbose` | false | prints more |\n"
      "| `jobs` | 4 | parallel builds |\n| `cache` | on | reuses results |\n\n",
      "> **Note:** the cache lives in `~/.cache/app`; remove it\n> when something looks stale.\n\n",
      "Line one of a paragraph that goes on for a while, with an autolink <https://example.org/x> and\n"
      "a second line that ends with a hard break  \nand a third line with _underscores_ and ***both***.\n\n",
      "* Nested item with a [reference link][ref]\n  continued lazily\n\n  and a second paragraph.\n"
      "* Another item &amp; an entity &copy; 2024\n\n[ref]: https://example.com/ref\n\n",
};

// A chat-style reply: prose with emphasis, code, links and math, lists, tasks, fences, tables and
// quotes; deterministic, `bytes` long at least, cut after a block.
inline std::string chat_text(std::size_t bytes) {
  const auto& kBlocks = kChatBlocks;
  std::string out;
  out.reserve(bytes + 1024);
  std::uint32_t seed = 12345;
  while (out.size() < bytes) {
    seed = seed * 1103515245u + 12345u;
    out += kBlocks[(seed >> 16) % std::size(kBlocks)];
  }
  return out;
}

inline std::string nested_quotes(std::size_t k) { return repeat(">", 50000 * k) + " a\n" + repeat("b\n", 10); }
inline std::string list_markers(std::size_t k) { return repeat("- ", 10000 * k) + "a\n"; }
inline std::string nested_emphasis(std::size_t k) {
  std::string out;
  std::size_t n = 10000 * k;
  for (std::size_t i = 0; i < n; ++i) out += i % 2 ? "_a " : "*a ";
  for (std::size_t i = n; i-- > 0;) out += i % 2 ? " a_" : " a*";
  return out + "\n";
}
inline std::string nested_links(std::size_t k) { return repeat("[", 10000 * k) + "a" + repeat("](u)", 10000 * k) + "\n"; }
inline std::string nested_images(std::size_t k) {
  return repeat("![", 10000 * k) + "a" + repeat("](u)", 10000 * k) + "\n";
}
inline std::string open_brackets(std::size_t k) { return repeat("[", 100000 * k) + "a\n"; }
inline std::string stars(std::size_t k) { return repeat("*a", 100000 * k) + "\n"; }
// Runs of every length from 1 up, none closed: 2,000 runs at scale 1, and twice the bytes (about
// 1.41 times the runs) at scale 2.
inline std::string backtick_runs(std::size_t k) {
  std::string out;
  std::size_t runs = k == 1 ? 2000 : static_cast<std::size_t>(2000 * std::sqrt(static_cast<double>(k)));
  for (std::size_t i = 1; i <= runs; ++i) out += std::string(i, '`') + "a";
  return out + "\n";
}
inline std::string wide_table(std::size_t k) {
  std::string out = "|" + repeat(" h |", 21) + "\n|" + repeat("---|", 21) + "\n";
  out += repeat("|" + repeat(" c |", 21) + "\n", 5000 * k);
  return out;
}
inline std::string chat_10mb(std::size_t k) { return chat_text(10 * 1000 * 1000 * k); }

inline const std::vector<Shape>& shapes() {
  static const std::vector<Shape> all = {
      {"50,000 nested quotes", nested_quotes},
      {"'- ' x 10,000 on one line", list_markers},
      {"10,000 nested emphasis", nested_emphasis},
      {"10,000 nested links", nested_links},
      {"10,000 nested images", nested_images},
      {"100,000 '['", open_brackets},
      {"100,000 '*'", stars},
      {"2,000 backtick runs", backtick_runs},
      {"5,000 x 21 table", wide_table},
      {"10 MB of chat text", chat_10mb},
  };
  return all;
}

// Shapes made to a size in bytes, whose work must grow with that size and no faster: the tests
// count the parser's steps and events at two sizes, the benchmark times them at 10 KB, 100 KB and
// 1 MB.
struct SizedShape {
  const char* name;
  std::string (*make)(std::size_t bytes);
};

// Openers, then as many closers, each followed by a closer of another kind.
inline std::string openers_then_closers(std::string_view opener, std::string_view closer, std::size_t bytes) {
  const std::size_t k = bytes / (opener.size() + closer.size());
  return repeat(opener, k) + repeat(closer, k) + "\n";
}
// A head of `columns` cells over one-cell rows, up to `bytes`.
inline std::string wide_head_short_rows(std::size_t columns, std::size_t bytes) {
  std::string out = repeat("|a", columns) + "|\n" + repeat("|-", columns) + "|\n";
  if (out.size() < bytes) out += repeat("|a\n", (bytes - out.size()) / 3);
  return out;
}

inline const std::vector<SizedShape>& sized_shapes() {
  static const std::vector<SizedShape> all = {
      {"'*a ' then 'a*_ '", [](std::size_t b) { return openers_then_closers("*a ", "a*_ ", b); }},
      {"'_a ' then 'a_* '", [](std::size_t b) { return openers_then_closers("_a ", "a_* ", b); }},
      {"'~a ' then 'a~_ '", [](std::size_t b) { return openers_then_closers("~a ", "a~_ ", b); }},
      {"'**a ' then 'a**_ '", [](std::size_t b) { return openers_then_closers("**a ", "a**_ ", b); }},
      {"200-cell head, 1-cell rows", [](std::size_t b) { return wide_head_short_rows(200, b); }},
      {"bytes/100-cell head, 1-cell rows", [](std::size_t b) { return wide_head_short_rows(b / 100, b); }},
      // Lines that a lone CR ends: no line feed anywhere for a line's search to stop at.
      {"lines of words ending in CRs", [](std::size_t b) { return repeat("some words\r", b / 11 + 1); }},
      {"list items ending in CRs", [](std::size_t b) { return repeat("- item\r", b / 7 + 1); }},
      // A definition list that each term reopens after a blank line.
      {"terms and definitions after blank lines", [](std::size_t b) { return repeat("Term\n\n: definition\n\n", b / 20 + 1); }},
  };
  return all;
}

}  // namespace xcommonmark::hostile
