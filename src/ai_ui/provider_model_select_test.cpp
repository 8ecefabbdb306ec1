// The provider and model select: the filter with the current pair's place, the modality icons,
// the trigger, and the popup over 1,000 models in a headless window: the search field refilters
// at each keystroke, arrows skip disabled rows, a disabled row's tooltip is its description, and
// a choice hands both ids over.
#include "ai_ui/provider_model_select.h"

#include <gmock/gmock.h>

#include <memory>

#include "ai/provider/catalogue.h"
#include "headless/components/popper/popper_root.h"
#include "tovana_ui/xtheme/theme.h"
#include "zazi/elements/component.h"
#include "zazi/elements/headless_test_window.h"

namespace ai_ui {
namespace {

using ai_icons::AiIcon;
using ::testing::ElementsAre;

ai::HttpClientHandle fake_client() {
  auto owner = std::make_shared<int>(0);
  return ai::HttpClientHandle(owner, reinterpret_cast<http_client::HttpClient*>(owner.get()));
}

ai::ProviderModelItem row(ai::ProviderKind kind, std::string name, bool enabled = true,
                          std::optional<std::string> description = std::nullopt) {
  ai::LanguageModel m;
  m.id = SharedString(name);
  m.name = m.id;
  m.is_enabled = enabled;
  if (description) m.description = SharedString(*description);
  return ai::ProviderModelItem(ai::ProviderModel(m), ai::catalogue_provider(kind, fake_client()));
}

std::vector<std::string> names(const std::vector<ai::ProviderModelItem>& items) {
  std::vector<std::string> out;
  for (const auto& item : items) out.push_back(ai::model_name(item.model()).str());
  return out;
}

TEST(ProviderModelFilter, KeepsOrMatchesAndMarksTheCurrentPair) {
  const std::vector<ai::ProviderModelItem> items = {
      row(ai::ProviderKind::OpenAI, "gpt-4o"), row(ai::ProviderKind::Anthropic, "claude-sonnet"),
      row(ai::ProviderKind::OpenAI, "gpt-5"), row(ai::ProviderKind::Anthropic, "claude-haiku")};
  const SharedString openai = ai::provider_id(items[0].provider());
  struct Case {
    const char* query;
    std::optional<SharedString> provider;
    std::optional<SharedString> model;
    std::vector<std::string> rows;
    std::optional<std::size_t> selected;
  };
  const std::vector<Case> cases = {
      {"", openai, SharedString("gpt-5"), {"gpt-4o", "claude-sonnet", "gpt-5", "claude-haiku"}, 2},
      {"gpt", openai, SharedString("gpt-5"), {"gpt-4o", "gpt-5"}, 1},
      {"openai gpt", openai, SharedString("gpt-4o"), {"gpt-4o", "gpt-5"}, 0},
      {"anthropic", openai, SharedString("gpt-4o"), {"claude-sonnet", "claude-haiku"}, std::nullopt},
      {"zzz", openai, SharedString("gpt-4o"), {}, std::nullopt},
      {"", openai, SharedString("gpt-6"), {"gpt-4o", "claude-sonnet", "gpt-5", "claude-haiku"}, std::nullopt},
      {"", openai, std::nullopt, {"gpt-4o", "claude-sonnet", "gpt-5", "claude-haiku"}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const FilteredProviderModels f = filter_provider_models(items, c.query, c.provider, c.model);
    EXPECT_EQ(names(f.items), c.rows);
    EXPECT_EQ(f.selected_ix, c.selected);
  }
}

TEST(ProviderModelSelect, ModalityIconsAndTheReasoningMark) {
  using M = ai::Modality;
  EXPECT_THAT(modality_icons(std::vector{M::Text, M::Image}, std::vector{M::Text}),
              ElementsAre(AiIcon::Text, AiIcon::Image, AiIcon::Arrow, AiIcon::Text));
  EXPECT_THAT(modality_icons(std::vector{M::Text}, std::vector{M::Audio}), ElementsAre(AiIcon::Text, AiIcon::Arrow, AiIcon::Image));
  EXPECT_TRUE(modality_icons({}, {}).empty());
  EXPECT_TRUE(xrender_modalities({}, {}).children.empty());
  ai::ImageModel image;
  image.name = SharedString("dall-e");
  EXPECT_FALSE(ai::model_is_reasoning_supported(ai::ProviderModel(image))) << "an image model shows no mark";
}

TEST(ProviderModelSelect, TheTriggerHasItsTooltipAndCutsALongName) {
  tovana_ui::SelectTrigger empty = provider_model_select_trigger(nullptr, 8);
  radix_themes::SelectTrigger props = empty.props.take();
  EXPECT_EQ(props.button.base.interactivity.element_id, zazi::ElementId("ProviderModelSelectTrigger"));
  EXPECT_TRUE(props.button.base.interactivity.tooltip) << "an empty trigger still has its tooltip";
  EXPECT_TRUE(props.button.base.children.empty());
  EXPECT_EQ(kSelectModelTooltip, "Select model");
  const ai::ProviderModelItem current = row(ai::ProviderKind::OpenAI, std::string(200, 'g'));
  tovana_ui::SelectTrigger full = provider_model_select_trigger(&current, 8);
  EXPECT_EQ(full.props.take().button.base.children.size(), 1u);
  zazi::StyleRefinement label;
  trigger_label_style(label, 8);
  ASSERT_TRUE(label.text && label.text->text_overflow);
  EXPECT_EQ(label.text->text_overflow->ellipsis.str(), "…");
  EXPECT_EQ(label.text->white_space, zazi::WhiteSpace::Nowrap);
}

// The select over `count` models (every seventh disabled, with a description) in a window; the
// popup opens at a press on the trigger.
class SelectWindow {
 public:
  explicit SelectWindow(std::size_t count) {
    auto ready = std::make_shared<bool>(false);
    w = std::make_unique<zazi::test::HeadlessElementWindow>(
        [this, ready](zazi::Window&, zazi::App&) {
          if (!*ready) return zazi::into_element(zazi::Empty{});
          return zazi::into_element(
              zazi::div().child(headless::popper_root<tovana_ui::KitSelectContent>("ProviderModelSelect")
                                    .anchor(headless::trigger_popper_anchor())
                                    .trigger(zazi::div().child(zazi::component(provider_model_select_trigger(nullptr, 8))))
                                    .content([this](zazi::Window& window, zazi::App& app) {
                                      auto popup = provider_model_select_popup(
                                          {provider_id, SharedString("model-3"), *list,
                                           [this](const SharedString& p, const SharedString& m, zazi::Window&, zazi::App&) {
                                             chosen.push_back(p.str() + "/" + m.str());
                                           }},
                                          window, app);
                                      this->popup = popup.downgrade();
                                      return std::optional(popup);
                                    })));
        },
        400, 600);
    w->app.t.update([&](zazi::App& app) {
      tovana_ui::kit_init(app);
      std::vector<zazi::Entity<ai::ProviderModelItem>> items;
      for (std::size_t i = 0; i < count; ++i) {
        const bool off = i % 7 == 1;
        ai::ProviderModelItem item = row(i % 2 ? ai::ProviderKind::Anthropic : ai::ProviderKind::OpenAI,
                                         "model-" + std::to_string(i), !off,
                                         off ? std::optional<std::string>("Needs a key " + std::to_string(i)) : std::nullopt);
        if (i == 0) provider_id = ai::provider_id(item.provider());
        items.push_back(app.new_entity<ai::ProviderModelItem>([&](auto&) { return item; }));
      }
      list = app.new_entity<ai::ProviderModelItemList>([&](auto&) { return ai::ProviderModelItemList{std::move(items)}; });
    });
    *ready = true;
    w->with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
    w->frame();
  }
  ~SelectWindow() { zazi::element_arena_clear(); }

  void open() { w->press(20, 16); }
  void type(std::string_view text) {
    for (char c : text) {
      w->control().input_handler->replace_text_in_range(std::nullopt, std::string(1, c));
      w->frame();
    }
  }
  void key(std::string_view k) {
    w->control().simulate_input(zazi::KeyDownEvent{*zazi::keystroke_parse(k), false});
    w->frame();
  }
  template <class F>
  auto with_state(F f) {
    return w->app.t.update([&](zazi::App& app) {
      auto held = popup.upgrade();
      EXPECT_TRUE(held);
      return f(*app.read_entity(*held).state->borrow(), app);
    });
  }
  std::size_t rows() {
    return with_state([](const auto& s, zazi::App&) {
      std::size_t n = 0;
      for (const auto& e : s.entries) n += e.item() ? 1 : 0;
      return n;
    });
  }

  std::unique_ptr<zazi::test::HeadlessElementWindow> w;
  std::optional<zazi::Entity<ai::ProviderModelItemList>> list;
  SharedString provider_id;
  zazi::WeakEntity<tovana_ui::KitSelectContent> popup;
  std::vector<std::string> chosen;
};

TEST(ProviderModelSelectWindow, TypingRefiltersAtEachKeystrokeOverAThousandModels) {
  SelectWindow t(1000);
  t.open();
  ASSERT_TRUE(t.popup.upgrade());
  EXPECT_EQ(t.rows(), 1000u);
  EXPECT_EQ(t.with_state([](const auto& s, zazi::App&) { return s.selected_ix; }), std::nullopt)
      << "model-3 is Anthropic's here, not OpenAI's";
  std::vector<std::size_t> counts;
  for (char c : std::string("model-99")) {
    t.type(std::string(1, c));
    counts.push_back(t.rows());
  }
  EXPECT_EQ(counts.front(), 1000u);
  EXPECT_LT(counts.back(), counts[5]);
  EXPECT_GT(counts.back(), 0u);
  t.type("x");
  EXPECT_EQ(t.rows(), 0u);
  EXPECT_EQ(t.with_state([](const auto& s, zazi::App&) { return s.entries.size(); }), 1u) << "the empty content";
}

TEST(ProviderModelSelectWindow, ArrowsSkipDisabledRowsWhoseTooltipIsTheirDescription) {
  SelectWindow t(20);
  t.open();
  t.key("down");
  EXPECT_EQ(t.with_state([](const auto& s, zazi::App&) { return s.focused_ix; }), 0u);
  t.key("down");
  EXPECT_EQ(t.with_state([](const auto& s, zazi::App&) { return s.focused_ix; }), 2u) << "row 1 is disabled";
  t.key("up");
  EXPECT_EQ(t.with_state([](const auto& s, zazi::App&) { return s.focused_ix; }), 0u);
  t.with_state([](const auto& s, zazi::App&) {
    const tovana_ui::SelectItem* off = s.entries[1].item();
    EXPECT_TRUE(off->disabled);
    EXPECT_TRUE(off->interactivity.tooltip);
    EXPECT_FALSE(s.entries[0].item()->interactivity.tooltip);
    return 0;
  });
  ai::LanguageModel m;
  m.description = SharedString("Needs a key 1");
  EXPECT_EQ(provider_model_row_tooltip(ai::ProviderModel(m))->str(), "Needs a key 1");
}

TEST(ProviderModelSelectWindow, AChoiceHandsBothIdsOver) {
  SelectWindow t(10);
  t.open();
  t.type("model-4");
  ASSERT_EQ(t.rows(), 1u);
  const headless::EntryCallback choose =
      t.with_state([](const auto& s, zazi::App&) { return s.entries[0].item()->on_choose; });
  ASSERT_TRUE(choose);
  t.w->with_window([&](zazi::Window& window, zazi::App& a) { choose(window, a); });
  EXPECT_THAT(t.chosen, ElementsAre(t.provider_id.str() + "/model-4"));
}

// The trigger's tooltip is over the place where the popup opens: a press that opens it takes the
// tooltip away, and the pointer resting on the trigger meanwhile brings none back.
TEST(ProviderModelSelectWindow, OpeningThePopupTakesTheTriggersTooltipAwayUntilItCloses) {
  using namespace std::chrono_literals;
  SelectWindow t(5);
  auto tooltip_shown = [&] {
    return *t.w->with_window([](zazi::Window& window, zazi::App&) { return window.shown_tooltip().has_value(); });
  };
  struct Case {
    const char* name;
    std::chrono::milliseconds rest;  // on the trigger before the press
  };
  for (const Case& c : {Case{"shown", 600ms}, Case{"still pending", 300ms}}) {
    SCOPED_TRACE(c.name);
    t.w->move(20, 16);
    t.w->app.t.advance_clock(c.rest);
    t.w->frame();
    ASSERT_EQ(tooltip_shown(), c.rest >= 500ms);
    t.w->press(20, 16);
    t.w->release(20, 16);
    ASSERT_TRUE(t.popup.upgrade()) << "the press opens the popup";
    EXPECT_FALSE(tooltip_shown()) << "the press took the tooltip away";
    // The pointer rests where it pressed, then moves a little while the popup is open.
    t.w->app.t.advance_clock(600ms);
    t.w->frame();
    EXPECT_FALSE(tooltip_shown()) << "after the press, without a move";
    for (int i = 0; i < 3; ++i) {
      t.w->move(21.0f + static_cast<float>(i), 16);
      t.w->app.t.advance_clock(600ms);
      t.w->frame();
      EXPECT_FALSE(tooltip_shown()) << "step " << i;
    }
    t.key("escape");
    t.w->app.t.advance_clock(600ms);
    t.w->frame();
    ASSERT_FALSE(t.popup.upgrade()) << "escape closed the popup";
  }
  // Closed again, the trigger's tooltip comes back as before.
  t.w->move(22, 17);
  t.w->app.t.advance_clock(600ms);
  t.w->frame();
  EXPECT_TRUE(tooltip_shown());
}

}  // namespace
}  // namespace ai_ui
