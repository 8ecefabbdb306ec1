// Dragging between elements on the headless window: a drag started on one Div, shown over and
// dropped on another, refused, cancelled, followed from afar, and files from another program.
#include "zazi/elements/drag_drop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "zazi/elements/div.h"
#include "zazi/elements/test_events.h"
#include "zazi/input/group_hitboxes.h"
#include "zazi/window/headless/window_test_support.h"

namespace zazi {
namespace {

using geometry::px;

// The value dragged in most tests; its number shows up in the log, which proves that the value
// itself arrived.
struct Card {
  int number = 0;
};

// The background has to equal kPreview, because Board::preview_x finds the preview by that exact
// colour.
struct CardPreview {
  AnyElement render(Window&, Context<CardPreview>&) {
    return into_element(div().style([](StyleRefinement& s) {
      s.size.width = geometry::Length(px(16));
      s.size.height = geometry::Length(px(8));
      s.background = Fill(Hsla{0.1f, 1.0f, 0.5f, 1.0f});
    }));
  }
};

}  // namespace
}  // namespace zazi

// The namespaces are closed around this line so that it stands at global scope, where the
// qualified name still reaches the type inside the unnamed namespace.
XSTD_TYPE_NAME(zazi::CardPreview, "zazi::elements::drag_drop_test::CardPreview");

namespace zazi {
namespace {

// Each colour has its own hue, so a quad in the rendered scene can be told by its fill alone.
const Hsla kSource{0.66f, 1.0f, 0.5f, 1.0f};
const Hsla kTarget{0.33f, 1.0f, 0.5f, 1.0f};
const Hsla kOver{0.0f, 1.0f, 0.5f, 1.0f};
const Hsla kPreview{0.1f, 1.0f, 0.5f, 1.0f};

void box(StyleRefinement& s, float w, float h, Hsla color) {
  s.size.width = geometry::Length(px(w));
  s.size.height = geometry::Length(px(h));
  s.background = Fill(color);
}

using test::press_at;
using test::release_at;
// A move with the left button held.
MouseMoveEvent drag_to(float x, float y) { return test::move_to(x, y, MouseButton::Left); }

// A row: the source (0,0 40x40) dragging Card{7}, a gap, the target (100,0 40x40) taking cards,
// and a watcher (200,0 20x20) that follows card drags from afar. What happens is written down.
struct Board {
  WindowTestApp t;
  AnyWindowHandle handle;
  std::vector<std::string> log;
  // One entry for each run of the preview builder, so an exact match on this list also shows that
  // the builder ran once.
  std::vector<geometry::Point<Pixels>> preview_offsets;
  std::function<bool(const DragValue&)> accept;  // the target's can_drop, when set
  // The flags and `accept` are read while the view renders. The constructor has already drawn a
  // frame, so a test that changes them must refresh the window before the change counts.
  bool second_card_listener = false;
  bool take_paths = false;

  Board() {
    // The view and its listeners capture `this`, so a Board must stay where it was constructed
    // while the window can still call them.
    handle = t.open(
        [this](Window&, App&) {
          Div target = div().with_id("target").style([](StyleRefinement& s) { box(s, 40, 40, kTarget); });
          target = std::move(target)
                       .on_drop<Card>([this](const Card& c, Window&, App&) {
                         log.push_back("drop card " + std::to_string(c.number));
                       })
                       .on_drop<int>([this](const int&, Window&, App&) { log.push_back("drop int"); })
                       .drag_over<Card>([](StyleRefinement& s, const Card&, Window&, App&) {
                         s.background = Fill(kOver);
                       });
          // Added after the first Card listener; the test of listener order depends on this one
          // coming second in the list.
          if (second_card_listener) {
            target = std::move(target).on_drop<Card>([this](const Card&, Window&, App&) { log.push_back("second"); });
          }
          if (take_paths) {
            target = std::move(target).on_drop<ExternalPaths>([this](const ExternalPaths& p, Window&, App&) {
              for (const auto& path : p.paths) log.push_back("drop path " + path.string());
            });
          }
          // Left unset when `accept` is empty, since calling an empty std::function throws; the
          // target then takes any drop of a listed type.
          if (accept) {
            target = std::move(target).can_drop([this](const DragValue& v, Window&, App&) { return accept(v); });
          }
          return into_element(
              div()
                  .style([](StyleRefinement& s) {
                    // The row places its children by width: 40 for the source and 60 for the gap
                    // put the target at x = 100, and another 40 and 60 put the watcher at 200.
                    s.display = Display::Flex;
                    s.size.width = geometry::Length(px(300));
                    s.size.height = geometry::Length(px(100));
                  })
                  .child(div()
                             .with_id("source")
                             .style([](StyleRefinement& s) {
                               box(s, 40, 40, kSource);
                               // The drag carries this cursor along, which is why the tests expect
                               // ClosedHand while the pointer is over the target.
                               s.mouse_cursor = CursorStyle::ClosedHand;
                             })
                             .on_click([this](const ClickEvent&, Window&, App&) { log.push_back("click"); })
                             .on_drag(Card{7},
                                      [this](const Card& c, geometry::Point<Pixels> offset, Window&, App& app) {
                                        log.push_back("drag " + std::to_string(c.number));
                                        preview_offsets.push_back(offset);
                                        return app.new_entity<CardPreview>(
                                            [](Context<CardPreview>&) { return CardPreview{}; });
                                      }))
                  .child(div().style([](StyleRefinement& s) { s.size.width = geometry::Length(px(60)); }))
                  .child(std::move(target))
                  .child(div().style([](StyleRefinement& s) { s.size.width = geometry::Length(px(60)); }))
                  .child(div()
                             .style([](StyleRefinement& s) { box(s, 20, 20, Hsla{0.5f, 0.5f, 0.5f, 1.0f}); })
                             .on_drag_move<Card>([this](const DragMoveEvent& e, Window&, App&) {
                               // "at" is the pointer's x and "over" is the left edge of the
                               // watcher's own hitbox, so "at 110 over 200" shows a listener
                               // called although the pointer is elsewhere.
                               log.push_back("move " + std::to_string(e.drag<Card>().number) + " at " +
                                             std::to_string(static_cast<int>(e.event.position.x.value)) + " over " +
                                             std::to_string(static_cast<int>(e.bounds.origin.x.value)));
                             })));
        },
        300, 100);
    control().request_frame();
  }
  HeadlessWindowControl& control() { return t.windows.last(); }
  // As the platform paces it: a frame request (drawing what changed), then the event.
  void input(InputEvent e) {
    // Listeners belong to a frame, so drawing first gives the event those that fit the state the
    // last event left. Without it, a move right after a drag start would meet listeners installed
    // before the drag existed.
    control().request_frame();
    control().simulate_input(std::move(e));
  }
  // Null when nothing is dragged. The pointer refers to the App's own drag, so it must not be used
  // after an input that ends or replaces that drag.
  const ActiveDrag* drag() {
    return t.t.update([](App& app) { return active_drag(app); });
  }
  // The colours of the rendered frame's quads, after drawing what changed.
  std::vector<Hsla> colors() {
    control().request_frame();
    std::vector<Hsla> out;
    t.update_window(handle, [&](Window& w, App&) {
      for (const Quad& q : w.rendered_frame().scene.quads()) out.push_back(q.fill.color);
    });
    return out;
  }
  std::optional<float> preview_x() {
    control().request_frame();
    // Stays empty when no quad has the preview's colour, which is how the tests tell that the
    // preview is gone.
    std::optional<float> x;
    t.update_window(handle, [&](Window& w, App&) {
      for (const Quad& q : w.rendered_frame().scene.quads())
        if (q.fill.color == kPreview) x = q.bounds.origin.x.value;
    });
    return x;
  }
  // Starts a drag of the source's card: press at (10,10), then a move 10 px right.
  void start_drag() {
    input(press_at(10, 10));
    input(drag_to(20, 10));
  }
};

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

TEST(DragAndDrop, ACardDraggedFromTheSourceShowsOverTheTargetAndArrivesThere) {
  Board b;
  b.input(press_at(10, 10));
  b.input(drag_to(11, 11));  // 1.4 px: still a press
  EXPECT_EQ(b.drag(), nullptr);
  b.input(drag_to(20, 10));
  const ActiveDrag* drag = b.drag();
  ASSERT_NE(drag, nullptr);
  ASSERT_NE(drag->value.get<Card>(), nullptr);
  EXPECT_EQ(drag->value.get<Card>()->number, 7);
  EXPECT_EQ(drag->cursor_style, CursorStyle::ClosedHand);
  // The offset is taken where the pointer is when the drag starts, not where it was pressed:
  // (20,10) minus the source's origin (0,0).
  EXPECT_THAT(b.preview_offsets, ElementsAre(geometry::Point<Pixels>{px(20), px(10)}));
  EXPECT_EQ(b.preview_x(), 0.0f);  // the press point of the preview stays under the pointer

  EXPECT_THAT(b.colors(), Not(Contains(kOver)));
  b.input(drag_to(110, 10));
  EXPECT_THAT(b.colors(), Contains(kOver));
  // The preview sits at the pointer minus the offset: 110 - 20 = 90.
  EXPECT_EQ(b.preview_x(), 90.0f);
  b.input(release_at(110, 10));
  EXPECT_EQ(b.drag(), nullptr);
  EXPECT_THAT(b.colors(), Not(Contains(kOver)));
  EXPECT_THAT(b.preview_x(), std::nullopt);
  // The move to (20,10) leaves no "move" entry: move listeners run in the capture phase, and the
  // drag only starts in the bubble phase of that same event.
  EXPECT_THAT(b.log, ElementsAre("drag 7", "move 7 at 110 over 200", "drop card 7"));  // no click
}

// The distance from the press counts, not each axis: exactly 2 px stays a press.
TEST(DragAndDrop, APressBecomesADragOnceThePointerIsMoreThanTwoPixelsAway) {
  // The diagonal cases lie on both sides of the limit: (11.5,11.25) is about 1.95 px from the
  // press and (11.5,11.5) about 2.12, though neither axis alone moves more than 1.5.
  struct Case {
    float x, y;
    bool drags;
  } cases[] = {{12, 10, false}, {10, 8, false}, {11.5f, 11.25f, false}, {11.5f, 11.5f, true}, {12.25f, 10, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "moved to " << c.x << "," << c.y);
    // A new Board for each case, so that a drag started by one cannot still be active in the next.
    Board b;
    b.input(press_at(10, 10));
    b.input(drag_to(c.x, c.y));
    EXPECT_EQ(b.drag() != nullptr, c.drags);
  }
}

TEST(DragAndDrop, ReleasedAwayFromEveryTargetTheDragEndsWithoutADrop) {
  Board b;
  b.start_drag();
  b.input(drag_to(110, 10));
  EXPECT_THAT(b.colors(), Contains(kOver));
  b.input(drag_to(60, 60));  // off the target: its drag-over style goes
  EXPECT_THAT(b.colors(), Not(Contains(kOver)));
  // No drop listener is hovered here, so none takes the drag, yet it must not outlive the release.
  b.input(release_at(60, 60));
  EXPECT_EQ(b.drag(), nullptr);
  EXPECT_THAT(b.log, ElementsAre("drag 7", "move 7 at 110 over 200", "move 7 at 60 over 200"));
  // The next press and release on the source is a click again.
  b.input(press_at(10, 10));
  b.input(release_at(10, 10));
  EXPECT_THAT(b.log, Contains("click"));
}

TEST(DragAndDrop, ARefusedDropShowsNoDragOverStyleKeepsTheDragCursorAndStillEndsTheDrag) {
  Board b;
  std::vector<int> asked;
  b.accept = [&](const DragValue& v) {
    // -1 would mark a question about a value that is not a Card.
    asked.push_back(v.get<Card>() ? v.get<Card>()->number : -1);
    return false;
  };
  // The constructor drew the target without a predicate; the refresh rebuilds the view so that it
  // picks up `accept`.
  b.t.update_window(b.handle, [](Window& w, App&) { w.refresh(); });
  b.control().request_frame();
  b.start_drag();
  b.input(drag_to(110, 10));
  EXPECT_THAT(b.colors(), Not(Contains(kOver)));
  EXPECT_EQ(b.t.t.platform().cursor_styles().back(), CursorStyle::ClosedHand);
  b.input(release_at(110, 10));
  EXPECT_EQ(b.drag(), nullptr);
  EXPECT_THAT(b.log, Not(Contains("drop card 7")));
  // Contains rather than an exact list, because the predicate is asked whenever drag-over styles
  // are worked out as well as at the drop.
  EXPECT_THAT(asked, Contains(7));
}

TEST(DragAndDrop, OnlyTheFirstDropListenerOfTheDraggedTypeTakesTheDrop) {
  Board b;
  b.second_card_listener = true;
  b.t.update_window(b.handle, [](Window& w, App&) { w.refresh(); });
  b.start_drag();
  // Released over the target with no move there first, so the log has no "move" entry and the
  // hover test has to follow the release's own position.
  b.input(release_at(110, 10));
  EXPECT_THAT(b.log, ElementsAre("drag 7", "drop card 7"));
}

TEST(DragAndDrop, ADragOfAnotherTypeIsNotDroppedOnTheTargetNorFollowedByTheWatcher) {
  Board b;
  b.t.t.update([&](App& app) {
    Entity<CardPreview> view = app.new_entity<CardPreview>([](Context<CardPreview>&) { return CardPreview{}; });
    // Set on the App directly, without a source element. A string matches neither the target's
    // Card and int listeners nor the watcher's Card listener.
    set_active_drag(app, ActiveDrag{AnyView::from(view), DragValue::of(std::string("text")), {}, std::nullopt});
  });
  b.t.update_window(b.handle, [](Window& w, App&) { w.refresh(); });
  b.input(drag_to(110, 10));
  EXPECT_THAT(b.colors(), Not(Contains(kOver)));
  b.input(release_at(110, 10));
  EXPECT_EQ(b.drag(), nullptr);  // the window ended it at the release
  EXPECT_TRUE(b.log.empty());
}

TEST(DragAndDrop, FilesDraggedInFromAnotherProgramReachTheTargetsDropListener) {
  Board b;
  b.take_paths = true;
  b.t.update_window(b.handle, [](Window& w, App&) { w.refresh(); });
  // Only the Entered event carries paths. The later events pass empty lists, so the two logged
  // paths must come from the drag begun here.
  b.input(FileDropEvent{FileDropKind::Entered, {px(105), px(5)}, {"/tmp/a.txt", "/home/u/b c.png"}});
  b.input(FileDropEvent{FileDropKind::Hovering, {px(110), px(10)}, {}});
  b.input(FileDropEvent{FileDropKind::Dropped, {px(110), px(10)}, {}});
  EXPECT_EQ(b.drag(), nullptr);
  EXPECT_THAT(b.log, ElementsAre("drop path /tmp/a.txt", "drop path /home/u/b c.png"));
}

TEST(DragAndDrop, FilesLeavingTheWindowCancelTheirDrag) {
  Board b;
  b.take_paths = true;
  b.t.update_window(b.handle, [](Window& w, App&) { w.refresh(); });
  b.input(FileDropEvent{FileDropKind::Entered, {px(105), px(5)}, {"/tmp/a.txt"}});
  ASSERT_NE(b.drag(), nullptr);
  b.input(FileDropEvent{FileDropKind::Exited, {}, {}});
  EXPECT_EQ(b.drag(), nullptr);
  // A release over the target after the files have left must find no drag to deliver.
  b.input(release_at(110, 10));
  EXPECT_TRUE(b.log.empty());
}


// A box whose hitbox is the group `name` while its children paint, as a grouped element's is.
struct GroupBox final : ElementObject {
  Style style = style_default();
  xstd::SharedString name;
  std::vector<AnyElement> children;
  LayoutId layout_id;
  Hitbox hitbox;

  LayoutId request_layout(Window& window, App& app) override {
    std::vector<LayoutId> ids;
    // The children go first because the parent's layout request needs their ids.
    for (AnyElement& child : children) ids.push_back(child.request_layout(window, app));
    return layout_id = window.request_layout(style, ids);
  }
  void prepaint(Window& window, App& app) override {
    // Inserted before the children's hitboxes, so the group's hitbox exists for this frame by the
    // time paint registers it.
    hitbox = window.insert_hitbox(window.layout_bounds(layout_id));
    for (AnyElement& child : children) child.prepaint(window, app);
  }
  void paint(Window& window, App& app) override {
    // Children look the group up by name while they paint, so the push has to come before them;
    // the pop afterwards keeps elements painted later from finding this group.
    group_hitboxes_push(app, name, hitbox.id);
    for (AnyElement& child : children) child.paint(window, app);
    group_hitboxes_pop(app, name);
  }
};

TEST(DragAndDrop, AGroupDragOverStyleShowsWhileADragOfItsTypeIsOverTheGroup) {
  WindowTestApp t;
  AnyWindowHandle handle = t.open(
      [](Window&, App&) {
        // The 100 px spacer puts the lane at x 100 to 200 and y 0 to 60, with its child in the top
        // left 20x20. So (180,40) is in the lane but off the child, and (250,80) is outside both.
        GroupBox lane;
        lane.name = xstd::SharedString("lane");
        lane.style.size = {geometry::Length(px(100)), geometry::Length(px(60))};
        // The empty drop listener makes needs_hitbox() true, which a group drag-over style alone
        // does not.
        lane.children.push_back(into_element(
            div()
                .style([](StyleRefinement& s) { box(s, 20, 20, kTarget); })
                .on_drop<Card>([](const Card&, Window&, App&) {})
                .group_drag_over<Card>(xstd::SharedString("lane"), [](StyleRefinement& s) { s.background = Fill(kOver); })));
        return into_element(div()
                                .style([](StyleRefinement& s) {
                                  s.display = Display::Flex;
                                  s.size.width = geometry::Length(px(300));
                                  s.size.height = geometry::Length(px(100));
                                })
                                .child(div().style([](StyleRefinement& s) { s.size.width = geometry::Length(px(100)); }))
                                .child(AnyElement::make(std::move(lane))));
      },
      300, 100);
  HeadlessWindowControl& control = t.windows.last();
  // The first frame sets up hitboxes and listeners for the current drag, the move then changes
  // what is hovered, and the second frame draws the result that is inspected.
  auto over_shown_at = [&](float x, float y) {
    control.request_frame();
    control.simulate_input(drag_to(x, y));
    control.request_frame();
    bool shown = false;
    t.update_window(handle, [&](Window& w, App&) {
      for (const Quad& q : w.rendered_frame().scene.quads()) shown = shown || q.fill.color == kOver;
    });
    return shown;
  };
  // Replaces any drag already set. The drag stays active between checks, so the order of the
  // expectations below matters.
  auto drag_value = [&](DragValue value) {
    t.t.update([&](App& app) {
      Entity<CardPreview> view = app.new_entity<CardPreview>([](Context<CardPreview>&) { return CardPreview{}; });
      set_active_drag(app, ActiveDrag{AnyView::from(view), std::move(value), {}, std::nullopt});
    });
  };
  EXPECT_FALSE(over_shown_at(180, 40));  // no drag
  drag_value(DragValue::of(Card{1}));
  EXPECT_TRUE(over_shown_at(180, 40));  // in the lane, off the element itself
  EXPECT_FALSE(over_shown_at(250, 80));  // out of the lane
  drag_value(DragValue::of(std::string("text")));
  EXPECT_FALSE(over_shown_at(180, 40));  // a drag of another type
}

}  // namespace
}  // namespace zazi
