/*
 * Exercises key bindings from their text form to their use in an app: loading and copying a
 * binding, storing and ranking bindings in a keymap, and binding keys on a live App. Lookup tests
 * run on a table. Each row lists bindings as plain values, keymap_of builds a Keymap from them in
 * list order, and lookup flattens the answer into one string that can be compared whole. List
 * order carries meaning throughout, because among equals a later binding ranks above an earlier
 * one.
 */
#include "zazi/input/keymap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "zazi/app/app.h"
#include "zazi/platform/test/test_platform.h"

namespace keymap_test {
// The actions hold no data and are told apart by type and by registered name. They sit in a named
// namespace so that the registrations at global scope can spell them, and those registered names
// are the strings the lookup tables expect.
struct A : zazi::ActionBase<A> {};
struct B : zazi::ActionBase<B> {};
struct C : zazi::ActionBase<C> {};
struct D : zazi::ActionBase<D> {};
}  // namespace keymap_test
ZAZI_REGISTER_ACTION(keymap_test::A, "keymap_test::A");
ZAZI_REGISTER_ACTION(keymap_test::B, "keymap_test::B");
ZAZI_REGISTER_ACTION(keymap_test::C, "keymap_test::C");
ZAZI_REGISTER_ACTION(keymap_test::D, "keymap_test::D");

namespace zazi {
namespace {

using keymap_test::A;
using keymap_test::B;
using keymap_test::C;
using keymap_test::D;

// Splits at single spaces, so two spaces in a row give an empty piece. For "k c" the first round
// takes "k" and moves start to 2, the second finds no space, takes "c" and sets start to 4, past
// the size of 3, which ends the loop. An empty text still gives one piece because the loop
// condition is <= and not <.
std::vector<Keystroke> typed(std::string_view text) {
  std::vector<Keystroke> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t space = text.find(' ', start);
    if (space == std::string_view::npos) space = text.size();
    // The parse result is dereferenced without a check, so an input in a test table must hold only
    // pieces that parse.
    out.push_back(*keystroke_parse(text.substr(start, space - start)));
    start = space + 1;
  }
  return out;
}

// Keeps the order of the texts: the first is the outermost context and the last the deepest, which
// is what the depth cases below count on.
std::vector<KeyContext> contexts(std::initializer_list<std::string_view> texts) {
  std::vector<KeyContext> s;
  for (auto t : texts) s.push_back(key_context_parse(t));
  return s;
}

// The names of the selected actions, best first, and "pending" when a longer binding waits.
std::string lookup(const Keymap& keymap, std::string_view input, const std::vector<KeyContext>& stack) {
  std::vector<Keystroke> keys = typed(input);
  BindingsForInput r = keymap.bindings_for_input(keys, stack);
  std::string out;
  for (const KeyBinding& b : r.bindings) {
    if (!out.empty()) out += ' ';
    out += b.action().name();
  }
  // The separating space is added only after a name, so a wait with no complete binding reads
  // exactly "pending", and an empty string means neither a match nor a wait.
  if (r.pending) out += out.empty() ? "pending" : " pending";
  return out;
}

// The action is a number because an initializer_list gives only const access to its elements, so
// an owning action pointer could not be moved out of it.
struct Binding {
  std::string_view keys;
  int action;  // 0 NoAction, 1 A, 2 B, 3 C, 4 D
  // Without a value the binding gets no predicate and applies in every context, the empty stack
  // included.
  std::optional<std::string_view> context;
};

// Adds the whole list as one batch, so a binding's position in the list is its index in the keymap
// and decides which of two equals is the newer.
Keymap keymap_of(std::initializer_list<Binding> list) {
  std::vector<KeyBinding> bindings;
  for (const Binding& b : list) {
    std::unique_ptr<Action> action;
    switch (b.action) {
      case 0:
        action = std::make_unique<NoAction>();
        break;
      case 1:
        action = std::make_unique<A>();
        break;
      case 2:
        action = std::make_unique<B>();
        break;
      case 3:
        action = std::make_unique<C>();
        break;
      // Stands for 4, but any number outside 0 to 3 ends up here too.
      default:
        action = std::make_unique<D>();
    }
    bindings.push_back(key_binding_new(b.keys, std::move(action), b.context));
  }
  Keymap keymap;
  keymap.add_bindings(std::move(bindings));
  return keymap;
}

TEST(KeyBindingLoad, SplitsAtWhitespaceAndParsesEachPiece) {
  // The text mixes spaces, a tab, a newline and the non-ASCII space U+2003. A run of them counts
  // as one separator, and those at the ends add no empty keystrokes, so two pieces remain.
  auto b = key_binding_load("  ctrl-k\u2003\tctrl-c \n", std::make_unique<A>(), nullptr, false, std::nullopt,
                            identity_keyboard_mapper());
  ASSERT_TRUE(b.has_value());
  ASSERT_EQ(b->keystrokes().size(), 2u);
  EXPECT_EQ(b->keystrokes()[0].keystroke, *keystroke_parse("ctrl-k"));
  EXPECT_EQ(b->keystrokes()[1].keystroke, *keystroke_parse("ctrl-c"));
  // The identity mapper shows a keystroke as parsed.
  EXPECT_EQ(b->keystrokes()[1].display_key, "c");
  EXPECT_EQ(b->keystrokes()[1].display_modifiers, b->keystrokes()[1].keystroke.modifiers);
  EXPECT_FALSE(b->meta().has_value());

  // Nothing but whitespace is a successful load with no keystrokes, not an error. The lookup table
  // shows that such a binding never matches.
  auto none = key_binding_load(" \t ", std::make_unique<A>(), nullptr, false, std::nullopt, identity_keyboard_mapper());
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->keystrokes().empty());

  // The error carries only the piece that failed, not the whole binding text: "ctrl-k" parses,
  // then "a-b" fails because "a" is not a modifier word.
  auto bad = key_binding_load("ctrl-k a-b c", std::make_unique<A>(), nullptr, false, std::nullopt,
                              identity_keyboard_mapper());
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().keystroke, "a-b");
}

// Unlike key_binding_load, key_binding_new returns no error to test, so bad text ends the process.
// The second case has a valid keystroke and fails on its context, which lacks an operand after
// "&&". The braces are escaped because the expected message is a regular expression.
TEST(KeyBindingNew, UnparsableTextsStopTheProgram) {
  EXPECT_DEATH(key_binding_new("a-b", A{}), "InvalidKeystrokeError \\{ keystroke: \"a-b\" \\}");
  EXPECT_DEATH(key_binding_new("a", A{}, "a &&"), "unexpected end");
}

// Each copy owns its own action, so the addresses differ while the type stays the same. The
// predicate is compared by pointer, which shows that both bindings refer to one object.
TEST(KeyBinding, ACopyBoxesANewActionAndSharesThePredicate) {
  KeyBinding b = key_binding_new("ctrl-a", A{}, "TextInput");
  KeyBinding copy = b;
  EXPECT_NE(&copy.action(), &b.action());
  EXPECT_EQ(copy.action().type(), type_id<A>());
  EXPECT_EQ(copy.predicate().get(), b.predicate().get());
  EXPECT_EQ(copy.keystrokes(), b.keystrokes());
}

TEST(Keymap, StoresEveryBindingWithItsIndexByActionAndCountsAdds) {
  Keymap keymap;
  EXPECT_EQ(keymap.version(), 0u);
  keymap.add_bindings({});
  // The version counts calls to add_bindings, not bindings, so even an empty batch raises it. The
  // three calls in this test end at version 3 with five bindings stored.
  EXPECT_EQ(keymap.version(), 1u);
  EXPECT_TRUE(keymap.bindings().empty());
  std::vector<KeyBinding> batch;
  batch.push_back(key_binding_new("cmd-c", A{}, "TextInput"));
  batch.push_back(key_binding_new("ctrl-c", A{}, "TextInput"));
  batch.push_back(key_binding_new("ctrl-c", A{}, "TextInput"));  // duplicates are both kept
  batch.push_back(key_binding_new("backspace", B{}));
  keymap.add_bindings(std::move(batch));
  std::vector<KeyBinding> more;
  more.push_back(key_binding_new("ctrl-backspace", A{}));
  keymap.add_bindings(std::move(more));
  EXPECT_EQ(keymap.version(), 3u);
  EXPECT_EQ(keymap.bindings().size(), 5u);
  auto a = keymap.binding_indices_for_action(type_id<A>());
  // Indices run on across batches: the first batch fills 0 to 3, with B at 3, and the binding of
  // the second batch gets 4. They come back in ascending order.
  EXPECT_EQ(std::vector<std::size_t>(a.begin(), a.end()), (std::vector<std::size_t>{0, 1, 2, 4}));
  auto b = keymap.binding_indices_for_action(type_id<B>());
  EXPECT_EQ(std::vector<std::size_t>(b.begin(), b.end()), (std::vector<std::size_t>{3}));
  EXPECT_TRUE(keymap.binding_indices_for_action(type_id<C>()).empty());
}

// The lists refer to arrays that live as long as the table they are written in, so a case must not
// be copied out to outlive it.
struct LookupCase {
  std::string_view name;
  std::initializer_list<Binding> bindings;
  std::string_view input;
  std::initializer_list<std::string_view> stack;
  std::string_view expected;
};

// Bindings rank by the deepest context in which their predicate holds, then by age, newest first.
// In the stack A, X, B a predicate "B" holds at depth 3 and "A" at depth 1, so B's binding comes
// first whichever was added earlier. A binding without a predicate ranks at the full depth of the
// stack. A NoAction at the top of the ranking leaves nothing selected, while one further down
// leaves the bindings above it in place.
TEST(KeymapLookup, Precedence) {
  // The rows on pending depend on age as well. With "k" and then "k c" bound, typing "k" selects
  // the first and waits for the second; in the reverse order the newer "k" is complete and nothing
  // waits. A NoAction on "k c" cancels only an older binding of the same sequence, so "k d" keeps
  // waiting.
  const LookupCase cases[] = {
      {"empty stack: only context-free bindings", {{"k", 1, "A"}, {"k", 2, std::nullopt}}, "k", {}, "keymap_test::B"},
      {"nothing matches", {{"k", 1, std::nullopt}}, "j", {"A"}, ""},
      {"deeper context first", {{"k", 1, "A"}, {"k", 2, "B"}}, "k", {"A", "X", "B"}, "keymap_test::B keymap_test::A"},
      {"deeper context first even when older", {{"k", 2, "B"}, {"k", 1, "A"}}, "k", {"A", "X", "B"},
       "keymap_test::B keymap_test::A"},
      {"equal depth: later first", {{"k", 1, "A"}, {"k", 2, "A"}}, "k", {"A"}, "keymap_test::B keymap_test::A"},
      {"no predicate ranks at the full depth", {{"k", 2, std::nullopt}, {"k", 1, "A"}}, "k", {"A", "X", "Y"},
       "keymap_test::B keymap_test::A"},
      {"no predicate ties with the deepest context, later wins", {{"k", 2, std::nullopt}, {"k", 1, "Y"}}, "k",
       {"A", "X", "Y"}, "keymap_test::A keymap_test::B"},
      {"a predicate that holds nowhere is skipped", {{"k", 1, "Q"}}, "k", {"A"}, ""},
      {"NoAction ranked first hides all", {{"k", 1, std::nullopt}, {"k", 0, "A"}}, "k", {"A"}, ""},
      {"NoAction ranked second keeps the first", {{"k", 0, "A"}, {"k", 1, "B"}}, "k", {"A", "B"}, "keymap_test::A"},
      {"NoAction above a deeper binding hides nothing", {{"k", 1, "B"}, {"k", 0, "A"}}, "k", {"A", "B"},
       "keymap_test::A"},
      {"modifiers must match", {{"ctrl-k", 1, std::nullopt}}, "k", {}, ""},
      {"pending: newer two-keystroke binding", {{"k", 1, std::nullopt}, {"k c", 2, std::nullopt}}, "k", {},
       "keymap_test::A pending"},
      {"older two-keystroke binding does not make pending", {{"k c", 2, std::nullopt}, {"k", 1, std::nullopt}}, "k",
       {}, "keymap_test::A"},
      {"pending without a complete binding", {{"k c", 2, std::nullopt}}, "k", {}, "pending"},
      {"a newer NoAction sequence cancels the pending one", {{"k c", 2, std::nullopt}, {"k c", 0, std::nullopt}}, "k",
       {}, ""},
      {"another sequence stays pending", {{"k c", 2, std::nullopt}, {"k d", 3, std::nullopt}, {"k c", 0, std::nullopt}},
       "k", {}, "pending"},
      {"an older NoAction sequence cancels nothing", {{"k c", 0, std::nullopt}, {"k c", 2, std::nullopt}}, "k", {},
       "pending"},
      {"a pending binding in another context", {{"k c", 2, "Q"}}, "k", {"A"}, ""},
      {"mismatch on an earlier keystroke is neither", {{"j k c", 2, std::nullopt}}, "k c", {}, ""},
      {"two keystrokes complete", {{"k", 1, std::nullopt}, {"k c", 2, std::nullopt}}, "k c", {}, "keymap_test::B"},
      {"a longer input than every binding", {{"k", 1, std::nullopt}}, "k k", {}, ""},
      {"an empty binding never matches", {{"", 1, std::nullopt}}, "k", {}, ""},
      {"a produced character matches its binding", {{"!", 1, std::nullopt}}, "shift-1->!", {}, "keymap_test::A"},
  };
  for (const LookupCase& c : cases) {
    Keymap keymap = keymap_of(c.bindings);
    EXPECT_EQ(lookup(keymap, c.input, contexts(c.stack)), c.expected) << c.name;
  }
}

// Newest first, the ranking is C, NoAction with meta 0, B, NoAction with meta 3, A. Meta 0 acts
// like a plain NoAction and cuts off everything after it, so only C is left. In the second keymap
// the sole NoAction has meta 3 and is passed over, so both B and A are selected.
TEST(KeymapLookup, ANoActionWithAMetaIndexIsSkippedNotFinal) {
  std::vector<KeyBinding> bindings;
  bindings.push_back(key_binding_new("k", A{}));
  bindings.push_back(key_binding_new("k", NoAction{}).set_meta(3));
  bindings.push_back(key_binding_new("k", B{}));
  bindings.push_back(key_binding_new("k", NoAction{}).set_meta(0));
  bindings.push_back(key_binding_new("k", C{}));
  Keymap keymap;
  keymap.add_bindings(std::move(bindings));
  EXPECT_EQ(lookup(keymap, "k", {}), "keymap_test::C");
  Keymap without_zero;
  std::vector<KeyBinding> b2;
  b2.push_back(key_binding_new("k", A{}));
  b2.push_back(key_binding_new("k", NoAction{}).set_meta(3));
  b2.push_back(key_binding_new("k", B{}));
  without_zero.add_bindings(std::move(b2));
  EXPECT_EQ(lookup(without_zero, "k", {}), "keymap_test::B keymap_test::A");
}

TEST(BindKeys, AddsToTheAppsKeymapAndRedrawsEveryWindow) {
  auto cell = App::create(std::make_shared<TestPlatform>());
  auto app = cell->borrow_mut();
  // Asking the app twice must give the same object, otherwise bindings added through one call
  // would be missing from the next.
  const SharedKeymap& keymap = app_keymap(*app);
  EXPECT_EQ(&app_keymap(*app), &keymap);
  // Taken before the bindings are added, so that the check below measures only what focus_tab_init
  // queues, whatever App::create left pending.
  std::size_t effects = app->pending_effect_count();
  focus_tab_init(*app);
  EXPECT_EQ(app->pending_effect_count(), effects + 1);  // the refresh of all windows
  auto k = keymap->borrow();
  ASSERT_EQ(k->bindings().size(), 2u);
  // Version 1 with two bindings means that both arrived in a single batch.
  EXPECT_EQ(k->version(), 1u);
  EXPECT_EQ(k->bindings()[0].action().name(), "focus_tab::Tab");
  EXPECT_EQ(k->bindings()[1].action().name(), "focus_tab::ShiftTab");
  EXPECT_EQ(k->bindings()[1].keystrokes()[0].keystroke, *keystroke_parse("shift-tab"));
  EXPECT_FALSE(k->bindings()[1].predicate());
  // The actions are registered under their names.
  EXPECT_TRUE(app->action_manager()->build_action("no_action::NoAction").has_value());
  EXPECT_TRUE(app->action_manager()->build_action("focus_tab::ShiftTab").has_value());
}

TEST(BindKeys, AddingWhileTheKeymapIsBorrowedIsFatal) {
  auto cell = App::create(std::make_shared<TestPlatform>());
  auto app = cell->borrow_mut();
  // This read borrow lasts until the end of the test. bind_keys needs to change the keymap and so
  // cannot go ahead, even with an empty list of bindings.
  auto reading = app_keymap(*app)->borrow();
  EXPECT_DEATH(bind_keys(*app, {}), "already borrowed");
}

}  // namespace
}  // namespace zazi
