// The framework's in-window prompt: its painted texts, its frames, and where the keyboard goes
// while it is shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zazi/input/keystroke.h"
#include "zazi/renderer/golden_test_support.h"
#include "zazi/window/headless/window_test_support.h"
#include "zazi/window/window_focus.h"
#include "zazi/window/window_internal.h"

namespace zazi {
namespace {

// The window's content: a coloured box that takes the keyboard when focused and logs its keys.
struct Editor final : ElementObject {
  // When unset, the box still paints and logs keys but is never made focusable.
  std::optional<FocusHandle> focus;
  // Shared with the listener registered in paint, which may run after this element is gone.
  std::shared_ptr<std::vector<std::string>> keys;
  LayoutId layout_id;
  DispatchNodeId node = 0;
  Hitbox hitbox;

  // Keeps the id because prepaint needs it to look up the bounds that layout settled on.
  LayoutId request_layout(Window& window, App&) override {
    layout_id = window.request_layout(sized_style(120, 60), {});
    return layout_id;
  }
  // window_make_focusable is given no node, so it has to run between push_node and pop_node, while
  // this element's node is the open one. The node id is stored because paint comes back to it.
  void prepaint(Window& window, App&) override {
    hitbox = window.insert_hitbox(window.layout_bounds(layout_id));
    node = window.next_frame_.input.dispatch_tree.push_node();
    if (focus) window_make_focusable(window, focus->id());
    window.next_frame_.input.dispatch_tree.pop_node();
  }
  void paint(Window& window, App&) override {
    // Painting is a separate pass, so the node from prepaint is made active again first; the key
    // listener below names no node either.
    window.next_frame_.input.dispatch_tree.set_active_node(node);
    window.paint_quad(fill(hitbox.bounds, Hsla{0.6f, 0.8f, 0.5f, 1.0f}));
    // A local copy of the pointer lets the listener own the log instead of capturing this element.
    auto log = keys;
    window_on_key_event(window, std::make_shared<std::function<void(const InputEvent&, DispatchPhase, Window&, App&)>>(
                                    [log](const InputEvent& e, DispatchPhase phase, Window&, App&) {
                                      const auto* down = std::get_if<KeyDownEvent>(&e);
                                      // Counting the bubble phase alone logs a press once, even
                                      // though the listener is also given other phases.
                                      if (down && phase == DispatchPhase::Bubble) log->push_back(down->keystroke.key);
                                    }));
  }
};

// A window showing one Editor, with helpers that prompt, click and press keys as a user would. The
// view builder captures `this`, so the object must stay where it was constructed while the window
// is open.
struct PromptWindow {
  WindowTestApp w;
  AnyWindowHandle handle;
  std::optional<FocusHandle> editor_focus;
  std::shared_ptr<std::vector<std::string>> keys = std::make_shared<std::vector<std::string>>();
  // Two layers: the outer optional is empty until the prompt has been awaited, the inner one is
  // the value the prompt gave. Choosing the second button ends as an outer value holding 1.
  std::shared_ptr<std::optional<std::optional<std::size_t>>> answer =
      std::make_shared<std::optional<std::optional<std::size_t>>>();

  explicit PromptWindow(float width = 360, float height = 240) {
    // The handle has to exist before the window opens, since the view builder copies it into the
    // Editor.
    w.t.update([&](App& app) { editor_focus = new_focus_handle(app); });
    handle = w.open(
        [this](Window&, App&) {
          Editor editor;
          editor.focus = editor_focus;
          editor.keys = keys;
          return AnyElement::make(std::move(editor));
        },
        width, height);
  }
  HeadlessWindowControl& control() { return w.windows.last(); }

  // A coroutine that parks until the prompt is answered. Both parameters are taken by value so
  // that they live in the coroutine frame; references would dangle once prompt() had returned.
  static Future<void> wait(PromptAnswer answer, std::shared_ptr<std::optional<std::optional<std::size_t>>> out) {
    auto value = co_await answer;
    *out = value;
  }
  void prompt(std::string message, std::optional<std::string> detail, std::vector<std::string> labels) {
    w.update_window(handle, [&](Window& window, App& app) {
      std::vector<PromptButton> answers;
      // Every answer gets the kind Other whatever its label, so the tests tell the buttons apart
      // by index alone.
      for (auto& label : labels) answers.push_back({PromptButton::Kind::Other, std::move(label)});
      PromptAnswer pending = window.prompt(PromptLevel::Warning, std::move(message), std::move(detail),
                                           std::move(answers), app);
      // Detached, because nobody keeps the task: its result comes back through `answer`, which the
      // coroutine co-owns.
      app.foreground_executor().spawn(wait(std::move(pending), answer)).detach();
    });
    // Draws the prompt, so that buttons() finds its hitboxes in the rendered frame.
    control().request_frame();
  }
  // The answer buttons are the last hitboxes of the frame.
  std::vector<Hitbox> buttons(std::size_t n) {
    // Copies the last n hitboxes, in label order: after {"Quit", "Stay"}, buttons(2)[1] is "Stay".
    // n must not exceed the number of hitboxes in the frame, or the iterator would start before
    // the vector.
    return *w.update_window(handle, [n](Window& window, App&) {
      const auto& hitboxes = window.rendered_frame().hitboxes;
      return std::vector<Hitbox>(hitboxes.end() - static_cast<std::ptrdiff_t>(n), hitboxes.end());
    });
  }
  // Presses and releases at the same point, the middle of the hitbox, then runs the executor until
  // idle so that the coroutine in wait() has stored the answer before the caller looks at it.
  void click(const Hitbox& hitbox) {
    geometry::Point<Pixels> centre{hitbox.bounds.origin.x + hitbox.bounds.size.width * 0.5f,
                                   hitbox.bounds.origin.y + hitbox.bounds.size.height * 0.5f};
    MouseDownEvent down;
    down.position = centre;
    control().simulate_input(down);
    MouseUpEvent up;
    up.position = centre;
    control().simulate_input(up);
    w.t.run_until_parked();
  }
  // The parsed keystroke is dereferenced unchecked, so the text must be a valid key.
  void press(std::string_view key) { control().simulate_input(KeyDownEvent{*keystroke_parse(key), false}); }
  bool editor_focused() {
    return *w.update_window(handle, [&](Window& window, App&) { return window_is_focused(window, editor_focus->id()); });
  }
};

TEST(FallbackPromptKeyboard, TheBoxHoldsTheFocusWhileShownAndGivesItBack) {
  PromptWindow p;
  p.w.update_window(p.handle, [&](Window& window, App&) { window_focus(window, p.editor_focus->id()); });
  // A frame is drawn between taking the focus and the first key, so the key meets a frame built
  // with the editor focused.
  p.control().request_frame();
  p.press("a");
  EXPECT_EQ(*p.keys, std::vector<std::string>{"a"});

  p.prompt("Quit?", std::nullopt, {"Quit", "Stay"});
  EXPECT_FALSE(p.editor_focused());
  p.press("b");  // the prompt has the keyboard: nothing reaches the content behind it
  EXPECT_EQ(*p.keys, std::vector<std::string>{"a"});

  // Index 1 is "Stay"; an answer is the position of the button, not its label.
  p.click(p.buttons(2)[1]);
  ASSERT_TRUE(p.answer->has_value());
  // The first star goes through the shared pointer, the second through the outer optional, which
  // the assertion above has shown to be filled.
  EXPECT_EQ(**p.answer, std::optional<std::size_t>(1));
  // Focus is back as soon as the answer is in, before another frame is drawn.
  EXPECT_TRUE(p.editor_focused());
  p.control().request_frame();
  p.press("c");
  EXPECT_EQ(*p.keys, (std::vector<std::string>{"a", "c"}));
}

// With nothing focused beforehand there is nothing to give back, and the box must not leave its
// own focus behind.
TEST(FallbackPromptKeyboard, WithoutFocusBeforeTheAnswerLeavesNone) {
  PromptWindow p;
  p.prompt("Quit?", std::nullopt, {"Quit"});
  p.click(p.buttons(1)[0]);
  EXPECT_EQ(**p.answer, std::optional<std::size_t>(0));
  p.control().request_frame();
  auto focused = p.w.update_window(p.handle, [](Window& window, App& app) { return window_focused(window, app).has_value(); });
  EXPECT_FALSE(*focused);
}

// The texts are painted as glyphs inside the box; a long message wraps within it.
TEST(FallbackPromptText, MessageDetailAndLabelsArePaintedInsideTheBox) {
  PromptWindow p;
  p.prompt("A message long enough to wrap onto a second line inside the box", std::string("Some detail"),
           {"Yes", "No"});
  // The numbers are gathered inside the update and returned by value, so no reference to the scene
  // outlives the callback.
  auto facts = *p.w.update_window(p.handle, [](Window& window, App&) {
    const Scene& scene = window.rendered_frame().scene;
    // Backdrop, content, box; sprites all lie within the 18 rem box, centred in the window.
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    // The extremes start inverted, so the first sprite sets all four and later ones only widen the
    // range.
    for (const auto& s : scene.monochrome_sprites()) {
      left = std::min(left, s.bounds.origin.x.value);
      right = std::max(right, s.bounds.origin.x.value + s.bounds.size.width.value);
      top = std::min(top, s.bounds.origin.y.value);
      bottom = std::max(bottom, s.bounds.origin.y.value + s.bounds.size.height.value);
    }
    return std::tuple(scene.monochrome_sprites().size(), left, right, top, bottom);
  });
  auto [sprites, left, right, top, bottom] = facts;
  // Every letter (spaces have no pixels): 51 of the message, 10 of the detail, 5 of the labels.
  EXPECT_EQ(sprites, 66u);
  // 18 rem at 16 pixels is 288, which leaves 36 on each side of the 360 wide window; with 12 of
  // padding the text starts at 48.
  float box_left = (360 - 288) / 2.0f + 12;  // the box's padding
  EXPECT_GE(left, box_left - 1);
  // The mirror image of the left edge: 360 - 48 = 312. Both checks allow one pixel of slack for
  // glyph edges.
  EXPECT_LE(right, 360 - box_left + 1);
  // Two message lines, the detail and two buttons: taller than three single lines.
  EXPECT_GT(bottom - top, 3 * 25.0f);
}

// A builder of the program's own prompt view: a box that answers 0 when told to.
struct CustomPrompt {
  // The callback handed to the builder. Rendering never calls it; the test does, through its own
  // copy.
  std::function<void(std::size_t)> answer;
  AnyElement render(Window&, Context<CustomPrompt>&) {
    TestBox box;
    box.style = sized_style(40, 40);
    box.color = Hsla{0.3f, 0.8f, 0.5f, 1.0f};
    return AnyElement::make(std::move(box));
  }
};

}  // namespace
}  // namespace zazi
// The macro takes the type by its qualified name at global scope, hence both namespaces are closed
// before it and reopened after it.
XSTD_TYPE_NAME(zazi::CustomPrompt, "zazi::window::prompt_test::CustomPrompt");
namespace zazi {
namespace {

TEST(WindowPrompt, ACustomBuilderIsUsedBeforeThePlatformAndStaysInstalled) {
  PromptWindow p;
  int native_asked = 0, built = 0;
  // Counts how often the platform is asked and offers no prompt of its own.
  p.control().native_prompt = [&](PromptLevel, std::string_view) -> std::optional<PromptAnswer> {
    ++native_asked;
    return std::nullopt;
  };
  // Collects the callback of each prompt built, so the test can answer without a click. The
  // builder holds the vector by shared pointer because it stays installed in the app after this
  // update ends.
  auto answers = std::make_shared<std::vector<std::function<void(std::size_t)>>>();
  p.w.t.update([&](App& app) {
    set_prompt_builder(app, [&built, answers](PromptLevel, std::string message, std::optional<std::string>,
                                              std::vector<PromptButton> buttons, std::function<void(std::size_t)> answer,
                                              Window&, App& app) {
      ++built;
      EXPECT_EQ(message, "Quit?");
      EXPECT_EQ(buttons.size(), 2u);
      answers->push_back(answer);
      return AnyView::from(app.new_entity<CustomPrompt>([&](Context<CustomPrompt>&) { return CustomPrompt{answer}; }));
    });
  });
  // The second round shows that answering a prompt does not uninstall the builder.
  for (int round = 1; round <= 2; ++round) {
    p.prompt("Quit?", std::nullopt, {"Quit", "Stay"});
    EXPECT_EQ(built, round);
    EXPECT_EQ(native_asked, 0);
    EXPECT_TRUE(*p.w.update_window(p.handle, [](Window& w, App&) { return w.has_prompt(); }));
    answers->back()(1);
    // Calling the callback is not enough: the coroutine in wait() has to run before the answer can
    // be read.
    p.w.t.run_until_parked();
    ASSERT_TRUE(p.answer->has_value());
    EXPECT_EQ(**p.answer, std::optional<std::size_t>(1));
    // Emptied so that the second round cannot pass on the first round's answer.
    p.answer->reset();
  }
  // Uninstalled: the platform is asked again.
  p.w.t.update([](App& app) { set_prompt_builder(app, nullptr); });
  p.prompt("Quit?", std::nullopt, {"Quit"});
  EXPECT_EQ(native_asked, 1);
  // Still the two from the loop, so the removed builder was not called for this prompt.
  EXPECT_EQ(built, 2);
}

// The builder itself asks for a prompt, while the outer one is still being set up. Kept as a
// function so that the death test below can run the whole scenario as one statement.
void prompt_from_a_prompt_builder() {
  PromptWindow p;
  p.w.t.update([](App& app) {
    set_prompt_builder(app, [](PromptLevel level, std::string message, std::optional<std::string>,
                               std::vector<PromptButton>, std::function<void(std::size_t)>, Window& w, App& app) {
      (void)w.prompt(level, message, std::nullopt, {}, app);
      return AnyView();
    });
  });
  p.prompt("Again?", std::nullopt, {"Yes"});
}

TEST(WindowPromptDeathTest, PromptingWhileAPromptIsSetUpStops) {
  // In this style the child process re-executes the test binary instead of continuing from a bare
  // fork, which matters when threads may be running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(prompt_from_a_prompt_builder(), "Re-entrant window prompting is not supported by ZADI");
}

// The name serves twice, as the suffix of the test and in the golden file ("window_" + name), so
// it is limited to the letters, digits and underscores that a parameterised test name may have.
struct GoldenCase {
  std::string name;
  float scale;
};

class PromptGolden : public ::testing::TestWithParam<GoldenCase> {};

// The prompt over a window's content: dimmed backdrop, white box with the message, the detail and
// two bordered buttons with their labels.
TEST_P(PromptGolden, Prompt) {
  const GoldenCase& c = GetParam();
  PromptWindow p(320, 200);
  // The scale is set before the prompt is drawn, so the frame read back is rendered at it.
  if (c.scale != 1.0f) p.control().simulate_scale_factor(c.scale);
  p.control().request_frame();
  p.prompt("Discard the draft?", std::string("It has not been sent."), {"Discard", "Keep"});
  auto image = p.control().read_frame();
  // Fatal, because the image is dereferenced next.
  ASSERT_TRUE(image) << image.error().debug_text();
  auto checked = check_golden(*image, golden_frame_path(std::string("window_") + c.name), 2);
  EXPECT_TRUE(checked) << checked.error().debug_text();
}

INSTANTIATE_TEST_SUITE_P(Frames, PromptGolden,
                         ::testing::Values(GoldenCase{"prompt", 1.0f}, GoldenCase{"prompt_2x", 2.0f}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zazi
