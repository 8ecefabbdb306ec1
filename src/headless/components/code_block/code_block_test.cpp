// The code block: highlighted runs in the code font over the theme's text colour, the header's
// language text, the body's ground from the code theme (light and dark), and the layout handle
// that the code lays out into.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "headless/components/code_block/code_block.h"
#include "headless/components/rich_text/rich_text_test_support.h"
#include "syntax/syntax_themes.h"
#include "xlog/test_capture.h"
#include "zazi/elements/component.h"
#include "zazi/elements/text_element.h"

namespace headless {
namespace {

using geometry::Pixels;

const syntax::SyntaxManager& light_manager() {
  static const syntax::SyntaxManager manager = *syntax::SyntaxManager::create(syntax::github_light_theme());
  return manager;
}

zazi::TextStyle code_base() {
  zazi::TextStyle base = zazi::text_style_default();
  base.font_family = xstd::SharedString::from_static("Lilex");
  return base;
}

TEST(CodeBlockRuns, AKnownLanguageColoursItsTokensAndCoversTheWholeText) {
  const xstd::SharedString code("fn main() { let x = 1; } // end");
  const auto runs = code_block_runs(light_manager(), "rust ignore", code, code_base());
  std::size_t len = 0;
  std::set<std::string> colours;
  for (const zazi::SpanStyleRun& r : runs) {
    len += r.len;
    ASSERT_TRUE(r.span_style);
    EXPECT_EQ(r.span_style->font_family, xstd::SharedString("Lilex"));
    if (r.span_style->color) colours.insert(color::debug_string(*r.span_style->color));
  }
  EXPECT_EQ(len, code.size());
  EXPECT_GE(colours.size(), 3u) << "keywords, names, numbers and the comment differ from plain text";
}

TEST(CodeBlockRuns, AnUnknownOrEmptyLanguageIsOneRunInTheBaseStyle) {
  for (const char* name : {"", "no-such-language"}) {
    SCOPED_TRACE(name);
    const xstd::SharedString code("some text");
    const auto runs = code_block_runs(light_manager(), name, code, code_base());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].len, code.size());
    EXPECT_EQ(runs[0].span_style, zazi::span_style_from_text_style(code_base()));
  }
}

// The style of every byte of a block's text, however its runs are cut.
std::vector<std::optional<zazi::SpanStyle>> styles_by_byte(const std::vector<zazi::SpanStyleRun>& runs) {
  std::vector<std::optional<zazi::SpanStyle>> out;
  for (const zazi::SpanStyleRun& r : runs) out.insert(out.end(), r.len, r.span_style);
  return out;
}

// A reply's blocks are all drawn every frame while the last ones stream in: a finished block whose
// text begins the growing one, and two languages growing side by side. Each frame's runs colour
// every byte as a first highlighting of that text does.
TEST(CodeBlockRuns, BlocksStreamingSideBySideColourAsFreshOnesEveryFrame) {
  const std::string done = "fn a() -> u32 {\n    1\n}";
  const std::string rust = done + "\n/* a comment\n over lines */\nfn b() {\n    let s = \"a \\\"str\";\n"
                                  "    match s { _ => 0 }\n}\n";
  const std::string python = "def f(a):\n    \"\"\"doc\n    string\"\"\"\n    return a + 1  # one\n";
  // Longest prefixes first on a manager of its own: a shorter text never extends a kept longer
  // one, so each is parsed from nothing.
  static const syntax::SyntaxManager fresh = *syntax::SyntaxManager::create(syntax::github_light_theme());
  auto first = [&](const char* lang, const std::string& text) {
    return styles_by_byte(code_block_runs(fresh, lang, xstd::SharedString(text), code_base()));
  };
  const std::size_t steps = std::max(rust.size(), python.size());
  std::vector<std::vector<std::optional<zazi::SpanStyle>>> rust_expected(steps + 1), python_expected(steps + 1);
  for (std::size_t n = steps; n > 0; --n) {
    rust_expected[n] = first("rust", rust.substr(0, n));
    python_expected[n] = first("python", python.substr(0, n));
  }
  const auto& done_expected = rust_expected[done.size()];

  const syntax::SyntaxManager& streamed = light_manager();
  auto runs = [&](const char* lang, const std::string& text) {
    return styles_by_byte(code_block_runs(streamed, lang, xstd::SharedString(text), code_base()));
  };
  for (std::size_t n = 1; n <= steps; ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(runs("rust", done), done_expected);
    ASSERT_EQ(runs("rust", rust.substr(0, n)), rust_expected[n]) << rust.substr(0, n);
    ASSERT_EQ(runs("python", python.substr(0, n)), python_expected[n]) << python.substr(0, n);
  }
}

// A long block streamed in deltas (its finished functions leave the parse tree) and drawn twice
// per delta, then under another theme and in another base style: each frame's runs colour every
// byte as a first highlighting of that text in that theme and style does.
TEST(CodeBlockRuns, ALongStreamedBlockColoursAsAFreshOneUnderEachThemeAndBase) {
  std::string code;
  for (int i = 0; code.size() < 6000; ++i) {
    code += "/// Term " + std::to_string(i) + ".\nfn t_" + std::to_string(i) +
            "(x: u64) -> u64 {\n    let s = \"a \\\"str\"; /* c */\n    x + " + std::to_string(i) + "\n}\n\n";
  }
  syntax::SyntaxManager streamed = *syntax::SyntaxManager::create(syntax::github_light_theme());
  // Setting the theme again drops what the manager kept: each text is highlighted from nothing.
  syntax::SyntaxManager fresh = *syntax::SyntaxManager::create(syntax::github_light_theme());
  auto first = [&](const syntax::SyntaxTheme& theme, const std::string& text, const zazi::TextStyle& base) {
    EXPECT_TRUE(syntax::set_syntax_manager_theme(fresh, theme));
    return styles_by_byte(code_block_runs(fresh, "rust", xstd::SharedString(text), base));
  };
  auto runs = [&](const std::string& text, const zazi::TextStyle& base) {
    return styles_by_byte(code_block_runs(streamed, "rust", xstd::SharedString(text), base));
  };
  std::size_t n = 0;
  for (std::size_t step = 0; n < code.size(); ++step) {
    n = std::min(code.size(), n + 60 + (step * 53) % 120);
    const std::string text = code.substr(0, n);
    const auto expected = first(syntax::github_light_theme(), text, code_base());
    ASSERT_EQ(runs(text, code_base()), expected) << n;
    ASSERT_EQ(runs(text, code_base()), expected) << n << ", drawn again";
  }
  const auto light = runs(code, code_base());
  ASSERT_TRUE(syntax::set_syntax_manager_theme(streamed, syntax::github_dark_theme()));
  const auto dark = runs(code, code_base());
  EXPECT_NE(dark, light);
  EXPECT_EQ(dark, first(syntax::github_dark_theme(), code, code_base()));
  zazi::TextStyle bold = code_base();
  bold.font_weight = zazi::FontWeight{700.0f};
  EXPECT_EQ(runs(code, bold), first(syntax::github_dark_theme(), code, bold));
}

struct Rendered {
  std::optional<zazi::ElementId> id;
  std::string header;
  bool runs = false;
  std::optional<xstd::SharedString> family;
};

// Renders the block inside a window and reads back the parts the render made.
Rendered render(std::optional<xstd::SharedString> syntax_name, std::optional<zazi::ElementId> id = std::nullopt) {
  Rendered out;
  zazi::test::HeadlessElementWindow w(
      [&](zazi::Window& window, zazi::App& app) {
        if (!app.has_global<syntax::SyntaxManager>()) test::install_syntax(app);
        CodeBlock block;
        block.text = xstd::SharedString("x = 1");
        block.syntax_name = syntax_name;
        block.id = id;
        zazi::Div div = std::move(block).render(window, app);
        out.id = div.interactivity.element_id;
        const zazi::Div* header = div.children[0].downcast<zazi::Div>();
        const zazi::SharedText* title = header->children[0].downcast<zazi::SharedText>();
        out.header = title ? title->text.str() : "?";
        const zazi::Div* body = div.children[1].downcast<zazi::Div>();
        const zazi::Span* text = body->children[0].downcast<zazi::Span>();
        out.runs = text->runs.has_value();
        if (text->runs && !text->runs->empty()) out.family = text->runs->front().span_style->font_family;
        return zazi::into_element(std::move(div));
      },
      200, 100);
  return out;
}

TEST(CodeBlockRender, TheHeaderShowsTheLanguageAndOnlyALanguageHighlights) {
  Rendered r = render(xstd::SharedString("python"));
  EXPECT_EQ(r.header, "python");
  EXPECT_TRUE(r.runs);
  EXPECT_EQ(r.family, xstd::SharedString("Lilex"));
  EXPECT_EQ(r.id, zazi::ElementId(std::uint64_t{0})) << "without an id the container's id is the integer 0";

  r = render(xstd::SharedString(""));
  EXPECT_EQ(r.header, "");
  EXPECT_TRUE(r.runs) << "an empty language still takes the highlighting path";

  r = render(std::nullopt, zazi::ElementId("code"));
  EXPECT_EQ(r.header, "");
  EXPECT_FALSE(r.runs) << "no language: the inherited text style";
  EXPECT_EQ(r.id, zazi::ElementId("code"));
}

TEST(CodeBlockRender, TheBodyTakesTheCodeThemesGroundAndTheCodeLaysOutIntoTheHandle) {
  for (const syntax::SyntaxTheme& theme : {syntax::github_light_theme(), syntax::github_dark_theme()}) {
    SCOPED_TRACE(theme.name.str());
    zazi::SpanLayout layout;
    zazi::test::HeadlessElementWindow w(
        [&](zazi::Window&, zazi::App& app) {
          if (!app.has_global<syntax::SyntaxManager>()) test::install_syntax(app, theme);
          CodeBlock block;
          block.text = xstd::SharedString("let a = 1;\nlet b = 2;");
          block.syntax_name = xstd::SharedString("rust");
          block.span_layout = layout;
          block.body_style.emplace();
          block.body_style->padding.top = zazi::DefiniteLength(Pixels(20));
          block.body_style->size.height = geometry::Length(Pixels(80));
          return zazi::component(std::move(block));
        },
        200, 100);
    const color::Rgba bg = *syntax::syntax_theme_background_color(theme);
    const zazi::test::Rgb pixel = w.rgb_at(190, 90);
    auto byte = [](float v) { return static_cast<int>(v * 255.0f + 0.5f); };
    EXPECT_TRUE(zazi::test::near(pixel, {byte(bg.r), byte(bg.g), byte(bg.b)}, 2)) << pixel;
    EXPECT_EQ(layout.line_box_count(), 2u);
    EXPECT_GT(layout.bounds().origin.y.value, 20.0f) << "the code lies under the header and the padding";
  }
}

// A manager that compiles each language when it is first needed: the first frame draws the block
// plain and leaves the language to the background; once it is compiled the window draws again,
// highlighted as under a manager that compiled every language at its start.
TEST(CodeBlockRender, ALanguageCompiledOnFirstUseIsDrawnPlainFirstAndHighlightedAfter) {
  struct Shown {
    std::vector<std::vector<zazi::SpanStyleRun>> frames;
    std::unique_ptr<zazi::test::HeadlessElementWindow> window;
  };
  auto show = [](Shown& shown, syntax::SyntaxCompile compile) {
    shown.window = std::make_unique<zazi::test::HeadlessElementWindow>(
        [&shown, compile](zazi::Window& window, zazi::App& app) {
          if (!app.has_global<syntax::SyntaxManager>()) {
            app.set_global(*syntax::SyntaxManager::create(syntax::github_light_theme(), compile));
          }
          CodeBlock block;
          block.text = xstd::SharedString("def f(a):\n    return a + 1  # one\n");
          block.syntax_name = xstd::SharedString("python");
          zazi::Div div = std::move(block).render(window, app);
          const zazi::Span* text = div.children[1].downcast<zazi::Div>()->children[0].downcast<zazi::Span>();
          shown.frames.push_back(text->runs.value_or(std::vector<zazi::SpanStyleRun>{}));
          return zazi::into_element(std::move(div));
        },
        300, 100);
  };
  auto colours = [](const std::vector<zazi::SpanStyleRun>& runs) {
    std::set<std::string> out;
    for (const zazi::SpanStyleRun& r : runs) out.insert(r.span_style && r.span_style->color ? color::debug_string(*r.span_style->color) : "");
    return out.size();
  };
  Shown eager;
  show(eager, syntax::SyntaxCompile::AtCreation);
  ASSERT_EQ(eager.frames.size(), 1u);
  ASSERT_GE(colours(eager.frames.back()), 3u);

  Shown lazy;
  show(lazy, syntax::SyntaxCompile::OnFirstUse);
  auto pending = [&] {
    return lazy.window->app.t.update(
        [](zazi::App& app) { return syntax::syntax_language_pending(app.global<syntax::SyntaxManager>(), "python"); });
  };
  ASSERT_EQ(lazy.frames.size(), 1u);
  EXPECT_EQ(colours(lazy.frames.back()), 1u) << "drawn plain while the query is not compiled";
  EXPECT_TRUE(pending()) << "the frame left the compiling to the background";
  lazy.window->frame();
  EXPECT_TRUE(pending()) << "nothing compiles it until the background runs";

  lazy.window->app.t.run_until_parked();
  EXPECT_FALSE(pending());
  const std::size_t before = lazy.frames.size();
  lazy.window->frame();
  ASSERT_GT(lazy.frames.size(), before) << "the compiled language draws the window again";
  EXPECT_EQ(styles_by_byte(lazy.frames.back()), styles_by_byte(eager.frames.back()));
}

// What a layout shows: each line box with its wrap points, size and painted runs.
std::string layout_digest(const zazi::SpanLayout& layout) {
  const auto state = layout.borrow();
  std::string out;
  for (const zazi::LineBox& box : state->line_boxes) {
    out += std::to_string(box.utf8_ix) + "+" + std::to_string(box.len()) + " " + std::to_string(box.state->width.value) +
           "x" + std::to_string(box.state->height.value) + " [";
    for (const auto& seg : box.state->segments) out += std::to_string(seg.utf8_ix) + " ";
    out += "] {";
    for (const zazi::LineStyleRun& run : box.line_style_runs) out += std::to_string(run.len) + color::debug_string(run.color) + " ";
    out += "}\n";
  }
  return out;
}

// A block streams in as a reply's conversion gives it, a new layout handle for each text or one
// handle throughout (an open fence's, which grows in place): each frame lays out as a first layout
// of that text does, wrapped lines, a string opened over lines (recolouring the lines after it) and
// deltas that end inside a line or right after a newline included; and a frame after a small delta
// shapes only the lines after the ones it kept.
TEST(CodeBlockRender, AStreamedBlockLaysOutAsAFreshOneAndShapesOnlyItsLastLines) {
  std::string code;
  for (int i = 0; code.size() < 2500; ++i) {
    code += "fn f_" + std::to_string(i) + "(x: u64) -> u64 { let long_name = x * " + std::to_string(i) +
            " + 12345678; long_name }\n";
    if (i == 6) code += "let s = \"open\nover lines\";\n\n";
  }
  std::vector<std::size_t> ends;
  for (std::size_t n = 7; n < code.size(); n += 9 + ends.size() % 23) ends.push_back(n);
  ends.push_back(code.size());
  const std::size_t newline = code.find('\n', code.size() / 2) + 1;
  ends.insert(std::upper_bound(ends.begin(), ends.end(), newline), newline);
  ends.erase(std::unique(ends.begin(), ends.end()), ends.end());

  struct Shown {
    std::string text;
    zazi::SpanLayout layout;
  };
  auto window = [](Shown& shown) {
    return std::make_unique<zazi::test::HeadlessElementWindow>(
        [&shown](zazi::Window&, zazi::App& app) {
          if (!app.has_global<syntax::SyntaxManager>()) test::install_syntax(app);
          CodeBlock block;
          block.text = xstd::SharedString(shown.text);
          block.syntax_name = xstd::SharedString("rust");
          block.span_layout = shown.layout;
          return zazi::component(std::move(block));
        },
        240, 100);
  };
  auto show = [](zazi::test::HeadlessElementWindow& w, Shown& shown, std::size_t n, const std::string& text,
                 bool new_handle = true) {
    shown.text = text.substr(0, n);
    if (new_handle) shown.layout = zazi::SpanLayout();
    w.with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
    w.frame();
  };

  // Longest first, so that no text extends the one before it.
  Shown fresh_shown;
  auto fresh_window = window(fresh_shown);
  std::vector<std::string> expected(ends.size());
  for (std::size_t i = ends.size(); i-- > 0;) {
    show(*fresh_window, fresh_shown, ends[i], code);
    expected[i] = layout_digest(fresh_shown.layout);
  }
  ASSERT_GT(fresh_shown.layout.line_box_count(), 0u);

  for (const bool new_handle : {true, false}) {
    SCOPED_TRACE(new_handle ? "a new handle for each text" : "one handle throughout");
    Shown shown;
    auto streamed = window(shown);
    xlog::testing::LogCapture logs("zazi::text_system::text_shaper=debug");
    std::size_t most_shaped = 0;
    for (std::size_t i = 0; i < ends.size(); ++i) {
      SCOPED_TRACE(ends[i]);
      const std::size_t before = logs.count("line_style_runs.len=");
      show(*streamed, shown, ends[i], code, new_handle);
      // Late in the stream, when the highlights keep what they had (the header's text shapes too).
      if (i >= ends.size() / 2) most_shaped = std::max(most_shaped, logs.count("line_style_runs.len=") - before);
      ASSERT_EQ(layout_digest(shown.layout), expected[i]);
    }
    ASSERT_GT(shown.layout.line_box_count(), 30u);
    EXPECT_LE(most_shaped, 6u) << "a delta of a few bytes shapes the lines it touched, not the whole block";
  }
}

}  // namespace
}  // namespace headless
