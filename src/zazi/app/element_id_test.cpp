#include "zazi/app/element_id.h"

#include <gtest/gtest.h>

namespace zazi {
namespace {

ElementId path_id(const char* p) {
  return ElementId::from(ElementIdPath{std::make_shared<const std::filesystem::path>(p)});
}

TEST(ElementId, EqualOnlyWithinAVariant) {
  EXPECT_NE(ElementId("a"), ElementId::from(ElementIdNamedInteger{xstd::SharedString("a"), 0}));
  EXPECT_EQ(ElementId::from(ElementIdNamedInteger{xstd::SharedString("a"), 3}),
            ElementId::from(ElementIdNamedInteger{xstd::SharedString("a"), 3}));
  EXPECT_NE(ElementId(std::uint64_t{1}), ElementId::from(ElementIdFocusHandle{1}));
  EXPECT_EQ(ElementId::named_child("list", "row"), ElementId::named_child("list", "row"));
  EXPECT_NE(ElementId::named_child("list", "row"), ElementId::named_child("grid", "row"));
  EXPECT_NE(ElementId::named_child("list", "row"), ElementId::named_child("list", "cell"));
  ElementId original = ElementId::named_child(ElementId::named_child("a", "b"), "c");
  ElementId copy = original;
  EXPECT_EQ(copy, original);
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
    if (c.equal) {
      EXPECT_EQ(element_id_path_hash(c.a), element_id_path_hash(c.b)) << c.a;
    }
  }
}

}  // namespace
}  // namespace zazi
