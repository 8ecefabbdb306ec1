/*
 * Lets a test drive the page through the window's own entities and input handler, then read back
 * the result. Most helpers fetch the state afresh and work inside an app update; those that change
 * something finish with settle() or frame(), so the next check sees the effect. open_page() has to
 * come before the helpers that read the window's state. Typed and composed text goes to whichever
 * input has focus, so focus_area() precedes it when the composer is meant.
 */
#pragma once
// For the new-conversation page's tests: the chat window on that page (sidebar folded), the send
// bindings of the program, a listed set of models, prompts, and the composer's text area driven
// as the platform drives it (focus, typed and composed text).
#include <thread>

#include "ai/provider/provider_entities.h"

#include "tovana_ai_chat/ai_chat/ai_chat_window/chat_window_test_support.h"
#include "tovana_ai_chat/ai_chat/composer/composer_controls.h"
#include "tovana_ai_chat/xapp/send_actions.h"
#include "zazi/input/keymap.h"
#include "zazi/window/window_focus.h"

namespace tovana_ai_chat::testing {

// Models made here differ only in id, name and reasoning flag: each is enabled, takes text and
// images, and answers in text.
inline ai::LanguageModel test_language_model(const char* id, const char* name, bool reasoning) {
  ai::LanguageModel m;
  m.id = xstd::SharedString(std::string(id));
  m.name = xstd::SharedString(std::string(name));
  m.input_modalities = {ai::Modality::Text, ai::Modality::Image};
  m.output_modalities = {ai::Modality::Text};
  m.is_reasoning_supported = reasoning;
  m.is_enabled = true;
  return m;
}

class NewConversationTest : public ChatWindowTest {
 protected:
  // The state is fetched after open(), because the tab switch needs the state of the window just
  // opened.
  void open_page(ChatWindowOptions options = {}) {
    app.t.update([](zazi::App& a) { zazi::bind_keys(a, send_key_bindings()); });
    open(options, false);
    auto s = state();
    app.t.update([&](zazi::App& a) { set_content_tab(a, s, 1); });
    settle();
  }

  // Dereferences the text area unchecked, so the page must already have made it.
  zazi::Entity<tovana_ui::TextArea> area() {
    auto s = state();
    return app.t.update([&](zazi::App& a) { return *s.read(a).message_text_area; });
  }
  std::string text() {
    auto e = area();
    return app.t.update([&](zazi::App& a) { return tovana_ui::kit_text_area_state(e.read(a))->text.str(); });
  }
  // Bypasses the input handler, so it does not exercise the path of platform text; type() does.
  void set_text(const std::string& t) {
    auto e = area();
    app.t.update([&](zazi::App& a) { replace_composer_text(a, e, xstd::SharedString(t)); });
    settle();
  }
  zazi::FocusId area_focus() {
    auto e = area();
    return app.t.update([&](zazi::App& a) { return tovana_ui::kit_text_area_focus_handle(e.read(a)).id(); });
  }
  bool area_focused() {
    // The id is fetched before entering the window update, since area_focus() runs an app update
    // of its own.
    const zazi::FocusId id = area_focus();
    return *app.update_window(handle, [&](zazi::Window& w, zazi::App&) { return zazi::window_is_focused(w, id); });
  }
  void focus_area() {
    const zazi::FocusId id = area_focus();
    app.update_window(handle, [&](zazi::Window& w, zazi::App&) { zazi::window_focus(w, id); });
    frame();
    frame();
  }
  // Typed text, and an input method's composition step, as the platform hands them over.
  void type(const std::string& t) {
    // A failed ASSERT_TRUE leaves only this helper, not the test, so the test's next lines still
    // run.
    ASSERT_TRUE(control().input_handler) << "nothing takes typed text";
    // No range is given, so the text lands at the current selection. retype() relies on this: with
    // "abc" in the input, ctrl-a and then "x" leaves "x".
    control().input_handler->replace_text_in_range(std::nullopt, t);
    frame();
  }
  // The whole text of the focused input replaced.
  void retype(const std::string& t) {
    key("ctrl-a");
    type(t);
  }
  void compose(const std::string& t) {
    ASSERT_TRUE(control().input_handler) << "nothing takes typed text";
    // Unlike in type(), the text goes in marked, the provisional state an input method keeps until
    // it commits.
    control().input_handler->replace_and_mark_text_in_range(std::nullopt, t, std::nullopt);
    frame();
  }

  // A value as of this call; ask again after a change.
  TransientConversation composer() {
    auto s = state();
    return app.t.update([&](zazi::App& a) { return s.read(a).transient_conversation.read(a); });
  }
  ThreadSettings thread_to_be() {
    auto s = state();
    return app.t.update([&](zazi::App& a) { return s.read(a).transient_thread.read(a).settings; });
  }
  // Changes go through here rather than through thread_to_be(), which returns a copy. The notify
  // tells observers, and settle() lets them react before the test goes on.
  void set_thread_to_be(std::function<void(ThreadSettings&)> change) {
    auto s = state();
    app.t.update([&](zazi::App& a) {
      s.read(a).transient_thread.update(a, [&](TransientThread& t, zazi::Context<TransientThread>& cx) {
        change(t.settings);
        cx.notify();
      });
    });
    settle();
  }
  // A model the send cannot find: the conversation is created, nothing goes to a vendor.
  void choose_unlisted_model() {
    set_thread_to_be([](ThreadSettings& s) {
      s.provider_id = xstd::SharedString("unlisted-provider");
      s.model_id = xstd::SharedString("unlisted-model");
    });
  }
  bool creating() {
    auto s = state();
    return app.t.update([&](zazi::App& a) { return is_creating_conversation(a, s); });
  }
  // Asks the database rather than the entities, so a test can tell what was written from what is
  // only in memory. The statement must yield one integer, such as a COUNT(*).
  std::int64_t stored(const char* sql) {
    auto c = pool->acquire();
    return c->get().fetch_one_i64(sql).value();
  }
  // Runs the store's work for a while, drawing frames.
  void run_for(std::chrono::milliseconds d) {
    // Measures real time, so the test takes at least this long. Every pass sleeps 5 ms to let
    // other threads work: 20 ms gives at most four passes, and zero gives none.
    const auto end = std::chrono::steady_clock::now() + d;
    while (std::chrono::steady_clock::now() < end) {
      app.t.run_until_parked();
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // GPT-5 (reasoning), GPT-4.1 mini (none) of OpenAI ("open-ai") and Claude Sonnet 4 (reasoning) of Anthropic.
  void list_models() {
    app.t.update([&](zazi::App& a) {
      const AppState& s = app_state->read(a);
      // The entries carry the providers as they are now, so a test that alters a provider should
      // do so before this call.
      const ai::Provider openai = ai::provider_snapshot(a, s.open_ai_provider);
      const ai::Provider anthropic = ai::provider_snapshot(a, s.anthropic_provider);
      std::vector<ai::ProviderModelItem> items;
      items.emplace_back(ai::ProviderModel(test_language_model("gpt-5", "GPT-5", true)), openai);
      items.emplace_back(ai::ProviderModel(test_language_model("gpt-4.1-mini", "GPT-4.1 mini", false)), openai);
      items.emplace_back(ai::ProviderModel(test_language_model("claude-sonnet-4", "Claude Sonnet 4", true)), anthropic);
      replace_provider_model_entries(a, s.provider_model_vec_entity, std::move(items));
    });
    settle();
  }
  // The pair is not checked against the list. Call list_models() first and pass ids from it, such
  // as "open-ai" with "gpt-4.1-mini".
  void choose_listed_model(const char* provider_id, const char* model_id) {
    set_thread_to_be([&](ThreadSettings& s) {
      s.provider_id = xstd::SharedString(std::string(provider_id));
      s.model_id = xstd::SharedString(std::string(model_id));
    });
  }

  void add_prompts(const std::vector<std::pair<std::string, std::string>>& prompts) {
    app.t.update([&](zazi::App& a) {
      const zazi::VecEntity<Prompt>& list = app_state->read(a).prompt_vec_entity;
      // Ids count from 1 in each call, so two prompts get 1 and 2. Pass all prompts in one call to
      // keep their ids distinct.
      std::int64_t id = 1;
      for (const auto& [name, content] : prompts) {
        Prompt p{id++, xstd::SharedString(name), xstd::SharedString(content)};
        list.push(a, a.new_entity<Prompt>([&](auto&) { return p; }));
      }
      a.notify(list.entity().entity_id());
    });
    settle();
  }
};

}  // namespace tovana_ai_chat::testing
