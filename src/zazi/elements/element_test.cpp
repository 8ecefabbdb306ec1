// The window's AnyElement, the handle every frame holds: its prepaint tells the caller when the
// focused element lies in the subtree (once per frame), and it downcasts to the element value.
#include "zazi/elements/element.h"

#include <gtest/gtest.h>

#include "zazi/elements/animable_element.h"
#include "zazi/elements/deferred.h"
#include "zazi/elements/div.h"
#include "zazi/elements/img.h"
#include "zazi/elements/scrollable_element.h"
#include "zazi/elements/test_window.h"

namespace zazi {
namespace {

// Holds the window that layout and prepaint run against. Each test gets a new one, so a focus
// found in one test can't use up another test's once-per-frame report.
class AnyElementTest : public test::ElementTest {
 protected:
  // Takes the element by value, lays it out as a root in a 100 by 100 space and hands it back,
  // since an element has to be laid out before prepaint_at can place it.
  AnyElement laid_out(AnyElement e, App& app) {
    e.layout_as_root(geometry::available_space_from_size(Pixels(100), Pixels(100)), w.window, app);
    return e;
  }
  test::ElementTestWindow w;
};

TEST_F(AnyElementTest, PrepaintReportsTheFirstFocusedSubtreeOnly) {
  with_app([&](App& app) {
    FocusHandle focus = new_focus_handle(app);
    // Writing the id straight into the window's state makes `focus` the focused handle with no
    // event or earlier frame.
    w.window.input_.focus = focus.id();
    AnyElement before = laid_out(into_element(div()), app);
    AnyElement focused = laid_out(into_element(div().child(div().track_focus(focus))), app);
    AnyElement after = laid_out(into_element(div().track_focus(focus)), app);
    // The order of the three prepaints is the test. `before` tracks no handle and reports nothing.
    // `focused` tracks it only on a child, which shows that a descendant is enough. `after` tracks
    // the same handle on its own root, yet stays silent because it comes later in the same frame;
    // prepainted before `focused`, it would be the one to report.
    EXPECT_FALSE(before.prepaint_at({}, w.window, app));
    std::optional<FocusHandle> found = focused.prepaint_at({}, w.window, app);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id(), focus.id());
    EXPECT_FALSE(after.prepaint_at({}, w.window, app)) << "the frame had its focused element already";
  });
}

TEST_F(AnyElementTest, DowncastGivesTheElementValueOfItsOwnTypeOnly) {
  with_app([&](App&) {
    AnyElement d = into_element(div().with_id(ElementId("x")));
    // downcast matches the exact element type and gives null otherwise, and with_id changes that
    // type, so code looking for a Div has to ask for IdentifiedDiv once an id was given.
    EXPECT_EQ(d.downcast<Div>(), nullptr) << "a Div given an id is an IdentifiedDiv";
    ASSERT_NE(d.downcast<IdentifiedDiv>(), nullptr);
    EXPECT_EQ(d.downcast<IdentifiedDiv>()->div.interactivity.element_id, ElementId("x"));
    EXPECT_EQ(d.downcast<Deferred>(), nullptr);
    AnyElement plain = into_element(div());
    EXPECT_NE(plain.downcast<Div>(), nullptr);
    EXPECT_EQ(plain.downcast<IdentifiedDiv>(), nullptr);
    // `kept` is const, so into_element can't move from it and has to take the copying path, which
    // must still store an IdentifiedDiv.
    const Div kept = div().with_id(ElementId("y"));
    EXPECT_NE(into_element(kept).downcast<IdentifiedDiv>(), nullptr) << "a copy goes in the same way";
    AnyElement deferred_one = into_element(deferred(into_element(div())));
    EXPECT_NE(deferred_one.downcast<Deferred>(), nullptr);
    EXPECT_EQ(deferred_one.downcast<Div>(), nullptr);
  });
}

// The names the element-state store prints when a state of another type is found under a key.
TEST(ElementStateTypeNames, AreTheFullNamesOfTheKeptStates) {
  // These strings are compared in full and differ from the C++ names. The first three all end in
  // `ElementState`, so only the path before it tells those states apart in a message.
  EXPECT_EQ(xstd::type_name<InteractiveElementState>(), "zazi::components::interactive::xelement_state::ElementState");
  EXPECT_EQ(xstd::type_name<ImgState>(), "zazi::components::img::xelement_state::ElementState");
  EXPECT_EQ(xstd::type_name<ScrollableElementState>(),
            "zazi::components::scrollable_element::xelement_state::ElementState");
  EXPECT_EQ(xstd::type_name<AnimationState>(), "zazi::animation::animable_element::animation_state::AnimationState");
}

}  // namespace
}  // namespace zazi
