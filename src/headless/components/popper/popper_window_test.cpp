// Menus and selects opened by popper roots on the headless window: which presses open them, focus
// in and back, Escape, the backdrop, item clicks, and that a closed overlay leaves nothing behind.
#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

#include "headless/components/menu/menu_content.h"
#include "headless/components/popper/popper_root.h"
#include "headless/components/select/select_content.h"
#include "xlog/test_capture.h"
#include "zazi/elements/headless_test_window.h"

namespace headless {
namespace {

using zazi::test::box;
using zazi::test::HeadlessElementWindow;
using zazi::test::near;
using Menu = MenuContent<MenuItem>;
using Select = SelectContent<SelectItem>;

// What the tests watch: the contents opened, the clicks that reached things, in order.
struct Record {
  // Weak handles, so that the record does not keep a closed menu alive and a failed upgrade proves
  // its release.
  std::vector<zazi::WeakEntity<Menu>> menus;
  std::vector<std::string> events;
  bool builder_empty = false;
  bool keep = false;  // the builder hands out one menu, made at the first press
  // A strong handle, unlike those in menus: it keeps the menu alive from one opening to the next.
  std::optional<zazi::Entity<Menu>> kept;
  // This flag and the anchor are read when the tree is built, so a test that changes them draws a
  // frame before pressing. The builder's flags are read at the press itself and need no frame.
  bool disabled = false;
  PopperAnchor anchor = trigger_popper_anchor();
  // What a click on an item focuses, as an item that opens a drawer does.
  std::optional<zazi::FocusHandle> focus_on_click;
};

MenuItem item(std::shared_ptr<Record> rec, std::string name, zazi::Hsla color, bool disabled = false) {
  MenuItem i;
  box(i.style, 80, 20, color);
  // Differs from the items' own colours, so a pixel read tells whether an item is highlighted.
  i.highlight_style.background = zazi::Fill(zazi::test::kYellow);
  i.disabled = disabled;
  i.on_click = [rec, name](zazi::Window& w, zazi::App&) {
    rec->events.push_back("click " + name);
    // Runs during the click, while the menu is still shown, so the focus has already moved by the
    // time the close completes.
    if (rec->focus_on_click) zazi::window_focus(w, rec->focus_on_click->id());
  };
  return i;
}

zazi::Entity<Menu> new_menu(zazi::App& app, const std::shared_ptr<Record>& rec) {
  zazi::Entity<Menu> menu = new_menu_content<MenuItem>(app);
  {
    // Entry positions count the separator: "a" is 0, the separator 1, the disabled "b" 2 and "c"
    // 3. The braces end the mutable borrow before the code below goes on.
    auto s = app.read_entity(menu).state->borrow_mut();
    s->entries.push_back({item(rec, "a", zazi::test::kBlue)});
    s->entries.push_back({PopupSeparator{}});
    s->entries.push_back({item(rec, "b", zazi::test::kGreen, true)});
    s->entries.push_back({item(rec, "c", zazi::test::kBlue)});
  }
  // Subscribed before the popper root adds its own listener, which happens after the builder
  // returns. This callback does not end its subscription, so a kept menu reports each of its
  // closes.
  app.subscribe_to<DismissCompletedEvent>(menu, [rec](zazi::Entity<Menu>, const DismissCompletedEvent&, zazi::App&) {
       rec->events.push_back("completed");
     }).detach();
  rec->menus.push_back(menu.downgrade());
  return menu;
}

// A red 60 × 20 trigger at (10, 10), a green 40 × 20 button at (100, 10) that counts its clicks,
// and a focusable element ("before") at (150, 10).
struct MenuWindow {
  std::shared_ptr<Record> rec = std::make_shared<Record>();
  std::optional<zazi::FocusHandle> before;
  // Declared last because its constructor draws the tree, and the closure uses both rec and
  // before. The closure also holds this, so a MenuWindow must stay where it was built.
  HeadlessElementWindow w;

  explicit MenuWindow(bool popper_elements = true)
      : w(
            [rec = rec, this](zazi::Window&, zazi::App& app) {
              // A focus handle needs the App, so it is made at the first draw and then kept. A new
              // one at each draw would lose the focus the tests compare.
              if (!before) before = zazi::new_focus_handle(app);
              PopperRoot<Menu> root = popper_root<Menu>("MenuRoot")
                                          .anchor(rec->anchor)
                                          .corner(geometry::Corner::BottomLeft)
                                          .disabled(rec->disabled)
                                          .trigger(zazi::div().style([](auto& s) { box(s, 60, 20, zazi::test::kRed); }))
                                          .content([rec](zazi::Window&, zazi::App& a) -> std::optional<zazi::Entity<Menu>> {
                                            if (rec->builder_empty) return std::nullopt;
                                            if (!rec->keep) return new_menu(a, rec);
                                            if (!rec->kept) rec->kept = new_menu(a, rec);
                                            // Shown anew, as the themed wrappers do at each opening.
                                            auto s = a.read_entity(*rec->kept).state->borrow_mut();
                                            // A kept menu still carries the marks of its last
                                            // close. Left set, they would make the next opening
                                            // start as one already closing.
                                            s->closing = s->completion_sent = false;
                                            return rec->kept;
                                          });
              return zazi::into_element(
                  zazi::div()
                      .style([](auto& s) {
                        s.display = zazi::Display::Flex;
                        s.padding = {geometry::Pixels(10), geometry::Pixels(10), geometry::Pixels(10),
                                     geometry::Pixels(10)};
                        // With the padding of 10 and the trigger's width of 60, this gap puts the
                        // button at x = 10 + 60 + 30 = 100.
                        s.gap.width = geometry::Pixels(30);
                      })
                      .child(std::move(root))
                      .child(zazi::div()
                                 .with_id(zazi::ElementId("Button"))
                                 .style([](auto& s) { box(s, 40, 20, zazi::test::kGreen); })
                                 .on_click([rec](const zazi::ClickEvent&, zazi::Window&, zazi::App&) {
                                   rec->events.push_back("button");
                                 }))
                      .child(zazi::div().track_focus(*before).style([](auto& s) { box(s, 20, 20, zazi::test::kBlue); })));
            },
            300, 200) {
    // The first draw has already happened, but the renderer global is needed only once a backdrop
    // is drawn, which takes an open overlay.
    w.app.t.update([popper_elements](zazi::App& app) {
      zazi::bind_keys(app, overlay_key_bindings());
      // What headless_init installs; a test of a program that skipped it goes without.
      if (popper_elements) app.set_global(PopperElements());
    });
  }

  std::size_t layers() {
    return w.app.t.update([&](zazi::App& app) { return app.read_entity(*w.root).children.size(); });
  }
  bool focused(const zazi::FocusHandle& h) {
    // The outer dereference relies on the window being open, as with_window gives an empty result
    // for a released one.
    return *w.with_window([&](zazi::Window& win, zazi::App&) { return zazi::window_is_focused(win, h.id()); });
  }
  std::optional<zazi::FocusHandle> focused_handle() {
    // The dereference strips the result of reaching the window. The optional that remains tells
    // whether anything has the focus.
    return *w.with_window([&](zazi::Window& win, zazi::App& app) { return zazi::window_focused(win, app); });
  }
  // A trigger opens on the press alone, so tests press to open and use the full click for items,
  // the button and the backdrop.
  void click(float x, float y, zazi::MouseButton b = zazi::MouseButton::Left) {
    w.press(x, y, b);
    w.release(x, y, b);
  }
};

TEST(PopperRootWindow, OpensUnderTheTriggerTakesFocusAndEscapeCloses) {
  MenuWindow m;
  m.w.press(20, 15);
  ASSERT_EQ(m.layers(), 1u);
  ASSERT_EQ(m.rec->menus.size(), 1u);
  // The first item hangs 5 px under the trigger's bottom-left corner.
  EXPECT_TRUE(near(m.w.rgb_at(15, 37), zazi::test::kBlueRgb)) << m.w.rgb_at(15, 37);
  // A strong handle is needed to read the focus handle. It is reset before Escape, since holding
  // it would keep the menu alive and fail the last check.
  auto menu = m.rec->menus[0].upgrade();
  ASSERT_TRUE(menu);
  zazi::FocusHandle handle = m.w.app.t.update([&](zazi::App& app) { return popper_focus_handle(app.read_entity(*menu)); });
  EXPECT_TRUE(m.focused(handle));
  menu.reset();
  m.w.key_down("escape");
  m.w.frame();
  EXPECT_EQ(m.layers(), 0u);
  EXPECT_EQ(m.rec->events, (std::vector<std::string>{"completed"}));
  EXPECT_FALSE(m.focused_handle());  // nothing had focus before
  EXPECT_FALSE(m.rec->menus[0].upgrade());
}

TEST(PopperRootWindowDeathTest, ABackdropWithoutTheRendererGlobalStops) {
  // The statement runs in a child process, so the stop does not end the test program. Opening the
  // menu brings a backdrop, whose rendering asks for the global that was not set.
  EXPECT_DEATH(
      {
        MenuWindow m(/*popper_elements=*/false);
        m.w.press(20, 15);
        m.w.frame();
      },
      "no global of type headless::components::popper::popper_elements::PopperElements");
}

TEST(PopperRootWindow, WhichPressesOpen) {
  {
    MenuWindow m;
    m.rec->anchor = position_popper_anchor();
    // The anchor's type is copied into the shared cell during layout, so this frame is what makes
    // the press handler see the Position kind.
    m.w.frame();
    m.w.press(20, 15, zazi::MouseButton::Left);
    m.w.press(20, 15, zazi::MouseButton::Middle);
    EXPECT_EQ(m.layers(), 0u);
    m.w.press(20, 15, zazi::MouseButton::Right);
    EXPECT_EQ(m.layers(), 1u);
  }
  {
    MenuWindow m;
    m.w.press(20, 15, zazi::MouseButton::Middle);
    // Any button opens a Trigger anchor. The right-button rule applies to the Position kind alone.
    EXPECT_EQ(m.layers(), 1u);
  }
  {
    MenuWindow m;
    m.rec->disabled = true;
    // The press handler reads the flag of the root built at the last draw, so the change has to be
    // drawn first.
    m.w.frame();
    m.w.press(20, 15);
    EXPECT_EQ(m.layers(), 0u);
    EXPECT_TRUE(near(m.w.rgb_at(20, 15), zazi::test::kRedRgb));  // the trigger is still drawn
  }
  {
    MenuWindow m;
    m.rec->builder_empty = true;
    // No frame is needed before this press, because the builder looks at the flag when it is
    // called. An empty result stops the opening before a layer is added.
    m.w.press(20, 15);
    EXPECT_EQ(m.layers(), 0u);
  }
}

TEST(PopperRootWindow, FocusReturnsToTheElementFocusedBefore) {
  MenuWindow m;
  // The press records the current focus holder as the one to return to, so the focus has to be set
  // before the menu opens.
  m.w.with_window([&](zazi::Window& win, zazi::App&) { zazi::window_focus(win, m.before->id()); });
  m.w.frame();
  m.w.press(20, 15);
  EXPECT_FALSE(m.focused(*m.before));
  m.w.key_down("escape");
  m.w.frame();
  EXPECT_EQ(m.layers(), 0u);
  EXPECT_TRUE(m.focused(*m.before));
}

// An item that opens something which takes the focus (a drawer): the menu's close leaves the focus
// there instead of taking it back to where it was before the menu (here: nowhere).
TEST(PopperRootWindow, FocusTakenByWhatAnItemOpenedStaysThere) {
  MenuWindow m;
  m.w.frame();
  m.rec->focus_on_click = m.before;
  m.w.press(20, 15);
  m.w.frame();
  m.click(15, 37);  // item "a"
  // Gives the close several frames to run to its end. The focus was moved during the click, so the
  // closing root finds it outside the content. Nothing was focused before the menu, so without
  // that check the focus would be cleared and the last expectation would fail.
  for (int i = 0; i < 3; ++i) m.w.frame();
  ASSERT_EQ(m.layers(), 0u);
  EXPECT_EQ(m.rec->events, (std::vector<std::string>{"click a", "completed"}));
  EXPECT_TRUE(m.focused(*m.before));
}

TEST(PopperRootWindow, BackdropClickClosesAndWhatIsUnderCountsNoClick) {
  MenuWindow m;
  m.w.press(20, 15);
  m.click(120, 20);  // the button, under the backdrop
  m.w.frame();
  EXPECT_EQ(m.layers(), 0u);
  EXPECT_EQ(m.rec->events, (std::vector<std::string>{"completed"}));
  // The same point now reaches the button. This shows that the earlier click was held off by the
  // backdrop and did not simply miss.
  m.click(120, 20);
  EXPECT_EQ(m.rec->events, (std::vector<std::string>{"completed", "button"}));
}

TEST(PopperRootWindow, EscapeAndABackdropClickInOneFrameCloseOnce) {
  MenuWindow m;
  m.w.press(20, 15);
  xlog::testing::LogCapture logs("headless=debug");
  // The events are fed in with no frame drawn between them, so both requests to close reach the
  // same open menu.
  m.w.control().simulate_input(zazi::KeyDownEvent{*zazi::keystroke_parse("escape"), false});
  m.w.control().simulate_input(zazi::test::press_at(250, 150, zazi::MouseButton::Left));
  m.w.control().simulate_input(zazi::test::release_at(250, 150, zazi::MouseButton::Left));
  m.w.frame();
  m.w.frame();
  EXPECT_EQ(m.layers(), 0u);
  // Counts the root's handling of the close, while the next check counts the content's own event.
  // Together they show that neither side ran twice.
  EXPECT_EQ(logs.count("on dismiss completed event, popper_content_id="), 1u);
  EXPECT_EQ(m.rec->events, (std::vector<std::string>{"completed"}));
}

TEST(PopperRootWindow, ItemClickRunsItsCallbackThenDismisses) {
  MenuWindow m;
  m.w.press(20, 15);
  m.click(20, 37);  // "a"
  m.w.frame();
  // The order matters: the item's callback has to run before the exit completes, as a callback may
  // move the focus elsewhere.
  EXPECT_EQ(m.rec->events, (std::vector<std::string>{"click a", "completed"}));
  EXPECT_EQ(m.layers(), 0u);
  // A disabled item ignores the click; the menu stays.
  m.w.press(20, 15);
  // The menu starts at y = 30 + 5 = 35 and "a" is 20 px tall, so y 57 lies past it, on the
  // disabled item.
  m.click(20, 57);  // "b"
  m.w.frame();
  EXPECT_EQ(m.layers(), 1u);
}

TEST(PopperRootWindow, HoverAndKeysMoveTheHighlightOverEnabledItems) {
  MenuWindow m;
  m.w.press(20, 15);
  // Upgrades the weak handle on each call, so it can be used only while the menu is open.
  auto focused_ix = [&] {
    return m.w.app.t.update(
        [&](zazi::App& app) { return app.read_entity(*m.rec->menus[0].upgrade()).state->borrow()->focused_ix; });
  };
  m.w.key_down("down");
  EXPECT_EQ(focused_ix(), 0u);
  EXPECT_TRUE(near(m.w.rgb_at(15, 37), zazi::test::kYellowRgb));
  m.w.key_down("down");  // over the separator and the disabled item
  EXPECT_EQ(focused_ix(), 3u);
  m.w.key_down("down");  // no wrap
  EXPECT_EQ(focused_ix(), 3u);
  m.w.move(20, 57);  // pointing at the disabled item focuses it, without a highlight
  EXPECT_EQ(focused_ix(), 2u);
  // Up from the disabled item at 2 passes the separator at 1 and lands on 0. A focus the pointer
  // left on a disabled item is still a valid place to walk from.
  m.w.key_down("up");
  EXPECT_EQ(focused_ix(), 0u);
}

TEST(PopperRootWindow, OpeningAndClosingLeavesNothingBehind) {
  MenuWindow m;
  for (int i = 0; i < 100; ++i) {
    m.w.press(20, 15);
    // Odd rounds close with Escape and even ones with a backdrop click at a point clear of both
    // the trigger and the menu, so both ways out are checked for leftovers.
    if (i % 2) {
      m.w.key_down("escape");
    } else {
      m.click(250, 150);
    }
    m.w.frame();
  }
  EXPECT_EQ(m.layers(), 0u);
  ASSERT_EQ(m.rec->menus.size(), 100u);
  // A subscription, deferred step or layer that still held a menu would let its upgrade succeed
  // here.
  for (const auto& weak : m.rec->menus) EXPECT_FALSE(weak.upgrade());
}

TEST(PopperRootWindow, AContentKeptByItsOwnerClosesOnceHoweverOftenItOpened) {
  MenuWindow m;
  m.rec->keep = true;
  m.w.with_window([&](zazi::Window& win, zazi::App&) { zazi::window_focus(win, m.before->id()); });
  m.w.frame();
  for (int i = 0; i < 3; ++i) {
    m.w.press(20, 15);
    ASSERT_EQ(m.layers(), 1u) << i;
    // A new capture for each opening, begun after the press, so the counts below belong to one
    // close. A listener surviving from earlier openings would raise them, to 3 in the third round.
    xlog::testing::LogCapture logs("headless=debug");
    m.w.key_down("escape");
    m.w.frame();
    EXPECT_EQ(m.layers(), 0u) << i;
    EXPECT_EQ(logs.count("on dismiss completed event, popper_content_id="), 1u) << "opening " << i;
    EXPECT_EQ(logs.count("focus on previous element"), 1u) << "opening " << i;
    EXPECT_TRUE(m.focused(*m.before)) << i;
  }
  EXPECT_EQ(m.rec->menus.size(), 1u);
  // One menu was made, and its single listener from new_menu heard three closes. It stays
  // subscribed, while the root's listener ends with the close it handles.
  EXPECT_EQ(m.rec->events, (std::vector<std::string>{"completed", "completed", "completed"}));
}

TEST(PopperRootWindowDeathTest, ARootWithoutAnElementIdStops) {
  MenuWindow m;
  EXPECT_DEATH(m.w.with_window([](zazi::Window& window, zazi::App& app) {
    // Layout is called directly with no unique id. That check comes first in request_layout, so
    // the name given here and the builder play no part.
    PopperRoot<Menu> root = popper_root<Menu>("Unused").trigger(zazi::div()).content(
        [](zazi::Window&, zazi::App&) { return std::optional<zazi::Entity<Menu>>(); });
    (void)root.request_layout(std::nullopt, window, app);
  }),
               "element id should be set for popper root");
}

// The records of one opening and closing, each under its own target: the trigger's bounds at each
// prepaint, the press's checks, the anchor handed over, the focus moves.
TEST(PopperRootWindow, DebugRecordsOfAnOpeningAndItsClose) {
  MenuWindow m;
  m.w.with_window([&](zazi::Window& win, zazi::App&) { zazi::window_focus(win, m.before->id()); });
  {
    // The capture is limited to the target of the prepaint record, so one frame must give exactly
    // one line. The next capture takes the other target and leaves prepaint out.
    xlog::testing::LogCapture logs("headless::components::popper::popper_root::popper_root=debug");
    m.w.frame();
    EXPECT_EQ(logs.count("prepaint, popper_trigger_bounds="), 1u) << logs.all();
    EXPECT_EQ(logs.count(" - DEBUG - "), 1u) << logs.all();
  }
  xlog::testing::LogCapture logs("headless::components::popper::popper_root::xevent=debug");
  m.w.press(20, 15);
  ASSERT_EQ(m.layers(), 1u);
  m.w.key_down("escape");
  m.w.frame();
  ASSERT_EQ(m.layers(), 0u);
  // The order follows the code: the checks of the press, the anchor handed to the content, the
  // deferred focus move, then the close and the focus going back.
  const std::vector<std::string> expected = {"is_disabled=false",
                                             "is_button_right=false",
                                             "popper_anchor=",
                                             "focus_handle=FocusId(",
                                             "on dismiss completed event, popper_content_id=",
                                             "focus on previous element, focus_handle="};
  std::vector<std::string> lines = logs.lines();
  // Asserted before the loop, which indexes lines by the expected count. It also rules out extra
  // records.
  ASSERT_EQ(lines.size(), expected.size()) << logs.all();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_THAT(lines[i], ::testing::HasSubstr(" - DEBUG - " + expected[i])) << i;
  }
  EXPECT_THAT(lines[3], ::testing::HasSubstr(", new_focus_handle="));
}

// A window closed while its overlay is shown: the content's late close finds no window and ends
// quietly, and the deferred focus move onto a released window logs that and nothing else.
TEST(PopperRootWindow, AReleasedWindowEndsTheCloseAndTheFocusMoveCleanly) {
  MenuWindow m;
  // The record's strong handle lets the menu outlive its window, so that it can still emit its
  // completion afterwards.
  m.rec->keep = true;
  m.w.press(20, 15);
  ASSERT_EQ(m.layers(), 1u);
  zazi::Entity<Menu> menu = *m.rec->kept;
  const zazi::AnyWindowHandle handle = m.w.handle;
  m.w.control().simulate_close();
  // Confirms that the window is gone, which the rest of the test depends on.
  ASSERT_FALSE(m.w.with_window([](zazi::Window&, zazi::App&) {}));
  xlog::testing::LogCapture logs("debug");
  m.w.app.t.update([&](zazi::App& app) {
    // Stands in for a content whose exit ends late. The root's listener fails to reach the window
    // and drops that result, so it logs nothing.
    app.emit<DismissCompletedEvent>(menu.entity_id(), {});
    zazi::FocusHandle focus = popper_focus_handle(app.read_entity(menu));
    // Called directly in place of the deferred step of a press. It accounts for the one error
    // counted below.
    popper_detail::focus_content(app, handle, std::nullopt, focus);
  });
  EXPECT_EQ(logs.count("on dismiss completed event"), 0u) << logs.all();
  EXPECT_EQ(logs.count("new_focus_handle="), 0u) << logs.all();
  EXPECT_EQ(logs.count(" - ERROR - "), 1u) << logs.all();
  EXPECT_EQ(logs.count("window is released"), 1u) << logs.all();
}

// The select's keyboard walk on a table of entries, with its debug records.
class SelectNavigation : public ::testing::Test {
 protected:
  // Declared before select so that it is destroyed after it, and the entity handle is released
  // while its app still exists.
  zazi::TestApp t;
  std::optional<zazi::Entity<Select>> select;

  void fill(std::vector<char> kinds) {  // 'i' item, 'd' disabled item, 's' separator, 'c' custom
    // Makes a new select each time, so a second fill in one test starts with no focus left over
    // from the first.
    select = t.update([&](zazi::App& app) { return new_select_content<SelectItem>(app, new_select_content_state<SelectItem>(app)); });
    t.update([&](zazi::App& app) {
      auto s = app.read_entity(*select).state->borrow_mut();
      for (char k : kinds) {
        if (k == 's') {
          s->entries.push_back({PopupSeparator{}});
        } else if (k == 'c') {
          s->entries.push_back({[](const SelectContentState<SelectItem>&, zazi::Window&, zazi::App&) {
            return zazi::into_element(zazi::Empty{});
          }});
        } else {
          SelectItem item;
          item.disabled = k == 'd';
          select_content_push_item(*s, std::move(item));
        }
      }
    });
  }
  // Applies one navigation step through the entity's context, as a key binding would, and returns
  // the focused position after it.
  std::optional<std::size_t> run(void (*op)(Select&, zazi::Context<Select>&)) {
    return t.update([&](zazi::App& app) {
      app.update_entity(*select, [&](Select& m, zazi::Context<Select>& cx) { op(m, cx); });
      return app.read_entity(*select).state->borrow()->focused_ix;
    });
  }
  void focus(std::optional<std::size_t> ix) {
    // Writes the position directly, so tests can start from places the keys cannot reach, such as
    // a disabled item or one past the end.
    t.update([&](zazi::App& app) { app.read_entity(*select).state->borrow_mut()->focused_ix = ix; });
  }
};

TEST_F(SelectNavigation, SkipsAllButEnabledItemsAndNeverWraps) {
  // Positions 0 to 5 are separator, item, custom entry, disabled item, item, separator, so 1 and 4
  // are the only stops.
  fill({'s', 'i', 'c', 'd', 'i', 's'});
  EXPECT_EQ(run(select_next<SelectItem>), 1u);
  EXPECT_EQ(run(select_next<SelectItem>), 4u);
  xlog::testing::LogCapture logs("headless=debug");
  EXPECT_EQ(run(select_next<SelectItem>), 4u);
  // At the last enabled item the search finds nothing and the focus stays at 4. The records show
  // the start and the empty result.
  EXPECT_EQ(logs.messages("DEBUG"), (std::vector<std::string>{"focused_ix=Some(4)", "next_focused_ix=None"}));
  EXPECT_EQ(run(select_previous<SelectItem>), 1u);
  EXPECT_EQ(run(select_previous<SelectItem>), 1u);
  focus(0);
  EXPECT_EQ(run(select_previous<SelectItem>), 0u);  // nothing before 0
  focus(3);  // a disabled item, as the pointer can focus it
  EXPECT_EQ(run(select_next<SelectItem>), 4u);
  focus(40);  // past the end after the entries shrank
  // Nothing follows an out-of-range position, so it is left at 40 and not clamped. Going back from
  // there searches down through the real entries and finds 4.
  EXPECT_EQ(run(select_next<SelectItem>), 40u);
  EXPECT_EQ(run(select_previous<SelectItem>), 4u);
  focus(std::nullopt);
  EXPECT_EQ(run(select_previous<SelectItem>), 4u);  // from nothing, the last
}

TEST_F(SelectNavigation, EmptyLists) {
  fill({});
  xlog::testing::LogCapture logs("headless=debug");
  EXPECT_EQ(run(select_next<SelectItem>), std::nullopt);
  // With no focus, moving on falls through to choosing the first item, which logs its own record
  // even when there is none to choose.
  EXPECT_EQ(logs.messages("DEBUG"), (std::vector<std::string>{"focused_ix=None", "select_first focused_ix=None"}));
  EXPECT_EQ(run(select_previous<SelectItem>), std::nullopt);
  // Entries without an enabled item behave like an empty list: the focus stays unset.
  fill({'s', 'd', 'c'});
  EXPECT_EQ(run(select_next<SelectItem>), std::nullopt);
  // Clearing drops the focus and keeps the choice.
  t.update([&](zazi::App& app) {
    auto s = app.read_entity(*select).state->borrow_mut();
    s->focused_ix = 1;
    s->selected_ix = 1;
    select_content_clear_items(*s);
    EXPECT_EQ(s->focused_ix, std::nullopt);
    EXPECT_EQ(s->selected_ix, 1u);
    EXPECT_TRUE(s->entries.empty());
  });
}

// A select of many rows, filled either by pushing every item or as rows made when drawn: the
// two draw the same, walk the same, and the made rows are built only in view.
struct SelectRowsWindow {
  // At 20 px each the rows are 8000 px tall in a 200 px window, so making all of them would stand
  // out clearly in the build count.
  static constexpr std::size_t kRows = 400;
  struct Shared {
    bool made = false;
    std::size_t built = 0;
    // Weak, so that the tests can look into the open select without keeping it alive.
    std::optional<zazi::WeakEntity<Select>> select;
  };
  std::shared_ptr<Shared> rec = std::make_shared<Shared>();
  HeadlessElementWindow w;

  static SelectItem row(std::size_t i) {
    SelectItem item;
    // Colours by position: a row drawn in another's place shows.
    box(item.style, 80 + static_cast<float>(i % 3) * 10, 20, zazi::Hsla{static_cast<float>(i % 7) / 7.0f, 0.8f, 0.5f, 1});
    item.styles.focused = zazi::StyleRefinement{};
    item.styles.focused->background = zazi::Fill(zazi::test::kYellow);
    item.disabled = i % 5 == 1;
    // Rows with equal keys have equal widths, both coming from i % 3. This is what lets one
    // measured row stand for the others of its key.
    item.width_key = xstd::SharedString(std::to_string(i % 3));
    return item;
  }

  explicit SelectRowsWindow(bool made)
      : w(
            [rec = rec](zazi::Window&, zazi::App&) {
              return zazi::into_element(
                  popper_root<Select>("SelectRoot")
                      .anchor(trigger_popper_anchor())
                      .corner(geometry::Corner::BottomLeft)
                      .trigger(zazi::div().style([](auto& s) { box(s, 60, 20, zazi::test::kRed); }))
                      .content([rec](zazi::Window&, zazi::App& a) -> std::optional<zazi::Entity<Select>> {
                        auto state = new_select_content_state<SelectItem>(a);
                        {
                          auto s = state->borrow_mut();
                          // Chosen in advance, so a later choice beyond 3 proves that the click
                          // changed it.
                          s->selected_ix = 3;
                          if (rec->made) {
                            std::vector<SelectRowSource<SelectItem>::Row> rows;
                            // Repeats the disabled rule and the width key of row(). The two must
                            // agree, because the list relies on this table for rows it has not
                            // made.
                            for (std::size_t i = 0; i < kRows; ++i) rows.push_back({i % 5 == 1, xstd::SharedString(std::to_string(i % 3))});
                            select_content_set_rows(*s, std::move(rows), [rec](std::size_t ix, zazi::App&) {
                              ++rec->built;
                              return row(ix);
                            });
                          } else {
                            for (std::size_t i = 0; i < kRows; ++i) select_content_push_item(*s, row(i));
                          }
                        }
                        auto select = new_select_content<SelectItem>(a, state);
                        rec->select = select.downgrade();
                        return select;
                      }));
            },
            300, 200) {
    // Set after the window is built, which is early enough: the builder reads it at the press that
    // opens the select.
    rec->made = made;
    w.app.t.update([](zazi::App& app) {
      zazi::bind_keys(app, overlay_key_bindings());
      app.set_global(PopperElements());  // what headless_init installs
    });
  }
  template <class F>
  auto with_state(F f) {
    // Needs a select that is still alive, so it has to be called before the frame that closes it.
    return w.app.t.update([&](zazi::App& app) { return f(*app.read_entity(*rec->select->upgrade()).state->borrow(), app); });
  }
};

TEST(SelectRowsWindow, RowsMadeWhenDrawnDrawWalkAndChooseAsPushedItems) {
  SelectRowsWindow pushed(false), made(true);
  std::vector<std::vector<zazi::RgbaImage>> frames(2);
  std::vector<std::vector<std::optional<std::size_t>>> focus(2);
  std::optional<std::size_t> chosen[2];
  for (SelectRowsWindow* t : {&pushed, &made}) {
    // The comparison picks index 0 for the pushed select and 1 for the made one, here and for the
    // focus and the choice.
    auto& f = frames[t == &made];
    auto& fx = focus[t == &made];
    auto look = [&] {
      f.push_back(*t->w.control().read_frame());
      fx.push_back(t->with_state([](const auto& s, zazi::App&) { return s.focused_ix; }));
    };
    t->w.press(20, 15);
    t->w.release(20, 15);
    look();
    t->w.key_down("down");
    // The first step focuses row 0. The second skips row 1, disabled because 1 % 5 is 1, and stops
    // at row 2.
    t->w.key_down("down");  // over the disabled row 1
    look();
    t->w.move(40, 50);  // hover
    look();
    // 600 px is 30 rows of 20 px, so the rows then in view were not among those drawn at opening.
    t->w.send(zazi::test::wheel_pixels(40, 100, -600));  // rows further down
    look();
    EXPECT_EQ(t->with_state([](const auto& s, zazi::App&) { return select_item_count(s); }), SelectRowsWindow::kRows);
    t->w.press(40, 100);
    t->w.control().simulate_input(zazi::test::release_at(40, 100));  // the click, before the frame that closes
    // Read before any frame is drawn, as the closing select would afterwards be released and the
    // weak handle empty.
    chosen[t == &made] = t->with_state([](const auto& s, zazi::App&) { return s.selected_ix; });
  }
  for (std::size_t i = 0; i < frames[0].size(); ++i) {
    // Compares whole images, so a wrong colour, width, highlight or scroll position in either way
    // of filling would show.
    EXPECT_EQ(frames[0][i].pixels, frames[1][i].pixels) << "look " << i;
    EXPECT_EQ(focus[0][i], focus[1][i]) << "look " << i;
  }
  EXPECT_EQ(focus[1][1], 2u) << "arrows skip the disabled row";
  ASSERT_TRUE(chosen[0]);
  EXPECT_GT(*chosen[0], 3u) << "a row scrolled into view";
  EXPECT_EQ(chosen[1], chosen[0]) << "the click chose the same row";
  // Three width keys, each measured once from one row, and the rows of each frame's view.
  EXPECT_GT(made.rec->built, 3u);
  // Allows 20 rows for each of the four looks, 80 in all, well above what fits in view and far
  // below the 400 rows.
  EXPECT_LT(made.rec->built, 4 * 20u) << "rows out of view are never made";
}

TEST(SelectRowsWindow, ClearingDropsTheRowsAndAStoredItemIsMadeWithItsPosition) {
  zazi::TestApp t;
  t.update([&](zazi::App& app) {
    auto state = new_select_content_state<SelectItem>(app);
    auto s = state->borrow_mut();
    select_content_push_item(*s, SelectItem{});
    std::vector<SelectRowSource<SelectItem>::Row> rows(5);
    select_content_set_rows(*s, std::move(rows), [](std::size_t ix, zazi::App&) {
      SelectItem item;
      // Only the row at 4 is disabled, so a disabled item below shows that the right position was
      // passed to the maker.
      item.disabled = ix == 4;
      return item;
    });
    EXPECT_TRUE(s->entries.empty()) << "the rows replace the pushed items";
    EXPECT_EQ(select_item_count(*s), 5u);
    std::optional<SelectItem> fourth = select_stored_item(*s, 4, app);
    ASSERT_TRUE(fourth);
    EXPECT_TRUE(fourth->disabled);
    // The maker sets no element id, so this one was added from the position when the item was
    // made.
    EXPECT_EQ(fourth->interactivity.element_id, zazi::ElementId(std::uint64_t{4}));
    // With five rows, 5 is one past the end and gives nothing instead of calling the maker.
    EXPECT_FALSE(select_stored_item(*s, 5, app));
    s->focused_ix = 2;
    select_content_clear_items(*s);
    EXPECT_EQ(select_item_count(*s), 0u);
    // Clearing has to drop the row source along with the entries, or the count would still report
    // five rows.
    EXPECT_FALSE(s->row_source.active());
    EXPECT_EQ(s->focused_ix, std::nullopt);
  });
}

}  // namespace
}  // namespace headless
