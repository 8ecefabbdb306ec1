// The plain table elements: their flex boxes, the cells' equal shares and alignments, and long
// words breaking inside a cell.
#include "headless/components/table/table.h"

#include <gmock/gmock.h>

#include <vector>

#include "zazi/elements/headless_test_window.h"
#include "zazi/elements/test_window.h"

namespace headless {
namespace {

using geometry::Pixels;
using geometry::px;

// Holds a copy of the style and a plain count, so it stays valid after the div and its elements
// are gone.
struct Rendered {
  zazi::StyleRefinement style;
  std::size_t children = 0;
};

template <class R>
Rendered render(R record, zazi::Window& w, zazi::App& app) {
  // render can be called only on an rvalue. Taking the record by value and moving it here lets
  // callers pass a temporary or a record they give up.
  zazi::Div div = std::move(record).render(w, app);
  return {div.interactivity.base_style, div.children.size()};
}

class TableElements : public zazi::test::ElementTest {
 protected:
  // Runs f(window, app) on a bare window: the records render without laying anything out.
  template <class F>
  void in_frame(F f) {
    with_app([&](zazi::App& app) {
      zazi::test::ElementTestWindow tw;
      f(tw.window, app);
      // Runs after f has returned, so f must not hand elements out; the tests check them inside f
      // or keep a Rendered.
      zazi::element_arena_clear();
    });
  }
};

zazi::Children texts(std::size_t n) {
  zazi::Children out;
  // One letter for each child, counting from 'a': three children read a, b, c. An n above 26 would
  // run past the letters.
  for (std::size_t i = 0; i < n; ++i) out.push_back(zazi::into_element(std::string(1, static_cast<char>('a' + i))));
  return out;
}

TEST_F(TableElements, HeadsAndRowsAreFlexRowsThatAStyleMayTurn) {
  in_frame([](zazi::Window& w, zazi::App& app) {
    for (int kind = 0; kind < 2; ++kind) {
      // TableHead and TableRow are different types, but both branches return a Rendered, so one
      // lambda can serve both kinds.
      auto build = [&](std::optional<zazi::StyleRefinement> style, std::size_t n) {
        if (kind == 0) return render(TableHead{{texts(n), std::move(style)}}, w, app);
        return render(TableRow{{texts(n), std::move(style)}}, w, app);
      };
      const Rendered empty = build(std::nullopt, 0);
      EXPECT_EQ(empty.style.display, zazi::Display::Flex);
      EXPECT_EQ(empty.style.flex_direction, zazi::FlexDirection::Row);
      EXPECT_EQ(empty.children, 0u);
      // Sets the direction and nothing else, so the check below shows a caller's field replacing
      // the default Row.
      zazi::StyleRefinement column;
      column.flex_direction = zazi::FlexDirection::Column;
      const Rendered turned = build(column, 5);
      EXPECT_EQ(turned.style.flex_direction, zazi::FlexDirection::Column) << "kind " << kind;
      EXPECT_EQ(turned.children, 5u) << "more than the two inline children are kept";
    }
  });
}

TEST_F(TableElements, ATableStacksItsRowsInAColumnInsideTheStyledBox) {
  in_frame([](zazi::Window& w, zazi::App& app) {
    zazi::StyleRefinement bordered;
    bordered.border_widths.top = geometry::FixedLength(px(1));
    // The rows are counted on the inner div; the outer one has a single child however many rows
    // there are.
    zazi::Div outer = Table{{texts(3), bordered}}.render(w, app);
    EXPECT_EQ(outer.interactivity.base_style.display, zazi::Display::Flex);
    EXPECT_EQ(outer.interactivity.base_style.border_widths.top, geometry::FixedLength(px(1)));
    ASSERT_EQ(outer.children.size(), 1u);
    // The child is held type-erased, so the cast both reaches the inner div and proves that it is
    // one; a null result means that the table wrapped something else.
    auto* wrapped = dynamic_cast<zazi::WindowElement<zazi::Div>*>(&outer.children[0].object());
    ASSERT_NE(wrapped, nullptr);
    zazi::Div* inner = &wrapped->element();
    EXPECT_EQ(inner->interactivity.base_style.flex_direction, zazi::FlexDirection::Column);
    EXPECT_EQ(inner->interactivity.base_style.flex_grow, 1.0f);
    EXPECT_EQ(inner->children.size(), 3u);
  });
}

TEST_F(TableElements, ACellTakesItsShareAndItsColumnsAlignment) {
  // style is the input laid over the cell, while width and align are the expected results. An
  // empty align expects the field to be left unset, which differs from an expected Left.
  struct Case {
    const char* name;
    std::uint64_t columns;
    std::optional<ColumnAlignment> alignment;
    std::optional<zazi::StyleRefinement> style;
    geometry::Length width;
    std::optional<zazi::TextAlign> align;
  };
  zazi::StyleRefinement fixed;
  fixed.size.width = geometry::Length(px(40));
  zazi::StyleRefinement right;
  // text is itself optional and has to be created before its alignment can be set.
  right.text.emplace().text_align = zazi::TextAlign::Right;
  // Widths are compared exactly, so the thirds are written as 1.0f / 3.0f, the same float division
  // that the cell makes.
  const Case cases[] = {
      {"a third of three", 3, ColumnAlignment::Center, std::nullopt, geometry::fraction_length(1.0f / 3.0f),
       zazi::TextAlign::Center},
      {"None aligns as Left", 2, ColumnAlignment::None, std::nullopt, geometry::fraction_length(0.5f),
       zazi::TextAlign::Left},
      {"no alignment leaves it to the inherited style", 4, std::nullopt, std::nullopt, geometry::fraction_length(0.25f),
       std::nullopt},
      {"a count of 0 is the full width", 0, ColumnAlignment::Right, std::nullopt, geometry::fraction_length(1.0f),
       zazi::TextAlign::Right},
      {"a set width wins", 3, ColumnAlignment::Left, fixed, geometry::Length(px(40)), zazi::TextAlign::Left},
      {"a set alignment wins", 3, ColumnAlignment::Left, right, geometry::fraction_length(1.0f / 3.0f),
       zazi::TextAlign::Right},
  };
  in_frame([&](zazi::Window& w, zazi::App& app) {
    for (const Case& c : cases) {
      TableCell cell = TableCell{}.column_count(c.columns).alignment(c.alignment);
      cell.style = c.style;
      const Rendered r = render(std::move(cell), w, app);
      EXPECT_EQ(r.style.size.width, c.width) << c.name;
      ASSERT_TRUE(r.style.text) << c.name;
      EXPECT_EQ(r.style.text->text_align, c.align) << c.name;
      // Also holds for the case that brings its own text style: the merge goes field by field, so
      // setting an alignment leaves the wrapping in place.
      EXPECT_EQ(r.style.text->overflow_wrap, zazi::OverflowWrap::BreakWord) << c.name;
    }
  });
}

TEST_F(TableElements, ThreeCellsShareARowAndALongWordBreaksInsideItsCell) {
  // Declared before the window because the window's callback writes to it by reference.
  std::vector<zazi::Bounds<Pixels>> cells;
  zazi::test::HeadlessElementWindow w(
      [&](zazi::Window& window, zazi::App& app) {
        TableRow row;
        const char* words[] = {"One", "Pneumonoultramicroscopicsilicovolcanoconiosis", "x"};
        for (const char* word : words) {
          TableCell cell = TableCell{}.column_count(3);
          cell.children.push_back(zazi::into_element(word));
          row.children.push_back(zazi::component(std::move(cell)));
        }
        // Rendered directly instead of through component, so that the test gets the row's div
        // itself and can add a width, an alignment and the hook below to it.
        zazi::Div div = std::move(row).render(window, app).style([](zazi::StyleRefinement& s) {
          s.size.width = geometry::Length(px(300));
          s.align_items = zazi::AlignItems::Start;  // each cell as tall as its own text
        });
        div.children_prepainted = [&](const std::vector<zazi::Bounds<Pixels>>& b, zazi::Window&, zazi::App&) {
          cells = b;
        };
        return zazi::into_element(std::move(div));
      },
      300, 200);
  // Fails too if the hook never ran, and guards the indexing below.
  ASSERT_EQ(cells.size(), 3u);
  // 300 px shared by three cells is 100 px each, although the long word is far wider and the x far
  // narrower.
  for (const auto& b : cells) EXPECT_EQ(b.size.width, px(100)) << "one third whatever the content";
  // "One" fits on a single line, so more than twice its height means at least three lines of the
  // long word.
  EXPECT_GT(cells[1].size.height.value, 2.0f * cells[0].size.height.value) << "the long word wraps in its cell";
}

}  // namespace
}  // namespace headless
