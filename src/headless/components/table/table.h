#pragma once
// The plain table elements: Table, TableHead, TableRow and TableCell, flex boxes for tables that
// are not virtualised (the rich text's markdown tables). Each is a record built for one frame with
// its children and an optional style, consumed by its render; none keeps state or takes input.
//
//   headless::TableRow row;
//   for (std::size_t i = 0; i < 3; ++i) {
//     headless::TableCell cell = headless::TableCell{}.column_count(3).alignment(aligns[i]);
//     cell.children.push_back(zazi::into_element(texts[i]));
//     row.children.push_back(zazi::component(std::move(cell)));
//   }
#include <cstdint>
#include <optional>

#include "headless/components/rich_text/column_alignment.h"
#include "xstd/type_name.h"
#include "zazi/elements/div.h"

namespace headless {

struct TableElement {
  zazi::Children children;
  std::optional<zazi::StyleRefinement> style;

  // The style, an empty one set first when there is none.
  zazi::StyleRefinement& style_or_default() {
    if (!style) style.emplace();
    return *style;
  }
};

// A flex row that the style can size and border, around one column that grows to fill it.
struct Table : TableElement {
  zazi::Div render(zazi::Window& window, zazi::App& app) &&;
};

// Flex rows; a style may change the direction.
struct TableHead : TableElement {
  zazi::Div render(zazi::Window& window, zazi::App& app) &&;
};
struct TableRow : TableElement {
  zazi::Div render(zazi::Window& window, zazi::App& app) &&;
};

// One equal share of its row, whose long words break inside it; aligned as its column asks (None
// as Left; without an alignment the inherited one holds). A width or alignment in the style wins.
struct TableCell : TableElement {
  std::uint64_t columns = 0;  // 0 counts as 1: the full width
  std::optional<ColumnAlignment> align;

  TableCell column_count(std::uint64_t count) && {
    columns = count;
    return std::move(*this);
  }
  TableCell alignment(std::optional<ColumnAlignment> a) && {
    align = a;
    return std::move(*this);
  }
  zazi::Div render(zazi::Window& window, zazi::App& app) &&;
};

}  // namespace headless

XSTD_TYPE_NAME(headless::Table, "headless::components::table::table::Table");
XSTD_TYPE_NAME(headless::TableHead, "headless::components::table::table_head::TableHead");
XSTD_TYPE_NAME(headless::TableRow, "headless::components::table::table_row::TableRow");
XSTD_TYPE_NAME(headless::TableCell, "headless::components::table::table_cell::TableCell");
