/*
 * Checks when two element ids count as the same. A pair is equal when both the variant and the
 * value it holds agree, so the tables reuse one number or text across forms (7, "row") to catch a
 * comparison that looks at the value alone. Hand-picked pairs come first, then a table run against
 * itself, then the index of each variant. Paths get a table of their own because their equality is
 * looser than equal text, and there element_id_path_hash has to agree with it.
 */
#include "zazi/app/element_id.h"

#include <gtest/gtest.h>

namespace zazi {
namespace {

ElementId path_id(const char* p) {
  // Each call allocates its own path, so two of these ids can be equal only through the paths'
  // contents, not through a shared pointer.
  return ElementId::from(ElementIdPath{std::make_shared<const std::filesystem::path>(p)});
}

TEST(ElementId, EqualOnlyWithinAVariant) {
  EXPECT_NE(ElementId("a"), ElementId::from(ElementIdNamedInteger{xstd::SharedString("a"), 0}));
  EXPECT_EQ(ElementId::from(ElementIdNamedInteger{xstd::SharedString("a"), 3}),
            ElementId::from(ElementIdNamedInteger{xstd::SharedString("a"), 3}));
  // Both hold the integer 1, so the variant alone tells them apart.
  EXPECT_NE(ElementId(std::uint64_t{1}), ElementId::from(ElementIdFocusHandle{1}));
  EXPECT_EQ(ElementId::named_child("list", "row"), ElementId::named_child("list", "row"));
  EXPECT_NE(ElementId::named_child("list", "row"), ElementId::named_child("grid", "row"));
  EXPECT_NE(ElementId::named_child("list", "row"), ElementId::named_child("list", "cell"));
  // The parent is itself a named child, so equality has to hold through two levels of nesting.
  ElementId original = ElementId::named_child(ElementId::named_child("a", "b"), "c");
  ElementId copy = original;
  EXPECT_EQ(copy, original);
}

// Every form equals itself and a copy, and differs from its own kind with another value and from
// every other form holding a like value.
TEST(ElementId, EachFormComparesByItsKindAndValue) {
  struct Case {
    const char* name;
    ElementId id, same, other;
  };
  // `same` is built by another route where one exists: 7 as an int, "row" as a std::string,
  // "/a//b" for "/a/b".
  const Case cases[] = {
      {"view", ElementId(EntityId::from_u64(7)), ElementId(EntityId::from_u64(7)), ElementId(EntityId::from_u64(8))},
      {"integer", ElementId(std::uint64_t{7}), ElementId(7), ElementId(std::uint64_t{8})},
      {"name", ElementId("row"), ElementId(std::string("row")), ElementId("rows")},
      {"uuid", ElementId::from(ElementIdUuid{{1, 2}}), ElementId::from(ElementIdUuid{{1, 2}}), ElementId::from(ElementIdUuid{{1, 3}})},
      {"focus handle", ElementId::from(ElementIdFocusHandle{7}), ElementId::from(ElementIdFocusHandle{7}),
       ElementId::from(ElementIdFocusHandle{8})},
      {"named integer", ElementId::from(ElementIdNamedInteger{xstd::SharedString("row"), 7}),
       ElementId::from(ElementIdNamedInteger{xstd::SharedString("row"), 7}),
       ElementId::from(ElementIdNamedInteger{xstd::SharedString("row"), 8})},
      {"path", path_id("/a/b"), path_id("/a//b"), path_id("/a/c")},
      {"code location", ElementId::from(ElementIdCodeLocation{xstd::SharedString("a.cpp"), 7, 1}),
       ElementId::from(ElementIdCodeLocation{xstd::SharedString("a.cpp"), 7, 1}),
       ElementId::from(ElementIdCodeLocation{xstd::SharedString("a.cpp"), 8, 1})},
      {"named child", ElementId::named_child(7, "row"), ElementId::named_child(7, "row"), ElementId::named_child(8, "row")},
  };
  for (const Case& c : cases) {
    const ElementId copy = c.id;
    EXPECT_EQ(c.id, copy) << c.name;
    EXPECT_EQ(c.id, c.same) << c.name;
    EXPECT_NE(c.id, c.other) << c.name;
    // Runs over ordered pairs, 9 × 8 = 72 comparisons, so each pair is tried from both sides.
    for (const Case& d : cases) {
      // Skips by address: the row's own id would be equal and fail the check below.
      if (&d == &c) continue;
      EXPECT_NE(c.id, d.id) << c.name << " against " << d.name;
    }
  }
}

// The variant tags are part of the id's hash and debug form: View 0 … NamedChild 8.
TEST(ElementId, VariantsKeepTheirDeclarationOrder) {
  struct Case {
    ElementId id;
    std::size_t tag;
  } cases[] = {
      {ElementId(EntityId{}), 0},
      {ElementId(std::uint64_t{1}), 1},
      {ElementId("name"), 2},
      {ElementId::from(ElementIdUuid{}), 3},
      {ElementId::from(ElementIdFocusHandle{1}), 4},
      {ElementId::from(ElementIdNamedInteger{xstd::SharedString("a"), 1}), 5},
      {path_id("/a"), 6},
      {ElementId::from(ElementIdCodeLocation{}), 7},
      {ElementId::named_child("list", "row"), 8},
  };
  // index() is the position in the variant's list of alternatives, so inserting or reordering one
  // shifts the later tags and fails here.
  for (const Case& c : cases) EXPECT_EQ(c.id.variant().index(), c.tag);
}

TEST(ElementId, PathsCompareByTheComponentsThatCount) {
  struct Case {
    const char* a;
    const char* b;
    bool equal;
  };
  const Case cases[] = {
      {"/files/a.png", "/files/a.png", true},
      {"/files/./a.png", "/files/a.png", true},
      {"/files//a.png", "/files/a.png", true},
      {"/files/", "/files", true},
      {"files/./x/", "files/x", true},
      {"./a", "a", false},  // a leading dot counts
      {"/a", "a", false},   // so does the root
      {"/a/../b", "/b", false},  // no resolving of ".."
      {"/a/b", "/a/c", false},
      {"/a/b", "/a", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(path_id(c.a) == path_id(c.b), c.equal) << c.a << " vs " << c.b;
    // Equal paths must hash alike or a hash lookup would miss them; unequal paths may collide, so
    // nothing is asserted for those.
    if (c.equal) {
      EXPECT_EQ(element_id_path_hash(c.a), element_id_path_hash(c.b)) << c.a;
    }
  }
}

}  // namespace
}  // namespace zazi
