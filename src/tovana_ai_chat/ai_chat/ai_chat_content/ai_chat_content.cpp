/*
 * Builds the welcome page and the content area that switches between the pages.
 * new_ai_chat_content creates every page once over the same window state and observes the content
 * tab; a tab change notifies the content, whose render then picks a page by the tab's number. The
 * welcome page passes its heading through an animator entity that outlives the frame, and puts two
 * cards below it. Its links act through weak handles: one sets the content tab, which leads back
 * to the observer, the other runs the installed settings opener.
 */
#include "tovana_ai_chat/ai_chat/ai_chat_content/ai_chat_content.h"

#include "radix_themes/components/xstyle.h"
#include "tovana_ui/components/button.h"
#include "tovana_ui/xtheme/theme.h"
#include "xlog/log.h"

#ifndef TOVANA_RESOURCES_URL
// A default for builds that don't define the address. Paths are appended to it with their own
// leading slash, so it is written without a trailing one.
#define TOVANA_RESOURCES_URL "https://tovana-ai-chat.example"
#endif

namespace tovana_ai_chat {

namespace {
using zazi::StyleRefinement;

// Returns a reference into the theme, so callers take the colours they need out by value before a
// style closure uses them.
const radix_themes::ThemeColorScale& gray_of(const zazi::App& app) {
  return radix_themes::theme_gray_scale(tovana_ui::kit_theme_of(app).radix.colors);
}

// Returns the card as an open Div, so that the caller can append its links below the heading. The
// title goes through from_static, and the callers pass string literals.
zazi::Div cta_section(const zazi::App& app, const char* title) {
  const auto& gray = gray_of(app);
  const auto& space = tovana_ui::kit_space_scale(tovana_ui::kit_theme_of(app));
  // The border is given half of the step's own alpha as its opacity: an alpha of 0.8 passes 0.4.
  const zazi::Hsla fill = gray.step(2), hover = gray.step(3), border = color::hsla_opacity(gray.step(7), gray.step(7).a * 0.5f),
                   heading = gray.step(9);
  // The closures capture by value. Under [=] even the scale behind the reference `space` is
  // copied, so no closure points back into the theme.
  return zazi::div()
      .style([=](StyleRefinement& s) {
        s.size.width = geometry::Length(geometry::Rems(14.0f));
        s.display = zazi::Display::Flex;
        s.flex_direction = zazi::FlexDirection::Column;
        s.align_items = zazi::AlignItems::Start;
        s.justify_content = zazi::AlignContent::Start;
        s.background = zazi::Fill(fill);
        radix_themes::set_corner_radii(s, space[1]);
        s.padding.top = s.padding.bottom = zazi::DefiniteLength(geometry::Pixels(space[4]));
        s.padding.left = s.padding.right = zazi::DefiniteLength(geometry::Pixels(space[6]));
        s.gap.width = s.gap.height = zazi::DefiniteLength(geometry::Pixels(space[0] / 4.0f));
        radix_themes::border_widths_one_px(s);
        s.border_color = border;
      })
      .hover([hover](StyleRefinement& s) { s.background = zazi::Fill(hover); })
      .child(zazi::div()
                 .style([=](StyleRefinement& s) {
                   auto& t = radix_themes::text_of(s);
                   t.font_family = xstd::SharedString("IBM Plex Serif");
                   t.font_weight = zazi::FontWeight{300.0f};
                   t.color = heading;
                   s.margin.bottom = geometry::Length(geometry::Pixels(space[0]));
                 })
                 .child(xstd::SharedString::from_static(title)));
}
}  // namespace

void open_settings(zazi::App& app, const zazi::Entity<AppState>& app_state) {
  // Tested first because the hook is optional: a program that installs no opener gets a link that
  // does nothing.
  if (!app.has_global<OpenSettingsHook>()) return;
  auto open = app.global<OpenSettingsHook>().open;  // a copy: the opener may replace the hook
  // An installed hook can still hold an empty function, and calling an empty std::function throws.
  if (open) open(app, app_state);
}

// The base is both the label and the target of the first link, and the blank lines make each link
// its own Markdown paragraph. A base of "B" gives [B](B), then links to B/blog and B/docs.
std::string welcome_resources_markdown(std::string_view base) {
  const std::string b(base);
  return "[" + b + "](" + b + ")\n\n[View Blog](" + b + "/blog)\n\n[View Docs](" + b + "/docs)";
}

// The animator and the rich text are entities of their own, created before the section that holds
// them, because their state has to last from one frame to the next while the elements are rebuilt.
zazi::Entity<WelcomeSection> new_welcome_section(zazi::App& app, const zazi::Entity<AIChatWindowState>& state,
                                                 const zazi::Entity<AppState>& app_state) {
  using Animator = zazi::Animator<WelcomeTextStep, zazi::Div>;
  zazi::Entity<Animator> animator = app.new_entity<Animator>([](zazi::Context<Animator>&) {
    Animator a;
    zazi::AnimatorScene<zazi::Div> high;
    // Holds the padding at 20 pixels, the value the next scene starts from, so the heading doesn't
    // jump between the two.
    high.animate = [](zazi::Div& d, float, zazi::Window&, zazi::App&) {
      d.interactivity.base_style.padding.bottom = zazi::DefiniteLength(geometry::Pixels(20));
    };
    zazi::AnimatorScene<zazi::Div> low;
    low.duration = std::chrono::milliseconds(250);
    // With t running from 0 to 1 the bottom padding falls in a straight line: 20 pixels at 0, 10
    // at 0.5 and 0 at 1.
    low.animate = [](zazi::Div& d, float t, zazi::Window&, zazi::App&) {
      d.interactivity.base_style.padding.bottom = zazi::DefiniteLength(geometry::Pixels(20.0f * (1.0f - t)));
    };
    a.scenes.emplace(WelcomeTextStep::WelcomeTextHigh, std::move(high));
    a.scenes.emplace(WelcomeTextStep::WelcomeTextLow, std::move(low));
    // The chain has an end: High leads to Low, and Low leads to nothing, so the heading comes to
    // rest without the extra padding.
    a.next_step = [](const WelcomeTextStep& s, zazi::App&) -> std::optional<WelcomeTextStep> {
      if (s == WelcomeTextStep::WelcomeTextHigh) return WelcomeTextStep::WelcomeTextLow;
      return std::nullopt;
    };
    a.auto_advance = true;
    a.current_step = WelcomeTextStep::WelcomeTextHigh;
    return a;
  });
  zazi::Entity<tovana_ui::RichText> resources =
      tovana_ui::rich_text_new(app, xstd::SharedString(welcome_resources_markdown(TOVANA_RESOURCES_URL)));
  resources.update(app, [](tovana_ui::RichText& r, auto&) {
    tovana_ui::rich_text_set_style(r, std::make_shared<const std::function<void(StyleRefinement&)>>([](StyleRefinement& s) {
      s.gap.width = s.gap.height = zazi::DefiniteLength(geometry::Pixels(1));
      s.size.width = geometry::Length(geometry::Rems(12.0f));
    }));
  });
  return app.new_entity<WelcomeSection>([&](zazi::Context<WelcomeSection>& cx) {
    // Filled by position, so the values must follow the order of the struct's fields. The
    // section's handle to itself is weak, so that it doesn't own itself.
    return WelcomeSection{{}, cx.weak_entity(), resources, animator, state, app_state};
  });
}

zazi::AnyElement WelcomeSection::render(zazi::Window& window, zazi::Context<WelcomeSection>& cx) {
  const auto& gray = gray_of(cx);
  const auto& space = tovana_ui::kit_space_scale(tovana_ui::kit_theme_of(cx));
  const zazi::Hsla rule = color::hsla_opacity(gray.step(7), gray.step(7).a * 0.5f);
  zazi::Div heading_row = zazi::div()
                              .style([&](StyleRefinement& s) {
                                s.display = zazi::Display::Flex;
                                s.flex_direction = zazi::FlexDirection::Row;
                                s.align_items = zazi::AlignItems::Center;
                                s.justify_content = zazi::AlignContent::Center;
                                // Only the side padding is set here. The bottom padding belongs to
                                // the animator's scenes, which write it to the base style.
                                s.padding.left = s.padding.right = zazi::DefiniteLength(geometry::Pixels(space[3]));
                                s.border_widths.bottom = zazi::FixedLength(geometry::Pixels(1));
                                s.border_color = rule;
                              })
                              .child(zazi::div()
                                         .style([](StyleRefinement& s) {
                                           auto& t = radix_themes::text_of(s);
                                           t.font_family = xstd::SharedString("IBM Plex Serif");
                                           t.font_size = geometry::FixedLength(geometry::Rems(2.0f));
                                         })
                                         .child("Welcome to Tovana AI Chat"));
  // The row is built anew each frame and moved into the animator, which keeps the current step
  // between frames and returns the row with that step's padding applied.
  zazi::AnyElement heading = welcome_text_animator.update(cx, [&](auto& a, auto& acx) {
    a.set_element(std::move(heading_row));
    return a.render(window, acx);
  });

  // The click closures hold weak handles, so a link neither keeps the state alive nor acts once it
  // is gone.
  const zazi::WeakEntity<AIChatWindowState> weak_state = state.downgrade();
  const zazi::WeakEntity<AppState> weak_app_state = app_state.downgrade();
  zazi::Div start = tovana_ui::typography_link(cx)
                        .with_id(zazi::ElementId("Start Conversation"))
                        .on_click([weak_state](const zazi::ClickEvent&, zazi::Window&, zazi::App& app) {
                          // Tab 1 is the new-conversation page in AIChatContent::render.
                          if (auto s = weak_state.upgrade()) set_content_tab(app, *s, 1);
                        })
                        .child("Start Conversation");
  zazi::Div settings = tovana_ui::typography_link(cx)
                           .with_id(zazi::ElementId("Open Settings"))
                           .on_click([weak_app_state](const zazi::ClickEvent&, zazi::Window&, zazi::App& app) {
                             if (auto s = weak_app_state.upgrade()) open_settings(app, *s);
                           })
                           .child("Open Settings");
  zazi::Div cards = zazi::div()
                        .style([&](StyleRefinement& s) {
                          s.display = zazi::Display::Flex;
                          s.flex_direction = zazi::FlexDirection::Row;
                          s.gap.width = s.gap.height = zazi::DefiniteLength(geometry::Pixels(space[5]));
                        })
                        .child(cta_section(cx, "Getting Started").child(std::move(start)).child(std::move(settings)))
                        .child(cta_section(cx, "Resources").child(resources_rich_text));
  const zazi::Hsla page = gray.step(1), text = gray.step(12);
  const StyleRefinement own = style;
  return zazi::into_element(zazi::div()
                                .with_id(zazi::ElementId("WelcomeSection"))
                                .style([&](StyleRefinement& s) {
                                  s.overflow.x = s.overflow.y = geometry::Overflow::Hidden;
                                  s.background = zazi::Fill(page);
                                  s.display = zazi::Display::Flex;
                                  s.flex_direction = zazi::FlexDirection::Column;
                                  s.align_items = zazi::AlignItems::Center;
                                  s.align_content = zazi::AlignContent::Center;
                                  s.justify_content = zazi::AlignContent::Center;
                                  s.gap.width = s.gap.height = zazi::DefiniteLength(geometry::Pixels(space[7]));
                                  radix_themes::text_of(s).color = text;
                                  // Merged last so that the style set from outside wins over the
                                  // defaults above: AIChatContent::render relies on this to place
                                  // the page.
                                  zazi::refine_style(s, own);
                                })
                                .child(std::move(heading))
                                .child(std::move(cards)));
}

zazi::Entity<AIChatContent> new_ai_chat_content(zazi::App& app, const zazi::Entity<AIChatWindowState>& state,
                                                const zazi::Entity<AppState>& app_state,
                                                const zazi::Entity<tovana_ui::SyntaxThemeState>& syntax) {
  zazi::Entity<WelcomeSection> welcome = new_welcome_section(app, state, app_state);
  zazi::Entity<NewConversationSection> fresh = create_new_conversation_section(app, state, app_state);
  zazi::Entity<ConversationSection> conversation = new_conversation_section(app, state, app_state, syntax);
  // The tab's handle is taken from the state once and kept. Page changes must therefore go through
  // this same entity; putting another one in the state would not reach the content.
  zazi::Entity<AIChatContentTab> tab = state.read(app).content_tab;
  return app.new_entity<AIChatContent>([&](zazi::Context<AIChatContent>& cx) {
    AIChatContent c{welcome, fresh, conversation, tab, {}};
    // The callback ignores the tab's value, since render reads it afresh; it only has to notify,
    // or the old page would stay on screen. The subscription is stored in the content so that the
    // two end together.
    c.subscription = cx.observe(tab, [](AIChatContent&, auto, zazi::Context<AIChatContent>& c2) {
      XLOG_DEBUG("zazi::entity::propagate_notify_entity",
                 "notify_entity=" + std::string(xstd::type_name<AIChatContentTab>()) +
                     ", entity=" + std::string(xstd::type_name<AIChatContent>()));
      c2.notify();
    });
    return c;
  });
}

zazi::AnyElement AIChatContent::render(zazi::Window&, zazi::Context<AIChatContent>& cx) {
  // Pins a page to all four edges of its container. It is written to the shown page's own style
  // before that page is turned into an element, and the update doesn't notify.
  auto fill = [](StyleRefinement& s) {
    s.position = zazi::Position::Absolute;
    s.inset.top = s.inset.right = s.inset.bottom = s.inset.left = geometry::Length(geometry::Pixels(0));
  };
  // The number is the whole protocol with set_content_tab: 1 and 2 have their own pages, and any
  // other value, such as 0 or 5, falls back to the welcome page.
  switch (content_tab.read(cx).tab) {
    case 1:
      new_conversation_section.update(cx, [&](NewConversationSection& p, auto&) { fill(p.style); });
      return zazi::into_element(new_conversation_section);
    case 2:
      conversation_section.update(cx, [&](ConversationSection& p, auto&) { fill(p.style); });
      return zazi::into_element(conversation_section);
    default:
      welcome_section.update(cx, [&](WelcomeSection& p, auto&) { fill(p.style); });
      return zazi::into_element(welcome_section);
  }
}

}  // namespace tovana_ai_chat
