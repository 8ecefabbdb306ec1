#pragma once
// ElementId: how an element is named within its window, from an entity (a view), an integer, a
// name and the further forms below. Equal only within the same variant.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <variant>

#include "xstd/shared_string.h"
#include "zazi/entity/entity_id.h"

namespace zazi {

class ElementId;

struct ElementIdView {
  EntityId id;
  friend bool operator==(const ElementIdView&, const ElementIdView&) = default;
};
struct ElementIdInteger {
  std::uint64_t value = 0;
  friend bool operator==(const ElementIdInteger&, const ElementIdInteger&) = default;
};
struct ElementIdName {
  xstd::SharedString name;
  friend bool operator==(const ElementIdName&, const ElementIdName&) = default;
};
struct ElementIdFocusHandle {
  std::uint64_t focus_id = 0;  // the focus id's 64-bit form
  friend bool operator==(const ElementIdFocusHandle&, const ElementIdFocusHandle&) = default;
};
struct ElementIdUuid {
  std::array<std::uint8_t, 16> bytes{};
  friend bool operator==(const ElementIdUuid&, const ElementIdUuid&) = default;
};
struct ElementIdNamedInteger {
  xstd::SharedString name;
  std::uint64_t value = 0;
  friend bool operator==(const ElementIdNamedInteger& a, const ElementIdNamedInteger& b) {
    return a.value == b.value && a.name == b.name;
  }
};
// Paths compare component by component: repeated separators, a trailing separator and "."
// components other than a leading one do not count ("a/./b//" equals "a/b").
bool element_id_paths_equal(const std::filesystem::path& a, const std::filesystem::path& b);
// Agrees with element_id_paths_equal.
std::size_t element_id_path_hash(const std::filesystem::path& p) noexcept;

struct ElementIdPath {
  std::shared_ptr<const std::filesystem::path> path;
  friend bool operator==(const ElementIdPath& a, const ElementIdPath& b) {
    if (a.path == b.path) return true;
    return a.path && b.path && element_id_paths_equal(*a.path, *b.path);
  }
};
struct ElementIdCodeLocation {
  xstd::SharedString file;
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  friend bool operator==(const ElementIdCodeLocation& a, const ElementIdCodeLocation& b) {
    return a.line == b.line && a.column == b.column && a.file == b.file;
  }
};
struct ElementIdNamedChild {
  std::shared_ptr<const ElementId> parent;
  xstd::SharedString name;
  friend bool operator==(const ElementIdNamedChild& a, const ElementIdNamedChild& b);
};

class ElementId {
 public:
  using Variant = std::variant<ElementIdView, ElementIdInteger, ElementIdName, ElementIdUuid, ElementIdFocusHandle,
                               ElementIdNamedInteger, ElementIdPath, ElementIdCodeLocation, ElementIdNamedChild>;

  ElementId() : v_(ElementIdInteger{0}) {}  // the zero shorthand
  ElementId(EntityId id) : v_(ElementIdView{id}) {}
  ElementId(std::uint64_t value) : v_(ElementIdInteger{value}) {}
  ElementId(int value) : v_(ElementIdInteger{static_cast<std::uint64_t>(value)}) {}
  ElementId(xstd::SharedString name) : v_(ElementIdName{std::move(name)}) {}
  ElementId(std::string name) : v_(ElementIdName{xstd::SharedString(std::move(name))}) {}
  template <std::size_t N>
  ElementId(const char (&literal)[N]) : v_(ElementIdName{xstd::SharedString(literal)}) {}
  template <class V>
    requires std::is_constructible_v<Variant, V>
  static ElementId from(V v) {
    ElementId id;
    id.v_ = std::move(v);
    return id;
  }
  static ElementId named_child(ElementId parent, xstd::SharedString name) {
    return from(ElementIdNamedChild{std::make_shared<const ElementId>(std::move(parent)), std::move(name)});
  }

  const Variant& variant() const noexcept { return v_; }
  // The forms a window's paths are mostly made of compared in place; the rest through the variant.
  friend bool operator==(const ElementId& a, const ElementId& b) {
    if (a.v_.index() != b.v_.index()) return false;
    switch (a.v_.index()) {
      case 0: return *std::get_if<0>(&a.v_) == *std::get_if<0>(&b.v_);
      case 1: return std::get_if<1>(&a.v_)->value == std::get_if<1>(&b.v_)->value;
      case 2: return std::get_if<2>(&a.v_)->name == std::get_if<2>(&b.v_)->name;
      case 4: return std::get_if<4>(&a.v_)->focus_id == std::get_if<4>(&b.v_)->focus_id;
      default: return a.v_ == b.v_;
    }
  }

 private:
  Variant v_;
};

// Debug forms: View(…), Integer(n), Name("text"), Uuid(…), FocusHandle(FocusId(…)),
// NamedInteger("text", n), Path("path"), CodeLocation(file:line:column), NamedChild(parent, "text");
// a path of ids from the window root: UniqueElementId([…, …]).
std::string debug_string(const ElementId& id);
std::string debug_string_path(std::span<const ElementId> ids);

inline bool operator==(const ElementIdNamedChild& a, const ElementIdNamedChild& b) {
  if (!a.parent || !b.parent) return a.parent == b.parent && a.name == b.name;
  return *a.parent == *b.parent && a.name == b.name;
}

}  // namespace zazi
