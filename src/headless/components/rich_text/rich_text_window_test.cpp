// The rich text on the headless window: pressing, dragging and double and triple clicks select;
// the two copy keys give the markdown source and the displayed text; links open once on a press
// and release over them, only for web and mail addresses; the pointer turns into a hand over
// links; a drag scrolls an enclosing list; hostile nesting draws; and in a long text, blocks far
// from view are left out for boxes of their heights while every frame stays the frame of every
// block built (scrolled, jumped, grown at its end, at another width, under a selection).
#include <gmock/gmock.h>

#include <algorithm>
#include <string>

#include "headless/components/rich_text/rich_text_test_component.h"
#include "headless/components/rich_text/rich_text_test_support.h"
#include "headless/components/rich_text/xmarkdown/markdown.h"
#include "xlog/test_capture.h"
#include "xstd/allocation_test_support.h"
#include "zazi/elements/list.h"
#include "zazi/renderer/image.h"
#include "zazi/window/headless/window_test_support.h"

namespace headless {
namespace {

using test::column_x;
using test::RichTextWindow;
using test::row_y;
using Selection = std::optional<zizurez::ByteRange>;

TEST(RichTextWindow, ADragSelectsAcrossParagraphsAndTheTwoKeysCopySourceAndShownText) {
  // Shown: row 0 "one two three" (rich text 0..13), row 1 "four five" (14..23).
  RichTextWindow t("one **two** three\n\nfour five");
  t.drag(column_x(0), row_y(0), column_x(4), row_y(1));
  EXPECT_EQ(t.selection(), (Selection{{0, 18}}));
  t.w->key_down("ctrl-c");
  EXPECT_EQ(t.clipboard(), "one **two** three\n\nfour");
  t.w->key_down("ctrl-shift-c");
  EXPECT_EQ(t.clipboard(), "one two threefour");
}

TEST(RichTextWindow, AnEmptyTextDrawsAndAPressOrCopyFindsNothing) {
  RichTextWindow t("");
  t.drag(column_x(0), row_y(0), column_x(4), row_y(0));
  EXPECT_EQ(t.selection(), Selection{});
  t.w->key_down("ctrl-c");
  EXPECT_EQ(t.clipboard(), std::nullopt) << "copying nothing leaves the clipboard alone";
}

// The reply's text replaced by `text`, as a streamed delta does, and its view notified.
void set_reply(zazi::WindowTestApp& w, const zazi::Entity<test::TestRichText>& rich, const SharedString& text) {
  w.t.update([&](zazi::App& app) {
    rich.update(app, [&](test::TestRichText& r, zazi::Context<test::TestRichText>& cx) {
      rich_text_set_markdown(r, text);
      cx.notify();
    });
  });
}

// How many lines the window's line cache has laid out so far.
std::size_t lines_shaped(zazi::WindowTestApp& w, zazi::AnyWindowHandle handle) {
  std::size_t n = 0;
  w.update_window(handle, [&](zazi::Window& window, zazi::App&) { n = window.line_box_cache().computed(); });
  return n;
}

// The test component set straight under the window's own root view, as the streaming benchmark
// draws a reply: a 1000 px wide box of 14 px text holding the rich text, made at the first frame.
zazi::AnyWindowHandle open_reply_window(zazi::WindowTestApp& w, std::optional<zazi::Entity<test::TestRichText>>& rich,
                                        float height, std::optional<zazi::Hsla> background) {
  w.t.update([](zazi::App& app) {
    test::install_syntax(app);
    headless_init(app);
  });
  return w.open(
      [&rich, background](zazi::Window& window, zazi::App& app) {
        test::register_code_font(window);
        if (!rich) {
          rich = new_rich_text<RichTextNodes>(app, SharedString(), RichTextMarkups(), test::test_rich_text_renderers());
        }
        return zazi::into_element(zazi::div()
                                      .style([background](zazi::StyleRefinement& s) {
                                        s.size.width = geometry::Length(geometry::Pixels(1000));
                                        if (background) s.background = zazi::Fill(*background);
                                        zazi::TextStyleRefinement text;
                                        text.font_size = zazi::FixedLength(geometry::Pixels(14));
                                        s.text = text;
                                      })
                                      .child(*rich));
      },
      1000, height);
}

// As the streaming benchmark draws a reply: the test component set straight under the window's
// own root view (no window root, no test box), an empty text under the pointer at (0, 0) in the
// first frame, then the reply growing delta by delta, a frame after each and a redraw unchanged.
TEST(RichTextWindow, AnEmptyReplyUnderThePointerThenItsStreamDraw) {
  zazi::WindowTestApp w;
  std::optional<zazi::Entity<test::TestRichText>> rich;
  const zazi::AnyWindowHandle handle = open_reply_window(w, rich, 1000, zazi::Hsla{0, 0, 1, 1});
  zazi::HeadlessWindowControl& control = w.windows.last();
  ASSERT_TRUE(control.hovered);  // the pointer rests at (0, 0) without an event, as in the benchmark
  control.request_frame();
  ASSERT_FALSE(control.last_draw_error().has_value());
  ASSERT_EQ(control.presented_frames, 1u) << "the empty reply's frame";

  const std::string reply =
      "[a link](https://example.com/) at the top left, under the pointer.\n\n# Heading\n\nSome *emphasis*, "
      "**strong**, `code` and ~~strike~~.\n\n- one\n- two\n  1. nested\n\n| a | b |\n|---|:-:|\n| 1 | 2 |\n\n"
      "> a quote\n\n```rust\nfn main() {\n    let x = \"s\"; // c\n}\n```\n\nThe end.\n";
  std::size_t frames = control.presented_frames;
  for (std::size_t end = 23;; end += 23) {
    const SharedString grown(std::string_view(reply).substr(0, std::min(end, reply.size())));
    set_reply(w, *rich, grown);
    control.request_frame();
    w.update_window(handle, [](zazi::Window& window, zazi::App&) { window.refresh(); });
    control.request_frame();
    if (end >= reply.size()) break;
  }
  EXPECT_GT(control.presented_frames, frames);
  EXPECT_FALSE(control.last_draw_error().has_value());
  EXPECT_EQ(w.t.read(*rich, [](const test::TestRichText& r) { return r.state->borrow()->markdown.str(); }), reply);
  // The pointer rests on the link: the last frame set the pointing hand.
  ASSERT_FALSE(w.t.platform().cursor_styles().empty());
  EXPECT_EQ(w.t.platform().cursor_styles().back(), zazi::CursorStyle::PointingHand);
}

// A code block streamed in, a frame after each delta and a redraw unchanged between (its lines
// kept in the line cache through the redraws and shaped only as they change, its highlights
// extended delta by delta, their spans grown in place), draws the very pixels of the final text
// drawn at once in a window of its own: a tail that re-colours earlier lines (a block comment
// closed late) or wraps a long line leaves nothing stale. The same for an indented block, whose
// code (each line past its indent) grows in place too.
TEST(RichTextWindow, ACodeBlockStreamedDeltaByDeltaDrawsAsTheFinalTextAtOnce) {
  zazi::WindowTestApp w;
  w.t.update([](zazi::App& app) {
    test::install_syntax(app);
    headless_init(app);
  });
  // Narrow enough for the long line to wrap.
  constexpr float kWidth = 300, kHeight = 400;
  auto open = [&](std::optional<zazi::Entity<test::TestRichText>>& rich, const std::string& markdown) {
    return w.open(
        [&rich, markdown](zazi::Window& window, zazi::App& app) {
          test::register_code_font(window);
          if (!rich) {
            rich = new_rich_text<RichTextNodes>(app, SharedString(markdown), markdown_to_rich_text(markdown),
                                                test::test_rich_text_renderers());
          }
          return zazi::into_element(zazi::div()
                                        .style([](zazi::StyleRefinement& s) {
                                          s.size.width = geometry::Length(geometry::Pixels(kWidth));
                                          s.background = zazi::Fill(zazi::Hsla{0, 0, 1, 1});
                                          zazi::TextStyleRefinement text;
                                          text.font_size = zazi::FixedLength(geometry::Pixels(14));
                                          s.text = text;
                                        })
                                        .child(*rich));
        },
        kWidth, kHeight);
  };
  struct Case {
    const char* name;
    std::string code;
    const char* first, *last;  // the block's lines from the first to the last's start
  };
  const Case cases[] = {
      {"a fence",
       "Before the code.\n\n```rust\n/* a comment\nthat closes late */\nfn main() {\n    let s = \"a string\";\n"
       "    let long = \"a line long enough to wrap in the narrow window, twice over, at least\";\n"
       "    if s.len() > 2 { println!(\"{s}\"); }\n}\n\n// the end\n```\n\nAfter the code.\n",
       "fn main", "```\n\nAfter"},
      {"an indented block",
       "Before the code.\n\n    fn main() {\n        let s = \"a string\";\n"
       "\tlet long = \"a line long enough to wrap in the narrow window, twice over, at least\";\n\n"
       "        if s.len() > 2 { println!(\"{s}\"); }\n    }\n      \n    // the end\n\nAfter the code.\n",
       "let s", "    // the end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string& code = c.code;

    std::optional<zazi::Entity<test::TestRichText>> streamed;
    const zazi::AnyWindowHandle handle = open(streamed, "");
    zazi::HeadlessWindowControl& stream_control = w.windows.last();
    stream_control.request_frame();
    auto shaped = [&] { return lines_shaped(w, handle); };
    // Inside the block, past its first lines, a delta shapes the lines it wrote and no other.
    const std::size_t block_open = code.find(c.first), block_close = code.find(c.last);
    std::size_t most_shaped_in_the_block = 0;
    for (std::size_t end = 5;; end += 5) {
      const SharedString grown(std::string_view(code).substr(0, std::min(end, code.size())));
      set_reply(w, *streamed, grown);
      const std::size_t before = shaped();
      stream_control.request_frame();
      if (end > block_open && end < block_close) {
        most_shaped_in_the_block = std::max(most_shaped_in_the_block, shaped() - before);
      }
      w.update_window(handle, [](zazi::Window& window, zazi::App&) { window.refresh(); });
      stream_control.request_frame();
      if (end >= code.size()) break;
    }
    EXPECT_GE(most_shaped_in_the_block, 1u);
    EXPECT_LE(most_shaped_in_the_block, 2u) << "the line written and the one begun after it";
    ASSERT_FALSE(stream_control.last_draw_error().has_value());
    auto streamed_frame = stream_control.read_frame();
    ASSERT_TRUE(streamed_frame) << streamed_frame.error().debug_text();

    std::optional<zazi::Entity<test::TestRichText>> fresh;
    open(fresh, code);
    zazi::HeadlessWindowControl& fresh_control = w.windows.last();
    fresh_control.request_frame();
    auto fresh_frame = fresh_control.read_frame();
    ASSERT_TRUE(fresh_frame) << fresh_frame.error().debug_text();
    const zazi::ImageDifference d = zazi::compare_images(*streamed_frame, *fresh_frame, 0);
    EXPECT_TRUE(d.same_size);
    EXPECT_EQ(d.pixels_over_tolerance, 0u) << "largest channel difference " << d.max_channel_difference;
  }
}

// A reply streamed in with idle frames between its deltas: the blocks before the last keep their
// layouts and shape nothing, and the last block, converted anew each delta, finds the lines it had
// before still cached (kept through the idle frames) and shapes only the line the delta wrote and
// one it began; a paragraph of hard breaks as well as a code block.
TEST(RichTextWindow, AReplyGrowingAfterIdleFramesShapesOnlyTheLinesItChanged) {
  struct Case {
    const char* name;
    std::string markdown;
    std::string settled_after;  // past this, the block's lines before the delta stay the same
  };
  const Case cases[] = {
      {"a paragraph of hard breaks",
       "An opening paragraph.\n\nthe first line\\\nthe second line\\\nthe third line\\\nthe fourth line\\\n"
       "the fifth line\\\nthe sixth line\n",
       "the second"},
      {"a code block",
       "An opening paragraph.\n\n```\nfn one() {}\nfn two() {}\nfn three() {}\nfn four() {}\nfn five() {}\n```\n",
       "fn two"},
  };
  constexpr int kIdleFrames = 3;
  for (const Case& c : cases) {
    zazi::WindowTestApp w;
    std::optional<zazi::Entity<test::TestRichText>> rich;
    const zazi::AnyWindowHandle handle = open_reply_window(w, rich, 600, std::nullopt);
    zazi::HeadlessWindowControl& control = w.windows.last();
    control.request_frame();
    auto shaped = [&] { return lines_shaped(w, handle); };
    auto spared = [&] {
      std::size_t n = 0;
      w.update_window(handle, [&](zazi::Window& window, zazi::App&) { n = window.line_box_cache().spare_len(); });
      return n;
    };
    const std::size_t settled = c.markdown.find(c.settled_after);
    ASSERT_NE(settled, std::string::npos) << c.name;
    std::size_t most_shaped_once_settled = 0, deltas_settled = 0;
    for (std::size_t end = 4;; end += 4) {
      const SharedString grown(std::string_view(c.markdown).substr(0, std::min(end, c.markdown.size())));
      set_reply(w, *rich, grown);
      const std::size_t before = shaped();
      control.request_frame();
      if (end > settled) {
        most_shaped_once_settled = std::max(most_shaped_once_settled, shaped() - before);
        ++deltas_settled;
      }
      // Lines released would still be found in the cache's spare for a while: none may go there.
      const std::size_t spare_before = spared();
      for (int i = 0; i < kIdleFrames; ++i) {
        w.update_window(handle, [](zazi::Window& window, zazi::App&) { window.refresh(); });
        control.request_frame();
      }
      EXPECT_EQ(spared(), spare_before) << c.name << ": the idle frames release none of its lines";
      if (end >= c.markdown.size()) break;
    }
    ASSERT_FALSE(control.last_draw_error().has_value()) << c.name;
    EXPECT_GT(deltas_settled, 10u) << c.name;
    EXPECT_GE(most_shaped_once_settled, 1u) << c.name;
    EXPECT_LE(most_shaped_once_settled, 2u) << c.name << ": the line written and the one begun after it";
  }
}

TEST(RichTextWindow, ADragBackwardsSelectsTheSameRange) {
  RichTextWindow t("alpha beta gamma");
  t.drag(column_x(10), row_y(0), column_x(6), row_y(0));
  EXPECT_EQ(t.selection(), (Selection{{6, 10}}));
  t.w->key_down("ctrl-c");
  EXPECT_EQ(t.clipboard(), "beta");
}

TEST(RichTextWindow, AGapBetweenSpansHitsTheUpperOneAndPastTheLastHitsTheLast) {
  // Paragraphs 10 px apart: "first" on row 0 (rich text 0..5), "second" 24 px down (6..12).
  RichTextWindow::Options o;
  auto paragraph = o.renderers.paragraph;
  o.renderers.paragraph = std::make_shared<const std::function<RichTextNode(zazi::App&)>>([paragraph](zazi::App& app) {
    RichTextNode n = (*paragraph)(app);
    std::get<zazi::Div>(n).interactivity.base_style.margin.bottom = geometry::Length(geometry::Pixels(10));
    return n;
  });
  RichTextWindow t("first\n\nsecond", std::move(o));
  t.w->press(column_x(2), 19);  // in the gap
  EXPECT_EQ(t.selection(), (Selection{{5, 5}})) << "below the upper span's row: its end";
  t.w->release(column_x(2), 19);
  t.w->press(column_x(3), 44);  // under the last span, in its margin (a press outside the rich text clears)
  EXPECT_EQ(t.selection(), (Selection{{12, 12}}));
  t.w->send(zazi::test::move_to(column_x(1), row_y(0), zazi::MouseButton::Left));
  EXPECT_EQ(t.selection(), (Selection{{1, 12}})) << "a drag back up keeps the anchor";
  t.w->release(column_x(1), row_y(0));
}

TEST(RichTextWindow, DoubleClickSelectsAWordAndTripleClickALine) {
  RichTextWindow t("alpha beta gamma\nsecond line");
  t.click(column_x(7), row_y(0), 2);
  EXPECT_EQ(t.selection(), (Selection{{6, 10}}));
  t.click(column_x(15), row_y(0), 2);
  EXPECT_EQ(t.selection(), (Selection{{11, 16}})) << "the last word of a line ends at the line feed";
  t.click(column_x(2), row_y(1), 3);
  EXPECT_EQ(t.selection(), (Selection{{17, 28}}));
  t.w->key_down("ctrl-shift-c");
  EXPECT_EQ(t.clipboard(), "second line");
}

TEST(RichTextWindow, ARightButtonPressSelectsToo) {
  RichTextWindow t("alpha beta");
  t.w->press(column_x(2), row_y(0), zazi::MouseButton::Right);
  EXPECT_EQ(t.selection(), (Selection{{2, 2}}));
}

TEST(RichTextWindow, ASingleClickOrNoSelectionCopiesNothing) {
  RichTextWindow t("alpha beta");
  t.w->key_down("ctrl-c");  // nothing focused, nothing selected
  t.click(column_x(3), row_y(0), 1);
  EXPECT_EQ(t.selection(), (Selection{{3, 3}}));
  t.w->key_down("ctrl-c");
  t.w->key_down("ctrl-shift-c");
  EXPECT_EQ(t.clipboard_write_count(), 0u);
}

TEST(RichTextWindow, APressOutsideClearsTheSelection) {
  RichTextWindow::Options o;
  o.height = 100;
  o.around = [](const zazi::Entity<test::TestRichText>& rich, zazi::Window&, zazi::App&) {
    return zazi::into_element(zazi::div()
                                  .style([](zazi::StyleRefinement& s) {
                                    s.size.width = geometry::Length(geometry::Pixels(300));
                                    s.size.height = geometry::Length(geometry::Pixels(100));
                                    s.text = test::mono_text();
                                    s.display = zazi::Display::Flex;
                                    s.flex_direction = zazi::FlexDirection::Column;
                                  })
                                  .child(rich)
                                  .child(zazi::div().style([](zazi::StyleRefinement& s) {
                                    zazi::test::box(s, 300, 50, zazi::test::kBlue);
                                  })));
  };
  RichTextWindow t("alpha beta", std::move(o));
  t.drag(column_x(0), row_y(0), column_x(5), row_y(0));
  ASSERT_EQ(t.selection(), (Selection{{0, 5}}));
  t.w->press(10, 80);
  EXPECT_EQ(t.selection(), std::nullopt);
}

TEST(RichTextWindow, ASelectionMadeBeforeTheTextBecameNotSelectableCopiesNothing) {
  RichTextWindow t("alpha beta gamma");
  t.drag(column_x(6), row_y(0), column_x(10), row_y(0));
  ASSERT_EQ(t.selection(), (Selection{{6, 10}}));
  t.with_state([](RichTextState& s) { s.selectable = false; });
  t.w->frame();
  for (const char* key : {"ctrl-c", "ctrl-shift-c"}) {
    t.w->key_down(key);
    EXPECT_EQ(t.clipboard_write_count(), 0u) << key;
  }
}

TEST(RichTextWindow, NotSelectableSelectsNothingButLinksStillOpen) {
  RichTextWindow::Options o;
  o.selectable = false;
  RichTextWindow t("plain [link](https://example.com/) text", std::move(o));
  t.drag(column_x(0), row_y(0), column_x(5), row_y(0));
  t.click(column_x(1), row_y(0), 2);
  EXPECT_EQ(t.selection(), std::nullopt);
  t.w->key_down("ctrl-c");
  EXPECT_EQ(t.clipboard_write_count(), 0u);
  t.click(column_x(7), row_y(0), 1);
  EXPECT_THAT(t.platform().opened_urls(), ::testing::ElementsAre("https://example.com/"));
}

TEST(RichTextWindow, APressAndReleaseOnALinkOpensItOnce) {
  // "go site here": "site" is columns 3..6.
  RichTextWindow t("go [site](https://example.com/) here");
  t.w->press(column_x(4), row_y(0));
  t.w->release(column_x(5), row_y(0));
  EXPECT_THAT(t.platform().opened_urls(), ::testing::ElementsAre("https://example.com/"));
  t.w->release(column_x(5), row_y(0));
  EXPECT_EQ(t.platform().opened_urls().size(), 1u) << "a second release has no press of its own";
  t.w->press(column_x(4), row_y(0));
  t.w->release(column_x(9), row_y(0));
  EXPECT_EQ(t.platform().opened_urls().size(), 1u) << "released off the link";
  EXPECT_EQ(t.selection(), std::nullopt) << "a press on a link selects nothing";
}

TEST(RichTextWindow, ADragEndingOnALinkOpensNothing) {
  RichTextWindow t("go [site](https://example.com/) here");
  t.drag(column_x(0), row_y(0), column_x(4), row_y(0));
  EXPECT_TRUE(t.platform().opened_urls().empty());
  EXPECT_EQ(t.selection(), (Selection{{0, 4}}));
  t.w->press(column_x(4), row_y(0));  // on the link: pressed
  t.w->press(column_x(9), row_y(0));  // on text: no longer
  t.w->release(column_x(4), row_y(0));
  EXPECT_TRUE(t.platform().opened_urls().empty()) << "a press off the link forgets the pressed link";
}

TEST(RichTextWindow, OnlyWebAndMailLinksOpenAndTheWarningNamesOnlyTheScheme) {
  xlog::testing::LogCapture log("warn");
  // Columns: "a b c d e": each link one letter, two apart.
  RichTextWindow t(
      "[a](javascript:alert(1)) [b](file:///etc/passwd) [c](relative/page) [d](mailto:x@y.z) [e](HTTP://E.F)");
  for (int column : {0, 2, 4, 6, 8}) t.click(column_x(column), row_y(0), 1);
  EXPECT_THAT(t.platform().opened_urls(), ::testing::ElementsAre("mailto:x@y.z", "HTTP://E.F"));
  const std::vector<std::string> warnings = log.messages("WARN");
  EXPECT_THAT(warnings, ::testing::ElementsAre("not opening a link with the scheme \"javascript\"",
                                               "not opening a link with the scheme \"file\"",
                                               "not opening a link without a scheme"));
}

TEST(RichTextWindow, ALinkHandlerReplacesOpeningTheUrl) {
  RichTextWindow t("[site](https://example.com/)");
  std::vector<std::string> clicked;
  t.with_state([&](RichTextState& s) {
    s.on_link_click = std::make_shared<const std::function<void(SharedString, zazi::Window&, zazi::App&)>>(
        [&](SharedString url, zazi::Window&, zazi::App&) { clicked.push_back(url.str()); });
  });
  t.click(column_x(1), row_y(0), 1);
  EXPECT_THAT(clicked, ::testing::ElementsAre("https://example.com/"));
  EXPECT_TRUE(t.platform().opened_urls().empty());
}

TEST(RichTextWindow, ThePointerIsAHandOverLinksOnly) {
  RichTextWindow t("go [site](https://example.com/) here");
  t.w->move(column_x(1), row_y(0));
  ASSERT_FALSE(t.platform().cursor_styles().empty());
  EXPECT_EQ(t.platform().cursor_styles().back(), zazi::CursorStyle::Arrow);
  t.w->move(column_x(4), row_y(0));
  EXPECT_EQ(t.platform().cursor_styles().back(), zazi::CursorStyle::PointingHand);
  t.w->move(column_x(10), row_y(0));
  EXPECT_EQ(t.platform().cursor_styles().back(), zazi::CursorStyle::Arrow);
}

TEST(RichTextWindow, DraggingInsideCodeSelectsCodeAndCopiesIt) {
  // Row 0 "x", then the indented block (no language: the inherited face): its empty header row,
  // then the code "let a = 1;" (from rich text 2) on row 2.
  RichTextWindow::Options o;
  o.code = true;
  RichTextWindow t("x\n\n    let a = 1;\n", std::move(o));
  t.drag(column_x(4), row_y(2), column_x(9), row_y(2));
  EXPECT_EQ(t.selection(), (Selection{{6, 11}}));
  t.w->key_down("ctrl-shift-c");
  EXPECT_EQ(t.clipboard(), "a = 1");
  t.w->key_down("ctrl-c");
  EXPECT_EQ(t.clipboard(), "a = 1");
  t.click(column_x(1), row_y(2), 2);
  EXPECT_EQ(t.selection(), (Selection{{2, 5}})) << "a word of the code";
}

TEST(RichTextWindow, TheSelectionFollowsTheTextAsItGrows) {
  RichTextWindow t("alpha beta");
  t.drag(column_x(6), row_y(0), column_x(10), row_y(0));
  t.set_markdown("alpha beta gamma");
  EXPECT_EQ(t.selection(), (Selection{{6, 10}}));
  t.w->key_down("ctrl-c");
  EXPECT_EQ(t.clipboard(), "beta");
  // The painted ends were placed again from the new layout.
  t.with_state([](RichTextState& s) {
    EXPECT_FLOAT_EQ(s.selection.range->end.position.x.value, test::column_x(10) - 1);
  });
}

TEST(RichTextWindow, ADragPastTheBottomOfAListScrollsItDown) {
  std::string md;
  for (int i = 0; i < 20; ++i) md += "line " + std::to_string(i) + "\n\n";
  auto state = std::make_shared<std::optional<zazi::ListState>>();
  RichTextWindow::Options o;
  o.height = 100;
  o.around = [state](const zazi::Entity<test::TestRichText>& rich, zazi::Window&, zazi::App&) {
    if (!*state) *state = zazi::new_list_state(1, zazi::ListAlignment::Top, geometry::Pixels(100));
    return zazi::into_element(zazi::div()
                                  .style([](zazi::StyleRefinement& s) {
                                    s.size.width = geometry::Length(geometry::Pixels(300));
                                    s.size.height = geometry::Length(geometry::Pixels(100));
                                    s.text = test::mono_text();
                                    s.display = zazi::Display::Flex;
                                  })
                                  .child(zazi::list(**state, [rich](std::size_t, zazi::Window&, zazi::App&) {
                                           return zazi::into_element(rich);
                                         }).with_style([](zazi::StyleRefinement& s) {
                                    s.flex_grow = 1.0f;
                                  })));
  };
  RichTextWindow t(md, std::move(o));
  EXPECT_FALSE((*state)->logical_scroll_top().has_value());
  t.w->press(column_x(0), row_y(0));
  t.w->send(zazi::test::move_to(column_x(3), 99, zazi::MouseButton::Left));
  t.w->frame();
  const std::optional<zazi::ListOffset> top = (*state)->logical_scroll_top();
  ASSERT_TRUE(top.has_value());
  EXPECT_GT(top->offset_in_item.value, 0.0f) << "three rows below the caret are brought into view";
  t.w->release(column_x(3), 99);
}

TEST(RichTextWindow, FiftyThousandNestedQuotesAndThirtyThousandNestedDivsDraw) {
  std::string divs;
  for (int i = 0; i < 30000; ++i) divs += "<div>";
  for (const std::string& md : {std::string(50000, '>') + " deep", divs + "\n\ndeep"}) {
    RichTextWindow t(md);
    t.drag(0, 0, 299, 199);
    t.w->key_down("ctrl-shift-c");
    EXPECT_THAT(t.clipboard().value_or(""), ::testing::HasSubstr("deep"));
  }
}

// ---- blocks far from view ----------------------------------------------------------------------

// A long text of every kind of top-level block, shown through a one-item list 300 × 200 (as a reply
// in a thread): blocks far from the band in view are left out for boxes of their heights.
struct FarBlocks {
  explicit FarBlocks(const std::string& markdown, zazi::ListAlignment alignment = zazi::ListAlignment::Top,
                     bool code = false) {
    RichTextWindow::Options o;
    o.height = 200;
    o.code = code;
    o.around = [state = state, width = width, alignment](const zazi::Entity<test::TestRichText>& rich, zazi::Window&,
                                                         zazi::App&) {
      if (!*state) *state = zazi::new_list_state(1, alignment, geometry::Pixels(100));
      return zazi::into_element(zazi::div()
                                    .style([w = *width](zazi::StyleRefinement& s) {
                                      s.size.width = geometry::Length(geometry::Pixels(w));
                                      s.size.height = geometry::Length(geometry::Pixels(200));
                                      s.text = test::mono_text();
                                      s.display = zazi::Display::Flex;
                                    })
                                    .child(zazi::list(**state, [rich](std::size_t, zazi::Window&, zazi::App&) {
                                             return zazi::into_element(rich);
                                           }).with_style([](zazi::StyleRefinement& s) { s.flex_grow = 1.0f; })));
    };
    t = std::make_unique<RichTextWindow>(markdown, std::move(o));
  }
  ~FarBlocks() { rich_text_build_every_block(false); }

  std::size_t left_out() {
    return t->with_state([](RichTextState& s) {
      std::size_t n = 0;
      if (s.blocks) {
        for (const RichTextBlockRecord& r : s.blocks->records) n += r.left_out;
      }
      return n;
    });
  }
  std::size_t left_out_rows() {
    return t->with_state([](RichTextState& s) {
      std::size_t n = 0;
      if (s.blocks) {
        for (const RichTextBlockRecord& r : s.blocks->rows) n += r.left_out;
      }
      return n;
    });
  }
  // Frames until no left-out block asks for another (a jump lands among left-out blocks once).
  void settle() {
    for (int i = 0; i < 4; ++i) t->w->frame();
  }
  zazi::RgbaImage frame() {
    auto image = t->w->control().read_frame();
    if (!image) ADD_FAILURE() << image.error().debug_text();
    return image ? std::move(*image) : zazi::RgbaImage{};
  }
  // What the window shows now against the same state drawn with every block built.
  void expect_as_every_block_built(const std::string& where) {
    const zazi::RgbaImage shown = frame();
    rich_text_build_every_block(true);
    t->w->with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
    t->w->frame();
    const zazi::RgbaImage every = frame();
    rich_text_build_every_block(false);
    const zazi::ImageDifference d = zazi::compare_images(shown, every, 0);
    EXPECT_TRUE(d.same_size) << where;
    EXPECT_EQ(d.pixels_over_tolerance, 0u) << where << ": largest channel difference " << d.max_channel_difference;
    // The next build leaves blocks out again, from the frame just drawn.
    t->w->with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
    settle();
  }
  void scroll_to(float offset) {
    (*state)->set_logical_scroll_top(zazi::ListOffset{0, geometry::Pixels(offset)});
    t->w->with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
    settle();
  }

  std::shared_ptr<std::optional<zazi::ListState>> state = std::make_shared<std::optional<zazi::ListState>>();
  std::shared_ptr<float> width = std::make_shared<float>(300.0f);
  std::unique_ptr<RichTextWindow> t;
};

std::string long_text(int blocks) {
  std::string md;
  for (int i = 0; i < blocks; ++i) {
    const std::string n = std::to_string(i);
    switch (i % 6) {
      case 0: md += "# Heading " + n + "\n\n"; break;
      case 1: md += "Paragraph " + n + " with **strong** and `code` words, long enough to wrap twice in the box.\n\n"; break;
      case 2: md += "- item " + n + "\n- second item\n  1. nested\n\n"; break;
      case 3: md += "> quote " + n + "\n> on two lines\n\n"; break;
      case 4: md += "| a | b |\n|---|---|\n| " + n + " | x |\n\n"; break;
      default: md += "Paragraph " + n + " [a link](https://example.com/" + n + ").\n\n"; break;
    }
  }
  return md;
}

TEST(RichTextFarBlocks, ScrolledWheelByWheelAndByJumpsTheFramesAreThoseOfEveryBlockBuilt) {
  FarBlocks f(long_text(300));
  f.t->w->send(zazi::test::wheel_pixels(100, 100, -40));
  f.settle();
  EXPECT_GT(f.left_out(), 250u) << "blocks far below the top are left out";
  f.expect_as_every_block_built("at the top");
  for (int i = 0; i < 5; ++i) f.t->w->send(zazi::test::wheel_pixels(100, 100, -40));
  f.expect_as_every_block_built("after five wheel turns");
  for (float offset : {9000.0f, 2500.0f, 15000.0f, 120.0f}) {
    f.scroll_to(offset);
    EXPECT_GT(f.left_out(), 150u) << offset;
    f.expect_as_every_block_built("at " + std::to_string(offset) + " px");
  }
}

// Jumps of 1,500 px, down the text and back up, one frame each (as a scrollbar dragged fast): the
// first frame after each shows what the build of every block shows, none of its blocks empty.
TEST(RichTextFarBlocks, EachFrameOfAJumpingViewIsThatOfEveryBlockBuilt) {
  FarBlocks f(long_text(300)), every(long_text(300));
  auto jump = [](FarBlocks& b, float offset) {
    (*b.state)->set_logical_scroll_top(zazi::ListOffset{0, geometry::Pixels(offset)});
    b.t->w->with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
    b.t->w->frame();
    return b.frame();
  };
  f.settle();
  ASSERT_GT(f.left_out(), 250u);
  std::vector<float> offsets;
  for (float offset = 1500; offset <= 12000; offset += 1500) offsets.push_back(offset);
  for (float offset = 10500; offset >= 0; offset -= 1500) offsets.push_back(offset);
  for (float offset : offsets) {
    const zazi::RgbaImage shown = jump(f, offset);
    EXPECT_GT(f.left_out(), 150u) << offset;
    rich_text_build_every_block(true);
    const zazi::RgbaImage expected = jump(every, offset);
    rich_text_build_every_block(false);
    const zazi::ImageDifference d = zazi::compare_images(shown, expected, 0);
    EXPECT_TRUE(d.same_size) << offset;
    EXPECT_EQ(d.pixels_over_tolerance, 0u) << "at " << offset << " px: largest channel difference " << d.max_channel_difference;
  }
}

TEST(RichTextFarBlocks, ATextGrowingAtItsEndWhileShownThereDrawsAsEveryBlockBuilt) {
  const std::string text = long_text(240);
  FarBlocks f(text.substr(0, text.size() / 2));
  f.scroll_to(100000);  // its end
  for (std::size_t end = text.size() / 2; end < text.size(); end += 97) {
    f.t->set_markdown(text.substr(0, end));
    (*f.state)->set_logical_scroll_top(zazi::ListOffset{0, geometry::Pixels(100000)});
    f.t->w->with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
    f.t->w->frame();
  }
  EXPECT_GT(f.left_out(), 150u);
  f.settle();
  f.expect_as_every_block_built("at the end of the grown text");
}

// Code blocks streaming in below the view: the conversion makes none of their layouts, a frame
// makes those of the blocks it builds (near the view) alone, and the blocks that scrolling brings
// into view draw as they do with every block built.
TEST(RichTextFarBlocks, OnlyTheCodeBlocksBuiltMakeTheirLayoutsAndScrolledIntoViewDrawAsEveryBlockBuilt) {
  std::string md;
  std::size_t first_blocks = 0;
  for (int i = 0; i < 150; ++i) {
    const std::string n = std::to_string(i);
    md += "Step " + n + " reads the notes.\n\n```\nint count_" + n + "() {\n  return " + n + ";\n}\n```\n\n";
    if (i == 4) first_blocks = md.size();
  }
  FarBlocks f(md.substr(0, first_blocks), zazi::ListAlignment::Top, true);
  f.settle();
  for (std::size_t end = first_blocks + 997; end < md.size(); end += 997) {
    f.t->set_markdown(md.substr(0, end));
    f.t->w->frame();
  }
  f.t->set_markdown(md);
  auto layouts = [&f] {
    return f.t->with_state([](RichTextState& s) {
      std::pair<std::size_t, std::size_t> blocks_made{0, 0};
      s.rich_text_markups.for_each([&](const RichTextMarkup& m) {
        const auto* tag = std::get_if<RichTextTag>(&m);
        if (const CodeBlockTag* block = tag ? tag->code_block() : nullptr) {
          ++blocks_made.first;
          blocks_made.second += block->span_layout.made();
        }
      });
      return blocks_made;
    });
  };
  f.settle();
  const auto [blocks, at_top] = layouts();
  ASSERT_EQ(blocks, 150u);
  EXPECT_GT(at_top, 0u) << "the blocks in view lay out";
  EXPECT_LT(at_top, 25u) << "of 150 blocks, most far below the view";
  for (int i = 0; i < 12; ++i) f.t->w->send(zazi::test::wheel_pixels(100, 100, -40));
  f.settle();
  const std::size_t scrolled = layouts().second;
  EXPECT_GT(scrolled, at_top) << "the blocks scrolled into view lay out";
  EXPECT_LT(scrolled, 40u);
  f.expect_as_every_block_built("after twelve wheel turns");
}

TEST(RichTextFarBlocks, AtAnotherWidthEachFrameIsThatOfEveryBlockBuiltAndFarBlocksStayLeftOut) {
  // `f` is resized as a window is, a frame at each width; `every`, the same text drawn with every
  // block built at each width, is what it must show.
  FarBlocks f(long_text(200)), every(long_text(200));
  f.scroll_to(6000);
  every.scroll_to(6000);
  ASSERT_GT(f.left_out(), 100u);
  auto draw_at = [](FarBlocks& b, float width) {
    *b.width = width;
    b.t->w->with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
    b.t->w->frame();
    return b.frame();
  };
  // The long paragraphs wrap into more lines at each width; the blocks above the view are built at
  // it from the first frame, the far ones below keep a guessed height.
  for (float width : {280.0f, 240.0f, 200.0f, 140.0f}) {
    const zazi::RgbaImage shown = draw_at(f, width);
    rich_text_build_every_block(true);
    const zazi::RgbaImage expected = draw_at(every, width);
    rich_text_build_every_block(false);
    EXPECT_EQ(zazi::compare_images(shown, expected, 0).pixels_over_tolerance, 0u) << "resized to " << width;
  }
  f.settle();
  f.expect_as_every_block_built("after the width settled");
  f.t->w->with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
  f.t->w->frame();
  EXPECT_GT(f.left_out(), 100u) << "with the new width's heights known, far blocks are left out again";
}

// A resize drag (a frame at each width, one pixel apart, as no cache of the last few widths holds)
// with the view at the top of a long text: each frame builds and lays out only the blocks near the
// view; the far ones keep a height guessed from their last.
TEST(RichTextFarBlocks, AResizeDragBuildsAndLaysOutOnlyTheBlocksNearTheView) {
  FarBlocks f(long_text(300));
  f.settle();
  ASSERT_GT(f.left_out(), 250u);
  auto computed = [&] {
    std::size_t n = 0;
    f.t->w->with_window([&](zazi::Window& window, zazi::App&) { n = window.line_box_cache().computed(); });
    return n;
  };
  for (float width = 299; width >= 280; width -= 1) {
    *f.width = width;
    const std::size_t before = computed();
    f.t->w->with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
    f.t->w->frame();
    const std::size_t built = f.t->with_state([](RichTextState& s) {
      std::size_t n = 0;
      for (const RichTextBlockRecord& r : s.blocks->records) n += !r.left_out;
      return n;
    });
    EXPECT_GT(f.left_out(), 250u) << "at " << width;
    EXPECT_LT(built, 50u) << "at " << width;
    EXPECT_LT(computed() - before, 150u) << "lines laid out at " << width;
  }
  // The guessed heights grow as the width shrinks: the text is still about as long as laid out whole.
  auto end = [](RichTextState& s) { return s.blocks->records.empty() ? 0.0f : s.blocks->records.back().bottom.value; };
  const float guessed = f.t->with_state(end);
  FarBlocks every(long_text(300));
  *every.width = 280;
  rich_text_build_every_block(true);
  every.settle();
  const float whole = every.t->with_state(end);
  rich_text_build_every_block(false);
  EXPECT_NEAR(guessed, whole, whole * 0.1f);
  f.expect_as_every_block_built("after the drag");
}

// A window resized at the top, the middle and the end of a long text, and the text alone narrowed
// at its end (as when a panel beside it slides open): every frame (each width, then each jump to
// another block, one frame each) is the frame of every block built at that width.
TEST(RichTextFarBlocks, AfterAWidthChangeEachFrameAndEachJumpIsThatOfEveryBlockBuilt) {
  auto show = [](FarBlocks& b, bool window, float width, float offset) {
    *b.width = width;
    if (window) b.t->w->control().simulate_resize({geometry::Pixels(width), geometry::Pixels(200)});
    (*b.state)->set_logical_scroll_top(zazi::ListOffset{0, geometry::Pixels(offset)});
    b.t->w->with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
    b.t->w->frame();
    return b.frame();
  };
  struct Case {
    float start;
    bool window;  // the window is resized with the text
  };
  for (const Case c : {Case{0, true}, Case{6000, true}, Case{100000, true}, Case{3000, false}, Case{100000, false}}) {
    FarBlocks f(long_text(200)), every(long_text(200));
    f.scroll_to(c.start);
    ASSERT_GT(f.left_out(), 100u) << c.start;
    struct Step {
      float width, offset;
    };
    // The first width wraps the paragraphs anew: the frame's build takes the last frame's heights.
    const std::vector<Step> steps = {{220, c.start}, {250, c.start}, {200, c.start}, {320, c.start}, {320, 1500},
                                     {320, 9000},    {320, 100000},  {320, 3000},    {320, 0}};
    for (const Step& step : steps) {
      const zazi::RgbaImage shown = show(f, c.window, step.width, step.offset);
      rich_text_build_every_block(true);
      const zazi::RgbaImage expected = show(every, c.window, step.width, step.offset);
      rich_text_build_every_block(false);
      // With the window's width kept, the first frame's build cannot know the new width: a scroller
      // holding the text's end in view places it by the heights of the last width above it.
      if (!c.window && c.start == 100000 && &step == &steps.front()) continue;
      const zazi::ImageDifference d = zazi::compare_images(shown, expected, 0);
      EXPECT_TRUE(d.same_size);
      EXPECT_EQ(d.pixels_over_tolerance, 0u) << "from " << c.start << " px" << (c.window ? "" : ", the window kept")
                                             << ": at width " << step.width << ", " << step.offset << " px";
    }
  }
}

TEST(RichTextFarBlocks, ASelectionWhoseEndsLieInLeftOutBlocksPaintsAsEveryBlockBuilt) {
  const std::string text = long_text(300);
  FarBlocks f(text);
  f.scroll_to(8000);
  ASSERT_GT(f.left_out(), 150u);
  // From the first block to the last, both ends far outside the band in view.
  const std::size_t shown = rich_text_text_ranges(markdown_to_rich_text(text), text).back().range.end.rich_text_ix;
  f.t->with_state([&](RichTextState& s) {
    s.selection.range = zizurez::TextSelectionRange{{2, {}, {}}, {shown - 3, {}, {}}};
  });
  f.t->w->with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
  f.settle();
  f.expect_as_every_block_built("a selection across the whole text");
}

// One table of many rows (some wrapping to two or three lines, with inline markup) between two
// paragraphs: it is a single top-level block, so only its rows can be left out.
std::string long_table(int rows) {
  std::string md = "Before the table.\n\n| n | text | more |\n|---|:---:|--:|\n";
  for (int i = 0; i < rows; ++i) {
    const std::string n = std::to_string(i);
    md += "| " + n + " | cell **" + n + "** " + std::string(static_cast<std::size_t>(i % 4) * 12, 'w') + " | `c` *" + n + "* |\n";
  }
  return md + "\nAfter the table.\n";
}

TEST(RichTextFarBlocks, TheRowsOfOneLongTableFarFromViewAreLeftOutAndEachFrameIsThatOfEveryBlockBuilt) {
  FarBlocks f(long_table(500)), every(long_table(500));
  f.settle();
  EXPECT_GT(f.left_out_rows(), 300u) << "rows far below the top are left out";
  f.expect_as_every_block_built("at the top");
  // Settled at each place, then one frame per jump of 1,500 px down and back up.
  for (float offset : {4000.0f, 100000.0f, 900.0f}) {
    f.scroll_to(offset);
    EXPECT_GT(f.left_out_rows(), 300u) << offset;
    f.expect_as_every_block_built("at " + std::to_string(offset) + " px");
  }
  auto jump = [](FarBlocks& b, float offset) {
    (*b.state)->set_logical_scroll_top(zazi::ListOffset{0, geometry::Pixels(offset)});
    b.t->w->with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
    b.t->w->frame();
    return b.frame();
  };
  f.scroll_to(0);
  for (float offset : {1500.0f, 3000.0f, 4500.0f, 3000.0f, 1500.0f, 0.0f}) {
    const zazi::RgbaImage shown = jump(f, offset);
    EXPECT_GT(f.left_out_rows(), 300u) << offset;
    rich_text_build_every_block(true);
    const zazi::RgbaImage expected = jump(every, offset);
    rich_text_build_every_block(false);
    EXPECT_EQ(zazi::compare_images(shown, expected, 0).pixels_over_tolerance, 0u) << "jumped to " << offset << " px";
  }
}

TEST(RichTextFarBlocks, ALongTableGrowingAtItsEndWhileShownThereLeavesOutItsFarRowsAndDrawsAsEveryBlockBuilt) {
  std::string text = long_table(400);
  text.resize(text.size() - std::string("\nAfter the table.\n").size());
  FarBlocks f(text.substr(0, text.size() / 2));
  f.scroll_to(100000);
  for (std::size_t end = text.size() / 2; end < text.size(); end += 211) {
    f.t->set_markdown(text.substr(0, end));
    (*f.state)->set_logical_scroll_top(zazi::ListOffset{0, geometry::Pixels(100000)});
    f.t->w->with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
    f.t->w->frame();
  }
  EXPECT_GT(f.left_out_rows(), 250u) << "the rows above the end in view are left out while it grows";
  f.settle();
  f.expect_as_every_block_built("at the end of the grown table");
}

// A long table that lands at once (as a conversion from a worker does, many rows in one update):
// its rows far below the view are never laid out but given a guessed height, and the frame at the
// top is what the build of every block shows.
TEST(RichTextFarBlocks, ALongTableLandingAtOnceLaysOutOnlyTheRowsNearTheView) {
  const std::string text = long_table(400);
  FarBlocks f(text.substr(0, 400));
  f.settle();
  f.t->set_markdown(text);
  f.t->w->with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
  f.t->w->frame();
  const std::size_t guessed = f.t->with_state([](RichTextState& s) {
    std::size_t n = 0;
    if (s.blocks) {
      for (const RichTextBlockRecord& r : s.blocks->rows) n += r.left_out && r.estimated;
    }
    return n;
  });
  EXPECT_GT(guessed, 300u) << "the rows that landed far below the view are not laid out";
  f.settle();
  f.expect_as_every_block_built("at the top after the table landed");
}

// What the frames after a long table lands read of its markups: those of the rows they build, none
// of a row they leave out (its end found from the markups' kinds). Per row, from two lengths, at
// the top of a list and at its end (where the guesses above the end find each block's end too);
// the frames still show what the build of every block shows.
TEST(RichTextFarBlocks, ALongTableLandingAtOnceReadsNoMarkupOfTheRowsItLeavesOut) {
  struct Case {
    const char* name;
    zazi::ListAlignment alignment;
  };
  for (const Case& c : {Case{"at the top", zazi::ListAlignment::Top}, Case{"at the end", zazi::ListAlignment::Bottom}}) {
    auto markups_read = [&](int rows) {
      const std::string text = long_table(rows);
      FarBlocks f(text.substr(0, 400), c.alignment);
      f.settle();
      // Converted with its range lists before the frame, as a worker's conversion lands.
      f.t->w->app.t.update([&](zazi::App& app) {
        f.t->rich->update(app, [&](test::TestRichText& r, zazi::Context<test::TestRichText>& cx) {
          rich_text_set_markdown(r, SharedString(text));
          auto state = r.state->borrow_mut();
          state->range_lists = rich_text_range_lists(state->rich_text_markups, state->markdown, state->range_lists);
          cx.notify();
        });
      });
      const std::size_t before = rich_text_markups_unpacked();
      f.settle();
      const std::size_t read = rich_text_markups_unpacked() - before;
      EXPECT_GT(f.left_out_rows(), static_cast<std::size_t>(rows) - 200) << c.name << ", " << rows << " rows";
      f.expect_as_every_block_built(std::string(c.name) + " after " + std::to_string(rows) + " rows landed");
      return static_cast<double>(read);
    };
    const double small = markups_read(1'000), large = markups_read(4'000);
    EXPECT_GT(small, 0.0) << c.name << ": the rows near the view are read";
    EXPECT_LT((large - small) / 3'000, 0.5) << c.name << ": markups read in the frames after " << small << " and " << large;
  }
}

// A long table growing at its end while a list shows its end: a frame finds where the table ends
// for its guesses above the end by reading the kinds of the rows added since the last frame, not
// of every row (a delta that went back to an earlier place in the table still reads them all).
// Per row, from two lengths over the same growth, the median of a delta's frame.
TEST(RichTextFarBlocks, ALongTableGrowingAtItsEndReadsTheKindsOfItsNewRowsAlone) {
  auto kinds_read = [](int rows) {
    std::string text = long_table(rows + 40);
    text.resize(text.size() - std::string("\nAfter the table.\n").size());
    const std::size_t start = long_table(rows).size() - std::string("\nAfter the table.\n").size();
    FarBlocks f(text.substr(0, start), zazi::ListAlignment::Bottom);
    f.settle();
    std::vector<std::size_t> reads;
    for (std::size_t end = start + 97; end < text.size(); end += 97) {
      const std::size_t before = rich_text_markup_kinds_read();
      f.t->set_markdown(text.substr(0, end));
      reads.push_back(rich_text_markup_kinds_read() - before);
    }
    EXPECT_GT(f.left_out_rows(), static_cast<std::size_t>(rows) - 200) << rows << " rows";
    std::sort(reads.begin(), reads.end());
    return static_cast<double>(reads[reads.size() / 2]);
  };
  const double small = kinds_read(1'000), large = kinds_read(4'000);
  EXPECT_LT((large - small) / 3'000, 0.5) << "a delta's frame read the kinds of " << small << " and " << large;
}

// What a frame's build costs for each row of a long table that it leaves out: its record, copied
// from the last build's, and nothing beside (no list of the rows of a run, no copy of a guessed
// row's record, no vector's outgrown block). Per row, from two lengths: the rows built near the
// view cost both the same. Watched under the sanitizers only, which count the live bytes.
TEST(RichTextFarBlocks, EachRowOfALongTableLeftOutCostsAFrameItsRecordAlone) {
#if defined(__SANITIZE_ADDRESS__)
  auto frame_peak = [](int rows) {
    const std::string text = long_table(rows);
    FarBlocks f(text.substr(0, 400));
    f.settle();
    f.t->set_markdown(text);  // lands at once: its far rows are guessed, none built
    f.settle();
    EXPECT_GT(f.left_out_rows(), static_cast<std::size_t>(rows) - 200) << rows;
    f.t->w->with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
    const std::size_t before = __sanitizer_get_current_allocated_bytes();
    const std::size_t peak = xstd::testing::peak_allocated([&] { f.t->w->frame(); });
    EXPECT_GT(f.left_out_rows(), static_cast<std::size_t>(rows) - 200) << rows;
    return static_cast<double>(peak) - static_cast<double>(before);
  };
  const double small = frame_peak(2'000), large = frame_peak(8'000);
  const double per_row = (large - small) / 6'000;
  EXPECT_LE(per_row, 30.0) << "a frame's peak over what it held: " << small << " and " << large << " bytes";
  EXPECT_GE(per_row, static_cast<double>(sizeof(RichTextBlockRecord)) * 0.9) << "each left-out row keeps its record";
#else
  GTEST_SKIP() << "the live heap is counted under the sanitizers";
#endif
}

std::size_t guessed_blocks(FarBlocks& f) {
  return f.t->with_state([](RichTextState& s) {
    std::size_t n = 0;
    if (s.blocks) {
      for (const RichTextBlockRecord& r : s.blocks->records) n += r.left_out && r.estimated;
    }
    return n;
  });
}

// A long text of many blocks landing at once below a short one in view: its blocks far below the
// view are given guessed heights and not laid out, and a view jumping down onto them, one frame a
// jump, shows what the build of every block shows (a guess stays only below the band).
TEST(RichTextFarBlocks, ALongTextLandingAtOnceLaysOutOnlyTheBlocksNearTheViewAndJumpsOntoThemDrawAsEveryBlockBuilt) {
  const std::string text = long_text(300);
  FarBlocks f(text.substr(0, 300)), every(text);
  f.settle();
  every.settle();
  f.t->set_markdown(text);
  f.t->w->with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
  f.t->w->frame();
  EXPECT_GT(guessed_blocks(f), 250u) << "the blocks that landed far below the view are not laid out";
  auto jump = [](FarBlocks& b, float offset) {
    (*b.state)->set_logical_scroll_top(zazi::ListOffset{0, geometry::Pixels(offset)});
    b.t->w->with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
    b.t->w->frame();
    return b.frame();
  };
  for (float offset : {0.0f, 4500.0f, 6500.0f, 2000.0f, 0.0f}) {
    const zazi::RgbaImage shown = jump(f, offset);
    rich_text_build_every_block(true);
    const zazi::RgbaImage expected = jump(every, offset);
    rich_text_build_every_block(false);
    EXPECT_EQ(zazi::compare_images(shown, expected, 0).pixels_over_tolerance, 0u) << "jumped to " << offset << " px";
  }
  f.settle();
  f.expect_as_every_block_built("at the top after the jumps");
}

// The same landing in a list that keeps its end in view (a reply in a thread): the blocks far above
// the new end are given guessed heights too, and the end is drawn as the build of every block
// draws it.
TEST(RichTextFarBlocks, ALongTextLandingAtOnceInAListShowingItsEndLaysOutOnlyTheBlocksNearTheNewEnd) {
  const std::string text = long_text(300);
  FarBlocks f(text.substr(0, text.size() / 10), zazi::ListAlignment::Bottom);
  f.settle();
  f.t->set_markdown(text);
  f.t->w->with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
  f.t->w->frame();
  EXPECT_GT(guessed_blocks(f), 200u) << "the blocks that landed far above the end are not laid out";
  f.expect_as_every_block_built("at the end after the text landed");
}


std::size_t built_blocks(FarBlocks& f) {
  return f.t->with_state([](RichTextState& s) {
    std::size_t n = 0;
    if (s.blocks) {
      for (const RichTextBlockRecord& r : s.blocks->records) n += !r.left_out;
    }
    return n;
  });
}

// A reply landing whole at the end of a list that shows it, whose new blocks are far shorter than
// those measured before (one-line paragraphs after long ones): the end placed by the guessed
// heights shows blocks left out, which the frame builds again for what it shows; the guesses far
// above the end stay, in that frame and in those after it.
TEST(RichTextFarBlocks, ALandingWhoseGuessesMissAtTheEndOfAListBuildsOnlyTheBlocksNearTheEnd) {
  std::string text;
  for (int i = 0; i < 12; ++i) {
    for (int k = 0; k < 40; ++k) text += "plain words ";
    text += "\n\n";
  }
  FarBlocks f(text, zazi::ListAlignment::Bottom);
  f.settle();
  for (int i = 0; i < 600; ++i) text += "Line " + std::to_string(i) + " of the reply.\n\n";
  FarBlocks every(text, zazi::ListAlignment::Bottom);
  rich_text_build_every_block(true);
  every.t->w->with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
  every.settle();
  const zazi::RgbaImage expected = every.frame();
  rich_text_build_every_block(false);
  f.t->set_markdown(text);
  EXPECT_LT(built_blocks(f), 150u) << "the landing's frame builds only the blocks near the end";
  EXPECT_GT(f.left_out(), 450u);
  EXPECT_EQ(zazi::compare_images(f.frame(), expected, 0).pixels_over_tolerance, 0u) << "the landing's frame shows the end";
  for (int frame = 0; frame < 4; ++frame) {
    f.t->w->with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
    f.t->w->frame();
    EXPECT_LT(built_blocks(f), 150u) << "frame " << frame << " after the landing";
  }
  f.expect_as_every_block_built("at the end after the landing");
}

}  // namespace
}  // namespace headless
