// Golden frames of the text inputs in plain test styles, at scale 1 and 2: an empty field showing
// its placeholder (at 40 % of the text's alpha), a focused field with a selection and the caret, a
// disabled field (faded), and a three-row area whose wrapped text holds a selection over rows,
// with its scrollbar.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "headless/components/text_area/text_area.h"
#include "headless/components/text_field/text_field.h"
#include "headless/components/text_input/text_input_actions.h"
#include "zazi/elements/headless_test_window.h"
#include "zazi/renderer/golden_test_support.h"
#include "zazi/window/window_focus.h"

namespace headless {
namespace {

using geometry::Length;
using zazi::test::HeadlessElementWindow;

// HSLA values with lightness third: 1 is white, 0.7 a light grey. The ink is fully opaque, so the
// fades applied to the placeholder and the disabled text show as plain alpha steps from 1 to 0.4.
const zazi::Hsla kPaper{0.0f, 0.0f, 1.0f, 1.0f};
const zazi::Hsla kInk{0.62f, 0.4f, 0.2f, 1.0f};
const zazi::Hsla kRule{0.0f, 0.0f, 0.7f, 1.0f};

// A bordered box with padding and a 14 px text.
void input_look(TextInputState& s) {
  const zazi::FixedLength one{Pixels(1)};
  s.style.border_widths.top = s.style.border_widths.right = s.style.border_widths.bottom = s.style.border_widths.left = one;
  s.style.border_color = kRule;
  s.style.padding.left = s.style.padding.right = zazi::DefiniteLength(Pixels(6));
  s.style.padding.top = s.style.padding.bottom = zazi::DefiniteLength(Pixels(4));
  s.style.margin.bottom = Length(Pixels(8));
  // Font size and line height are set here and not in s.style.text, because
  // xcompute_text_style_from_window replaces that whole refinement. This function runs later, on
  // the copy that xcompute_style makes.
  s.style_fn = [](zazi::StyleRefinement& r) {
    // Emplaces only when absent, so a font family and colour already in the refinement stay.
    if (!r.text) r.text.emplace();
    r.text->font_size = zazi::FixedLength(Pixels(14));
    r.text->line_height = zazi::DefiniteLength(Pixels(20));
  };
}

// Keeps the four entities from one frame to the next. Building them anew in each frame would lose
// the focus, the typed text and the selection the test sets up between frames.
struct Page {
  std::optional<zazi::Entity<TextField>> placeholder, selected, disabled;
  std::optional<zazi::Entity<TextArea>> area;

  zazi::AnyElement build(zazi::Window& window, zazi::App& app) {
    // The area is created last of the four, so once it is set the others are too, and later frames
    // skip the whole block.
    if (!area) {
      placeholder = new_text_field_entity(window, app);
      selected = new_text_field_entity(window, app);
      disabled = new_text_field_entity(window, app);
      area = new_text_area_entity(window, app);
      // Applies the common look first, so f can override it. The mutable borrow lasts until the
      // lambda returns, so f works on the reference it gets and must not borrow the cell again.
      auto set = [&](const TextInputStateCell& cell, auto f) {
        auto s = cell->borrow_mut();
        input_look(*s);
        f(*s);
      };
      set(placeholder->read(app).shared_state, [](TextInputState& s) { s.placeholder = xstd::SharedString("Your name"); });
      set(selected->read(app).shared_state, [](TextInputState&) {});
      set(disabled->read(app).shared_state, [](TextInputState& s) {
        s.text = xstd::SharedString("Read only");
        s.disabled = true;
      });
      set(area->read(app).shared_state, [](TextInputState& s) {
        s.rows = 3;
        // ASCII throughout, so byte offsets equal character positions: 9 falls inside "area" and
        // 70 after the "row" of "rows". The line feed makes a second paragraph.
        s.text = xstd::SharedString(
            "A text area wraps its long paragraphs at its width and shows three rows of them, with a scrollbar "
            "for the rest.\nSecond paragraph.");
        // From the middle of the first row to the middle of the third.
        zizurez::text_selection_set_range(*s.selection->borrow_mut(), zizurez::text_selection_from_range(ByteRange{9, 70}));
      });
    }
    return zazi::into_element(zazi::div()
                                  .style([](zazi::StyleRefinement& s) {
                                    s.size.width = geometry::fraction_length(1);
                                    s.size.height = geometry::fraction_length(1);
                                    s.padding.left = s.padding.right = s.padding.top = zazi::DefiniteLength(Pixels(10));
                                    s.background = zazi::Fill(kPaper);
                                    zazi::TextStyleRefinement text;
                                    text.color = kInk;
                                    s.text = text;
                                  })
                                  .child(*placeholder)
                                  .child(*selected)
                                  .child(*disabled)
                                  .child(*area));
  }
};

class TextInputGolden : public ::testing::TestWithParam<float> {};

TEST_P(TextInputGolden, PlaceholderSelectionDisabledAndAWrappedArea) {
  // Shared by the render closure and the test, which looks up page->selected after the window has
  // drawn.
  auto page = std::make_shared<Page>();
  HeadlessElementWindow w([page](zazi::Window& window, zazi::App& app) { return page->build(window, app); }, 260, 230);
  // Without these bindings the shift-left presses below would reach no action.
  w.app.t.update([](zazi::App& app) { zazi::bind_keys(app, text_input_key_bindings()); });
  if (GetParam() != 1.0f) w.control().simulate_scale_factor(GetParam());
  // Builds the page. Before this frame page->selected is empty and could not be dereferenced.
  w.frame();
  zazi::FocusId focus = w.app.t.read(*page->selected, [](const TextField& f) { return f.shared_state->borrow()->focus_handle.id(); });
  w.with_window([&](zazi::Window& window, zazi::App&) { zazi::window_focus(window, focus); });
  w.frame();
  // Goes in through the platform's text input path, after a frame drawn with the field focused. No
  // range is given, so the text lands at the caret of the empty field and the caret ends at byte
  // 14.
  w.control().input_handler->replace_text_in_range(std::nullopt, "Selected words");
  w.frame();
  // Five steps back from byte 14 leave the caret at 9 and "words" selected.
  for (int i = 0; i < 5; ++i) w.key_down("shift-left");  // the key pauses the caret: it is drawn
  auto image = w.control().read_frame();
  // Asserts rather than expects, because the image is dereferenced right after.
  ASSERT_TRUE(image) << image.error().debug_text();
  auto checked = zazi::check_golden(*image, zazi::golden_frame_path(GetParam() == 1.0f ? "headless_text_inputs"
                                                                                        : "headless_text_inputs_2x"),
                                    2);
  EXPECT_TRUE(checked) << checked.error().debug_text();
}

// GoogleTest allows only letters, digits and underscores in these names, so the scale is spelled
// out and not printed as a decimal number.
INSTANTIATE_TEST_SUITE_P(Frames, TextInputGolden, ::testing::Values(1.0f, 2.0f),
                         [](const auto& info) { return info.param == 1.0f ? std::string("Scale1") : std::string("Scale2"); });

}  // namespace
}  // namespace headless
