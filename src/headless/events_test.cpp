// The text input's events heard again from the view that wraps it, in order, for as long as the
// subscription and both entities live.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "headless/events.h"
#include "zazi/app/test_app.h"

namespace events_test {
// Empty types are enough, because forwarding works on entities and event types and reads no state.
// They sit in a named namespace so that the XSTD_TYPE_NAME lines, at global scope, can spell them
// out.
struct Input {};
struct Field {};
}  // namespace events_test
XSTD_TYPE_NAME(events_test::Input, "events_test::Input");
XSTD_TYPE_NAME(events_test::Field, "events_test::Field");

namespace headless {
namespace {

using events_test::Field;
using events_test::Input;

// Whatever is neither Change nor Focus is reported as Blur, which is exact only while the variant
// has these three alternatives.
std::string describe(const TextInputEvent& e) {
  if (const auto* change = std::get_if<TextInputEvent::Change>(&e.kind)) return "Change(" + std::string(change->text.view()) + ")";
  return std::holds_alternative<TextInputEvent::Focus>(e.kind) ? "Focus" : "Blur";
}

TEST(TextInputEvents, AWrappingViewEmitsItsInputsEventsAgainInOrder) {
  zazi::TestApp t;
  auto [input, field] = t.update([](zazi::App& app) {
    return std::pair(app.new_entity<Input>([](auto&) { return Input{}; }), app.new_entity<Field>([](auto&) { return Field{}; }));
  });
  std::vector<std::string> heard;
  // Both subscriptions are kept in variables because dropping one ends it, as the last part of
  // this test shows for `forwarding`.
  auto forwarding = t.update([&](zazi::App& app) { return subscribe_text_input_events(app, input, field); });
  auto listening = t.update([&](zazi::App& app) {
    return app.subscribe(field, [&](const TextInputEvent& e, zazi::App&) { heard.push_back(describe(e)); });
  });
  // All five events are emitted in one update and heard only after it, so `heard` is checked once
  // the update has returned; its order shows that queueing keeps the emit order.
  t.update([&](zazi::App& app) {
    app.emit(input.entity_id(), TextInputEvent{TextInputEvent::Focus{}});
    app.emit(input.entity_id(), TextInputEvent{TextInputEvent::Change{xstd::SharedString("a")}});
    app.emit(input.entity_id(), TextInputEvent{TextInputEvent::Change{xstd::SharedString("ab")}});
    app.emit(input.entity_id(), TextInputEvent{TextInputEvent::Blur{}});
    app.emit(input.entity_id(), SliderEvent{3});  // another type goes nowhere
  });
  EXPECT_THAT(heard, ::testing::ElementsAre("Focus", "Change(a)", "Change(ab)", "Blur"));
  // Assigning an empty subscription drops the old one. `listening` is still alive, so a count that
  // stays at 4 is due to the forwarding alone.
  forwarding = zazi::Subscription();
  t.update([&](zazi::App& app) { app.emit(input.entity_id(), TextInputEvent{TextInputEvent::Blur{}}); });
  EXPECT_EQ(heard.size(), 4u) << "a dropped subscription forwards nothing";
}

TEST(TextInputEvents, TheForwardingDoesNotKeepTheWrappingViewAlive) {
  zazi::TestApp t;
  auto input = t.update([](zazi::App& app) { return app.new_entity<Input>([](auto&) { return Input{}; }); });
  std::optional<zazi::Entity<Field>> field =
      t.update([](zazi::App& app) { return app.new_entity<Field>([](auto&) { return Field{}; }); });
  zazi::WeakEntity<Field> weak = field->downgrade();
  // `forwarding` stays in scope past the upgrade check; if it held the view strongly, the weak
  // handle would still upgrade there.
  auto forwarding = t.update([&](zazi::App& app) { return subscribe_text_input_events(app, input, *field); });
  field.reset();
  // The handle was dropped outside any update, so an empty one runs to let the app finish its
  // release work before the check.
  t.update([](zazi::App&) {});
  EXPECT_FALSE(weak.upgrade()) << "the view goes with its last handle, its subscription notwithstanding";
}

}  // namespace
}  // namespace headless
