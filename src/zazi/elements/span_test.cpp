/*
 * Runs spans through measuring, prepaint and paint in a headless window and checks the sizes,
 * rows, stored layout state and painted glyphs that result. Tests that need a single step call
 * measure_context and measure directly through in_window; those that need a whole frame hand a
 * root builder to draw and read the scene it returns. A span is moved into its element tree, so
 * tests keep a copy of its SpanLayout handle and query that after the frame. Reuse of shaped lines
 * is observed from outside, by the line cache's counters or the shaper's log records.
 */
#include "zazi/elements/span.h"

#include <gtest/gtest.h>

#include "xlog/test_capture.h"
#include "zazi/elements/div.h"
#include "zazi/elements/span_builder.h"
#include "zazi/elements/test_window.h"
#include "zazi/elements/text_element.h"
#include "zazi/window/headless/window_test_support.h"

namespace zazi {
namespace {

using geometry::px;
using Kind = AvailableSpace::Kind;

// IBM Plex Mono at 10 px is 6 px a character; rows are 14 px.
TextStyleRefinement mono() {
  TextStyleRefinement r;
  r.font_family = xstd::SharedString("IBM Plex Mono");
  r.font_size = FixedLength(px(10));
  // Set explicitly so that heights are multiples of 14: three rows measure 42 px.
  r.line_height = DefiniteLength(px(14));
  return r;
}

// The value matters for Definite; the content-sized kinds are passed without one.
AvailableSpace space_of(Kind kind, float value = 0) { return {kind, px(value)}; }

// An inline element of a fixed size that records where it was prepainted and under which ids.
struct Probe {
  using RequestLayoutState = std::monostate;
  using PrepaintState = std::monostate;
  float width = 12, height = 8;
  // Shared with the test, because the probe itself is moved into the element tree. Both pointers
  // must be set before drawing: prepaint and paint dereference them unchecked.
  std::shared_ptr<std::vector<std::pair<Bounds<Pixels>, std::size_t>>> prepainted;
  std::shared_ptr<int> painted;

  // Has no id of its own, so the stack size noted in prepaint tells how deep the surrounding ids
  // are.
  std::optional<ElementId> id() const { return std::nullopt; }
  std::pair<LayoutId, std::monostate> request_layout(const std::optional<UniqueElementId>&, Window& window, App&) {
    return {window.request_layout(sized_style(width, height), {}), {}};
  }
  std::monostate prepaint(const std::optional<UniqueElementId>&, Bounds<Pixels> bounds, std::monostate&,
                          Window& window, App&) {
    // The depth of the id stack is enough to tell whether two probes were prepainted at the same
    // level.
    prepainted->push_back({bounds, window.element_id_stack().size()});
    return {};
  }
  void paint(const std::optional<UniqueElementId>&, Bounds<Pixels>, std::monostate&, std::monostate&, Window&, App&) {
    ++*painted;
  }
};

// A window root of one monospaced span `width` px wide, shaped into `layout` and keeping `kept`.
std::function<AnyElement()> narrow_span(const char* text, const SpanLayout& layout, std::optional<SpanKeptLines> kept,
                                        float width = 60) {
  // Copies its captures because draw stores the function in root_, where it outlives this call.
  // The text is captured as a pointer, so it has to outlive the root as well; the callers pass
  // string literals. The layout copy shares its state with the caller's handle, which is how the
  // caller can read the lines after the frame.
  return [=] {
    Span s{xstd::SharedString(std::string(text))};
    s.layout = layout;
    s.kept_lines = kept;
    return into_element(div()
                            .style([=](StyleRefinement& st) {
                              st.text = mono();
                              st.size.width = geometry::Length(px(width));
                            })
                            .child(std::move(s)));
  };
}

class SpanWindowTest : public ::testing::Test {
 protected:
  SpanWindowTest() {
    // The window can ask for its root before a test has called draw, so an unset root_ yields an
    // empty element.
    handle_ = app_.open([this](Window&, App&) { return root_ ? root_() : into_element(Empty{}); }, 300, 200);
  }

  // f(Window&, App&) under the mono text style, inside an update of the window.
  template <class F>
  auto in_window(F&& f, const TextStyleRefinement& style = mono()) {
    // The style is in force only while f runs, so measure_context has to be called inside f to
    // pick it up.
    auto result = app_.update_window(handle_, [&](Window& window, App& app) {
      return window.with_text_style(style, [&](Window& w) { return f(w, app); });
    });
    // A failed update ends the run here, before the result is read. The void branch below lets f
    // use ASSERT macros, which need a function that returns nothing.
    if (!result) xstd::fatal(result.error().debug_text());
    if constexpr (!std::is_void_v<typename decltype(result)::value_type>) return std::move(*result);
  }

  // One frame of the tree `root` builds; answers the frame's scene.
  const Scene& draw(std::function<AnyElement()> root) {
    // The new root is stored before the refresh, so the frame requested next is built from it. The
    // function stays in root_ until the next draw, along with whatever it captured.
    root_ = std::move(root);
    app_.update_window(handle_, [](Window& window, App&) { window.refresh(); });
    app_.windows.last().request_frame();
    // The update answers a pointer into the rendered frame, hence the two dereferences: one for
    // the result, one for the pointer. Read the scene before drawing again.
    return **app_.update_window(handle_, [](Window& window, App&) { return &window.rendered_frame().scene; });
  }

  WindowTestApp app_;
  AnyWindowHandle handle_;
  std::function<AnyElement()> root_;
};

// rows counts wrapped rows over the line boxes the layout holds, so 0 means that nothing was
// shaped, even where a height is reported.
struct MeasureCase {
  const char* name;
  WhiteSpace white_space;
  std::optional<std::size_t> line_clamp;
  std::optional<float> known_width;
  AvailableSpace available;
  float width, height;
  std::size_t rows;
};

// At 40 px a row holds 6 characters, so each word gets its own row: 3 × 14 = 42. At 70 px it holds
// 11: "aaaa bbbb " takes 10 and "cccc" moves down, giving 28. A wrapped text reports the width it
// was wrapped at, not that of its longest row, so the expected widths are 40 and 70.
TEST_F(SpanWindowTest, MeasureWrapsAsTheWhiteSpaceClampAndAvailableWidthSay) {
  // 14 characters: 84 px unwrapped; at 40 px "aaaa " "bbbb " "cccc".
  const MeasureCase cases[] = {
      {"normal wraps at a definite width", WhiteSpace::Normal, {}, {}, space_of(Kind::Definite, 40), 40, 42, 3},
      {"nowrap never wraps", WhiteSpace::Nowrap, {}, {}, space_of(Kind::Definite, 40), 84, 14, 1},
      {"a clamp wraps even under nowrap", WhiteSpace::Nowrap, 2, {}, space_of(Kind::Definite, 40), 40, 28, 2},
      {"max-content ignores the known width", WhiteSpace::Normal, {}, 40, space_of(Kind::MaxContent), 84, 14, 1},
      {"a known width wins over the available one", WhiteSpace::Normal, {}, 70, space_of(Kind::Definite, 40), 70, 28,
       2},
      {"min-content shapes nothing", WhiteSpace::Normal, {}, {}, space_of(Kind::MinContent), 0, 14, 0},
      {"nowrap is one line at min-content too", WhiteSpace::Nowrap, {}, {}, space_of(Kind::MinContent), 84, 14, 1},
  };
  for (const MeasureCase& c : cases) {
    TextStyleRefinement style = mono();
    style.white_space = c.white_space;
    style.line_clamp = c.line_clamp;
    in_window(
        [&](Window& window, App& app) {
          Span s(xstd::SharedString("aaaa bbbb cccc"));
          // Resolves the white space, clamp and line height from the text style in force, so it is
          // called inside with_text_style.
          auto measure = s.measure_context(window, app);
          std::optional<Pixels> known;
          if (c.known_width) known = px(*c.known_width);
          // The known size comes first, then the available one. The height is left open, so the
          // rows alone decide it.
          Size<Pixels> size = measure->measure({known, std::nullopt}, {c.available, space_of(Kind::MaxContent)},
                                               &window, &app);
          EXPECT_EQ(size.width.value, c.width) << c.name;
          EXPECT_EQ(size.height.value, c.height) << c.name;
          auto state = s.layout.borrow();
          std::size_t rows = 0;
          // A line box stands for one newline-separated line and its segments for the rows that
          // line wraps into.
          for (const LineBox& box : state->line_boxes) rows += box.state->segments.size();
          EXPECT_EQ(rows, c.rows) << c.name;
          // The layout is new here, so an unset size shows that the minimum was answered without
          // storing a result. A size stored at this point could be taken for the measurement of
          // real lines.
          if (c.available.kind == Kind::MinContent && c.white_space == WhiteSpace::Normal) {
            EXPECT_FALSE(state->size) << c.name << ": the minimum leaves the shaped lines as they were";
          } else {
            EXPECT_EQ(state->size, size) << c.name;
          }
          return 0;
        },
        style);
  }
}

TEST_F(SpanWindowTest, RepeatedMeasureKeepsTheStateAndAChangeReshapesAndClearsTheBounds) {
  in_window([](Window& window, App& app) {
    Span s(xstd::SharedString("aaaa bbbb cccc"));
    auto measure = s.measure_context(window, app);
    auto at = [&](float width) {
      return measure->measure({std::nullopt, std::nullopt}, {space_of(Kind::Definite, width), space_of(Kind::MaxContent)},
                              &window, &app);
    };
    // Stands in for a real prepaint. The bounds act as a marker: a measurement answered from the
    // stored size leaves them, one that reshapes clears them.
    auto prepaint = [&] { s.layout.borrow_mut()->bounds = Bounds<Pixels>{{px(5), px(5)}, {px(40), px(42)}}; };
    at(40);
    prepaint();
    at(40);
    EXPECT_TRUE(s.layout.borrow()->bounds) << "the same width answers the stored size and changes nothing";
    at(50);
    EXPECT_FALSE(s.layout.borrow()->bounds) << "another width reshapes, and a new measurement clears the bounds";
    // Goes back to the first width before the ellipsis is added, so that the next measurement at
    // 40 differs in the ellipsis alone.
    at(40);
    prepaint();
    // Changed on the context directly, with the text, runs and width as before. The stored size
    // must therefore depend on the ellipsis too, or the old lines would be answered.
    measure->text_overflow = TextOverflow{xstd::SharedString("...")};
    at(40);
    EXPECT_FALSE(s.layout.borrow()->bounds) << "an ellipsis that appears reshapes";
    EXPECT_EQ(s.layout.borrow()->text_overflow, xstd::SharedString("..."));
    return 0;
  });
}

// A span whose layout handle outlives frames (a rich text keeps one per block) shapes nothing while
// its text stays the same; its lines stay cached through those idle frames all the same, so the
// edit (a new handle over the new text, as a rich text makes) shapes only the lines it changed.
TEST_F(SpanWindowTest, AnUnchangedSpanKeepsItsLinesCachedSoAnEditShapesOnlyTheLinesItChanged) {
  // In each row the two texts differ in exactly one newline-separated line, which is why one
  // shaped line is expected after the edit.
  struct Case {
    const char* name;
    const char* before;
    const char* after;
    int idle_frames;
  };
  const Case cases[] = {
      {"a line appended after one idle frame", "one\ntwo\nthree", "one\ntwo\nthree\nfour", 1},
      {"a line appended after five idle frames", "uno\ndos\ntres", "uno\ndos\ntres\ncuatro", 5},
      {"a middle line edited", "alpha\nbeta\ngamma", "alpha\nBETA\ngamma", 3},
      {"wrapped lines kept at their width", "aaaa bbbb cccc dddd eeee\nffff gggg hhhh",
       "aaaa bbbb cccc dddd eeee\nffff gggg hhhh iiii", 3},
  };
  auto shaped = [&] {
    // A running total, so the test takes it before a frame and compares the difference.
    return *app_.update_window(handle_, [](Window& window, App&) { return window.line_box_cache().computed(); });
  };
  // Lines released would still be found in the cache's spare for a while: none may go there.
  auto spare = [&] {
    return *app_.update_window(handle_, [](Window& window, App&) { return window.line_box_cache().spare_len(); });
  };
  for (const Case& c : cases) {
    // The root below captures text and layout by reference. Assigning to them later changes what
    // the next frame builds, without a new root function. The empty frames that end the case
    // replace the copy held in root_ before these two go out of scope.
    xstd::SharedString text(std::string(c.before));
    SpanLayout layout;
    auto root = [&] {
      Span s(text);
      s.layout = layout;
      return into_element(div()
                              .style([](StyleRefinement& st) {
                                st.text = mono();
                                st.size.width = geometry::Length(px(60));  // 10 characters a row
                              })
                              .child(std::move(s)));
    };
    std::size_t before = shaped();
    draw(root);
    // Counts newline-separated lines, not rows: the first line of the wrapped case fills three
    // rows of 10 characters and still counts once.
    const std::size_t lines = layout.line_box_count();
    EXPECT_EQ(shaped() - before, lines) << c.name << ": the first frame shapes every line";
    // Taken after the first frame, so what earlier cases left in the spare does not count against
    // this one.
    const std::size_t spare_before = spare();
    for (int i = 0; i < c.idle_frames; ++i) draw(root);
    EXPECT_EQ(spare(), spare_before) << c.name << ": the idle frames release none of its lines";
    text = xstd::SharedString(std::string(c.after));
    // A new handle has no stored size or lines, so only the window's line cache can save shaping
    // in the next frame.
    layout = SpanLayout();
    before = shaped();
    draw(root);
    EXPECT_EQ(shaped() - before, 1u) << c.name;
    // Released after frames that draw nothing of it: the next case's texts are its own.
    draw([] { return into_element(Empty{}); });
    draw([] { return into_element(Empty{}); });
  }
}

// The lines a layout holds: where each box starts, its rows' starts and its size.
std::string line_digest(const SpanLayout& layout) {
  // Describes a layout as text so that two can be compared whole, with a readable difference on
  // failure. Bounds are left out, so layouts of different spans can match. The starts are byte
  // offsets in the whole text: for "one\ntwo" the boxes begin at 0 and 4. A layout that holds no
  // lines gives an empty string.
  const auto state = layout.borrow();
  std::string out;
  for (const LineBox& box : state->line_boxes) {
    out += std::to_string(box.utf8_ix) + "+" + std::to_string(box.len()) + " [";
    for (const auto& seg : box.state->segments) out += std::to_string(seg.utf8_ix) + " ";
    out += "] " + std::to_string(box.state->width.value) + "x" + std::to_string(box.state->height.value) + "; ";
  }
  return out;
}

TEST_F(SpanWindowTest, KeptLinesServeOnlyTheLinesWhollyUnchangedAndOnlyAtTheirWidth) {
  struct Case {
    const char* name;
    const char* before;
    const char* after;
    // Length in bytes of the prefix the caller declares equal in both texts. A line is reused when
    // the prefix covers it together with its newline.
    std::size_t unchanged;
    float width_before, width_after;
    std::size_t shaped;  // lines the second layout shapes
  };
  // For "aaaa bbbb cccc\nddd\neee" the 22 bytes end with "eee" but reach no newline after it, so
  // two lines are kept and "eee fff" is shaped. In the case of 7 bytes the prefix ends inside the
  // first line, so both lines are shaped although the texts are equal: the declared length counts,
  // not a comparison. At 48 px the kept rows would break in the wrong places, so none of the three
  // is reused.
  const Case cases[] = {
      {"appended to the last line", "aaaa bbbb cccc\nddd\neee", "aaaa bbbb cccc\nddd\neee fff", 22, 60, 60, 1},
      {"appended after a newline", "aaaa bbbb cccc\nddd\n", "aaaa bbbb cccc\nddd\neee", 19, 60, 60, 1},
      {"changed from a line's end", "one\ntwo\nthree", "one\ntwo!\nthree", 7, 60, 60, 2},
      {"unchanged up to inside the first line", "aaaa bbbb cccc\nddd", "aaaa bbbb cccc\nddd", 7, 60, 60, 2},
      {"another width", "aaaa bbbb cccc\nddd\neee", "aaaa bbbb cccc\nddd\neee fff", 22, 60, 48, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reference result, drawn without kept lines. It comes before the log capture starts, so
    // its shaping is not counted.
    SpanLayout fresh;
    draw(narrow_span(c.after, fresh, std::nullopt, c.width_after));
    const std::string expected = line_digest(fresh);
    SpanLayout before;
    draw(narrow_span(c.before, before, std::nullopt, c.width_before));
    // The shaper's debug records stand for shaped lines, so the capture begins after both the
    // reference and the source layout are drawn.
    xlog::testing::LogCapture logs("zazi::text_system::text_shaper=debug");
    SpanLayout after;
    draw(narrow_span(c.after, after, SpanKeptLines{before, c.unchanged}, c.width_after));
    EXPECT_EQ(line_digest(after), expected);
    EXPECT_EQ(logs.count("line_style_runs.len="), c.shaped);
  }
}

// A stream keeps each layout's lines from the one before, and two texts may grow from one layout
// (a block drawn twice, a text edited back), or from one whose lines a dropped layout had grown:
// every layout lays out as a fresh one, and none alive changes afterwards.
TEST_F(SpanWindowTest, LinesKeptAlongAStreamAndAcrossBranchesLayOutAsFreshOnesAndLeaveTheirSources) {
  struct Step {
    const char* name;
    const char* text;
    // Indexes the layouts gathered so far, so it must name an earlier step.
    int from;  // the step whose layout is kept, -1 for none
    // Bytes shared with the text of that earlier step. "one\ntwo\nthree" has 13, so both steps
    // grown from it pass 13; their fourth lines then differ, and neither may disturb the other's.
    std::size_t unchanged;
    bool dropped = false;  // once checked
  };
  // "one line kept" passes 7, the bytes of "one\ntwo". The second line goes on as "two-x", so
  // "one" alone can be reused. "kept back to its first two lines" passes 10, which takes in the
  // newline after "two-x", so that line is reused as well. It starts from the same layout that the
  // dropped step had grown, and the last step then adds a line where the dropped one had put its
  // own.
  const Step steps[] = {
      {"fresh", "one\ntwo", -1, 0},
      {"grown", "one\ntwo\nthree", 0, 7},
      {"grown again", "one\ntwo\nthree\nfour", 1, 13},
      {"a branch from the same layout", "one\ntwo\nthree\nFOUR!", 1, 13},
      {"the stream goes on", "one\ntwo\nthree\nfour\nfive six", 2, 18},
      {"the branch goes on", "one\ntwo\nthree\nFOUR!\nfive", 3, 19},
      {"one line kept", "one\ntwo-x\nmore", 1, 7},
      {"one line kept, another text", "one\ntwo-yy\nmore", 1, 7},
      {"grown from the first of those", "one\ntwo-x\nmore\nz", 6, 14},
      {"grown from the second", "one\ntwo-yy\nmore\nw", 7, 15},
      {"grown on from the first, then dropped", "one\ntwo-x\nmore\nz\nq", 8, 16, true},
      {"kept back to its first two lines", "one\ntwo-x\nMORE\n", 8, 10},
      {"grown where the dropped one had grown", "one\ntwo-x\nMORE\nk", 11, 15},
  };
  std::vector<SpanLayout> layouts;
  // Taken as each layout is stored and compared again at the end, to catch a later step that
  // writes into lines an earlier layout still shows.
  std::vector<std::string> digests;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    SpanLayout fresh;
    draw(narrow_span(step.text, fresh, std::nullopt));
    std::optional<SpanKeptLines> kept;
    if (step.from >= 0) kept = SpanKeptLines{layouts[static_cast<std::size_t>(step.from)], step.unchanged};
    SpanLayout layout;
    draw(narrow_span(step.text, layout, kept));
    EXPECT_EQ(line_digest(layout), line_digest(fresh));
    // A dropped step leaves an empty layout in its place, so the indexes in from still fit while
    // the test gives up its handle.
    layouts.push_back(step.dropped ? SpanLayout() : layout);
    digests.push_back(line_digest(layouts.back()));
  }
  for (std::size_t i = 0; i < layouts.size(); ++i) EXPECT_EQ(line_digest(layouts[i]), digests[i]) << steps[i].name;
}

// A text that grows under one layout handle (a code block streaming in keeps its handle) lays out
// as a fresh one at each length, whether it keeps its own lines or none: the handle's stored size
// answers only the text it was shaped from.
TEST_F(SpanWindowTest, ATextGrowingUnderOneHandleLaysOutAsAFreshOneAtEachLength) {
  // Each text begins with the whole of the one before it, so the previous length can be passed as
  // the unchanged prefix. The steps cover a new line, a longer last line that wraps at 60 px, a
  // closing newline, and text after that newline.
  const char* const texts[] = {"one", "one\ntwo", "one\ntwo\nthree is longer", "one\ntwo\nthree is longer!",
                               "one\ntwo\nthree is longer!\n", "one\ntwo\nthree is longer!\nfour"};
  for (const bool keep_own : {false, true}) {
    SCOPED_TRACE(keep_own ? "keeping its own lines" : "keeping none");
    // One handle for the whole sequence: its stored size and lines come from the previous, shorter
    // text when the next one is laid out.
    SpanLayout layout;
    std::size_t before = 0;
    for (const char* text : texts) {
      SCOPED_TRACE(text);
      SpanLayout fresh;
      draw(narrow_span(text, fresh, std::nullopt));
      std::optional<SpanKeptLines> kept;
      // The source of the kept lines is the very handle being laid out, so its old lines have to
      // be taken over before they are replaced. The first text has no predecessor and is skipped.
      if (keep_own && before > 0) kept = SpanKeptLines{layout, before};
      draw(narrow_span(text, layout, kept));
      EXPECT_EQ(line_digest(layout), line_digest(fresh));
      // The digest does not contain the overall size, so a stale height would pass unnoticed
      // without this check.
      EXPECT_EQ(layout.borrow()->size, fresh.borrow()->size);
      before = std::string_view(text).size();
    }
  }
}

TEST_F(SpanWindowTest, RunsAreCutAtTheTextsEndAndTheRestTakesTheBaseStyle) {
  in_window([](Window& window, App& app) {
    SpanStyle red;
    red.color = color::red();
    Span longer(xstd::SharedString("abc"));
    // The runs add up to 7 bytes over a text of 3, so the second is cut from 5 to 1.
    longer.runs = std::vector<SpanStyleRun>{{2, red}, {5, std::nullopt}};
    auto cut = longer.measure_context(window, app);
    ASSERT_EQ(cut->line_runs.size(), 2u);
    EXPECT_EQ(cut->line_runs[1].len, 1u);
    EXPECT_FALSE(longer.runs) << "request layout moves the runs out";

    Span shorter(xstd::SharedString("abcdef"));
    // Covers 2 of 6 bytes; the other 4 get a run of their own in the base style, so that the runs
    // add up to the text's length.
    shorter.runs = std::vector<SpanStyleRun>{{2, red}};
    auto rest = shorter.measure_context(window, app);
    ASSERT_EQ(rest->line_runs.size(), 2u);
    EXPECT_EQ(rest->line_runs[0].color, color::red());
    EXPECT_EQ(rest->line_runs[1].len, 4u);
    // The mono style sets no colour, so the base colour is the default text style's black.
    EXPECT_EQ(rest->line_runs[1].color, color::black());
    EXPECT_EQ(rest->line_height, px(14));
  });
}

// A frame resolves each base style's runs once and keeps only so many bases: spans that switch
// between more bases than it keeps, back and forth, each still get their own base's runs.
TEST_F(SpanWindowTest, SpansOfManyBaseStylesInOneFrameEachGetTheirOwnRuns) {
  in_window([](Window& window, App& app) {
    SpanStyle red;
    red.color = color::red();
    // Sizes 6..17 px in two colours, visited up, down, and alternating between the far ends.
    std::vector<int> order;
    // Twelve sizes in two colours make 24 different base styles within one update. Going up and
    // back down returns to bases in reverse order; the last loop visits 0, 11, 0, 1, 10, 1 and so
    // on, returning to a base right after another one.
    for (int i = 0; i < 12; ++i) order.push_back(i);
    for (int i = 11; i >= 0; --i) order.push_back(i);
    for (int i = 0; i < 6; ++i) order.insert(order.end(), {i, 11 - i, i});
    for (const int i : order) {
      for (const Hsla base_color : {color::black(), color::white()}) {
        const float size = 6.0f + static_cast<float>(i);
        TextStyleRefinement base = mono();
        base.font_size = FixedLength(px(size));
        base.color = base_color;
        window.with_text_style(base, [&](Window& w) {
          // Both spans share one base. The plain one has a single run, the styled one a red run
          // and then the rest, so the base colour is expected at the end in both.
          for (const bool styled : {false, true}) {
            Span span(xstd::SharedString("abcdef"));
            if (styled) span.runs = std::vector<SpanStyleRun>{{2, red}};
            auto measure = span.measure_context(w, app);
            // Inside this lambda a failed ASSERT leaves only the lambda, and the loops carry on
            // with the next base.
            ASSERT_EQ(measure->line_runs.size(), styled ? 2u : 1u) << size;
            for (const LineRun& run : measure->line_runs) EXPECT_EQ(run.font_size, px(size)) << size;
            EXPECT_EQ(measure->line_runs.front().color, styled ? color::red() : base_color) << size;
            EXPECT_EQ(measure->line_runs.back().color, base_color) << size;
          }
        });
      }
    }
  });
}

TEST_F(SpanWindowTest, LayoutQueriesAfterPrepaint) {
  SpanLayout layout;
  draw([&] {
    Span s(xstd::SharedString("aaaa bbbb\ncc"));  // rows "aaaa " and "bbbb", then "cc"
    // The handle is copied out before the span is moved into the tree, and it answers the queries
    // after the frame.
    layout = s.layout;
    return into_element(div()
                            .style([](StyleRefinement& st) {
                              st.text = mono();
                              // The padding counts towards this width: 60 − 10 − 10 leaves 40 px,
                              // or 6 characters a row, which is why "aaaa bbbb" breaks after its
                              // space.
                              st.size.width = geometry::Length(px(60));
                              st.padding.left = DefiniteLength(px(10));
                              st.padding.right = DefiniteLength(px(10));
                              st.padding.top = DefiniteLength(px(20));
                            })
                            .child(std::move(s)));
  });
  ASSERT_EQ(layout.line_box_count(), 2u);
  EXPECT_EQ(layout.bounds().origin, (geometry::Point<Pixels>{px(10), px(20)}));
  EXPECT_EQ(debug_string(layout).rfind("SpanLayout { bounds: Bounds { origin: ", 0), 0u);
  EXPECT_NE(debug_string(layout).find("line_box_count: 2 }"), std::string::npos);

  // The position is the top left of the caret in window coordinates. Index 12 is the end of "cc":
  // x is 10 + 2 × 6 = 22, and y is 20 + 2 × 14 = 48, below two rows of the first paragraph.
  struct PositionCase {
    std::size_t ix;
    float x, y, height;
  };
  // Needed for the row past the text, which answers the bottom right corner of the span.
  const Bounds<Pixels> b = layout.bounds();
  const PositionCase positions[] = {
      {0, 10, 20, 14},   // the first row's start
      {4, 34, 20, 14},   // the space that ends the first row
      {5, 10, 34, 14},   // a break index starts the next row
      {9, 34, 34, 14},   // the paragraph's end, before its newline
      {10, 10, 48, 14},  // after the newline: the next paragraph's start
      {12, 22, 48, 14},  // the text's end, on its last row
      {13, b.origin.x.value + b.size.width.value, b.origin.y.value + b.size.height.value, 14},  // past the text
  };
  for (const PositionCase& c : positions) {
    PositionHeight p = layout.position_for_utf8_ix(c.ix);
    EXPECT_EQ(p.position.x.value, c.x) << c.ix;
    EXPECT_EQ(p.position.y.value, c.y) << c.ix;
    EXPECT_EQ(p.height.value, c.height) << c.ix;
  }
  // Every index found at its own caret comes back.
  for (std::size_t ix = 0; ix <= 12; ++ix) {
    PositionHeight p = layout.position_for_utf8_ix(ix);
    // Half a pixel to the right and 7 px down puts the point inside the character's 6 px cell and
    // halfway down its 14 px row, clear of the borders where two answers meet.
    EXPECT_EQ(layout.utf8_ix_for_position({p.position.x + px(0.5f), p.position.y + px(7)}), ix) << ix;
  }

  // Points are in window coordinates. The third row begins at y = 48, so (11, 50) lies 1 px into
  // "cc" and answers index 10. Above or to the left of the text there may be no index, while
  // points to the right or below get the nearest end.
  struct PointCase {
    float x, y;
    std::optional<std::size_t> ix;
    const char* why;
  };
  const PointCase points[] = {
      {20, 10, std::nullopt, "above the span"},
      {5, 25, std::nullopt, "left of the first row"},
      {5, 40, 4, "left of a wrapped row: the shaped line left of the row, in the row above"},
      {200, 25, 5, "right of the first row: its end, the next row's first byte"},
      {11, 50, 10, "on the second paragraph"},
      {20, 150, 12, "below the last row: the text's length"},
  };
  for (const PointCase& c : points) EXPECT_EQ(layout.utf8_ix_for_position({px(c.x), px(c.y)}), c.ix) << c.why;

  auto state = layout.borrow();
  const LineBox& first = state->line_boxes[0];
  const LineBox& second = state->line_boxes[1];
  // Takes x from the row's own left edge and answers an offset in the whole text: row 1 of the
  // first box starts at byte 5, and 3 px is still within its first character.
  EXPECT_EQ(line_box_utf8_ix_for_x_in_segment(first, 1, px(3)), 5u);
  EXPECT_EQ(line_box_utf8_ix_for_x_in_segment(first, 1, px(100)), 9u) << "past the row: the row's end";
  EXPECT_EQ(line_box_utf8_ix_for_x_in_segment(second, 0, px(7)), 11u) << "in the whole text";
  EXPECT_EQ(line_box_utf8_ix_for_x_in_segment(first, 2, px(0)), std::nullopt) << "no third row";
  // y counts from the top of the box, so 15 is 1 px into the second row.
  EXPECT_EQ(line_box_utf8_ix_for_point(first, px(1), px(15)), 5u) << "relative to the box";
  EXPECT_EQ(line_box_utf8_ix_for_point(first, px(-1), px(1)), std::nullopt);
}

TEST(SpanLayoutQueries, BeforeAnyLayoutEveryQueryHasAnAnswer) {
  // No window has measured this one, so it has no lines and no bounds. The queries fall back to
  // zero bounds: y = 5 lies below that and gives the text's length, 0, whereas y = −1 lies above
  // it and gives none.
  SpanLayout layout;
  EXPECT_EQ(layout.bounds(), Bounds<Pixels>{});
  EXPECT_EQ(layout.position_for_utf8_ix(3), (PositionHeight{{px(0), px(0)}, px(0)}));
  EXPECT_EQ(layout.utf8_ix_for_position({px(5), px(5)}), 0u);
  EXPECT_EQ(layout.utf8_ix_for_position({px(5), px(-1)}), std::nullopt);
  EXPECT_EQ(debug_string(layout),
            "SpanLayout { bounds: Bounds { origin: Point { x: 0 px, y: 0 px }, size: Size { 0 px \u00d7 0 px } }, "
            "line_box_count: 0 }");
}

TEST_F(SpanWindowTest, InlineElementsStandWhereTheShaperMadeRoom) {
  auto prepainted = std::make_shared<std::vector<std::pair<Bounds<Pixels>, std::size_t>>>();
  auto painted = std::make_shared<int>(0);
  draw([&] {
    // Elements are anchored at the place in the text where they are pushed, so the first one
    // follows "ab" and the second one "ef", after the newline.
    SpanBuilder builder;
    builder.push("ab", std::nullopt);
    builder.push_element(into_element(Probe{12, 8, prepainted, painted}));
    builder.push("cd\nef", std::nullopt);
    builder.push_element(into_element(Probe{6, 20, prepainted, painted}));
    Span s = std::move(builder).build();
    // Added by hand, past the builder, because its index of 100 lies outside the text.
    s.children->push_back({into_element(Probe{6, 6, prepainted, painted}), 100});  // beyond the text
    return into_element(div()
                            .with_id(ElementId(7))
                            .style([](StyleRefinement& st) {
                              st.text = mono();
                              st.padding.left = DefiniteLength(px(3));
                            })
                            .child(std::move(s))
                            .child(Probe{1, 1, prepainted, painted}));
  });
  // The three are the two probes inside the text, in text order, and then the one beside the span.
  // A fixed count is needed before the entries are indexed.
  ASSERT_EQ(prepainted->size(), 3u) << "the element beyond the text has no place: not prepainted";
  EXPECT_EQ(*painted, 3) << "nor painted";
  // 3 px of padding and two characters of 6 px. The second probe has the same x, since "ef" is as
  // wide as "ab".
  EXPECT_EQ((*prepainted)[0].first.origin.x.value, 3 + 12) << "after \"ab\"";
  EXPECT_EQ((*prepainted)[1].first.origin.x.value, 3 + 12) << "after \"ef\" on the second paragraph";
  EXPECT_EQ((*prepainted)[1].first.origin.y.value, 14) << "below the first paragraph";
  // The probe that stands beside the span serves as the reference: an equal depth means that the
  // span adds no id level around its inline elements.
  EXPECT_EQ((*prepainted)[0].second, (*prepainted)[2].second) << "under the ids of the span's parent, as a sibling";
}

TEST_F(SpanWindowTest, StringsOfEveryKindPaintTheirGlyphs) {
  struct TextCase {
    const char* name;
    // Receives a div that already carries the mono style and returns it with the text added, so a
    // case can change layout settings as well.
    std::function<Div(Div)> add;
  };
  // A named string, so that the owned string case passes an lvalue and not a literal or a
  // temporary.
  std::string owned = "abc";
  const TextCase cases[] = {
      {"literal", [](Div d) { return std::move(d).child("abc"); }},
      {"owned string", [&](Div d) { return std::move(d).child(owned); }},
      {"shared string", [](Div d) { return std::move(d).child(xstd::SharedString(std::string("abc"))); }},
      {"static text", [](Div d) { return std::move(d).child(StaticText("abc")); }},
      {"span", [](Div d) { return std::move(d).child(Span(std::string("abc"))); }},
      {"in a flex row beside a growing box", [](Div d) {
         return std::move(d)
             .style([](StyleRefinement& st) { st.display = Display::Flex; })
             .child("abc")
             .child(div().style([](StyleRefinement& st) { st.flex_grow = 1.0f; }));
       }},
      {"unwrapped in a flex row", [](Div d) {
         return std::move(d)
             .style([](StyleRefinement& st) {
               st.display = Display::Flex;
               // The text refinement is already present, set by the mono style before the case
               // runs, so it can be reached through the arrow.
               st.text->white_space = WhiteSpace::Nowrap;
             })
             .child("abc");
       }},
      {"in a flex row as tall as its parent", [](Div d) {
         return std::move(d)
             .style([](StyleRefinement& st) {
               st.display = Display::Flex;
               st.size.height = geometry::Length(px(50));
             })
             .child("a bc");
       }},
      {"in a narrow flex column", [](Div d) {
         return std::move(d)
             .style([](StyleRefinement& st) {
               st.display = Display::Flex;
               st.flex_direction = FlexDirection::Column;
               // Holds a single 6 px character a row, so the text wraps at its spaces and still
               // has to paint its three letters.
               st.size.width = geometry::Length(px(10));
             })
             .child("a b c");
       }},
  };
  for (const TextCase& c : cases) {
    const Scene& scene = draw([&] {
      return into_element(c.add(div().style([](StyleRefinement& st) { st.text = mono(); })));
    });
    // A glyph gives one sprite and a space gives none, so "a bc" and "a b c" count three just like
    // "abc".
    EXPECT_EQ(scene.monochrome_sprites().size(), 3u) << c.name;
  }
}

// The window (200 px high) shows a part of a text taller than it: the rows that reach into it are
// painted, whether they are lines of their own or rows of one wrapped paragraph.
TEST_F(SpanWindowTest, ATextTallerThanTheWindowPaintsTheRowsReachingIntoIt) {
  struct TallCase {
    const char* name;
    std::string text;
    float top;
    std::size_t sprites;
  };
  std::string lines, paragraph;
  // Thirty rows of 14 px make 420 px, more than twice the window's height. Both texts have "ab" on
  // every row: one through newlines, the other by wrapping.
  for (int i = 0; i < 30; ++i) {
    lines += i ? "\nab" : "ab";
    paragraph += i ? " ab" : "ab";
  }
  // Rows of 14 px: at the top, rows 0..14 reach into the window (of row 14, 196 px down, only the
  // "b" rises into it); 105 px up, rows 7..21.
  const TallCase cases[] = {
      {"lines at the top", lines, 0, 14 * 2 + 1},
      {"lines scrolled up", lines, -105, 15 * 2},
      {"a wrapped paragraph at the top", paragraph, 0, 14 * 2 + 1},
      {"a wrapped paragraph scrolled up", paragraph, -105, 15 * 2},
  };
  for (const TallCase& c : cases) {
    const Scene& scene = draw([&] {
      return into_element(div()
                              .style([&](StyleRefinement& st) {
                                st.text = mono();
                                // Fits three characters, so the paragraph breaks after each "ab "
                                // and its rows match those of the separate lines.
                                st.size.width = geometry::Length(px(20));
                                // A negative margin scrolls the text up. At −105 px row 7 is cut
                                // in half at the top (7 × 14 = 98), and row 21 begins at 294 − 105
                                // = 189, still inside the window: 15 rows of two glyphs.
                                st.margin.top = geometry::Length(px(c.top));
                              })
                              .child(Span(c.text)));
    });
    EXPECT_EQ(scene.monochrome_sprites().size(), c.sprites) << c.name;
  }
}

// The ellipsis is painted as three glyphs, so it counts in the totals: a truncated row has 2 + 3
// sprites. "abcd" is 24 px wide and stays whole, and so does "uv" beside its two truncated
// neighbours.
TEST_F(SpanWindowTest, RowsTooWideForTheBoxEndInTheEllipsisEachOnItsOwn) {
  struct TruncateCase {
    const char* name;
    const char* text;
    bool ellipsis;
    std::size_t sprites;
  };
  // A 30 px box, rows of 6 px glyphs; "..." is 18 px, so 2 glyphs fit before it.
  const TruncateCase cases[] = {
      {"a long row keeps what fits and the ellipsis", "abcdefghij", true, 2 + 3},
      {"every overflowing row is truncated", "abcdefghij\nklmnopqrst\nuv", true, 5 + 5 + 2},
      {"a row that fits is left whole", "abcd", true, 4},
      {"without an ellipsis nothing is truncated", "abcdefghij", false, 10},
      {"an empty text paints nothing", "", true, 0},
  };
  for (const TruncateCase& c : cases) {
    const Scene& scene = draw([&] {
      TextStyleRefinement style = mono();
      // Keeps a line on one row, so that it overflows the box instead of wrapping into it.
      style.white_space = WhiteSpace::Nowrap;
      // Left unset in one case, where the ten glyphs are painted even though they reach 60 px in a
      // 30 px box.
      if (c.ellipsis) style.text_overflow = TextOverflow{xstd::SharedString("...")};
      return into_element(div()
                              .style([&](StyleRefinement& st) {
                                st.text = style;
                                st.size.width = geometry::Length(px(30));
                              })
                              .child(Span(std::string(c.text))));
    });
    EXPECT_EQ(scene.monochrome_sprites().size(), c.sprites) << c.name;
  }
}

TEST_F(SpanWindowTest, MeasuringATextElementBuildsOneSpanAndKeepsItsLayout) {
  // Must exist before the element is measured, because the span is built, and its record written,
  // during the first measurement.
  xlog::testing::LogCapture capture("zazi=debug");
  in_window([](Window& window, App& app) {
    AnyElement text = into_element(xstd::SharedString(std::string("abc def")));
    // With no limit in either direction the text stays on one row: 7 characters of 6 px are 42.
    const Size<AvailableSpace> space{AvailableSpace::max_content(), AvailableSpace::max_content()};
    Size<Pixels> first = measure_element(text, space, window, app);
    // Measures the same element again, which has to answer from the span it already holds; a
    // second span would write a second record.
    Size<Pixels> again = measure_element(text, space, window, app);
    EXPECT_EQ(first, again);
    EXPECT_EQ(first.width.value, 42);
    EXPECT_EQ(first.height.value, 14);
  });
  EXPECT_EQ(capture.count("text_len=7"), 1u) << "one Span, built by the first measure's request_layout";
}

TEST_F(SpanWindowTest, DebugRecordsNeverCarryTheText) {
  xlog::testing::LogCapture capture("zazi=debug");
  draw([] {
    // The two pieces have 7 bytes each, which gives the length of 14 expected in the records. The
    // records describe the text by its length alone.
    return into_element(div()
                            .style([](StyleRefinement& st) { st.text = mono(); })
                            .child(SpanBuilder().with("hunter2", std::nullopt).with(" secret", std::nullopt).build()));
  });
  // The two positive checks also show that the records were captured at all, without which the
  // missing text would prove nothing.
  EXPECT_TRUE(capture.contains("text_len=14"));
  EXPECT_TRUE(capture.contains("line_box=LineBox { len: 14"));
  EXPECT_FALSE(capture.contains("hunter2"));
}

using SpanDeathTest = test::ElementTest;

TEST_F(SpanDeathTest, PaintNeedsTheBoundsOfPrepaint) {
  // In this style GoogleTest runs the test program again for each death check instead of
  // continuing in a forked copy, which matters once other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  with_app([](App& app) {
    test::ElementTestWindow tw;
    std::monostate none, prepainted;
    // The statement runs in a child process, and the message it dies with must match the given
    // text, so changing a message means changing it here. In the first check the span was never
    // prepainted and has no bounds. The second sets them and then measures, which clears them
    // again. The third holds the mutable borrow while it asks for the bounds, as an inline element
    // would during its span's prepaint.
    EXPECT_DEATH(
        {
          Span s(xstd::SharedString("x"));
          s.paint(std::nullopt, {}, none, prepainted, tw.window, app);
        },
        "prepaint should be completed for span layout");
    // A measurement between prepaint and paint clears the bounds.
    EXPECT_DEATH(
        {
          Span s(xstd::SharedString("x"));
          SpanMeasure measure;
          measure.layout = s.layout;
          s.layout.borrow_mut()->bounds = Bounds<Pixels>{};
          measure.measure({}, {AvailableSpace::min_content(), AvailableSpace::min_content()}, nullptr, nullptr);
          s.paint(std::nullopt, {}, none, prepainted, tw.window, app);
        },
        "prepaint should be completed for span layout");
    // An inline element that asks its span's layout while the span prepaints it.
    EXPECT_DEATH(
        {
          Span s(xstd::SharedString("x"));
          auto state = s.layout.borrow_mut();
          (void)s.layout.bounds();
        },
        "already mutably borrowed");
  });
}

}  // namespace
}  // namespace zazi
