#pragma once
// For the thread settings drawers' tests: the chat window over a real store with two listed models
// (one with reasoning, one without), a stored conversation of two threads with given settings, the
// new-conversation page with a stand-in composer that places the drawer of the thread-to-be, and
// the store's view of a thread's row.
#include <optional>
#include <string>

#include "ai/provider/catalogue.h"
#include "tovana_ai_chat/ai_chat/ai_chat_window/chat_window_test_support.h"
#include "tovana_ai_chat/ai_chat/composer/composer_controls.h"
#include "tovana_ai_chat/ai_chat/thread_settings/edit_thread_drawer.h"
#include "tovana_ai_chat/ai_chat/thread_settings/edit_transient_thread_drawer.h"
#include "tovana_ai_chat/xai_chat/store_row_writes.h"
#include "tovana_ai_chat/xdb/rows.h"
#include "tovana_ai_chat/xdb/thread/create_thread.h"

namespace tovana_ai_chat::testing {

// Until the composers place the drawer of the thread-to-be, a view that holds only its trigger.
struct TransientTriggerView {
  zazi::Entity<AIChatWindowState> state;
  zazi::Entity<AppState> app_state;
  zazi::AnyElement render(zazi::Window&, zazi::Context<TransientTriggerView>& cx) {
    return zazi::into_element(
        zazi::div()
            .style([](zazi::StyleRefinement& s) { s.padding.top = zazi::DefiniteLength(geometry::Rems(5)); })
            .child(transient_thread_settings_popper(cx, state, app_state)));
  }
};

}  // namespace tovana_ai_chat::testing

XSTD_TYPE_NAME(tovana_ai_chat::testing::TransientTriggerView, "tovana_ai_chat::testing::TransientTriggerView");

namespace tovana_ai_chat::testing {

inline constexpr const char* kReasoningModel = "gpt-reasoner";
inline constexpr const char* kPlainModel = "claude-plain";

class ThreadSettingsTest : public ChatWindowTest {
 protected:
  static ai::HttpClientHandle fake_client() {
    static auto owner = std::make_shared<int>(0);
    return ai::HttpClientHandle(owner, reinterpret_cast<http_client::HttpClient*>(owner.get()));
  }
  static ai::ProviderModelItem model(ai::ProviderKind kind, const char* name, bool reasoning) {
    ai::LanguageModel m;
    m.id = xstd::SharedString(std::string_view(name));
    m.name = m.id;
    m.is_enabled = true;
    m.is_reasoning_supported = reasoning;
    m.input_modalities = {ai::Modality::Text};
    m.output_modalities = {ai::Modality::Text};
    return ai::ProviderModelItem(ai::ProviderModel(m), ai::catalogue_provider(kind, fake_client()));
  }
  xstd::SharedString provider_of(const char* name) {
    return ai::provider_id(
        model(name == std::string(kReasoningModel) ? ai::ProviderKind::OpenAI : ai::ProviderKind::Anthropic, name,
              false)
            .provider());
  }
  ThreadSettings with_model(ThreadSettings s, const char* name) {
    s.provider_id = provider_of(name);
    s.model_id = xstd::SharedString(std::string_view(name));
    return s;
  }

  void open_window(ChatWindowOptions options = {}) {
    open(options);
    watch_drawers();
    app.t.update([&](zazi::App& a) {
      replace_provider_model_entries(a, app_state->read(a).provider_model_vec_entity,
                                     {model(ai::ProviderKind::OpenAI, kReasoningModel, true),
                                      model(ai::ProviderKind::Anthropic, kPlainModel, false)});
    });
    settle();
  }

  // A conversation of two threads with these settings (the thread columns show their triggers from
  // two on), each with a question and a reply; the first thread's id.
  std::pair<std::int64_t, std::int64_t> store_thread(const ThreadSettings& settings) {
    auto c = pool->acquire();
    const std::int64_t conversation = *tovana_ai_chat::xdb::create_conversation(
        c->get(), settings.provider_id ? std::optional<std::string>(settings.provider_id->str()) : std::nullopt, false);
    EXPECT_TRUE(c->get().execute_script("UPDATE conversations SET name = 'Settings' WHERE id = " +
                                        std::to_string(conversation)));
    std::int64_t first = 0;
    for (int i = 0; i < 2; ++i) {
      const std::int64_t thread = *tovana_ai_chat::xdb::create_thread(c->get(), conversation, settings);
      if (first == 0) first = thread;
      tovana_ai_chat::xdb::create_message(c->get(), thread, tovana_ai_chat::xdb::MessageRole::User, "\"hi\"");
      tovana_ai_chat::xdb::create_message(c->get(), thread, tovana_ai_chat::xdb::MessageRole::Assistant, "\"hello\"");
    }
    return {conversation, first};
  }

  void open_conversation(std::int64_t id) {
    ASSERT_TRUE(pump([&] { return previews() >= 1; }));
    settle();
    click(at(zazi::ElementId(static_cast<std::uint64_t>(id))));
    ASSERT_TRUE(pump([&] { return tab() == 2; }));
    settle();
  }

  // The new-conversation page with the stand-in composer.
  void open_new_page() {
    click(at(zazi::ElementId("Start Conversation")));
    settle();
    auto s = state();
    auto window_view = view();
    app.t.update([&](zazi::App& a) {
      auto trigger = a.new_entity<TransientTriggerView>([&](auto&) { return TransientTriggerView{s, *app_state}; });
      auto page = window_view.read(a).content.read(a).new_conversation_section;
      page.update(a, [&](NewConversationSection& p, zazi::Context<NewConversationSection>& cx) {
        p.composer = zazi::AnyView::from(trigger);
        cx.notify();
      });
    });
    settle();
  }

  void open_drawer() {
    click(at(zazi::ElementId("EditThread")));
    settle();
  }

  std::optional<Thread> open_thread() {
    auto s = state();
    return app.t.update([&](zazi::App& a) -> std::optional<Thread> {
      auto threads = s.read(a).conversation.read(a).thread_vec_entity.read(a);
      if (threads.empty()) return std::nullopt;
      return threads.front().read(a);
    });
  }
  ThreadSettings transient() {
    auto s = state();
    return app.t.update([&](zazi::App& a) { return s.read(a).transient_thread.read(a).settings; });
  }

  // Waits for every row write, then reads the thread's row.
  std::optional<ThreadSettings> stored(std::int64_t thread_id) {
    EXPECT_TRUE(pump([&] { return app.t.update([](zazi::App& a) { return store_row_writes_pending(a); }) == 0; }));
    auto c = pool->acquire();
    const ::xdb::Value id[] = {::xdb::int_value(thread_id)};
    auto row = c->get().fetch_optional("SELECT * FROM threads WHERE id = ?", id);
    if (!row || !*row) return std::nullopt;
    auto record = tovana_ai_chat::xdb::thread_from_row(**row);
    if (!record) return std::nullopt;
    return record->settings;
  }
  std::int64_t stored_thread_count() {
    auto c = pool->acquire();
    return *c->get().fetch_one_i64("SELECT COUNT(*) FROM threads");
  }

  // A field under its label.
  Place field_below(std::string_view label) {
    const Place l = text_at(label);
    return Place{l.x + 40, l.y + l.h + 14, 0, 0};
  }
  // The whole text handed over in one edit, as a paste does.
  void paste(std::string_view text) {
    ASSERT_TRUE(control().input_handler) << "no input is focused";
    control().input_handler->replace_text_in_range(std::nullopt, std::string(text));
    frame();
  }
  // The text of the open drawer's output token limit field and system prompt area.
  std::pair<std::string, std::string> field_texts() {
    return app.t.update([&](zazi::App& a) -> std::pair<std::string, std::string> {
      std::optional<zazi::Entity<tovana_ui::TextField>> limit;
      std::optional<zazi::Entity<tovana_ui::TextArea>> prompt;
      if (auto v = created_view ? created_view->upgrade() : std::nullopt) {
        limit = v->read(a).output_token_limit_field;
        prompt = v->read(a).system_prompt_field;
      } else if (auto t = transient_view ? transient_view->upgrade() : std::nullopt) {
        limit = t->read(a).output_token_limit_field;
        prompt = t->read(a).system_prompt_field;
      }
      if (!limit || !prompt) return {"<no drawer>", "<no drawer>"};
      return {tovana_ui::kit_text_field_state(limit->read(a))->text.str(),
              tovana_ui::kit_text_area_state(prompt->read(a))->text.str()};
    });
  }
  void watch_drawers() {
    app.t.update([&](zazi::App& a) {
      watchers.push_back(a.observe_new<EditThreadDrawerContent>(
          [this](zazi::Entity<EditThreadDrawerContent> v, const auto&, zazi::App&) { created_view = v.downgrade(); }));
      watchers.push_back(a.observe_new<EditTransientThreadDrawerContent>(
          [this](zazi::Entity<EditTransientThreadDrawerContent> v, const auto&, zazi::App&) {
            transient_view = v.downgrade();
          }));
    });
  }
  std::optional<zazi::WeakEntity<EditThreadDrawerContent>> created_view;
  std::optional<zazi::WeakEntity<EditTransientThreadDrawerContent>> transient_view;
  std::vector<zazi::Subscription> watchers;

  void type(std::string_view text) {
    ASSERT_TRUE(control().input_handler) << "no input is focused";
    for (char c : text) {
      control().input_handler->replace_text_in_range(std::nullopt, std::string(1, c));
      frame();
    }
  }
  // The slider's track, in drawer order (temperature first).
  Place track(std::size_t nth) { return at(zazi::ElementId("SliderTrack"), nth); }
  void press_track(std::size_t nth, float fraction) {
    const Place t = track(nth);
    click(t.x + t.w * fraction, t.cy());
    settle(std::chrono::milliseconds(10));
  }
  // Chooses an entry of a select: its trigger, then the popup's row showing `row` (drawn last).
  void choose(const char* trigger, std::string_view row) {
    click(last(zazi::ElementId(trigger)));
    settle();
    click(text_at(row));
    settle();
  }
};

}  // namespace tovana_ai_chat::testing
