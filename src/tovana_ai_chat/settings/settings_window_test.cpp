// The settings window on the headless window: one window for two presses, a new one on General
// after closing, another window's closing leaving the handle alone, the tabs, the sidebar's
// version, the providers in the section's order, the prompt table following the list and the
// search, and the prompt overlays: the new-prompt drawer, the edit drawer and the delete dialog,
// each closed by its primary button, "Cancel" or Escape.
#include <gtest/gtest.h>

#include "tovana_ai_chat/settings/settings_window_test_support.h"
#include "tovana_ai_chat/xapp/word_key_bindings.h"
#include "tovana_ai_chat/xdb/prompt/builtin_prompts.h"
#include "zazi/elements/scrollbar_state.h"

namespace tovana_ai_chat::settings {
namespace {

using testing::SettingsWindowTest;

// The expected table contents, in the order of builtin_prompts(), for comparing with row_names().
std::vector<std::string> builtin_names() {
  std::vector<std::string> out;
  for (const xdb::BuiltinPrompt& p : xdb::builtin_prompts()) out.emplace_back(p.name);
  return out;
}

// Each test starts with the settings window open. The helpers either look at the drawn frame
// through w, or go from the root view to its content and on to the prompts section to read the
// model.
class SettingsWindowViews : public ::testing::Test {
 protected:
  SettingsWindowViews() { w.open(); }
  // The redraw matters: section() looks at what is drawn, so without a new frame it could still
  // find the old pane.
  void open_tab(std::string_view label) {
    w.click(label);
    w.redraw();
  }
  // The section shown, by its pane's id.
  std::string section() {
    // Returns the first of the three ids that is drawn; "none" makes a failed comparison readable
    // when no pane is.
    for (const char* s : {"General section", "AI Providers section", "Prompts section"}) {
      if (w.shown(s)) return s;
    }
    return "none";
  }
  // Counts the rows of the model, so rows scrolled out of view count too.
  std::size_t table_rows() {
    return w.app.t.update([&](zazi::App& a) {
      const SettingsWindow& sw = a.read_entity(root(a));
      return a.read_entity(a.read_entity(sw.content).prompts_section).table_rows->size();
    });
  }
  // Finds the view through the window instead of keeping it, so it also works after a reopening.
  // The window must be open and its root must be a SettingsWindow: both optionals are dereferenced
  // unchecked.
  zazi::Entity<SettingsWindow> root(zazi::App& app) {
    return *zazi::update_window(app, *w.window, [](zazi::Window& window, zazi::App& a) {
      const zazi::WindowRoot& r = a.read_entity(zazi::window_root(window));
      return *zazi::AnyEntity(r.view.entity()).downcast<SettingsWindow>();
    });
  }
  // Sets the search text in the store directly, past the search field, so these tests depend on
  // the filter and not on focus or typing. A failed ASSERT_TRUE leaves only the lambda; the redraw
  // still runs.
  void search(std::string text) {
    w.app.t.update([&](zazi::App& a) {
      const SettingsWindow& sw = a.read_entity(root(a));
      auto store = a.read_entity(a.read_entity(sw.content).prompts_section).store.upgrade();
      ASSERT_TRUE(store);
      set_prompt_store_search(a, *store, std::move(text));
    });
    w.redraw();
  }
  // Reads names from the model in row order; the name is the cell at index 1.
  std::vector<std::string> row_names() {
    return w.app.t.update([&](zazi::App& a) {
      const SettingsWindow& sw = a.read_entity(root(a));
      std::vector<std::string> out;
      for (const tovana_ui::TableRow& r : *a.read_entity(a.read_entity(sw.content).prompts_section).table_rows) {
        out.push_back(radix_themes::cell_value_to_text(*r.values[1])->str());
      }
      return out;
    });
  }

  SettingsWindowTest w;
};

// Covers the life of the stored handle: set on opening, used to bring the window forward on a
// second press, cleared on closing, and set again to a different window.
TEST_F(SettingsWindowViews, OpeningTwiceActivatesOneWindowAndAfterClosingANewOneOpensOnGeneral) {
  ASSERT_TRUE(w.window);
  EXPECT_EQ(w.app.windows.count(), 1u);
  EXPECT_EQ(section(), "General section");
  // Moves away from General first, so that the last check shows a fresh start and not a tab that
  // was never changed.
  open_tab("Prompts");
  EXPECT_EQ(section(), "Prompts section");
  w.open();
  EXPECT_EQ(w.app.windows.count(), 1u);
  // The window count alone would not show that the second press did anything; the activation does.
  EXPECT_EQ(w.control().activations, 1u);
  const zazi::AnyWindowHandle first = *w.window;
  w.control().simulate_close();
  EXPECT_FALSE(w.settings_handle()) << "its own closing clears the handle";
  w.open();
  // The closed window is still counted, so 2 means that exactly one new window was created.
  EXPECT_EQ(w.app.windows.count(), 2u);
  ASSERT_TRUE(w.settings_handle());
  EXPECT_NE(*w.settings_handle(), first);
  EXPECT_EQ(section(), "General section") << "a new window starts on General";
}

// The close observer hears of this window too and must leave the handle, because the closed
// window's handle is not its own.
TEST_F(SettingsWindowViews, AnotherWindowClosingKeepsTheHandle) {
  const zazi::AnyWindowHandle settings = *w.window;
  w.app.open([](zazi::Window&, zazi::App&) { return zazi::into_element(zazi::div()); });
  // last() is the plain window just opened, not the settings window.
  w.app.windows.last().simulate_close();
  EXPECT_EQ(w.settings_handle(), settings);
}

TEST_F(SettingsWindowViews, TabButtonsSwitchSectionsAndTheSidebarShowsTheVersion) {
  EXPECT_TRUE(w.shows_text("0.9.4"));
  // Labels of different length, yet equal widths: the buttons fill the list instead of fitting
  // their text.
  EXPECT_EQ(w.all_bounds("General")[0].size.width.value, w.all_bounds("Prompts")[0].size.width.value);
  open_tab("AI Providers");
  EXPECT_EQ(section(), "AI Providers section");
  open_tab("AI Providers");
  EXPECT_EQ(section(), "AI Providers section") << "the selected tab again changes nothing";
  open_tab("Prompts");
  EXPECT_EQ(section(), "Prompts section");
  open_tab("General");
  EXPECT_EQ(section(), "General section");
  EXPECT_TRUE(w.shows_text("Appearance"));
  EXPECT_TRUE(w.shows_text("Code Themes"));
}

// At 600 px the pane gets 600 - 250 = 350 px, less than the section's minimum of 450. The pane
// must shrink all the same and leave the section to overflow inside it.
TEST_F(SettingsWindowViews, TheSidebarKeeps250PxAndTheSectionItsMinimumWidth) {
  w.control().simulate_resize({geometry::Pixels(600), geometry::Pixels(400)});
  w.redraw();
  auto sidebar_tab = w.all_bounds("General");
  ASSERT_FALSE(sidebar_tab.empty());
  auto pane = w.all_bounds("General section");
  ASSERT_FALSE(pane.empty());
  EXPECT_FLOAT_EQ(pane[0].origin.x.value, 250.0f);
  EXPECT_FLOAT_EQ(pane[0].size.width.value, 350.0f);
}

TEST_F(SettingsWindowViews, ProvidersInTheSectionsOrder) {
  w.control().simulate_resize({geometry::Pixels(800), geometry::Pixels(3000)});  // every subsection in view
  open_tab("AI Providers");
  const char* order[] = {"OpenAI", "Hugging Face", "Stability", "OpenRouter", "Anthropic", "GoogleAI",
                         "publicai.co/SwissAI", "xAI", "Vercel", "LM Studio", "Ollama"};
  // Starts below any visible position so the first name passes; after that each name must be
  // strictly lower than the one before.
  float last_y = -1;
  for (const char* name : order) {
    auto b = w.all_bounds(name);
    ASSERT_EQ(b.size(), 1u) << name;
    EXPECT_GT(b[0].origin.y.value, last_y) << name;
    last_y = b[0].origin.y.value;
  }
  // One of each button for each of the 11 providers listed above.
  EXPECT_EQ(w.all_bounds("Save").size(), 11u);
  EXPECT_EQ(w.all_bounds("Rest").size(), 11u);
}

// Follows one subsection's status mark through both outcomes: the check comes from a real press
// and goes with time, while the failure is set by hand, so no store has to fail.
TEST_F(SettingsWindowViews, TheCheckShowsWhileCompletedAndTheAlertWhileFailed) {
  open_tab("AI Providers");
  EXPECT_FALSE(w.shown("SaveCompleted"));
  // Reset of a key that was never stored counts as deleted: the check, no toast.
  w.click("Rest");
  w.run_store();
  EXPECT_TRUE(w.shown("SaveCompleted"));
  // Just over the 3 s the check stays.
  w.settle(std::chrono::milliseconds(3100));
  w.run_store();
  EXPECT_FALSE(w.shown("SaveCompleted")) << "gone after 3 s";
  w.app.t.update([&](zazi::App& a) {
    const SettingsWindow& sw = a.read_entity(root(a));
    const AIProvidersSection& s = a.read_entity(a.read_entity(sw.content).ai_providers_section);
    // The mark and the toast are independent, so both are triggered here: the status gives the
    // alert, show_toast gives the text.
    set_subsection_status(a, s.subsections[0].model.state, SubsectionStatus::Failed);
    show_toast(a, sw.toaster, std::string(kSaveApiKeyFailedText));
  });
  w.redraw();
  EXPECT_TRUE(w.shown("SaveFailed"));
  EXPECT_TRUE(w.shows_text(std::string(kSaveApiKeyFailedText))) << "the toast";
}

// The program shows toasts through the chat window's presenter: a settings toast through it is
// drawn instead of failing.
TEST_F(SettingsWindowViews, AToastThroughTheChatWindowsPresenterIsShown) {
  open_tab("AI Providers");
  w.app.t.update([&](zazi::App& a) {
    // Installs the presenter explicitly, replacing whatever the window's opening left in place, so
    // the toast surely goes through this one.
    set_toast_presenter(a, kit_toast_presenter);
    const SettingsWindow& sw = a.read_entity(root(a));
    show_toast(a, sw.toaster, std::string(kSaveApiKeyFailedText));
  });
  w.redraw();
  EXPECT_TRUE(w.shows_text(std::string(kSaveApiKeyFailedText)));
}

// The window's failures are kit toasts, as the chat window's are, and stay until closed.
TEST_F(SettingsWindowViews, AFailureToastIsAKitToastOfTheWindowThatStays) {
  open_tab("AI Providers");
  // Counts the toasts held by the kit entity. Text on screen alone would not show that the kit is
  // what draws it.
  auto kit_toasts = [&] {
    return w.app.t.update([&](zazi::App& a) {
      const SettingsWindow& sw = a.read_entity(root(a));
      return a.read_entity(a.read_entity(sw.toaster).kit).toast_entities.size();
    });
  };
  EXPECT_EQ(kit_toasts(), 0u);
  w.app.t.update([&](zazi::App& a) { show_toast(a, a.read_entity(root(a)).toaster, std::string(kInvalidApiBaseText)); });
  w.redraw();
  EXPECT_EQ(kit_toasts(), 1u);
  EXPECT_TRUE(w.shows_text(std::string(kInvalidApiBaseText)));
  // Long enough for a short timeout to have removed the toast; both the text and the kit's count
  // are then checked again.
  w.settle(std::chrono::milliseconds(4000));
  w.redraw();
  EXPECT_TRUE(w.shows_text(std::string(kInvalidApiBaseText))) << "no timeout";
  EXPECT_EQ(kit_toasts(), 1u);
}

// Goes through the three causes of a change in the rows: no filter, a filter matching nothing, and
// a change to the list itself.
TEST_F(SettingsWindowViews, ThePromptTableFollowsTheListAndTheSearch) {
  open_tab("Prompts");
  EXPECT_EQ(row_names(), builtin_names());
  EXPECT_TRUE(w.shown("EditPrompt"));
  EXPECT_TRUE(w.shown("DeletePrompt"));
  // No built-in name matches this, so the table must become empty and its row buttons must go with
  // the rows.
  search("zzzz");
  EXPECT_EQ(table_rows(), 0u);
  EXPECT_FALSE(w.shown("EditPrompt")) << "an empty table";
  search("");
  EXPECT_EQ(row_names(), builtin_names());
  // A prompt added to the list shows at once.
  w.app.t.update([&](zazi::App& a) {
    // The list is changed directly, with no press in the window, so the new row can only come from
    // the section following the list.
    const zazi::VecEntity<Prompt> list = w.state->read(a).prompt_vec_entity;
    list.insert_first(a, a.new_entity<Prompt>([](auto&) { return Prompt{999, xstd::SharedString("Zebra"), xstd::SharedString("z")}; }));
    list.entity().update(a, [](auto&, auto& cx) { cx.notify(); });
  });
  w.redraw();
  // Stops here on an empty table, because taking element 0 of an empty vector is undefined.
  ASSERT_FALSE(row_names().empty());
  EXPECT_EQ(row_names()[0], "Zebra");
}

// At the window's default size every column, the actions last, lies inside the grid and clear of
// its vertical scrollbar.
TEST_F(SettingsWindowViews, AtTheDefaultSizeThePromptTableFitsBesideItsScrollbar) {
  open_tab("Prompts");
  const auto grid = w.all_bounds("DataGrid");
  ASSERT_EQ(grid.size(), 1u);
  // The limit is the grid's right edge less 1 px and the scrollbar's thickness; a column may touch
  // it but not pass it.
  const float inner_right = grid[0].origin.x.value + grid[0].size.width.value - 1.0f - zazi::kScrollbarThickness.value;
  for (const char* column : {"Head:name", "Head:content", "Head:actions"}) {
    const auto head = w.all_bounds(column);
    ASSERT_EQ(head.size(), 1u) << column;
    EXPECT_LE(head[0].origin.x.value + head[0].size.width.value, inner_right) << column;
  }
  for (const auto& button : w.all_bounds("DeletePrompt")) {
    EXPECT_LE(button.origin.x.value + button.size.width.value, inner_right);
  }
}

// The start-up's word keys in a field (the prompts' search field): ctrl-left and ctrl-right move by
// word, with shift they select as far.
TEST_F(SettingsWindowViews, CtrlArrowsMoveAndSelectByWordInAField) {
  // The bindings must be in place before the first key is pressed, or the ctrl-arrow steps would
  // not find them.
  w.app.t.update([](zazi::App& a) { zazi::bind_keys(a, word_key_bindings()); });
  open_tab("Prompts");
  const auto button = w.all_bounds("NewPrompt");
  ASSERT_FALSE(button.empty());
  // Lands in the search field, which lies to the right of the button, and gives it the focus for
  // typing.
  w.click({button[0].origin.x.value + button[0].size.width.value + 80, button[0].origin.y.value + 10});
  auto text = [&] {
    return w.app.t.update([&](zazi::App& a) {
      const SettingsWindow& sw = a.read_entity(root(a));
      return a.read_entity(a.read_entity(sw.content).prompts_section).search_text_field->access.text(a);
    });
  };
  w.type("alpha beta gamma");
  ASSERT_EQ(text(), "alpha beta gamma");
  // Each step goes on from the text and caret the last one left. With the caret after Z in "alpha
  // beta Z", two ctrl-left reach the start of "beta", ctrl-shift-right selects that word without
  // the space after it, and W replaces it: "alpha W Z".
  struct Step {
    const char* keys;
    const char* typed;
    const char* text;
  } steps[] = {
      {"ctrl-left", "X", "alpha beta Xgamma"},
      {"ctrl-right", "Y", "alpha beta XgammaY"},
      {"ctrl-shift-left", "Z", "alpha beta Z"},
      {"ctrl-left ctrl-left ctrl-shift-right", "W", "alpha W Z"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.keys);
    std::string_view keys = step.keys;
    // Presses the space-separated keys one by one. For the last key find gives npos, so substr
    // takes the rest and keys becomes empty, which ends the loop.
    while (!keys.empty()) {
      const std::size_t space = keys.find(' ');
      w.key(keys.substr(0, space));
      keys = space == std::string_view::npos ? std::string_view() : keys.substr(space + 1);
    }
    w.type(step.typed);
    EXPECT_EQ(text(), step.text);
  }
}

// Smart case: a search in lower case ignores case, while one with an upper-case letter respects
// it. So "linux" finds "Linux Terminal" and "LINUX" finds nothing.
TEST_F(SettingsWindowViews, TypingInTheSearchFieldNarrowsTheTableByNameWithSmartCase) {
  open_tab("Prompts");
  const std::vector<std::string> all = row_names();
  w.click(w.centre_of("Prompts section"));  // nothing focused
  const auto search = w.all_bounds("NewPrompt");
  ASSERT_FALSE(search.empty());
  // The search field fills the toolbar right of the NewPrompt button.
  w.click({search[0].origin.x.value + search[0].size.width.value + 80, search[0].origin.y.value + 10});
  w.type("linux");
  std::vector<std::string> names = row_names();
  ASSERT_FALSE(names.empty());
  for (const std::string& n : names) {
    std::string lower;
    // The cast is needed because tolower is undefined for negative values, which a plain char can
    // hold for non-ASCII bytes.
    for (char c : n) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    // A loose check that each name left has an l in either case; the stricter ones are the lower
    // count and the first name below.
    EXPECT_NE(lower.find('l'), std::string::npos) << n;
  }
  EXPECT_LT(names.size(), all.size());
  EXPECT_EQ(names[0], "Linux Terminal");
  // Five presses for the five letters of "linux". The field keeps the focus, so "LINUX" can be
  // typed straight after.
  w.key("backspace");
  w.key("backspace");
  w.key("backspace");
  w.key("backspace");
  w.key("backspace");
  EXPECT_EQ(row_names(), all) << "cleared: every prompt in list order";
  w.type("LINUX");
  EXPECT_TRUE(row_names().empty()) << "an upper-case letter makes the match case-sensitive";
}

// Compares two places at each stage: the key held by the provider in AppState and the text in the
// field. After a save they must differ, as the field shows a fixed sentence instead of the key.
TEST_F(SettingsWindowViews, ASavedKeyLocksTheFieldUntilReset) {
  open_tab("AI Providers");
  w.click("OpenAI");  // nothing focused
  const auto saves = w.all_bounds("Save");
  ASSERT_FALSE(saves.empty());
  // OpenAI's key field sits right above its Save button.
  w.click({saves[0].origin.x.value - 100, saves[0].origin.y.value - 24});
  w.type("sk-abc");
  w.click("Save");
  w.run_store();
  const auto key = [&] {
    return w.app.t.with_app([&](zazi::App& a) -> std::optional<std::string> {
      // Copies the key out into a std::string, so the result does not depend on the app's state
      // after the call.
      auto k = ai::provider_api_key(w.state->read(a).open_ai_provider.read(a));
      return k ? std::optional(k->str()) : std::nullopt;
    });
  };
  const auto field_text = [&] {
    return w.app.t.update([&](zazi::App& a) {
      const SettingsWindow& sw = a.read_entity(root(a));
      const AIProvidersSection& s = a.read_entity(a.read_entity(sw.content).ai_providers_section);
      // Index 0 is OpenAI, the first provider in the section.
      return s.subsections[0].api_key_field->access.text(a);
    });
  };
  EXPECT_EQ(key(), "sk-abc");
  EXPECT_EQ(field_text(), kApiKeyStoredText) << "the key never shows";
  // Saving again writes nothing: the field holds the sentence.
  w.click("Save");
  w.run_store();
  EXPECT_EQ(key(), "sk-abc");
  w.click("Rest");
  w.run_store();
  EXPECT_EQ(key(), std::nullopt);
  EXPECT_EQ(field_text(), "") << "empty and editable again";
}

// A typed key is laid out as one "*" per byte, and neither copy nor cut reach the clipboard; the
// placeholder and the stored-key sentence are no secrets and are laid out as they are.
TEST_F(SettingsWindowViews, ATypedKeyIsMaskedAndCannotBeCopied) {
  open_tab("AI Providers");
  w.click("OpenAI");
  // What OpenAI's key field laid out at the last frame.
  const auto laid_out = [&] {
    return w.app.t.update([&](zazi::App& a) {
      const SettingsWindow& sw = a.read_entity(root(a));
      const AIProvidersSection& s = a.read_entity(a.read_entity(sw.content).ai_providers_section);
      // The subsection holds the field as a general view, so it is cast back to TextField to reach
      // the text of its last layout.
      auto field = zazi::AnyEntity(s.subsections[0].api_key_field->view.entity()).downcast<tovana_ui::TextField>();
      const auto state = tovana_ui::kit_text_field_state(field->read(a));
      // Before the first layout there is no layout key; the stand-by text makes such a failure
      // plain to read.
      return state->layout_key ? state->layout_key->shown.str() : std::string("<not laid out>");
    });
  };
  const auto saves = w.all_bounds("Save");
  ASSERT_FALSE(saves.empty());
  EXPECT_EQ(laid_out(), kApiKeyPlaceholder);
  w.click({saves[0].origin.x.value - 100, saves[0].origin.y.value - 24});
  w.type("sk-secret");
  // "sk-secret" has nine bytes, hence nine stars.
  EXPECT_EQ(laid_out(), "*********");
  // A known text is put on the clipboard first, so a copy or cut that did write would show up as a
  // change.
  w.app.t.platform().write_to_clipboard(zazi::ClipboardItem::from_string("before"));
  for (const char* k : {"ctrl-c", "ctrl-x"}) {
    // Everything is selected before each key. With no selection, copy and cut would have nothing
    // to take and the check would prove nothing.
    w.key("ctrl-a");
    w.key(k);
    auto item = w.app.t.platform().read_from_clipboard();
    ASSERT_TRUE(item && item->text());
    EXPECT_EQ(*item->text(), "before") << k;
  }
  EXPECT_EQ(laid_out(), "*********") << "cut left the text";
  w.click("Save");
  w.run_store();
  EXPECT_EQ(laid_out(), kApiKeyStoredText);
  w.click("Rest");
  w.run_store();
  EXPECT_EQ(laid_out(), kApiKeyPlaceholder) << "empty again: the placeholder shows";
}

// Three rounds with the drawer: left without saving, created with empty inputs, and created with
// typed texts. The stored names are compared with the count taken at the start.
TEST_F(SettingsWindowViews, NewPromptDrawerCreatesOnCreateAndNothingOnCancelOrEscape) {
  open_tab("Prompts");
  const std::size_t before = w.prompt_names().size();
  w.click("NewPrompt");
  w.settle();
  ASSERT_EQ(w.layers(), 1u);
  EXPECT_TRUE(w.shows_text("Prompt"));
  w.click("Cancel");
  w.settle();
  EXPECT_EQ(w.layers(), 0u);
  w.click("NewPrompt");
  w.settle();
  ASSERT_EQ(w.layers(), 1u);
  w.key("escape");
  w.settle();
  EXPECT_EQ(w.layers(), 0u);
  // Checked once for both ways out, Cancel and Escape; neither may have added a prompt.
  EXPECT_EQ(w.prompt_names().size(), before);
  w.click("NewPrompt");
  w.settle();
  w.click("Create");
  w.settle();
  // Looked at before run_store, so the closing is shown not to wait for the prompt to be stored.
  EXPECT_EQ(w.layers(), 0u) << "the drawer closes at once";
  w.run_store();
  ASSERT_EQ(w.prompt_names().size(), before + 1);
  EXPECT_EQ(w.prompt_names()[0], "") << "empty inputs are stored as they are, first in the list";
  // Typed texts: the name field gets the focus on a click, then the content area.
  w.click("NewPrompt");
  w.settle();
  const auto create = w.all_bounds("Create");
  ASSERT_FALSE(create.empty());
  // The drawer's fields are found by their distance from the Create button's top left corner, so a
  // change to the drawer's heights means new offsets here.
  const float x = create[0].origin.x.value - 100;
  const float y = create[0].origin.y.value;
  w.click({x, y - 80});  // the content area
  w.type("Say hi");
  w.click({x, y - 190});  // the name field
  w.type("Greeter");
  w.click("Create");
  w.settle();
  w.run_store();
  // Two more than at the start: the empty prompt from the last round and this one.
  ASSERT_EQ(w.prompt_names().size(), before + 2);
  EXPECT_EQ(w.prompt_names()[0], "Greeter");
  // No search is active, so the table shows the list's order and its first row must be the new
  // prompt.
  EXPECT_EQ(row_names()[0], "Greeter") << "the table follows";
}

// Goes through every way out of the edit drawer and the delete dialog. Only Save and Delete may
// lead to a write, and only Delete may change the number of prompts.
TEST_F(SettingsWindowViews, EditDrawerSavesAndDeleteDialogDeletesOnlyOnDelete) {
  open_tab("Prompts");
  const std::vector<std::string> names = w.prompt_names();
  ASSERT_FALSE(names.empty());
  // The second pass also shows that the drawer opens again after being cancelled.
  for (const char* close : {"Cancel", "escape"}) {
    w.click("EditPrompt");
    w.settle();
    ASSERT_EQ(w.layers(), 1u);
    // Compared as a string_view, since == between two const char* would compare addresses.
    if (std::string_view(close) == "escape") {
      w.key("escape");
    } else {
      w.click(close);
    }
    w.settle();
    EXPECT_EQ(w.layers(), 0u) << close;
  }
  w.click("EditPrompt");
  w.settle();
  ASSERT_EQ(w.layers(), 1u);
  w.click("Save");
  w.settle();
  EXPECT_EQ(w.layers(), 0u);
  w.run_store();
  EXPECT_EQ(w.prompt_names().size(), names.size()) << "saved in place";

  w.click("DeletePrompt");
  w.settle();
  ASSERT_EQ(w.layers(), 1u);
  EXPECT_TRUE(w.shows_text("Delete prompt"));
  EXPECT_TRUE(w.shows_text("Are you sure you want to delete the prompt?"));
  w.click("Cancel");
  w.settle();
  EXPECT_EQ(w.layers(), 0u);
  w.click("DeletePrompt");
  w.settle();
  w.key("escape");
  w.settle();
  EXPECT_EQ(w.layers(), 0u);
  // Lets pending store work finish before counting, so a deletion wrongly started by Cancel or
  // Escape would be seen.
  w.run_store();
  EXPECT_EQ(w.prompt_names().size(), names.size()) << "Cancel and Escape delete nothing";
  w.click("DeletePrompt");
  w.settle();
  w.click("Delete");
  w.settle();
  EXPECT_EQ(w.layers(), 0u);
  w.run_store();
  EXPECT_EQ(w.prompt_names().size(), names.size() - 1);
}

}  // namespace
}  // namespace tovana_ai_chat::settings

namespace tovana_ai_chat::settings {
namespace {

// Does not use the fixture, because the stored theme mode is given when the test window is
// constructed and each of the two modes needs a window of its own.
TEST(SettingsWindowAppearance, ADesktopChangeRedrawsTheWindowAndUnderSystemChangesTheTheme) {
  for (tovana_ui::AppThemeMode stored : {tovana_ui::AppThemeMode::System, tovana_ui::AppThemeMode::Light}) {
    SCOPED_TRACE(std::string(zizurez::display_name(stored)));
    testing::SettingsWindowTest w(stored);
    w.open();
    // The pixel is copied into an Rgb value because p points into the image, which is released
    // when the lambda returns.
    const zazi::test::Rgb before = [&] {
      auto image = w.control().read_frame();
      const std::uint8_t* p = image->pixel(100, 300);  // the sidebar
      return zazi::test::Rgb{p[0], p[1], p[2]};
    }();
    // Taken just before the change, so any higher count afterwards comes from a frame the change
    // caused.
    const std::size_t frames = w.control().presented_frames;
    w.control().simulate_appearance(zazi::WindowAppearance::Dark);
    w.frame();
    EXPECT_GT(w.control().presented_frames, frames) << "redrawn";
    // The mode in effect, not the stored setting: under System it follows the desktop, under Light
    // it must not.
    const tovana_ui::ThemeMode mode = w.app.t.with_app([&](zazi::App& a) { return w.themes.theme_state.read(a).theme_mode; });
    auto image = w.control().read_frame();
    const std::uint8_t* p = image->pixel(100, 300);
    const zazi::test::Rgb after{p[0], p[1], p[2]};
    if (stored == tovana_ui::AppThemeMode::System) {
      EXPECT_EQ(mode, tovana_ui::ThemeMode::Dark);
      // The sum of the three channels serves as brightness, so the check does not depend on the
      // exact gray of either theme.
      EXPECT_LT(after.r + after.g + after.b, before.r + before.g + before.b) << "the sidebar went dark";
    } else {
      EXPECT_EQ(mode, tovana_ui::ThemeMode::Light) << "an explicit setting stays";
      // The window was redrawn here as well, but with the same colours: following the desktop
      // redraws without changing an explicit theme.
      EXPECT_TRUE(zazi::test::near(after, before));
    }
  }
}

}  // namespace
}  // namespace tovana_ai_chat::settings
