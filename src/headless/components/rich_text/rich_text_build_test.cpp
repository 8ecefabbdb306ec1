// What one build of a rich text makes of converted markdown, seen through a component set whose
// nodes write themselves out: which nodes open where, which texts share a span and in which style,
// the span layouts' ranges, the links, the code text a block's renderer receives, and the builder's
// edges (a missing renderer, unbalanced nodes, hostile nesting).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless/components/rich_text/rich_text.h"
#include "headless/components/rich_text/xmarkdown/markdown.h"
#include "xlog/test_capture.h"
#include "zazi/app/test_app.h"
#include "zazi/elements/span.h"

namespace headless {
namespace {

// A leaf that carries the outline of what it stands for.
struct OutlineElement {
  using RequestLayoutState = std::monostate;
  using PrepaintState = std::monostate;
  // The whole subtree as text: into_element has already folded the children's outlines into it, so
  // a parent only has to copy this string.
  std::string text;
  std::optional<zazi::ElementId> id() const { return std::nullopt; }
  std::pair<zazi::LayoutId, std::monostate> request_layout(const std::optional<zazi::UniqueElementId>&,
                                                           zazi::Window& window, zazi::App&) {
    // A default style and no child layouts are enough for an element whose text is the only thing
    // compared; prepaint and paint do nothing either.
    return {window.request_layout(zazi::style_default(), {}), {}};
  }
  std::monostate prepaint(const std::optional<zazi::UniqueElementId>&, geometry::Bounds<geometry::Pixels>,
                          std::monostate&, zazi::Window&, zazi::App&) {
    return {};
  }
  void paint(const std::optional<zazi::UniqueElementId>&, geometry::Bounds<geometry::Pixels>, std::monostate&,
             std::monostate&, zazi::Window&, zazi::App&) {}
};

// A span as its text, each styled run marked by its style: _emphasis_, *strong*, ~strike~,
// @link@, `code`.
std::string span_outline(const zazi::Span& span) {
  // Text is copied run by run, so bytes that no run covers are left out of the outline and a run
  // list that is too short shows up as a mismatch. A span without runs gives just the two quotes.
  std::string out = "\"";
  std::size_t at = 0;
  const std::string text = span.text.str();
  for (const zazi::SpanStyleRun& run : span.runs.value_or(std::vector<zazi::SpanStyleRun>{})) {
    std::string mark;
    if (run.span_style) {
      const zazi::SpanStyle& s = *run.span_style;
      // The order of these checks fixes the order of the marks. A run that is both italic and bold
      // gets the mark "_*" and prints as _*x*_, because the closing mark is the opening one
      // reversed.
      if (s.font_style) mark += "_";
      if (s.font_weight) mark += "*";
      if (s.strikethrough) mark += "~";
      if (s.color) mark += "@";
      if (s.background_color) mark += "`";
    }
    out += mark + text.substr(at, run.len) + std::string(mark.rbegin(), mark.rend());
    // Run lengths count bytes, as substr does on a std::string. A curly quote takes three bytes in
    // UTF-8, so a run ending inside one would split it.
    at += run.len;
  }
  return out + "\"";
}

// The component set that build_rich_text and RichTextComponentBuilder are instantiated with. They
// need the Node type and the three static functions; here a node collects strings in place of real
// child elements.
struct Outlines {
  struct Node {
    Node(std::string k) : kind(std::move(k)) {}
    std::string kind;
    std::vector<std::string> children;
  };
  // Spans and finished nodes arrive type-erased and are told apart by downcast. A child of some
  // other type adds nothing to the outline.
  static void push_child(Node& node, zazi::AnyElement child) {
    if (const auto* span = child.downcast<zazi::Span>()) node.children.push_back(span_outline(*span));
    else if (const auto* outline = child.downcast<OutlineElement>()) node.children.push_back(outline->text);
  }
  // Turns a node into a leaf holding "kind(child child)", or the bare kind when there are no
  // children. A parent receives this finished text through push_child, so the outline grows from
  // the innermost node outwards.
  static zazi::AnyElement into_element(Node node) {
    std::string text = node.kind;
    if (!node.children.empty()) {
      text += "(";
      for (std::size_t i = 0; i < node.children.size(); ++i) text += (i ? " " : "") + node.children[i];
      text += ")";
    }
    return zazi::into_element(OutlineElement{std::move(text)});
  }
  // Records that the refinement was reached without running the callback. The mark goes on the
  // kind, so it stands before the parenthesis, as in root+style(...).
  static void refine_style(Node& node, const RichTextStyleCallback&) { node.kind += "+style"; }
};

using Node = Outlines::Node;

// Fills a renderer slot from a lambda. The slot is a shared pointer to a callable, so the callable
// type is read from the slot and the lambda must fit its signature. A null slot means there is no
// renderer, which the tests below use.
template <class Slot, class F>
void set(Slot& slot, F f) {
  using Function = typename Slot::element_type;
  slot = std::make_shared<const Function>(Function(std::move(f)));
}

// Renderers whose nodes write the arguments they were given into their kind, so a wrong tag
// reaching a renderer changes the outline.
RichTextRenderers<Node> outline_renderers() {
  RichTextRenderers<Node> r;
  set(r.root, [](zazi::App&) { return Node{"root"}; });
  set(r.paragraph, [](zazi::App&) { return Node{"p"}; });
  set(r.heading, [](std::uint8_t level, zazi::App&) { return Node{"h" + std::to_string(level)}; });
  set(r.blockquote, [](zazi::App&) { return Node{"quote"}; });
  set(r.list, [](const ListTag& tag, zazi::App&) {
    // A numbered list shows its first number, an unnumbered one its nesting level: "1. b" gives
    // ol1 even when nested, and an outermost "- a" gives ul0.
    return Node{tag.start_ix ? "ol" + std::to_string(*tag.start_ix) : "ul" + std::to_string(tag.list_level)};
  });
  set(r.list_item, [](zazi::App&) { return Node{"li"}; });
  set(r.code_block, [](SharedString code, const CodeBlockTag& tag, zazi::App&) {
    // The dash stands for an absent syntax name. A fence with nothing after it has a name that is
    // present but empty, so the empty block's outline is code[|] and not code[-|].
    return Node{"code[" + tag.syntax_name.value_or(SharedString("-")).str() + "|" + code.str() + "]"};
  });
  set(r.table, [](const TableTag& tag, zazi::App&) { return Node{"table" + std::to_string(tag.column_alignments.size())}; });
  set(r.table_head, [](zazi::App&) { return Node{"head"}; });
  set(r.table_row, [](const TableRowTag& row, const TableTag&, zazi::App&) {
    // The index counts from the first row below the head, so the row after the head is row0.
    return Node{"row" + std::to_string(row.row_ix)};
  });
  set(r.table_cell, [](const TableCellTag& cell, const TableTag& table, zazi::App&) {
    // The number after the slash is the column count of the table passed along with the cell;
    // cell1/2 is the second cell of a two-column table.
    return Node{"cell" + std::to_string(cell.column_ix) + "/" + std::to_string(table.column_alignments.size())};
  });
  set(r.div, [](const DivTag&, zazi::App&) { return Node{"div"}; });
  set(r.image, [](const ImageTag& tag, zazi::App&) { return Node{"img[" + tag.url.str() + "]"}; });
  set(r.embed, [](const EmbedTag& tag, zazi::App&) { return Node{"embed[" + tag.url.str() + "]"}; });
  set(r.rule, [](zazi::App&) { return Node{"rule"}; });
  // Wraps a function that sets one field into a renderer that accepts whatever arguments its slot
  // passes, so the same helper serves the link slot and the plain ones. Each style sets a
  // different field, which is what lets span_outline tell them apart.
  auto style = [](auto mark) {
    return [mark](auto&&...) {
      zazi::TextStyleRefinement t;
      mark(t);
      return t;
    };
  };
  set(r.emphasis, style([](zazi::TextStyleRefinement& t) { t.font_style = zazi::FontStyle::Italic; }));
  set(r.strong, style([](zazi::TextStyleRefinement& t) { t.font_weight = zazi::FontWeight{700}; }));
  set(r.strikethrough, style([](zazi::TextStyleRefinement& t) { t.strikethrough = zazi::StrikethroughStyle{}; }));
  set(r.link, style([](zazi::TextStyleRefinement& t) { t.color = zazi::Hsla{0.6f, 1, 0.5f, 1}; }));
  set(r.code, style([](zazi::TextStyleRefinement& t) { t.background_color = zazi::Hsla{0, 0, 0.9f, 1}; }));
  return r;
}

// What a test keeps of a build: the outline as a string of its own, not the element, and the
// layout.
struct Built {
  std::string outline;
  RichTextLayout layout;
};

// Takes markdown through the parser, a fresh state and the builder. The style has to be put into
// the state before the state moves into the shared cell that the builder reads.
Built build(zazi::App& app, std::string_view markdown, const RichTextRenderers<Node>& renderers = outline_renderers(),
            RichTextStyleCallback style = nullptr) {
  RichTextState state = new_rich_text_state(app, SharedString(markdown), markdown_to_rich_text(markdown));
  state.style = std::move(style);
  auto cell = std::make_shared<xstd::RefCell<RichTextState>>(std::move(state));
  auto [element, layout] = build_rich_text<Outlines>(cell, renderers, app);
  const auto* outline = element.downcast<OutlineElement>();
  // A question mark means that the returned element was not an OutlineElement.
  return {outline ? outline->text : std::string("?"), std::move(layout)};
}

// The range of each span layout in order, separated by spaces; no layouts give an empty string.
std::string ranges(const RichTextLayout& layout) {
  std::string out;
  for (const RichTextSpanLayout& s : *layout.rich_text_span_layouts) out += (out.empty() ? "" : " ") + debug_string(s.rich_text_range);
  return out;
}

struct BuildCase {
  const char* name;
  const char* markdown;
  const char* outline;
  const char* span_ranges;
};

// A position is a pair: byte offset in the markdown, then byte offset in the rendered text. In "#
// Title\n\nbody", Title covers source bytes 2 to 7 and rendered bytes 0 to 5. The body starts at
// source byte 9 but rendered byte 6, since the break between the two blocks counts as one rendered
// byte. Table cells and list items follow each other without such a gap.
const BuildCase kBuilds[] = {
    {"two lines joined by a soft break are one span over both and the break", "one\ntwo", R"(root(p("one
two")))",
     "(0, 0)..(7, 7)"},
    {"emphasis and strong are style runs of the paragraph's one span", "a *b* **c** ~~d~~ e", R"(root(p("a _b_ *c* ~d~ e")))",
     "(0, 0)..(19, 9)"},
    {"inline code shows once, styled, between the texts around it", "x `yz` w", R"(root(p("x `yz` w")))",
     "(0, 0)..(8, 6)"},
    {"a hard break is a line feed inside the span", "a  \nb", "root(p(\"a\nb\"))", "(0, 0)..(5, 3)"},
    {"entities and typographic punctuation are shown as the parser gives them", "a &amp; \"b\"",
     R"(root(p("a & “b”")))", "(0, 0)..(11, 11)"},
    {"a heading and a paragraph: two spans in order", "# Title\n\nbody", R"(root(h1("Title") p("body")))",
     "(2, 0)..(7, 5) (9, 6)..(13, 10)"},
    {"a fenced block's renderer gets the code without the line feed before the fence",
     "```rust\nfn main() {}\n```\n", "root(code[rust|fn main() {}])", "(8, 0)..(21, 13)"},
    {"an empty block gets empty code and no span layout", "```\n```\n", "root(code[|])", ""},
    {"an open fence mid-stream keeps its last character", "```py\nx = 1", "root(code[py|x = 1])", "(6, 0)..(11, 5)"},
    {"rows and cells get the table they stand in; a cell's end takes no position", "| a | b |\n|---|---|\n| c | d |\n",
     R"(root(table2(head(cell0/2("a") cell1/2("b")) row0(cell0/2("c") cell1/2("d")))))",
     "(2, 0)..(3, 1) (6, 1)..(7, 2) (22, 2)..(23, 3) (26, 3)..(27, 4)"},
    {"a nested list inside an item", "- a\n  1. b\n- c", R"(root(ul0(li("a" ol1(li("b"))) li("c"))))",
     "(2, 0)..(3, 1) (9, 1)..(10, 2) (13, 3)..(14, 4)"},
    {"a quote holds its paragraphs", "> a\n>\n> b", R"(root(quote(p("a") p("b"))))", "(2, 0)..(3, 1) (8, 2)..(9, 3)"},
    {"a rule is a leaf between blocks", "a\n\n***\n\nb", R"(root(p("a") rule p("b")))", "(0, 0)..(1, 1) (8, 3)..(9, 4)"},
    {"an image opens a node of its own inside the paragraph", "x ![alt](pic.png) y",
     R"(root(p("x " img[pic.png] " y")))", "(0, 0)..(2, 2) (17, 2)..(19, 4)"},
    {"an html block opens a div; its text nodes are empty paragraphs", "<div>a <b>b</b></div>\n", "root(div(p p))",
     ""},
};

class RichTextBuild : public ::testing::TestWithParam<BuildCase> {};

TEST_P(RichTextBuild, NodesSpansAndRanges) {
  const BuildCase& c = GetParam();
  zazi::TestApp t;
  t.update([&](zazi::App& app) {
    const Built b = build(app, c.markdown);
    EXPECT_EQ(b.outline, c.outline);
    EXPECT_EQ(ranges(b.layout), c.span_ranges);
    zazi::element_arena_clear();
  });
}

// Cases are named by index because gtest parameter names may hold only letters, digits and
// underscores. Inserting a row shifts the names of the rows after it.
INSTANTIATE_TEST_SUITE_P(Cases, RichTextBuild, ::testing::ValuesIn(kBuilds),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(RichTextBuildLinks, ALinkCarriesItsSourceRangeOnlyWithALinkRenderer) {
  zazi::TestApp t;
  t.update([&](zazi::App& app) {
    const std::string md = "see [the site](https://a.b/) or https://c.d now";
    Built b = build(app, md);
    EXPECT_EQ(b.outline, R"(root(p("see @the site@ or @https://c.d@ now")))");
    // Stops before the indexing below if the count is wrong. ASSERT returns from the enclosing
    // lambda only, which therefore has to return void.
    ASSERT_EQ(b.layout.span_links->size(), 2u);
    // Link ranges are markdown offsets, not rendered ones: "the site" starts after "see [" at byte
    // 5 and ends at 13, while in the rendered text it covers 4 to 12.
    EXPECT_EQ((*b.layout.span_links)[0], (zazi::SpanLink{SharedString("https://a.b/"), {5, 13}}));
    EXPECT_EQ((*b.layout.span_links)[1], (zazi::SpanLink{SharedString("https://c.d"), {32, 43}}));

    RichTextRenderers<Node> without = outline_renderers();
    without.link = nullptr;
    b = build(app, md, without);
    EXPECT_EQ(b.outline, R"(root(p("see the site or https://c.d now")))");
    EXPECT_TRUE(b.layout.span_links->empty()) << "a link that is not drawn as one cannot be clicked";
    zazi::element_arena_clear();
  });
}

TEST(RichTextBuildRenderers, AMissingRendererSkipsItsNodeButKeepsWhatItHolds) {
  zazi::TestApp t;
  t.update([&](zazi::App& app) {
    RichTextRenderers<Node> r = outline_renderers();
    r.paragraph = nullptr;
    r.heading = nullptr;
    r.code = nullptr;
    // The three texts land directly in root yet stay separate spans, since the end of a block
    // still ends its span. "b " keeps the space that stood before the dropped code.
    EXPECT_EQ(build(app, "# h\n\na\n\nb `c`", r).outline, R"(root("h" "a" "b "))")
        << "texts go into the enclosing node, inline code without its renderer is left out";
    r = outline_renderers();
    r.code_block = nullptr;
    // Unlike a paragraph's text, a block's code reaches the outline only as its renderer's
    // argument, so without the renderer it disappears with the node.
    EXPECT_EQ(build(app, "a\n\n```\nx\n```\n\nb", r).outline, R"(root(p("a") p("b")))");
    zazi::element_arena_clear();
  });
}

TEST(RichTextBuildRenderers, TheStyleCallbackRefinesTheRootOnly) {
  zazi::TestApp t;
  t.update([&](zazi::App& app) {
    // The callback does nothing; it only has to be non-null for the refinement to happen.
    auto style = std::make_shared<const std::function<void(zazi::StyleRefinement&)>>([](zazi::StyleRefinement&) {});
    EXPECT_EQ(build(app, "a", outline_renderers(), style).outline, R"(root+style(p("a")))");
    zazi::element_arena_clear();
  });
}

TEST(RichTextBuildNesting, DeepQuotesAndDivsNestNoDeeperThanTheLimitAndLoseNoText) {
  zazi::TestApp t;
  t.update([&](zazi::App& app) {
    // The greatest number of parentheses open at once, which is the nesting of nodes that have
    // children. It relies on the texts used here containing no parentheses.
    auto depth_of = [](const std::string& outline) {
      std::size_t depth = 0, most = 0;
      for (char c : outline) {
        if (c == '(') most = std::max(most, ++depth);
        if (c == ')') --depth;
      }
      return most;
    };
    const Built quotes = build(app, std::string(300, '>') + " deep");
    // Root and the paragraph write parentheses too, so the count covers more than the quotes.
    EXPECT_LE(depth_of(quotes.outline), kMaxRichTextNodeDepth + 2);
    // The 300 markers go past the limit, and the text inside them must still come out as a span of
    // its own.
    EXPECT_NE(quotes.outline.find("\"deep\""), std::string::npos);
    std::string html;
    for (int i = 0; i < 300; ++i) html += "<div>";
    html += "x";
    const Built divs = build(app, html);
    // Only the depth is compared, because text inside an html block shows up as an empty
    // paragraph, as in the div case of kBuilds.
    EXPECT_LE(depth_of(divs.outline), kMaxRichTextNodeDepth + 2);
    zazi::element_arena_clear();
  });
}

TEST(RichTextComponentBuilder, BuildFinishesTheOpenSpanAndWarnsOfUnclosedNodes) {
  zazi::TestApp t;
  t.update([&](zazi::App&) {
    // Has to exist before build runs, since that is when the warning is logged.
    xlog::testing::LogCapture log("warn");
    RichTextComponentBuilder<Outlines> b(Node{"root"}, SharedString("ab"), {}, {});
    // Never popped, so root and p are both open when build is called; that is the 2 in the
    // warning, and root is missing from the outline.
    b.push_node(Node{"p"});
    b.push_text("ab", {{0, 0}, {2, 2}});
    auto [element, layout] = std::move(b).build();
    EXPECT_EQ(element.downcast<OutlineElement>()->text, R"(p("ab"))") << "the innermost open node is the element";
    // No call ended the span after push_text, so its one layout shows that build itself finished
    // it.
    EXPECT_EQ(layout.rich_text_span_layouts->size(), 1u);
    EXPECT_TRUE(log.contains("RichTextComponentBuilder should have exactly one component, found 2"));
    zazi::element_arena_clear();
  });
}

}  // namespace
}  // namespace headless
