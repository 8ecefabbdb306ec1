// Golden frames of the shadcn family in both modes at scale 1 and 2: its buttons in every variant,
// size and state, select triggers with and without a value, and an open select.
#include <gtest/gtest.h>

#include "headless/components/popper/popper_root.h"
#include "lucide_icons/lucide_icon_element.h"
#include "radix_themes/golden_support.h"
#include "shadcn_ui/components/button.h"
#include "zazi/elements/component.h"

namespace shadcn_ui {
namespace {

using namespace std::chrono_literals;
using radix_themes::button_new;
using radix_themes::golden::GoldenCase;
using radix_themes::golden::row;
using zazi::StyleRefinement;
using V = ButtonVariant;

// Components read the theme from the app's global while they render, so this has to run before the
// first frame. The spacing is the compact one, and the appearance of the case picks the colour
// set.
void install(const GoldenCase& c, zazi::App& app) {
  Theme theme = shadcn_theme_with_spacing(shadcn_theme_new(), false);
  shadcn_theme_set_appearance(theme, c.appearance);
  app.set_global(theme);
}

// The shadcn button with its hover or pressed look merged into its rest look.
struct ButtonInState {
  radix_themes::Button button;
  // True adds the pressed look on top of the hover look; false stops at hover.
  bool pressed = false;
  // Rendering consumes the record, since the button is moved into the shadcn renderer.
  zazi::AnyElement render(zazi::Window&, zazi::App& app) && {
    zazi::Div d = headless::render_button_base(shadcn_button_render(std::move(button), shadcn_theme_of(app)));
    zazi::Interactivity& it = d.interactivity;
    // Hover goes in first and pressed second, so pressed wins where both set a field and hover's
    // other fields stay. A Solid button thus goes from primary to primary hover to primary
    // pressed.
    if (it.hover_style) zazi::refine_style(it.base_style, *it.hover_style);
    if (pressed && it.active_style) zazi::refine_style(it.base_style, *it.active_style);
    // With the state looks cleared, a pointer over the button cannot change the frame, and the
    // merged look is all that is drawn.
    it.hover_style.reset();
    it.active_style.reset();
    return zazi::into_element(std::move(d));
  }
};

}  // namespace
}  // namespace shadcn_ui

// The name is given at global scope, so the namespaces close above and open again below. A type in
// the unnamed namespace can still be reached through shadcn_ui.
XSTD_TYPE_NAME(shadcn_ui::ButtonInState, "shadcn_ui::shadcn_golden_test::ButtonInState");

namespace shadcn_ui {
namespace {

// Builds nine children: the label, the four sizes, hover, pressed, disabled and an icon-only
// button.
zazi::AnyElement button_row(V variant, const char* name) {
  zazi::Div r = row().child(zazi::div()
                                .style([](StyleRefinement& s) {
                                  // A fixed label width makes the buttons of each row start at the
                                  // same place, whatever the length of the variant's name.
                                  s.size.width = geometry::Length(geometry::Pixels(96));
                                  radix_themes::set_font_size(s, 12);
                                })
                                .child(xstd::SharedString(std::string_view(name))));
  // A fresh record for each button, because the builder calls and the render consume the one they
  // are given.
  auto make = [variant] { return button_new("b").with_variant(variant); };
  for (std::uint8_t size = 0; size < 4; ++size) r = std::move(r).child(zazi::component(Button{make().with_size(size).child("Send")}));
  r = std::move(r).child(zazi::component(ButtonInState{make().child("Hover"), false}));
  r = std::move(r).child(zazi::component(ButtonInState{make().child("Pressed"), true}));
  r = std::move(r).child(zazi::component(Button{make().disabled(true).child("Disabled")}));
  r = std::move(r).child(zazi::component(Button{make().child(lucide_icons::lucide_icon(lucide_icons::LucideIcon::Settings))}));
  return zazi::into_element(std::move(r));
}

zazi::AnyElement controls(zazi::Window&, zazi::App&) {
  zazi::Div page = radix_themes::golden::page();
  // The order here is the order of the rows from top to bottom, so changing it changes the golden
  // frame.
  const std::pair<V, const char*> variants[] = {
      {V::Underline, "Underline"}, {V::Text, "Text"},   {V::Classic, "Classic"}, {V::Solid, "Solid"},
      {V::Surface, "Surface"},     {V::Soft, "Soft"},   {V::Outline, "Outline"}, {V::Ghost, "Ghost"}};
  for (const auto& [v, name] : variants) page = std::move(page).child(button_row(v, name));
  radix_themes::SelectTrigger with_value{button_new("t").with_variant(V::Outline).child("GPT-5"), std::nullopt};
  radix_themes::SelectTrigger empty{button_new("t").with_variant(V::Outline), std::nullopt};
  // With no children, the value area shows this text in the placeholder colour, next to a trigger
  // that has a value.
  empty.placeholder = xstd::SharedString("Choose a model");
  page = std::move(page).child(
      row().child(zazi::component(SelectTrigger{std::move(with_value)})).child(zazi::component(SelectTrigger{std::move(empty)})));
  return zazi::into_element(std::move(page));
}

// The lambda keeps the bare pointer, so the text must outlive the builder; the callers pass string
// literals. Each call builds a new list of children.
headless::ContentBuilder text_content(const char* text) {
  return std::make_shared<const std::function<zazi::Children(zazi::Window&, zazi::App&)>>(
      [text](zazi::Window&, zazi::App&) {
        zazi::Children c;
        c.push_back(zazi::into_element(xstd::SharedString(std::string_view(text))));
        return c;
      });
}

using Content = SelectContent<SelectItem>;

// Only the trigger is declared directly; the popup's state and content are made inside the content
// callback.
zazi::AnyElement select_scene(zazi::Window&, zazi::App&) {
  radix_themes::SelectTrigger trigger{button_new("t").with_variant(V::Outline).child("Beta"), std::nullopt};
  return zazi::into_element(radix_themes::golden::page().child(
      headless::popper_root<Content>("Select")
          .anchor(headless::trigger_popper_anchor())
          .corner(geometry::Corner::BottomLeft)
          .trigger(zazi::div().child(zazi::component(SelectTrigger{std::move(trigger)})))
          .content([](zazi::Window&, zazi::App& app) -> std::optional<zazi::Entity<Content>> {
            auto state = headless::new_select_content_state<SelectItem>(app);
            {
              // The block ends this mutable borrow before the state is handed to the content
              // below.
              auto s = state->borrow_mut();
              for (const char* name : {"Alpha", "Beta", "-", "Gamma", "Delta"}) {
                // A dash stands for a separator, which goes straight into the entries instead of
                // through the item push.
                if (name[0] == '-') {
                  s->entries.push_back({headless::PopupSeparator{}});
                  continue;
                }
                SelectItem item;
                item.content = text_content(name);
                headless::select_content_push_item(*s, std::move(item));
              }
              // Index 1 is Beta, counting from 0, which matches the text on the trigger.
              s->selected_ix = 1;
              s->focused_ix = 3;
            }
            // The wrapper writes the shadcn panel and separator looks into the headless content
            // each time it renders.
            return Content::create(app, headless::new_select_content<SelectItem>(app, state));
          })));
}

class ShadcnGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(ShadcnGolden, Controls) {
  // The case is captured by value, so the setup callback holds its own copy.
  radix_themes::golden::Frame f(GetParam(), controls, 820, 420, [c = GetParam()](zazi::App& app) { install(c, app); });
  f.check("themed_shadcn_controls");
}

TEST_P(ShadcnGolden, OpenSelect) {
  radix_themes::golden::Frame f(GetParam(), select_scene, 240, 240, [c = GetParam()](zazi::App& app) { install(c, app); });
  // The select starts closed; this press on the trigger opens it, and the settling time passes
  // before the frame is compared.
  f.w->press(20, 20);
  f.settle(200ms);
  f.check("themed_shadcn_select");
}

// The suffix becomes part of each test's name, so it must be unique among the cases and use only
// characters that gtest allows.
INSTANTIATE_TEST_SUITE_P(Frames, ShadcnGolden, ::testing::ValuesIn(radix_themes::golden::kCases),
                         [](const auto& info) { return info.param.suffix(); });

}  // namespace
}  // namespace shadcn_ui
