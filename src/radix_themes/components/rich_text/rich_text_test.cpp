// The radix rich text: each callback's node or text style from the theme, and in a window the
// Copy button of a code block, a selection coloured by the theme of the frame, and golden frames of
// every block kind in both appearances.
#include "radix_themes/components/rich_text/rich_text.h"

#include <gtest/gtest.h>

#include <limits>

#include "headless/components/rich_text/rich_text_test_support.h"
#include "radix_themes/components/xstyle.h"
#include "radix_themes/golden_support.h"
#include "radix_themes/test_support.h"
#include "syntax/syntax_themes.h"

namespace radix_themes {
namespace {

using test::fill_of;
using test::px;
using test::rem;
using zazi::StyleRefinement;

// The theme and nothing else: the callbacks read the app for it only.
class Callbacks : public ::testing::Test {
 protected:
  // Installs the theme before every call, the default one unless another is given, so a theme used
  // by an earlier call in the same test does not carry over. Returns whatever f returns.
  template <class F>
  auto with_app(F&& f, Theme theme = radix_default_theme()) {
    return app.t.update([&](zazi::App& a) {
      a.set_global(theme);
      return f(a);
    });
  }
  zazi::WindowTestApp app;
};

// Unwraps the node as T. On the wrong alternative the expectation records the failure, then
// std::get throws and ends the test, so callers can use the result without checking it.
template <class T>
T as(RichTextComponent node) {
  EXPECT_TRUE(std::holds_alternative<T>(node));
  return std::get<T>(std::move(node));
}

// Renders each heading in full, because the callback sets only a size step; the pixel sizes come
// from the theme. The expected pairs show steps 4, 3 and 2 as 20, 18 and 16 pixels.
TEST_F(Callbacks, HeadingsTakeTheirSizeByLevelAndAreBold) {
  const Theme theme = radix_default_theme();
  const std::tuple<std::uint8_t, float, float> cases[] = {{1, 20, 28}, {2, 20, 28}, {3, 18, 26}, {4, 18, 26},
                                                          {5, 16, 24}, {6, 16, 24}};
  for (const auto& [level, font, line] : cases) {
    const Heading h = with_app([&](zazi::App& a) { return as<Heading>(rich_text_heading_style(level, a)); });
    const StyleRefinement s = render_heading(h, theme).interactivity.base_style;
    // Cast to int because a std::uint8_t would be printed as a character.
    SCOPED_TRACE(int(level));
    EXPECT_FLOAT_EQ(px(s.text->font_size), font);
    EXPECT_FLOAT_EQ(px(s.text->line_height), line);
    EXPECT_EQ(s.text->font_weight->value, 700.0f);
    // No colour is set, so the heading takes that of the text around it.
    EXPECT_FALSE(s.text->color);
    EXPECT_EQ(h.props.level, level);
  }
}

// The quote may set its left bar but must leave font size, weight and colour alone, so that they
// come from the surrounding text. The first expectation accepts both a missing text refinement and
// one without those three fields.
TEST_F(Callbacks, AQuoteKeepsTheSurroundingTextLook) {
  const Blockquote q = with_app([](zazi::App& a) { return as<Blockquote>(rich_text_blockquote_style(a)); });
  const Theme theme = radix_default_theme();
  const StyleRefinement s = render_blockquote(q, theme, geometry::Pixels(16)).interactivity.base_style;
  EXPECT_FALSE(s.text && (s.text->font_size || s.text->font_weight || s.text->color));
  EXPECT_EQ(s.border_color, color_scale_of(RadixColor::Theme, theme.colors).alpha(6));
  EXPECT_FLOAT_EQ(px(s.border_widths.left), 4.0f);
}

// Walks a table of two rows and three columns cell by cell, comparing each rule with the row's and
// column's place; the outer border is checked on the table alone.
TEST_F(Callbacks, ATableOfTwoRowsAndThreeColumnsRulesAllButItsLastRowAndColumn) {
  headless::TableTag table;
  table.column_alignments = {headless::ColumnAlignment::Left, headless::ColumnAlignment::Center,
                             headless::ColumnAlignment::Right};
  table.row_count = 2;
  const Theme theme = radix_default_theme();
  const zazi::Hsla rule = theme_gray_scale(theme.colors).step(3);
  with_app([&](zazi::App& a) {
    const headless::Table t = as<headless::Table>(rich_text_table_style(table, a));
    EXPECT_FLOAT_EQ(rem(t.style->text->font_size), 0.875f);
    EXPECT_FLOAT_EQ(rem(t.style->corner_radii.top_left), 0.375f);
    EXPECT_FLOAT_EQ(px(t.style->border_widths.left), 1.0f);
    EXPECT_EQ(t.style->border_color, rule);

    const headless::TableHead head = as<headless::TableHead>(rich_text_table_head_style(a));
    EXPECT_EQ(head.style->text->font_weight->value, 600.0f);
    EXPECT_EQ(fill_of(*head.style), theme_gray_scale(theme.colors).step(2));

    for (std::uint64_t row = 0; row < 2; ++row) {
      const headless::TableRow r =
          as<headless::TableRow>(rich_text_table_row_style({.row_ix = row}, table, a));
      // Row 0 must have a rule and row 1 none. The check of the style comes first because a row
      // without a rule never creates one, and reading through the empty optional would be
      // undefined.
      EXPECT_EQ(row == 0, r.style.has_value() && r.style->border_widths.bottom.has_value()) << row;
      for (std::uint64_t column = 0; column < 3; ++column) {
        const headless::TableCell c =
            as<headless::TableCell>(rich_text_table_cell_style({.row_ix = row, .column_ix = column}, table, a));
        SCOPED_TRACE(column);
        EXPECT_FLOAT_EQ(px(c.style->padding.top), 8.0f);
        EXPECT_FLOAT_EQ(px(c.style->padding.left), 8.0f);
        // Columns 0 and 1 have a rule on their right; column 2 ends at the table's border.
        EXPECT_EQ(column < 2, c.style->border_widths.right.has_value());
        EXPECT_EQ(c.align, table.column_alignments[column]);
        EXPECT_EQ(c.columns, 3u);
      }
    }
    // A column the alignments do not cover has no alignment to take.
    const headless::TableCell past =
        as<headless::TableCell>(rich_text_table_cell_style({.column_ix = 5}, table, a));
    EXPECT_FALSE(past.align);
    return 0;
  });
  // The same cell under compact spacing: its padding must follow the theme's spacing mode and drop
  // from 8 pixels to 6.6.
  Theme compact = radix_default_theme();
  compact.spacing = SpacingMode::Compact;
  const headless::TableCell c = with_app(
      [&](zazi::App& a) { return as<headless::TableCell>(rich_text_table_cell_style({}, table, a)); }, compact);
  EXPECT_FLOAT_EQ(px(c.style->padding.right), 6.6f);
}

// Checks that the tag's syntax name and start offset reach the block, and that the three layout
// settings are made on top of the defaults.
TEST_F(Callbacks, ACodeBlockNodeNeitherWrapsNorOverflowsAndLeavesARemBelow) {
  headless::CodeBlockTag tag;
  tag.syntax_name = xstd::SharedString("rust");
  tag.text_rich_text_range.start.utf8_ix = 42;
  const CodeBlock c = with_app([&](zazi::App& a) {
    return as<CodeBlock>(rich_text_code_block_style(xstd::SharedString("fn main() {}"), tag, a));
  });
  EXPECT_EQ(c.block.text.view(), "fn main() {}");
  EXPECT_EQ(c.block.syntax_name->view(), "rust");
  // The offset 42 given in the tag comes back as the numeric element id.
  EXPECT_EQ(c.block.id, zazi::ElementId(std::uint64_t{42}));
  EXPECT_EQ(c.block.style.text->white_space, zazi::WhiteSpace::Nowrap);
  EXPECT_EQ(c.block.style.overflow.y, geometry::Overflow::Hidden);
  EXPECT_FLOAT_EQ(rem(c.block.style.margin.bottom), 1.0f);
  // Not set by the callback: this is the radius that code_block_new starts with, and it must
  // survive.
  EXPECT_EQ(c.radius.kind, RadiusKind::Medium);
}

// Three parts: a file address becomes a decoded path in a bounded box, other addresses become the
// placeholder, and a theme with full radius reaches the picture's corners.
TEST_F(Callbacks, ImagesLoadOnlyFilesAndSitInABoundedBox) {
  const auto image_of = [](const LeafDiv& box) -> const zazi::Img& {
    const zazi::Img* img = box.div.children.front().downcast<zazi::Img>();
    if (!img) ADD_FAILURE() << "no image in the box";
    return *img;
  };
  headless::ImageTag tag;
  tag.url = xstd::SharedString("file:///home/u/files/a%20b.png");
  with_app([&](zazi::App& a) {
    const LeafDiv box = as<LeafDiv>(rich_text_image_style(tag, a));
    const StyleRefinement& s = box.div.interactivity.base_style;
    EXPECT_FLOAT_EQ(s.size.width->value, 0.6f);
    EXPECT_FLOAT_EQ(px(s.min_size.width), 200.0f);
    EXPECT_FLOAT_EQ(px(s.max_size.width), 400.0f);
    const zazi::Img& img = image_of(box);
    // A file address must end up as a resource that holds a path. Had the callback chosen the
    // placeholder, the source would hold an image instead and std::get would throw here.
    const auto* path = std::get_if<zazi::ImagePath>(&std::get<zazi::ImageResource>(img.source.value));
    EXPECT_TRUE(path);
    if (path) {
      EXPECT_EQ(path->path, "/home/u/files/a b.png");
    }
    EXPECT_FLOAT_EQ(px(img.interactivity.base_style.corner_radii.top_left), 6.0f);
    EXPECT_EQ(img.style.object_fit, zazi::ObjectFit::Contain);
    return 0;
  });
  // Two network schemes and one address without a scheme. None of them passes file_url_path, so
  // each source must hold a ready image and not a resource to load.
  for (const char* url : {"https://example.com/a.png", "http://example.com/a.png", "radix-icons/copy.svg"}) {
    tag.url = xstd::SharedString(std::string_view(url));
    with_app([&](zazi::App& a) {
      const LeafDiv box = as<LeafDiv>(rich_text_image_style(tag, a));
      EXPECT_TRUE(std::holds_alternative<std::shared_ptr<const zazi::Image>>(image_of(box).source.value)) << url;
      return 0;
    });
  }
  // The tag still carries the last address of the loop, so this also shows that the placeholder
  // gets rounded corners. Full radius resolves to the largest float, leaving the actual rounding
  // to the drawing code.
  const Theme full = theme_with_radius(radix_default_theme(), RadiusKind::Full, 0);
  with_app(
      [&](zazi::App& a) {
        const LeafDiv box = as<LeafDiv>(rich_text_image_style(tag, a));
        EXPECT_EQ(px(image_of(box).interactivity.base_style.corner_radii.bottom_right),
                  std::numeric_limits<float>::max());
        return 0;
      },
      full);
}

// Uses the dark theme, which is not the one with_app installs by default, so a style that ignored
// the app's theme would show up in the colours.
TEST_F(Callbacks, SpanStyles) {
  const Theme theme = test::theme_in(Appearance::Dark);
  const ThemeColorScale& gray = theme_gray_scale(theme.colors);
  const ThemeColorScale& accent = color_scale_of(RadixColor::Theme, theme.colors);
  with_app(
      [&](zazi::App& a) {
        const zazi::TextStyleRefinement code = rich_text_inline_code_style(a);
        EXPECT_EQ(code.font_family->view(), "Lilex");
        EXPECT_EQ(*code.background_color, gray.alpha(3));
        EXPECT_EQ(*code.color, gray.alpha(11));
        const zazi::TextStyleRefinement link = rich_text_link_style(a);
        EXPECT_EQ(*link.color, accent.alpha(11));
        EXPECT_FLOAT_EQ(link.underline->thickness.value, 1.0f);
        // The underline is a blend of an accent and a gray step, so it differs from the colour of
        // the link's text.
        EXPECT_EQ(*link.underline->color, color::hsla_blend(accent.alpha(5), gray.alpha(6)));
        EXPECT_EQ(rich_text_emphasis_style(a).font_style, zazi::FontStyle::Italic);
        EXPECT_EQ(rich_text_strong_style(a).font_weight->value, 700.0f);
        EXPECT_FLOAT_EQ(rich_text_strikethrough_style(a).strikethrough->thickness.value, 1.0f);
        EXPECT_FALSE(rich_text_strikethrough_style(a).strikethrough->color);
        return 0;
      },
      theme);
}

// Needs a real state, since the root callback keeps a pointer to it, but calls none of the
// callbacks; only the presence of each slot is checked.
TEST_F(Callbacks, EveryFilledSlotButEmbedAndRule) {
  auto state = with_app([](zazi::App& a) {
    return std::make_shared<xstd::RefCell<headless::RichTextState>>(
        headless::new_rich_text_state(a, xstd::SharedString(), headless::RichTextMarkups{}));
  });
  const RichTextStyles r = radix_rich_text_styles(state);
  EXPECT_TRUE(r.root && r.div && r.image && r.paragraph && r.blockquote && r.code_block && r.table && r.table_head &&
              r.table_row && r.table_cell && r.code && r.link && r.strikethrough && r.emphasis && r.strong &&
              r.heading && r.list && r.list_item);
  EXPECT_FALSE(r.embed || r.rule);
  // The bare set must hold the root alone; three of the other slots stand for the rest here.
  const RichTextStyles fresh = rich_text_styles_new();
  EXPECT_TRUE(fresh.root);
  EXPECT_FALSE(fresh.div || fresh.code_block || fresh.link);
}

// Every %XX of a file address is decoded (the address builder escapes every byte but letters,
// digits, "-._~" and "/"); what is not a plain absolute path names nothing.
TEST(FileUrlPath, DecodesEveryEscapeAndRefusesTheMalformed) {
  // A case without a path expects a refusal. The accepted ones cover upper-case schemes,
  // lower-case digits, a three-byte character from three escapes, an escaped '%', and "%2F", which
  // becomes an ordinary separator. The refused ones cover escapes with no digit, one digit or a
  // bad digit, a NUL, a host, an empty rest, another scheme and no scheme at all.
  struct Case {
    std::string url;
    std::optional<std::string> path;
  } cases[] = {
      {"file:///home/bj%C3%B8rn%40x%2By/files/a%20b.png", "/home/bj\u00f8rn@x+y/files/a b.png"},
      {"FILE:///tmp/%e2%82%ac.png", "/tmp/\u20ac.png"},
      {"file:///tmp/50%25.png", "/tmp/50%.png"},
      {"file:///tmp/a%2Fb", "/tmp/a/b"},
      {"file:///tmp/plain.png", "/tmp/plain.png"},
      {"file:///tmp/bad%", std::nullopt},
      {"file:///tmp/bad%2", std::nullopt},
      {"file:///tmp/bad%G0", std::nullopt},
      {"file:///tmp/nul%00.png", std::nullopt},
      {"file://host/share/a.png", std::nullopt},
      {"file://", std::nullopt},
      {"https://example.com/a.png", std::nullopt},
      {"/tmp/a.png", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<std::filesystem::path> got = file_url_path(c.url);
    if (c.path) {
      // Stops the test on an unexpected refusal, because the next line dereferences the result.
      ASSERT_TRUE(got) << c.url;
      EXPECT_EQ(got->string(), *c.path) << c.url;
    } else {
      EXPECT_FALSE(got) << c.url;
    }
  }
}

// One of every block kind the golden frames show. The code block stays last because the Copy test
// looks for its button in the lower part of the window and compares its text exactly, so editing
// this text affects that test as well as the frames. The raw string ends at the first parenthesis
// followed by a double quote, so the markdown must not contain that pair.
const char* const kMarkdown = R"(## A heading

A paragraph with *emphasis*, **strong**, ~~strike~~, `code` and a [link](https://example.com/).

- first
- second

| Name | Count |
|:-----|------:|
| Tea  | 12    |
| Cake | 3     |

> A quoted line.

```rust
fn main() {
    let answer = 42;
}
```
)";

// The radix rich text of kMarkdown in a window with the theme, the code font and a code theme.
struct ThemedRichText {
  // The build callback keeps this object's address, so an instance must stay where it was
  // constructed. The markdown is held as a view until the first build copies it into the entity,
  // so its characters must live at least that long; the literals used here do.
  explicit ThemedRichText(const golden::GoldenCase& c, float width = 420, float height = 520,
                          std::string_view markdown = kMarkdown)
      : frame(
            c,
            [this, markdown](zazi::Window&, zazi::App& app) {
              // Runs on each build but creates the entity only once. Later frames show the same
              // one, which keeps its state and selection.
              if (!rich) {
                headless::headless_init(app);
                rich = radix_rich_text_new(app, xstd::SharedString(markdown));
                rich->read(app).state->borrow_mut()->selectable = true;
              }
              return zazi::into_element(zazi::div()
                                            .style([](StyleRefinement& s) {
                                              set_padding(s, 12);
                                              set_font_size(s, 14);
                                            })
                                            .child(*rich));
            },
            width, height,
            [dark = c.appearance == Appearance::Dark](zazi::App& app) {
              // The code theme follows the appearance of the case, so that the code block matches
              // the rest of the frame.
              headless::test::install_syntax(app, dark ? syntax::github_dark_theme() : syntax::github_light_theme());
            }) {}

  zazi::TestPlatform& platform() { return frame.w->app.t.platform(); }
  // Returns a copy, so the borrow of the state ends before the caller looks at the colour.
  zizurez::TextSelection selection() {
    return frame.w->app.t.update([&](zazi::App& app) { return rich->read(app).state->borrow()->selection; });
  }

  // Declared before frame so that it is constructed first: frame's build callback writes to it,
  // and members are initialised in the order of their declaration.
  std::optional<zazi::Entity<RichText>> rich;
  golden::Frame frame;
};

// First looks for the Copy button by clicking, then changes the theme of the running window and
// expects the selection colour to follow.
TEST(RadixRichTextWindow, CopyWritesTheBlocksTextAndTheSelectionTakesTheThemeOfTheFrame) {
  ThemedRichText t({Appearance::Light, 1.0f});
  zazi::test::HeadlessElementWindow& w = *t.frame.w;
  // The Copy button sits at the right end of the code block's header, near the window's bottom.
  bool copied = false;
  // Clicks down a vertical line at x = 388, which is 20 pixels inside the content's right edge
  // (420 wide less 12 of padding), from y = 300 in steps of 6. It stops at the first click that
  // fills the clipboard, so the exact height of the header need not be known.
  for (float y = 300; y < 500 && !copied; y += 6) {
    w.press(388, y);
    w.release(388, y);
    copied = t.platform().read_from_clipboard().has_value();
  }
  ASSERT_TRUE(copied) << "no Copy button found";
  EXPECT_EQ(t.platform().read_from_clipboard()->text(), "fn main() {\n    let answer = 42;\n}");
  // A single write shows that the click on the button copied once and that the clicks before it
  // wrote nothing.
  EXPECT_EQ(t.platform().clipboard_writes(), 1u);

  Theme light = test::theme_in(Appearance::Light);
  EXPECT_EQ(t.selection().color, color_scale_of(RadixColor::Theme, light.colors).alpha(5));
  Theme dark = test::theme_in(Appearance::Dark);
  w.app.t.update([&](zazi::App& app) { app.set_global(dark); });
  // Changing the global theme does not by itself draw anything here: the refresh asks for a new
  // frame and the next call produces it, running the root callback with the dark theme.
  w.with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
  w.frame();
  EXPECT_EQ(t.selection().color, color_scale_of(RadixColor::Theme, dark.colors).alpha(5));
}

class RadixRichTextGolden : public ::testing::TestWithParam<golden::GoldenCase> {};

TEST_P(RadixRichTextGolden, EveryBlockKind) {
  ThemedRichText t(GetParam());
  t.frame.check("themed_rich_text");
}

// A numbered marker stands apart from its text as a bullet does, with one digit and with two.
TEST_P(RadixRichTextGolden, OrderedAndBulletLists) {
  // Numbers 8 to 10 go from one digit to two within one list, so both marker widths appear in the
  // same frame, beside the bullets.
  ThemedRichText t(GetParam(), 240, 190, "- Open\n- Save\n\n8. Open\n9. Save\n10. Close\n");
  t.frame.check("themed_rich_text_lists");
}

// Each case's suffix becomes part of the test's name, so suffixes must be unique and made of
// characters GoogleTest accepts in names.
INSTANTIATE_TEST_SUITE_P(Frames, RadixRichTextGolden, ::testing::ValuesIn(golden::kCases),
                         [](const auto& info) { return info.param.suffix(); });

}  // namespace
}  // namespace radix_themes
