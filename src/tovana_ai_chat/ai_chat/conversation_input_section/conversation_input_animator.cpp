/*
 * Animates the composer from a narrow box in the middle of the page to a wider one at the bottom,
 * with a separator line on top. Width, top and border are separate animators of two steps each:
 * the first scene holds the starting look and the second eases to the final one. Expanding starts
 * width and top together, and the end of the slide starts the border. A reset takes all three back
 * to the first step.
 */
#include "tovana_ai_chat/ai_chat/conversation_input_section/conversation_input_animator.h"

#include <chrono>

#include "radix_themes/theme.h"
#include "tovana_ai_chat/ai_chat/composer/composer_controls.h"
#include "tovana_ui/xtheme/theme.h"

namespace tovana_ai_chat {

namespace {

using WidthStep = ConversationInputWidthAnimatorStep;
using TopStep = ConversationInputSectionTopAnimatorStep;
using BorderStep = ConversationInputSectionBorderAnimatorStep;
using Scene = zazi::AnimatorScene<zazi::Div>;

// Shared by the three eased scenes. Width and top start together and so take the same time, and
// the line's fade adds another 500 ms after the slide.
constexpr std::chrono::milliseconds kDuration(500);

// Two steps each: the second follows the first and is the last.
template <class Step>
std::optional<Step> next_of(const Step& step, zazi::App&) {
  // Relies on the enumerators being 0 and 1: step 0 gives 1, and step 1 gives 2, which ends the
  // sequence. A third step would need a higher limit here.
  const auto n = static_cast<std::uint8_t>(step) + 1;
  if (n > 1) return std::nullopt;
  return static_cast<Step>(n);
}

// Sets no duration. The scenes built with it ignore the progress value, so they look the same at
// any point in time.
Scene instant_scene(std::function<void(zazi::Div&, float, zazi::Window&, zazi::App&)> animate) {
  Scene scene;
  scene.easing = zazi::linear;
  scene.animate = std::move(animate);
  return scene;
}

Scene eased_scene(std::function<void(zazi::Div&, float, zazi::Window&, zazi::App&)> animate) {
  Scene scene;
  scene.duration = kDuration;
  scene.easing = zazi::ease_in_sine;
  scene.animate = std::move(animate);
  return scene;
}

// Back to the first step with every start forgotten.
template <class Animator>
void rewind(Animator& a) {
  // The scenes are cleared along with the step. If the second one kept its old start, a later
  // expand could find it already under way or finished.
  for (auto& [step, scene] : a.scenes) scene.reset();
  a.current_step = static_cast<typename decltype(a.scenes)::key_type>(0);
}

// The second step, unless the animator is there already.
template <class Animator>
void to_second_step(Animator& a) {
  using Step = typename decltype(a.scenes)::key_type;
  // Makes repeated calls harmless to the motion: a slide that is running or done is not started
  // again.
  if (a.current_step == static_cast<Step>(1)) return;
  a.current_step = static_cast<Step>(1);
  // Clears what the scene kept from an earlier run, so that it begins at its start.
  if (auto it = a.scenes.find(static_cast<Step>(1)); it != a.scenes.end()) it->second.reset();
}

void fill_page_from(zazi::StyleRefinement& s, float top) {
  s.position = zazi::Position::Absolute;
  // All four sides are pinned to 0 first, then the top alone is moved. The box therefore always
  // reaches the bottom of its container, and only its upper edge travels.
  s.inset.top = s.inset.right = s.inset.bottom = s.inset.left = geometry::Length(geometry::Pixels(0));
  s.inset.top = geometry::Length(geometry::Pixels(top));
}

// The offsets of the composer's top: in the middle below the title bar, and at the bottom. Read
// at every frame, so they follow the window's height and the text's rows.
struct TopOffsets {
  float middle = 0;
  float bottom = 0;
};
TopOffsets top_offsets(const zazi::WeakEntity<AIChatWindowState>& weak, const zazi::Window& window, const zazi::App& app) {
  auto state = weak.upgrade();
  // Once the window state has been released both offsets are 0, and the box fills the page from
  // the top.
  if (!state) return {};
  const float viewport = window.viewport_size().height.value;
  const float title_bar = state->read(app).title_bar_height;
  const std::size_t rows = composer_rows(app, *state);
  // For a viewport of 800, a title bar of 40 and one row the card is 156 high, which gives 302 for
  // the middle and 604 for the bottom. With a second row the card is 182 high and the offsets
  // become 289 and 578.
  return {input_centering_offset(viewport, title_bar, rows), viewport - title_bar - composer_card_height(rows)};
}

}  // namespace

// Any value but the first step gets the second name, here and in the two overloads below, so an
// added step would need its own case in them.
std::string debug_string(ConversationInputWidthAnimatorStep step) {
  return step == WidthStep::ConversationInputWidthCompact ? "ConversationInputWidthCompact" : "ConversationInputWidthExpanded";
}
std::string debug_string(ConversationInputSectionTopAnimatorStep step) {
  return step == TopStep::ConversationInputSectionTopMiddle ? "ConversationInputSectionTopMiddle"
                                                            : "ConversationInputSectionTopBottom";
}
std::string debug_string(ConversationInputSectionBorderAnimatorStep step) {
  return step == BorderStep::ConversationInputSectionBorderInvisible ? "ConversationInputSectionBorderInvisible"
                                                                     : "ConversationInputSectionBorderVisible";
}

void configure_input_width_animator(zazi::App& app, const zazi::Entity<ConversationInputWidthAnimator>& width) {
  width.update(app, [](ConversationInputWidthAnimator& a, auto&) {
    a.current_step = WidthStep::ConversationInputWidthCompact;
    // insert_or_assign replaces scenes that are already there, so this setup can also be run on an
    // animator that was configured before; doing so puts it back to the compact step.
    a.scenes.insert_or_assign(WidthStep::ConversationInputWidthCompact,
                              instant_scene([](zazi::Div& d, float, zazi::Window&, zazi::App&) {
                                auto& s = d.interactivity.base_style;
                                s.size.width = geometry::fraction_length(1.0f);
                                s.max_size.width = geometry::Length(geometry::Rems(32.0f));
                              }));
    a.scenes.insert_or_assign(WidthStep::ConversationInputWidthExpanded,
                              eased_scene([](zazi::Div& d, float t, zazi::Window&, zazi::App&) {
                                auto& s = d.interactivity.base_style;
                                s.size.width = geometry::fraction_length(1.0f);
                                // The limit grows from 32 to 48 rem and is 40 rem at t = 0.5. At t
                                // = 0 it equals the compact scene, so the change of step causes no
                                // jump.
                                s.max_size.width = geometry::Length(geometry::Rems(32.0f + (48.0f - 32.0f) * t));
                              }));
    a.next_step = next_of<WidthStep>;
  });
}

zazi::Entity<ConversationInputAnimator> new_conversation_input_animator(zazi::App& app,
                                                                        const zazi::WeakEntity<AIChatWindowState>& state) {
  // Created before the top animator, because the slide's completion hook captures this entity.
  auto border = app.new_entity<ConversationInputBorderAnimator>([](auto&) {
    ConversationInputBorderAnimator a;
    a.scenes.emplace(BorderStep::ConversationInputSectionBorderInvisible,
                     instant_scene([](zazi::Div& d, float, zazi::Window&, zazi::App&) {
                       auto& s = d.interactivity.base_style;
                       // The line takes up its 1 px while it is still transparent, so fading it in
                       // does not shift the content.
                       s.border_widths.top = zazi::FixedLength(geometry::Pixels(1));
                       s.border_color = zazi::Hsla{0.0f, 0.0f, 0.0f, 0.0f};
                     }));
    a.scenes.emplace(BorderStep::ConversationInputSectionBorderVisible,
                     eased_scene([](zazi::Div& d, float t, zazi::Window&, zazi::App& app) {
                       auto& s = d.interactivity.base_style;
                       // The colour is read from the theme at every frame and only its alpha is
                       // animated, so a theme change during or after the fade is followed.
                       zazi::Hsla line = radix_themes::theme_gray_scale(tovana_ui::kit_theme_of(app).radix.colors).step(7);
                       line.a = t;
                       s.border_widths.top = zazi::FixedLength(geometry::Pixels(1));
                       s.border_color = line;
                     }));
    a.next_step = next_of<BorderStep>;
    a.current_step = BorderStep::ConversationInputSectionBorderInvisible;
    return a;
  });
  auto top = app.new_entity<ConversationInputTopAnimator>([&](auto&) {
    ConversationInputTopAnimator a;
    a.scenes.emplace(TopStep::ConversationInputSectionTopMiddle,
                     instant_scene([state](zazi::Div& d, float, zazi::Window& window, zazi::App& app) {
                       fill_page_from(d.interactivity.base_style, top_offsets(state, window, app).middle);
                     }));
    Scene slide = eased_scene([state](zazi::Div& d, float t, zazi::Window& window, zazi::App& app) {
      const TopOffsets at = top_offsets(state, window, app);
      // Both ends are recomputed for each frame. With offsets of 302 and 604 the top is at 453
      // when t is 0.5, and a resize in mid-slide changes the path without restarting it.
      fill_page_from(d.interactivity.base_style, at.middle + (at.bottom - at.middle) * t);
    });
    // Arrived: the separator line fades in, from the next frame on.
    slide.complete = [border](zazi::Div&, zazi::Window& window, zazi::App& app) {
      border.update(app, [](ConversationInputBorderAnimator& b, auto& cx) {
        if (!b.current_step || !b.next_step) return;
        // A border that is already at its last step gets no next one, so completing the slide
        // again does not replay the fade.
        if (auto next = b.next_step(*b.current_step, cx)) {
          b.current_step = *next;
          if (auto it = b.scenes.find(*next); it != b.scenes.end()) it->second.reset();
        }
      });
      // The update above changes the border animator without a notify, so the frame that begins
      // the fade is requested here.
      window.notify_view_next_frame();
    };
    a.scenes.emplace(TopStep::ConversationInputSectionTopBottom, std::move(slide));
    a.next_step = next_of<TopStep>;
    a.current_step = TopStep::ConversationInputSectionTopMiddle;
    return a;
  });
  auto width = app.new_entity<ConversationInputWidthAnimator>([](auto&) { return ConversationInputWidthAnimator{}; });
  configure_input_width_animator(app, width);
  return app.new_entity<ConversationInputAnimator>([&](auto&) { return ConversationInputAnimator{border, top, width}; });
}

void conversation_input_animator_expand(zazi::App& app, const zazi::Entity<ConversationInputAnimator>& animator) {
  // The handles are copied out, so nothing here points into the app's storage while the updates
  // change it.
  const ConversationInputAnimator a = animator.read(app);
  a.width.update(app, [](ConversationInputWidthAnimator& w, auto&) { to_second_step(w); });
  // The border is left out on purpose: the slide's completion hook advances it, and stepping it
  // here would fade the line in while the composer is still moving.
  a.top.update(app, [](ConversationInputTopAnimator& t, auto&) { to_second_step(t); });
}

void conversation_input_animator_reset(zazi::App& app, const zazi::Entity<ConversationInputAnimator>& animator) {
  const ConversationInputAnimator a = animator.read(app);
  // The first scenes are instant, so a reset jumps back and does not play the motion in reverse,
  // even from the middle of a slide. No notify is made here, so the jump shows at the next draw.
  a.border.update(app, [](ConversationInputBorderAnimator& b, auto&) { rewind(b); });
  a.top.update(app, [](ConversationInputTopAnimator& t, auto&) { rewind(t); });
  a.width.update(app, [](ConversationInputWidthAnimator& w, auto&) { rewind(w); });
}

}  // namespace tovana_ai_chat
