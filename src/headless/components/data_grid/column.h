#pragma once
// One column of the data grid, kept as an entity; the grid's column list holds the handles in
// display order and the grid copies the records once per frame. A pinned column stays at the left
// edge while the others scroll sideways; a resizable one carries a handle on its head cell.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/geometry.h"
#include "xstd/shared_string.h"
#include "xstd/type_name.h"
#include "zazi/app/vec_entity.h"

namespace headless {

using geometry::Bounds;
using geometry::Pixels;

enum class ColumnType : std::uint8_t { Index = 0, Value = 1 };
enum class ValueType : std::uint8_t {
  I16, I32, I64, F32, F64, Uuid, Date, Time, Timetz, Timestamp, Timestamptz, Varchar, Text, Boolean, Unknown
};
enum class ColumnSort : std::uint8_t { Default = 0, Ascending = 1, Descending = 2 };

struct Column {
  std::size_t ix = 0;                          // among all columns
  std::optional<std::size_t> non_pinned_ix;    // among the unpinned ones; none for a pinned column
  xstd::SharedString id;                       // the head cell is "Head:" and the id
  xstd::SharedString name;                     // what the default head cell shows
  ColumnType column_type = ColumnType::Value;
  Pixels width;
  Bounds<Pixels> bounds;                       // the head cell's, at the last prepaint
  ValueType value_type = ValueType::Text;
  ColumnSort column_sort = ColumnSort::Default;
  bool is_sortable = false;
  bool is_movable = false;
  bool is_resizable = false;
  bool is_pinned = false;

  Column with_width(Pixels w) && {
    width = w;
    return std::move(*this);
  }
  Column with_value_type(ValueType t) && {
    value_type = t;
    return std::move(*this);
  }
  Column resizable(bool r) && {
    is_resizable = r;
    return std::move(*this);
  }
  Column pinned(bool p) && {
    is_pinned = p;
    return std::move(*this);
  }
};

using ColumnList = zazi::EntityList<Column>;

Column new_column(xstd::SharedString id, xstd::SharedString name);
// The column of row numbers: id "ix", no name, 50 px, resizable and pinned.
Column index_column();

std::string_view debug_name(ColumnType type);
std::string_view debug_name(ValueType type);
std::string_view debug_name(ColumnSort sort);
// Column { ix: 0, non_pinned_ix: Some(0), id: "a", ... }, the fields in declaration order.
std::string debug_string(const Column& column);
// [Column { ... }, Column { ... }]
std::string debug_string(const std::vector<Column>& columns);

}  // namespace headless

XSTD_TYPE_NAME(headless::Column, "headless::components::data_grid::column::Column");
