// The provider and model select: the filter with the current pair's place, the modality icons,
// the trigger, and the popup over 1,000 models in a headless window: the search field refilters
// at each keystroke, arrows skip disabled rows, a disabled row's tooltip is its description, and
// a choice hands both ids over; only the rows in view are built, drawn as a list of every row
// would draw them.
#include "ai_ui/provider_model_select.h"

#include <gmock/gmock.h>

#include <memory>

#include "ai/provider/catalogue.h"
#include "ai_ui/provider_model_filter.h"
#include "headless/components/popper/popper_root.h"
#include "tovana_ui/xtheme/theme.h"
#include "zazi/elements/component.h"
#include "zazi/elements/headless_test_window.h"
#include "zazi/elements/test_events.h"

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

// Names of several widths, the widest far down the list.
std::string name_of(std::size_t i) { return "model-" + std::to_string(i) + (i == 977 ? "-with-a-much-longer-name" : ""); }

// The select over `count` models (every seventh disabled, with a description) in a window; the
// popup opens at a press on the trigger.
class SelectWindow {
 public:
  explicit SelectWindow(std::size_t count, std::optional<std::string> current_model = "model-3",
                        std::string (*name)(std::size_t) = name_of) {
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
                                          {provider_id, this->current_model, *list,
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
                                         name(i), !off,
                                         off ? std::optional<std::string>("Needs a key " + std::to_string(i)) : std::nullopt);
        if (i == 0) provider_id = ai::provider_id(item.provider());
        items.push_back(app.new_entity<ai::ProviderModelItem>([&](auto&) { return item; }));
      }
      list = app.new_entity<ai::ProviderModelItemList>([&](auto&) { return ai::ProviderModelItemList{std::move(items)}; });
    });
    if (current_model) this->current_model = SharedString(*current_model);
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
    return with_state([](const auto& s, zazi::App&) { return headless::select_item_count(s); });
  }
  // The rows shown, each as "provider id/model id" (its choice), with a '-' ahead when disabled.
  std::vector<std::string> shown() {
    const std::size_t n = rows();
    std::vector<std::string> out;
    for (std::size_t i = 0; i < n; ++i) {
      auto item = with_state([i](const auto& s, zazi::App& app) { return headless::select_stored_item(s, i, app); });
      if (!item) {
        ADD_FAILURE() << "no row " << i;
        break;
      }
      chosen.clear();
      w->with_window([&](zazi::Window& window, zazi::App& a) { item->on_choose(window, a); });
      out.push_back((item->disabled ? "-" : "") + (chosen.empty() ? std::string("?") : chosen.back()));
    }
    chosen.clear();
    return out;
  }
  // The same from a filter that sees the whole list and this query alone; the current pair's place
  // among its rows.
  std::pair<std::vector<std::string>, std::optional<std::size_t>> expected(std::string_view query) {
    return w->app.t.update([&](zazi::App& app) {
      std::vector<ai::ProviderModelItem> items;
      for (const auto& e : list->read(app).items) items.push_back(e.read(app));
      ProviderModelFilter filter;
      for (const auto& item : items) filter.add(item);
      EXPECT_TRUE(filter.advance(query, SIZE_MAX));
      std::vector<ai::ProviderModelItem> kept;
      std::vector<std::string> out;
      for (const ScoredPosition& k : filter.result()) {
        const ai::ProviderModelItem& item = items[k.position];
        kept.push_back(item);
        out.push_back((ai::model_is_enabled(item.model()) ? "" : "-") + ai::provider_id(item.provider()).str() + "/" +
                      ai::model_id(item.model()).str());
      }
      std::optional<std::size_t> selected;
      std::optional<std::string_view> model;
      if (current_model) model = current_model->view();
      if (const ai::ProviderModelItem* found = ai::find_provider_model_by_ids(kept, provider_id.view(), model)) {
        selected = static_cast<std::size_t>(found - kept.data());
      }
      return std::pair(out, selected);
    });
  }
  // Whatever main-thread work is queued (a filter going on over a long list), then a frame.
  void settle() {
    w->app.t.run_until_parked();
    w->frame();
  }

  zazi::RgbaImage frame() {
    auto image = w->control().read_frame();
    EXPECT_TRUE(image);
    return image ? *image : zazi::RgbaImage{};
  }
  // The rows without their width keys: the popup then builds every row, as a plain list.
  void drop_width_keys() {
    w->app.t.update([&](zazi::App& app) {
      auto held = popup.upgrade();
      ASSERT_TRUE(held);
      auto s = app.read_entity(*held).state->borrow_mut();
      for (auto& e : s->entries) {
        if (auto* item = std::get_if<tovana_ui::SelectItem>(&e.value)) item->width_key.reset();
      }
      for (auto& r : s->row_source.rows) r.width_key.reset();
    });
    w->with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
    w->frame();
  }

  std::unique_ptr<zazi::test::HeadlessElementWindow> w;
  std::optional<zazi::Entity<ai::ProviderModelItemList>> list;
  SharedString provider_id;
  std::optional<SharedString> current_model;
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

// The rows hold the list's strings, not copies: each row's width key is its model's name, the
// same bytes, and rows of one look (here: of one provider) share their variant.
TEST(ProviderModelSelectWindow, RowsShareTheListsNames) {
  SelectWindow t(50);
  t.open();
  const auto names = t.w->app.t.update([&](zazi::App& app) {
    std::vector<const char*> out;
    for (const auto& e : t.list->read(app).items) out.push_back(ai::model_name(e.read(app).model()).data());
    return out;
  });
  t.with_state([&](const auto& s, zazi::App&) {
    EXPECT_EQ(s.row_source.rows.size(), names.size());
    for (std::size_t i = 0; i < s.row_source.rows.size() && i < names.size(); ++i) {
      if (!s.row_source.rows[i].width_key) {
        ADD_FAILURE() << "row " << i << " has no width key";
        break;
      }
      EXPECT_EQ(s.row_source.rows[i].width_key->data(), names[i]) << "row " << i;
      EXPECT_EQ(s.row_source.rows[i].width_variant, s.row_source.rows[i % 2].width_variant) << "row " << i;
    }
    return 0;
  });
}

// Short names of a few letters, many alike: queries tie often, and a longer query's ties stand in
// another order than the shorter query's ranking.
std::string short_name_of(std::size_t i) {
  std::string name;
  for (std::size_t n = i + 3; n > 0; n /= 3) name.push_back("ab-"[n % 3]);
  return name + std::to_string(i % 4);
}

// The popup keeps what it found for the queries typed and scores a longer query only over what
// the shorter one kept: whatever is typed, erased or retyped, its rows, their order, their looks
// and the current pair's place are the filter's over the whole list.
TEST(ProviderModelSelectWindow, TypingErasingAndRetypingShowTheFiltersRows) {
  struct Step {
    const char* keys;  // typed; '<' is a backspace
    const char* query;
  };
  struct Case {
    std::string (*name)(std::size_t);
    std::string current;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {name_of, "model-4",
       {{"m", "m"}, {"o", "mo"}, {"d", "mod"}, {"<", "mo"}, {"<<", ""}, {"model-4", "model-4"}, {"<", "model-"},
        {"5", "model-5"}, {"<<<<<<<", ""}, {"open", "open"}, {"A", "openA"}, {"<", "open"}, {"ai m4", "openai m4"},
        {"<<<<<<<<<", ""}, {"4", "4"}, {"x", "4x"}, {"<", "4"}}},
      {short_name_of, short_name_of(10),
       {{"a", "a"}, {"b", "ab"}, {"-", "ab-"}, {"1", "ab-1"}, {"<<", "ab"}, {"a", "aba"}, {"<<<", ""}, {"b", "b"},
        {"-", "b-"}, {"a", "b-a"}, {"<", "b-"}, {"2", "b-2"}}},
  };
  for (const Case& c : cases) {
    SelectWindow t(60, c.current, c.name);
    t.open();
    bool current_shown = false, none_shown = false;
    for (const Step& step : c.steps) {
      for (const char* k = step.keys; *k; ++k) {
        if (*k == '<') t.key("backspace");
        else t.type(std::string(1, *k));
      }
      SCOPED_TRACE(step.query);
      const auto [rows, selected] = t.expected(step.query);
      EXPECT_EQ(t.shown(), rows);
      EXPECT_EQ(t.with_state([](const auto& s, zazi::App&) { return s.selected_ix; }), selected);
      current_shown = current_shown || (selected && *selected > 0);
      none_shown = none_shown || rows.empty();
    }
    EXPECT_TRUE(current_shown) << "the current pair among the rows, not first";
    EXPECT_EQ(none_shown, c.name == name_of) << "\"4x\" finds nothing";
  }
}

std::string four_names(std::size_t i) {
  static const char* const names[] = {"gpt-4o", "claude-sonnet", "gpt-5", "claude-haiku"};
  return names[i % 4];
}

// The popup's rows for a query and the current pair's place among them: OpenAI's gpt-4o and gpt-5,
// Anthropic's claude-sonnet (disabled) and claude-haiku.
TEST(ProviderModelSelectWindow, KeepsOrMatchesAndMarksTheCurrentPair) {
  struct Case {
    const char* query;
    std::optional<std::string> model;
    std::vector<std::string> models;
    std::optional<std::size_t> selected;
  };
  const std::vector<Case> cases = {
      {"", "gpt-5", {"gpt-4o", "claude-sonnet", "gpt-5", "claude-haiku"}, 2},
      {"gpt", "gpt-5", {"gpt-4o", "gpt-5"}, 1},
      {"openai gpt", "gpt-4o", {"gpt-4o", "gpt-5"}, 0},
      {"anthropic", "gpt-4o", {"claude-sonnet", "claude-haiku"}, std::nullopt},
      {"zzz", "gpt-4o", {}, std::nullopt},
      {"", "gpt-6", {"gpt-4o", "claude-sonnet", "gpt-5", "claude-haiku"}, std::nullopt},
      {"", std::nullopt, {"gpt-4o", "claude-sonnet", "gpt-5", "claude-haiku"}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    SelectWindow t(4, c.model, four_names);
    t.open();
    t.type(c.query);
    std::vector<std::string> models;
    for (const std::string& shown : t.shown()) models.push_back(shown.substr(shown.find('/') + 1));
    EXPECT_EQ(models, c.models);
    EXPECT_EQ(t.with_state([](const auto& s, zazi::App&) { return s.selected_ix; }), c.selected);
    EXPECT_EQ(t.expected(c.query).second, c.selected);
  }
}

// Names of 100 bytes: 3,000 rows hold more search text than one turn of the filter scores.
std::string long_name_of(std::size_t i) {
  std::string name = "model-" + std::to_string(i) + "-";
  name.resize(100, 'x');
  return name;
}

// Over a long list a keystroke's filtering goes on over later turns of the main thread; until it
// is done the rows of the query before stay, and keystrokes that come meanwhile go on from it.
TEST(ProviderModelSelectWindow, ALongListIsFilteredOverSeveralTurnsWhileTheRowsBeforeStay) {
  SelectWindow t(3000, long_name_of(2990), long_name_of);
  t.open();
  ASSERT_EQ(t.rows(), 3000u);
  t.type("9");
  EXPECT_EQ(t.rows(), 3000u) << "the empty query's rows, until the new ones are complete";
  t.settle();
  auto [rows, selected] = t.expected("9");
  EXPECT_EQ(t.rows(), rows.size());
  EXPECT_LT(rows.size(), 3000u);
  EXPECT_EQ(t.shown(), rows);
  // Two keystrokes, no turn between them; then one back.
  t.type("99");
  t.settle();
  std::tie(rows, selected) = t.expected("999");
  EXPECT_EQ(t.shown(), rows);
  EXPECT_FALSE(selected);
  EXPECT_EQ(t.with_state([](const auto& s, zazi::App&) { return s.selected_ix; }), selected);
  t.key("backspace");
  t.settle();
  std::tie(rows, selected) = t.expected("99");
  EXPECT_EQ(t.shown(), rows);
  ASSERT_TRUE(selected) << "OpenAI's model-2990 is among them";
  EXPECT_EQ(t.with_state([](const auto& s, zazi::App&) { return s.selected_ix; }), selected);
  // A query left unfinished, then erased back to one found before: its rows come at once, and the
  // turn that went on with the unfinished one leaves the focus moved meanwhile.
  t.key("backspace");
  t.key("backspace");
  ASSERT_EQ(t.rows(), 3000u) << "the empty query, found again at once";
  t.type("x");
  t.key("backspace");
  EXPECT_EQ(t.rows(), 3000u);
  t.key("down");
  const auto focused = t.with_state([](const auto& s, zazi::App&) { return s.focused_ix; });
  ASSERT_TRUE(focused);
  t.settle();
  EXPECT_EQ(t.with_state([](const auto& s, zazi::App&) { return s.focused_ix; }), focused);
  EXPECT_EQ(t.rows(), 3000u);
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
  t.with_state([](const auto& s, zazi::App& app) {
    const std::optional<tovana_ui::SelectItem> off = headless::select_stored_item(s, 1, app);
    EXPECT_TRUE(off->disabled);
    EXPECT_TRUE(off->interactivity.tooltip);
    EXPECT_FALSE(headless::select_stored_item(s, 0, app)->interactivity.tooltip);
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
      t.with_state([](const auto& s, zazi::App& app) { return headless::select_stored_item(s, 0, app)->on_choose; });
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

TEST(ProviderModelSelectWindow, TheRowsInViewAloneDrawWhatTheWholeListDraws) {
  SelectWindow t(1000);
  t.open();
  ASSERT_TRUE(t.popup.upgrade());
  const zazi::RgbaImage top = t.frame();
  t.w->send(zazi::test::wheel_pixels(100, 200, -700));
  const zazi::RgbaImage scrolled = t.frame();
  t.type("model-9");
  const zazi::RgbaImage filtered = t.frame();
  EXPECT_GT(zazi::compare_images(top, scrolled, 0).pixels_over_tolerance, 0u) << "the wheel moved the rows";

  // The same states drawn from every row.
  SelectWindow full(1000);
  full.open();
  full.drop_width_keys();
  EXPECT_EQ(zazi::compare_images(full.frame(), top, 0).pixels_over_tolerance, 0u);
  full.w->send(zazi::test::wheel_pixels(100, 200, -700));
  full.drop_width_keys();
  EXPECT_EQ(zazi::compare_images(full.frame(), scrolled, 0).pixels_over_tolerance, 0u);
  full.type("model-9");
  full.drop_width_keys();
  EXPECT_EQ(zazi::compare_images(full.frame(), filtered, 0).pixels_over_tolerance, 0u);
}

// A kit select of `count` rows whose content builders count their calls; keyed rows share a key.
class CountingSelect {
 public:
  CountingSelect(std::size_t count, bool keyed)
      : w([this, count, keyed](zazi::Window&, zazi::App&) {
          if (!*ready) return zazi::into_element(zazi::Empty{});
          return zazi::into_element(zazi::div().child(
              headless::popper_root<tovana_ui::KitSelectContent>("Counting")
                  .anchor(headless::trigger_popper_anchor())
                  .trigger(zazi::div().child(zazi::component(tovana_ui::select_trigger_new("CountingTrigger", "Rows"))))
                  .content([this, count, keyed](zazi::Window&, zazi::App& app) {
                    auto popup = tovana_ui::kit_select_content_new<tovana_ui::SelectItem>(app);
                    app.update_entity(popup, [&](tovana_ui::KitSelectContent& p, zazi::Context<tovana_ui::KitSelectContent>&) {
                      for (std::size_t i = 0; i < count; ++i) {
                        tovana_ui::SelectItem item = tovana_ui::select_item_with_id(static_cast<std::uint64_t>(i));
                        if (keyed) item.width_key = SharedString("row");
                        auto built = builds;
                        item = tovana_ui::select_item_content(
                            std::move(item), std::make_shared<const std::function<zazi::Children(zazi::Window&, zazi::App&)>>(
                                                 [built](zazi::Window&, zazi::App&) {
                                                   ++*built;
                                                   zazi::Children c;
                                                   c.push_back(zazi::into_element(zazi::div().child(SharedString("Row"))));
                                                   return c;
                                                 }));
                        tovana_ui::select_content_push_item(p, std::move(item));
                      }
                    });
                    return std::optional(popup);
                  })));
        },
        400, 600) {
    w.app.t.update([](zazi::App& app) { tovana_ui::kit_init(app); });
    *ready = true;
    w.with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
    w.frame();
    w.press(20, 16);
    w.release(20, 16);
  }
  // Rows built by one more frame with the pointer moved over the rows.
  std::size_t builds_per_frame(float y) {
    *builds = 0;
    w.move(60, y);
    return *builds;
  }

  std::shared_ptr<bool> ready = std::make_shared<bool>(false);
  std::shared_ptr<std::size_t> builds = std::make_shared<std::size_t>(0);
  zazi::test::HeadlessElementWindow w;
};

// A kit select of `count` rows made when drawn, each its own width key (names of several
// lengths): the rows built to open it and to draw a frame.
class CountingRowSelect {
 public:
  explicit CountingRowSelect(std::size_t count)
      : w([this, count](zazi::Window&, zazi::App&) {
          if (!*ready) return zazi::into_element(zazi::Empty{});
          return zazi::into_element(zazi::div().child(
              headless::popper_root<tovana_ui::KitSelectContent>("CountingRows")
                  .anchor(headless::trigger_popper_anchor())
                  .trigger(zazi::div().child(zazi::component(tovana_ui::select_trigger_new("CountingTrigger", "Rows"))))
                  .content([this, count](zazi::Window&, zazi::App& app) {
                    auto popup = tovana_ui::kit_select_content_new<tovana_ui::SelectItem>(app);
                    app.update_entity(popup, [&](tovana_ui::KitSelectContent& p, zazi::Context<tovana_ui::KitSelectContent>&) {
                      std::vector<headless::SelectRowSource<tovana_ui::SelectItem>::Row> rows;
                      for (std::size_t i = 0; i < count; ++i) {
                        rows.push_back({false, SharedString(name(i)), static_cast<std::uint32_t>(i % 3)});
                      }
                      auto built = builds;
                      headless::select_content_set_rows(*p.state->borrow_mut(), std::move(rows), [built](std::size_t ix, zazi::App&) {
                        ++*built;
                        tovana_ui::SelectItem item = tovana_ui::select_item_with_id(static_cast<std::uint64_t>(ix));
                        return tovana_ui::select_item_content(
                            std::move(item), std::make_shared<const std::function<zazi::Children(zazi::Window&, zazi::App&)>>(
                                                 [ix](zazi::Window&, zazi::App&) {
                                                   zazi::Children c;
                                                   c.push_back(zazi::into_element(zazi::div().child(SharedString(name(ix)))));
                                                   return c;
                                                 }));
                      });
                    });
                    return std::optional(popup);
                  })));
        },
        400, 600) {
    w.app.t.update([](zazi::App& app) { tovana_ui::kit_init(app); });
    *ready = true;
    w.with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
    w.frame();
    w.press(20, 16);
    w.release(20, 16);
  }
  static std::string name(std::size_t i) { return "row " + std::to_string(i) + std::string(i % 17, 'w'); }
  std::size_t builds_per_frame(float y) {
    *builds = 0;
    w.move(60, y);
    return *builds;
  }

  std::shared_ptr<bool> ready = std::make_shared<bool>(false);
  std::shared_ptr<std::size_t> builds = std::make_shared<std::size_t>(0);
  zazi::test::HeadlessElementWindow w;
};

// Rows of two hundred keys are all measured once; of ten thousand, only those of the longest keys
// and the longest of each variant: the popup opens without building every row.
TEST(ProviderModelSelectWindow, AnOpenSelectOfManyKeysMeasuresOnlyItsLongestRows) {
  CountingRowSelect some(200);
  EXPECT_GE(*some.builds, 200u);
  CountingRowSelect many(10000);
  EXPECT_GT(*many.builds, 0u);
  EXPECT_LT(*many.builds, 200u) << "the longest keys and the rows in view, not 10,000";
  EXPECT_LT(many.builds_per_frame(120), 40u);
  EXPECT_EQ(many.builds_per_frame(160), many.builds_per_frame(120)) << "the widest is not measured again each frame";
}

TEST(ProviderModelSelectWindow, AnOpenSelectOfKeyedRowsBuildsOnlyTheRowsInView) {
  CountingSelect keyed(1000, true);
  ASSERT_GT(*keyed.builds, 0u);
  const std::size_t a = keyed.builds_per_frame(120), b = keyed.builds_per_frame(160);
  EXPECT_GT(a, 0u);
  EXPECT_LT(a, 40u) << "about a popup's height of rows, not 1,000";
  EXPECT_LT(b, 40u);
  // Without keys every row is built at each frame.
  CountingSelect plain(1000, false);
  EXPECT_GE(plain.builds_per_frame(120), 1000u);
}

}  // namespace
}  // namespace ai_ui
