/*
 * Builds column records and renders them as text for debugging. The index column starts from the
 * general factory and then overrides its type, width and flags. The debug functions nest: the list
 * form calls the record form for each element, which takes enum names from the overloads here and
 * the numbers and bounds from the geometry helpers. They work from their arguments alone and
 * change nothing.
 */
#include "headless/components/data_grid/column.h"

#include <utility>

namespace headless {
namespace {

// Escapes double quotes and backslashes only, so a"b comes out as "a\"b", while a newline or other
// control character passes through unchanged.
std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

const char* flag(bool b) { return b ? "true" : "false"; }

}  // namespace

Column new_column(xstd::SharedString id, xstd::SharedString name) {
  Column c;
  c.id = std::move(id);
  c.name = std::move(name);
  return c;
}

Column index_column() {
  Column c = new_column(xstd::SharedString("ix"), xstd::SharedString(""));
  c.column_type = ColumnType::Index;
  c.width = Pixels(50.0f);
  c.is_resizable = true;
  c.is_pinned = true;
  return c;
}

std::string_view debug_name(ColumnType type) { return type == ColumnType::Index ? "Index" : "Value"; }

std::string_view debug_name(ValueType type) {
  // Indexed by the enumerator's value, so the order must match ValueType exactly: Uuid is 5 and
  // finds the sixth entry. A value past the table reads "Unknown".
  static constexpr std::string_view kNames[] = {"I16",  "I32",         "I64",       "F32",         "F64",
                                                "Uuid", "Date",        "Time",      "Timetz",      "Timestamp",
                                                "Timestamptz", "Varchar", "Text",   "Boolean",     "Unknown"};
  const auto i = static_cast<std::size_t>(type);
  return i < std::size(kNames) ? kNames[i] : "Unknown";
}

std::string_view debug_name(ColumnSort sort) {
  switch (sort) {
    case ColumnSort::Ascending:
      return "Ascending";
    case ColumnSort::Descending:
      return "Descending";
    case ColumnSort::Default:
      break;
  }
  return "Default";
}

std::string debug_string(const Column& c) {
  std::string out = "Column { ix: " + std::to_string(c.ix) + ", non_pinned_ix: ";
  out += c.non_pinned_ix ? "Some(" + std::to_string(*c.non_pinned_ix) + ")" : std::string("None");
  out += ", id: " + quoted(c.id.view()) + ", name: " + quoted(c.name.view());
  out += ", column_type: " + std::string(debug_name(c.column_type));
  out += ", width: " + geometry::to_string(c.width);
  out += ", bounds: " + geometry::debug_string(c.bounds);
  out += ", value_type: " + std::string(debug_name(c.value_type));
  out += ", column_sort: " + std::string(debug_name(c.column_sort));
  // The std::string wrapper is needed because a literal and the pointer from flag cannot be added
  // to each other.
  out += std::string(", is_sortable: ") + flag(c.is_sortable) + ", is_movable: " + flag(c.is_movable) +
         ", is_resizable: " + flag(c.is_resizable) + ", is_pinned: " + flag(c.is_pinned) + " }";
  return out;
}

std::string debug_string(const std::vector<Column>& columns) {
  std::string out = "[";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    // The separator goes before every element but the first, so an empty list gives "[]".
    if (i) out += ", ";
    out += debug_string(columns[i]);
  }
  out += "]";
  return out;
}

}  // namespace headless
