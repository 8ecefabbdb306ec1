// The kit text field and area in a headless window: every TextInputEvent of the inner input
// reaches a subscriber of the kit entity once (a Change with the very text the input holds), an
// event queued before a subscription is not delivered to it, a text set by the program emits no
// Change and leaves the input unscrolled with nothing selected, and a read-only input refuses
// typing, pasting and composition.
#include "tovana_ui/components/text_field.h"

#include <gmock/gmock.h>

#include "headless/components/text_input/text_input_actions.h"
#include "tovana_ui/xtheme/theme.h"
#include "zazi/elements/headless_test_window.h"
#include "zazi/window/window_focus.h"

namespace tovana_ui {
namespace {

using ::testing::ElementsAre;

std::string event_text(const headless::TextInputEvent& e) {
  if (const auto* change = std::get_if<headless::TextInputEvent::Change>(&e.kind)) return "Change(" + change->text.str() + ")";
  if (std::holds_alternative<headless::TextInputEvent::Focus>(e.kind)) return "Focus";
  return "Blur";
}

template <class Kit>
zazi::Entity<Kit> make(zazi::Window& window, zazi::App& app) {
  if constexpr (std::is_same_v<Kit, TextArea>) {
    return new_kit_text_area(window, app);
  } else {
    return new_kit_text_field(window, app);
  }
}

// One kit input in a window with the kit set up; what its subscriber hears is logged, and each
// Change's text kept.
template <class Kit>
class KitInputWindow {
 public:
  KitInputWindow() {
    auto ready = std::make_shared<bool>(false);
    w = std::make_unique<zazi::test::HeadlessElementWindow>(
        [this, ready](zazi::Window& window, zazi::App& app) {
          if (!*ready) return zazi::into_element(zazi::Empty{});
          if (!kit) {
            kit = make<Kit>(window, app);
            subscription = app.subscribe(*kit, [this](const headless::TextInputEvent& e, zazi::App&) {
              log.push_back(event_text(e));
              if (const auto* change = std::get_if<headless::TextInputEvent::Change>(&e.kind)) texts.push_back(change->text);
            });
          }
          return zazi::into_element(zazi::div()
                                        .style([](zazi::StyleRefinement& s) { s.size.width = geometry::Length(geometry::Pixels(160)); })
                                        .child(zazi::AnyView::from(*kit).into_element()));
        },
        240, 120);
    w->app.t.update([](zazi::App& app) {
      kit_init(app);
      zazi::bind_keys(app, headless::text_input_key_bindings());
    });
    *ready = true;
    w->with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
    w->frame();
  }

  headless::TextInputStateCell cell() {
    return w->app.t.read(*kit, [](const Kit& k) { return k.state; });
  }
  std::string text() { return cell()->borrow()->text.str(); }
  void focus() {
    const zazi::FocusId id = cell()->borrow()->focus_handle.id();
    w->with_window([&](zazi::Window& window, zazi::App&) { zazi::window_focus(window, id); });
    w->frame();
  }
  void blur() {
    w->with_window([](zazi::Window& window, zazi::App&) { zazi::window_blur(window); });
    w->frame();
  }
  // Each character as the platform's input handler hands typed text over.
  void type(std::string_view text) {
    for (char c : text) {
      w->control().input_handler->replace_text_in_range(std::nullopt, std::string(1, c));
      w->frame();
    }
  }
  void set_text(std::string_view text) {
    w->app.t.update([&](zazi::App& app) {
      app.update_entity(*kit, [&](Kit& k, zazi::Context<Kit>& cx) {
        if constexpr (std::is_same_v<Kit, TextArea>) {
          kit_text_area_set_text(k, xstd::SharedString(text), cx);
        } else {
          kit_text_field_set_text(k, xstd::SharedString(text), cx);
        }
      });
    });
    w->frame();
  }
  void set_read_only(bool on) {
    w->app.t.update([&](zazi::App& app) {
      app.update_entity(*kit, [&](Kit& k, zazi::Context<Kit>& cx) {
        if constexpr (std::is_same_v<Kit, TextArea>) {
          kit_text_area_set_read_only(k, on, cx);
        } else {
          kit_text_field_set_read_only(k, on, cx);
        }
      });
    });
    w->frame();
  }
  // After the caret's first blink interval: a shown caret is on by then, a hidden one stays off.
  bool caret_visible() {
    w->app.t.advance_clock(zizurez::kCaretBlinkInterval + std::chrono::milliseconds(10));
    w->frame();
    auto cursor = cell()->borrow()->cursor;
    return w->app.t.read(cursor, [](const zizurez::TextCursor& c) { return c.visible; });
  }

  std::unique_ptr<zazi::test::HeadlessElementWindow> w;
  std::optional<zazi::Entity<Kit>> kit;
  zazi::Subscription subscription;
  std::vector<std::string> log;
  std::vector<xstd::SharedString> texts;
};

template <class Kit>
class KitTextInput : public ::testing::Test {};
using Kinds = ::testing::Types<TextField, TextArea>;
TYPED_TEST_SUITE(KitTextInput, Kinds);

TYPED_TEST(KitTextInput, EachEventReachesTheKitSubscriberOnceWithTheInputsOwnText) {
  KitInputWindow<TypeParam> t;
  t.focus();
  t.type("hi");
  t.blur();
  EXPECT_THAT(t.log, ElementsAre("Focus", "Change(h)", "Change(hi)", "Blur"));
  ASSERT_EQ(t.texts.size(), 2u);
  // Shared, not copied: the forwarded text is the one the input holds.
  EXPECT_EQ(t.texts.back().data(), t.cell()->borrow()->text.data());
}

TYPED_TEST(KitTextInput, AnEventQueuedBeforeASubscriptionIsNotDeliveredToIt) {
  KitInputWindow<TypeParam> t;
  std::vector<std::string> late;
  zazi::Subscription sub = t.w->app.t.update([&](zazi::App& app) {
    app.emit<headless::TextInputEvent>(t.kit->entity_id(), {headless::TextInputEvent::Focus{}});
    zazi::Subscription s = app.subscribe(*t.kit, [&](const headless::TextInputEvent& e, zazi::App&) {
      late.push_back(event_text(e));
    });
    app.emit<headless::TextInputEvent>(t.kit->entity_id(), {headless::TextInputEvent::Blur{}});
    return s;
  });
  EXPECT_THAT(late, ElementsAre("Blur"));
  EXPECT_THAT(t.log, ElementsAre("Focus", "Blur"));
}

TYPED_TEST(KitTextInput, SettingTheTextEmitsNoChangeAndResetsScrollSelectionAndCaret) {
  KitInputWindow<TypeParam> t;
  t.focus();
  t.type("a long text that runs past the field's edge");
  t.w->with_window([&](zazi::Window& window, zazi::App& app) {
    zazi::window_dispatch_action(window, headless::text_input::SelectAll{}, app);
  });
  t.w->frame();
  {
    auto s = t.cell()->borrow();
    ASSERT_TRUE(zizurez::text_selection_range(*s->selection->borrow()));
    s->scroll_handle.set_offset({geometry::Pixels(-30), geometry::Pixels(0)});
  }
  t.log.clear();
  t.set_text("short");
  EXPECT_EQ(t.text(), "short");
  EXPECT_TRUE(t.log.empty()) << "no Change for a text the program set";
  auto s = t.cell()->borrow();
  EXPECT_FALSE(zizurez::text_selection_range(*s->selection->borrow()));
  EXPECT_EQ(s->scroll_handle.offset().x.value, 0.0f);
  EXPECT_EQ(s->scroll_handle.offset().y.value, 0.0f);
}

TYPED_TEST(KitTextInput, AReadOnlyInputRefusesTypingPastingAndCompositionButShowsASetText) {
  KitInputWindow<TypeParam> t;
  t.focus();
  t.type("ab");
  t.set_read_only(true);
  t.log.clear();
  t.type("c");
  t.w->control().input_handler->replace_and_mark_text_in_range(std::nullopt, "x", std::nullopt);
  t.w->app.t.platform().write_to_clipboard(zazi::ClipboardItem::from_string("pasted"));
  t.w->with_window([&](zazi::Window& window, zazi::App& app) {
    zazi::window_dispatch_action(window, headless::text_input::Paste{}, app);
  });
  t.w->frame();
  EXPECT_EQ(t.text(), "ab");
  EXPECT_TRUE(t.log.empty());
  // A text set by the program shows, and shows no caret.
  t.set_text("Your API key is securely stored in your keychain.");
  EXPECT_EQ(t.text(), "Your API key is securely stored in your keychain.");
  EXPECT_FALSE(t.caret_visible());
  t.set_read_only(false);
  t.set_text("");
  t.type("d");
  EXPECT_EQ(t.text(), "d");
  EXPECT_THAT(t.log, ElementsAre("Change(d)"));
}

TEST(KitTextField, ATextSetOnAnEditableFieldShowsTheCaret) {
  KitInputWindow<TextField> t;
  t.focus();
  t.set_text("hello");
  EXPECT_TRUE(t.caret_visible());
}

}  // namespace
}  // namespace tovana_ui
