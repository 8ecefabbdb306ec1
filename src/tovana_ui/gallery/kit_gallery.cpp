/*
 * Builds one page of kit components and the window that shows it. install_kit_gallery sets up the
 * app's globals and the entities that need no window, and must run first because
 * kit_gallery_window takes the gallery it returns and puts it under the kit window root.
 * KitGallery::render makes the text inputs on its first call, then builds the element tree from
 * the gallery's fields each time. Choices travel back through callbacks that update the gallery,
 * append a line to its choices and notify. Popups are created by content callbacks, and the shared
 * Opened keeps weak handles to them.
 */
#include "tovana_ui/gallery/kit_gallery.h"

#include <span>

#include "ai/provider/catalogue.h"
#include "ai_icons/asset_manager.h"
#include "ai_ui/provider_model_select.h"
#include "headless/components/popper/popper_root.h"
#include "http_client/noop_http_client.h"
#include "headless/components/tooltip/tooltip.h"
#include "lucide_icons/asset_manager.h"
#include "radix_icons/asset_manager.h"
#include "radix_themes/components/xstyle.h"
#include "syntax/syntax_manager.h"
#include "syntax/syntax_themes.h"
#include "tabler_icons/asset_manager.h"
#include "tabler_icons/tabler_icon_element.h"
#include "tovana_ui/components/button.h"
#include "tovana_ui/components/dialog.h"
#include "tovana_ui/components/popper_content.h"
#include "tovana_ui/components/select_builders.h"
#include "tovana_ui/window_root.h"
#include "zazi/elements/component.h"
#include "zazi/elements/img_assets.h"
#include "zazi/image/asset_source.h"

namespace tovana_ui::gallery {
namespace {

using geometry::Pixels;
using zazi::StyleRefinement;

// The three icon sets the kit's components name.
class IconAssets final : public zazi::AssetSource {
 public:
  // Asks the sets in the order listed and stops at the first hit, so a path known to two sets
  // resolves to the earlier one. A path none of them knows gives an empty optional, not an error.
  tl::expected<std::optional<std::span<const std::uint8_t>>, zazi::Error> load(std::string_view path) const override {
    for (auto* load : {&radix_icons::radix_icons_load, &lucide_icons::lucide_icons_load, &tabler_icons::tabler_icons_load,
                       &ai_icons::ai_icons_load}) {
      if (auto document = load(path)) {
        // The span borrows the document's bytes instead of copying them, so what a loader hands
        // out has to outlive this call.
        return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(document->data()), document->size());
      }
    }
    return std::nullopt;
  }
  // Answers any prefix with an empty list, so an icon can be had only by asking load for its exact
  // path.
  tl::expected<std::vector<xstd::SharedString>, zazi::Error> list(std::string_view) const override {
    return std::vector<xstd::SharedString>{};
  }
};

// The gap applies both between neighbours and between wrapped lines. The test points in
// gallery_places.h are fixed coordinates, so a change to the gap or the wrapping moves the
// controls away from them.
zazi::Div row() {
  return zazi::div().style([](StyleRefinement& s) {
    s.display = zazi::Display::Flex;
    s.flex_direction = zazi::FlexDirection::Row;
    s.flex_wrap = zazi::FlexWrap::Wrap;
    s.align_items = zazi::AlignItems::Center;
    s.gap.width = s.gap.height = zazi::DefiniteLength(Pixels(12));
  });
}

// Assigns the whole refinement instead of merging it, so a style set earlier on the same div would
// be lost. Start from this and refine afterwards.
zazi::Div styled(StyleRefinement style) {
  return zazi::div().style([style = std::move(style)](StyleRefinement& s) { s = style; });
}

zazi::Div fixed_width(float w) {
  return zazi::div().style([w](StyleRefinement& s) { s.size.width = geometry::Length(Pixels(w)); });
}

// Takes a strong handle, so callers that hold a weak one upgrade it first and skip the record when
// the gallery is gone. The notify makes the page redraw with the new state. Lines are appended and
// never merged, so making the same choice twice gives two entries.
void record(const zazi::Entity<KitGallery>& gallery, zazi::App& app, std::string choice) {
  app.update_entity(gallery, [&](KitGallery& g, zazi::Context<KitGallery>& cx) {
    g.choices.push_back(std::move(choice));
    cx.notify();
  });
}

// Keeps a weak handle of a popup the page opened and hands the popup on.
template <class C>
std::optional<zazi::Entity<C>> remember(std::vector<zazi::WeakEntity<C>>& list, std::optional<zazi::Entity<C>> content) {
  // The list only grows here: opening the same popup twice leaves two entries with the latest at
  // the back, and the entry of a released popup stays but no longer upgrades. Empty content is
  // passed on without an entry.
  if (content) list.push_back(content->downgrade());
  return content;
}

// A kit select whose popups the page remembers: the trigger shows `value`.
template <class Open>
zazi::AnyElement select_root(const char* id, std::string_view trigger_id, xstd::SharedString value,
                             std::shared_ptr<Opened> seen, Open open) {
  // The closure shares ownership of the Opened record, so it can still add to it after the render
  // that made it has returned. Content is made by calling open each time the closure runs, not
  // once up front.
  return select_popper_root(id, select_trigger_new(trigger_id, std::move(value)),
                            [seen, open = std::move(open)](zazi::App& app) {
                              // The optional is filled from a value in this same statement and
                              // remember returns it unchanged, so the dereference always finds
                              // one.
                              return *remember(seen->selects, std::optional<zazi::Entity<KitSelectContent>>(open(app)));
                            });
}

// The label goes in through from_static, so pass a string literal and not a buffer that may go
// away.
zazi::AnyElement trigger_button(const char* id, const char* label) {
  Button b = button_new(id);
  b->variant = radix_themes::ButtonVariant::Soft;
  b->role = radix_themes::ColorRole::Accent;
  b->base.children.push_back(zazi::into_element(xstd::SharedString::from_static(label)));
  return zazi::component(std::move(b));
}

// Makes a new dialog on each call. The dialog's state stores the closure that builds its content,
// so that closure holds the dialog weakly: a strong handle there would make the dialog own itself
// and it would never be released. The gallery is held weakly too, so an open dialog doesn't keep
// the page alive.
std::optional<zazi::Entity<DialogContent>> open_dialog(zazi::App& app, zazi::WeakEntity<KitGallery> gallery) {
  zazi::Entity<DialogContent> dialog = new_kit_dialog_content(app);
  zazi::WeakEntity<DialogContent> weak = dialog.downgrade();
  app.update_entity(dialog, [&](DialogContent& d, zazi::Context<DialogContent>&) {
    auto s = kit_dialog_content_state_mut(d);
    s->on_render = dialog_width_style(Pixels(400));
    s->children = std::make_shared<const std::function<zazi::AnyElement(zazi::Window&, zazi::App&)>>(
        [weak, gallery](zazi::Window&, zazi::App& a) {
          // Makes one click handler per button. The choice is recorded first and the dismissal
          // emitted after it. The two handles are upgraded separately, so the dialog still closes
          // if the gallery is gone. The choice is kept as a bare pointer, which holds because both
          // callers pass literals. Pressing Delete only records "dialog:Delete"; no conversation
          // is touched.
          auto close = [weak, gallery](const char* choice) {
            return [weak, gallery, choice](const zazi::ClickEvent&, zazi::Window&, zazi::App& app) {
              if (auto g = gallery.upgrade()) record(*g, app, choice);
              if (auto d = weak.upgrade()) app.emit<headless::DismissEvent>(d->entity_id(), {});
            };
          };
          Button cancel = button_new("Cancel");
          cancel->variant = radix_themes::ButtonVariant::Soft;
          cancel->base.children.push_back(zazi::into_element(xstd::SharedString("Cancel")));
          cancel->base.interactivity.on_click(close("dialog:Cancel"));
          Button remove = button_new("Delete");
          remove->role = radix_themes::ColorRole::Ruby;
          remove->base.children.push_back(zazi::into_element(xstd::SharedString("Delete")));
          remove->base.interactivity.on_click(close("dialog:Delete"));
          return zazi::into_element(zazi::div()
                                        .child(styled(xstyle_dialog_title(a)).child("Delete conversation"))
                                        .child(styled(xstyle_dialog_p(a)).child("This conversation will be deleted."))
                                        .child(row().child(zazi::component(std::move(cancel))).child(zazi::component(std::move(remove)))));
        });
  });
  return dialog;
}

// Makes a new drawer on each call. Unlike the dialog it needs no weak handle to itself, since
// nothing in its content closes it. The gallery is captured weakly, so the drawer doesn't extend
// the page's life.
std::optional<zazi::Entity<DrawerContent>> open_drawer(zazi::App& app, zazi::WeakEntity<KitGallery> gallery) {
  zazi::Entity<DrawerContent> drawer = new_kit_drawer_content(app);
  app.update_entity(drawer, [&](DrawerContent& d, zazi::Context<DrawerContent>&) {
    auto s = kit_drawer_content_state_mut(d);
    s->style_fn = drawer_padding_style(geometry::Rems(1.5f));
    s->children = std::make_shared<const std::function<zazi::AnyElement(zazi::Window&, zazi::App&)>>(
        [gallery](zazi::Window&, zazi::App& a) {
          std::optional<std::int64_t> limit;
          if (auto g = gallery.upgrade()) limit = g->read(a).message_context_limit;
          return zazi::into_element(
              zazi::div()
                  .child(styled(xstyle_drawer_title(a)).child("Thread settings"))
                  .child(styled(xstyle_drawer_p(a)).child("How much of the conversation the model reads."))
                  .child(styled(xstyle_form_label(a)).child("Message context limit")));
        });
  });
  return drawer;
}

// A change carries the field's text, so typing "hi" can end in "Change(hi)". Whatever is neither a
// change nor a focus is written as "Blur", so a new kind of event needs its own branch above the
// last return.
std::string event_text(const headless::TextInputEvent& e) {
  if (const auto* change = std::get_if<headless::TextInputEvent::Change>(&e.kind)) return "Change(" + change->text.str() + ")";
  if (std::holds_alternative<headless::TextInputEvent::Focus>(e.kind)) return "Focus";
  return "Blur";
}

// A template because the text field and the text area are different entity types that report the
// same event type. The caller has to keep the returned subscription for as long as it wants the
// log. With the name "search" and the text "hi" the line is "search:Change(hi)".
template <class Kit>
zazi::Subscription log_field(zazi::Context<KitGallery>& cx, const zazi::Entity<Kit>& field, std::string name) {
  return cx.subscribe(field, [name = std::move(name)](KitGallery& g, zazi::Entity<Kit>, const headless::TextInputEvent& e,
                                                      zazi::Context<KitGallery>& c) {
    g.field_log.push_back(name + ":" + event_text(e));
    c.notify();
  });
}

// Runs once, from the first render, because the inputs need a window. It fills all three optionals
// in one go: render tests only search_field and then dereferences the other two as well, so a
// field added here must not be left empty on some path.
void make_fields(KitGallery& g, zazi::Window& window, zazi::Context<KitGallery>& cx) {
  zazi::App& app = cx;
  g.search_field = new_kit_text_field(window, cx);
  kit_text_field_state_mut(g.search_field->read(cx))->placeholder = xstd::SharedString::from_static("Search conversations…");
  g.read_only_field = new_kit_text_field(window, cx);
  kit_text_field_state_mut(g.read_only_field->read(cx))->placeholder = xstd::SharedString::from_static("API key");
  // The text is set after the field has become read-only, so the setter used here has to work on a
  // read-only field. Because the field holds text, its placeholder stays out of view.
  app.update_entity(*g.read_only_field, [](TextField& f, zazi::Context<TextField>& c) {
    kit_text_field_set_read_only(f, true, c);
    kit_text_field_set_text(f, xstd::SharedString::from_static("Your API key is securely stored in your keychain."), c);
  });
  g.content_area = new_kit_text_area(window, cx);
  {
    auto s = kit_text_area_state_mut(g.content_area->read(cx));
    s->placeholder = xstd::SharedString::from_static("Content");
    s->rows = 3;
  }
  g.field_events.push_back(log_field(cx, *g.search_field, "search"));
  g.field_events.push_back(log_field(cx, *g.read_only_field, "read_only"));
  g.field_events.push_back(log_field(cx, *g.content_area, "content"));
}

}  // namespace

// The first string of each pair is the title and the second the content. Choosing a prompt records
// the content.
std::vector<QuickPrompt> gallery_prompts() {
  return {
      {"Summarize", "Summarize the text below."},
      {"Translate to French", "Translate the text below to French."},
      {"Explain code", "Explain what this code does."},
      {"Fix grammar", "Fix the grammar of the text below."},
  };
}

// The order counts: install_kit_gallery takes the entry at index 2 as the current choice, so an
// entry inserted before it changes what the page starts with.
std::vector<ai::ProviderModelItem> gallery_models() {
  const ai::HttpClientHandle client = std::make_shared<http_client::NoopHttpClient>();
  const ai::Provider openai = ai::catalogue_provider(ai::ProviderKind::OpenAI, client);
  const ai::Provider anthropic = ai::catalogue_provider(ai::ProviderKind::Anthropic, client);
  using M = ai::Modality;
  // Uses one string as both id and name, so the id in a recorded "model:" line is the name listed
  // here. Output is text for each model, and a null description leaves that field unset.
  auto model = [](const char* name, std::vector<M> in, bool reasoning, bool enabled, const char* description = nullptr) {
    ai::LanguageModel m;
    m.id = m.name = xstd::SharedString::from_static(name);
    m.input_modalities = std::move(in);
    m.output_modalities = {M::Text};
    m.is_reasoning_supported = reasoning;
    m.is_enabled = enabled;
    if (description) m.description = xstd::SharedString::from_static(description);
    return ai::ProviderModel(std::move(m));
  };
  return {
      ai::ProviderModelItem(model("gpt-4o", {M::Text, M::Image}, false, true), openai),
      ai::ProviderModelItem(model("gpt-5", {M::Text}, true, true), openai),
      ai::ProviderModelItem(model("gpt-4o-mini-search-preview-with-a-rather-long-name", {M::Text}, false, true), openai),
      ai::ProviderModelItem(model("claude-sonnet", {M::Text, M::Image}, true, true), anthropic),
      ai::ProviderModelItem(model("claude-opus", {M::Text}, true, false, "Needs an Anthropic API key"), anthropic),
  };
}

// The steps depend on each other. kit_init comes first because the theme global is changed right
// after it, the theme state is started before its mode is read, and the gallery entity comes last
// because it takes both states.
zazi::Entity<KitGallery> install_kit_gallery(zazi::App& app, const GalleryOptions& options) {
  kit_init(app);
  // Written only when another family is asked for; otherwise the theme stays as kit_init left it.
  if (options.family != ThemeFamily::RadixThemes) app.global_mut<Theme>().family = options.family;
  zazi::set_app_asset_source(app, std::make_shared<IconAssets>());
  if (options.syntax_manager) {
    // The manager becomes a global before the gallery is built, so the code theme observer set up
    // there can find it. A failure to build it ends the program.
    auto manager = syntax::SyntaxManager::create(syntax::github_light_theme());
    if (!manager) xstd::fatal(manager.error());
    app.set_global(std::move(*manager));
  }
  zazi::Entity<ThemeState> theme_state = new_theme_state(app);
  // Starting the state applies the stored setting, so the mode is read only afterwards. Read
  // earlier, it could be the wrong one, and the syntax state created below would begin in a
  // different mode from the theme.
  theme_state_start(theme_state, options.stored_theme_mode, app);
  const ThemeMode mode = theme_state.read(app).theme_mode;
  zazi::Entity<SyntaxThemeState> syntax_state = new_syntax_theme_state(
      app, syntax::github_light_theme(), syntax::github_dark_theme(), syntax::syntax_themes(), mode);
  // The gallery is built as a local and returned at the end, so callbacks made in here must not
  // capture g by reference. They reach the finished entity through the self argument of a
  // subscription or through the weak handle.
  return app.new_entity<KitGallery>([&](zazi::Context<KitGallery>& cx) {
    KitGallery g;
    g.theme_state = theme_state;
    g.syntax_theme_state = syntax_state;
    g.theme_mode_select = new_theme_mode_select(app, theme_state);
    g.light_code_theme_select = new_syntax_theme_select(app, syntax_state, ThemeMode::Light);
    g.dark_code_theme_select = new_syntax_theme_select(app, syntax_state, ThemeMode::Dark);
    g.slider = new_kit_slider(app);
    kit_slider_set_up_penalty(*kit_slider_state_mut(app.read_entity(g.slider)), std::nullopt);
    // Each event is appended, so a drag leaves the whole trail of values and not only the last
    // one.
    g.slider_events = cx.subscribe(g.slider, [](KitGallery& self, zazi::Entity<Slider>, const headless::SliderEvent& e,
                                                zazi::Context<KitGallery>& c) {
      self.slider_values.push_back(e.value);
      c.notify();
    });
    g.prompts = gallery_prompts();
    std::vector<zazi::Entity<ai::ProviderModelItem>> items;
    // The returned vector lives until the loop ends, so its items can be moved into their entities
    // instead of copied.
    for (ai::ProviderModelItem& item : gallery_models()) {
      items.push_back(app.new_entity<ai::ProviderModelItem>([&](auto&) { return std::move(item); }));
    }
    // Index 2 is the OpenAI model with the long name, so the page opens with a long label in the
    // select's trigger. Both ids must be read before items is moved into the list below.
    g.provider_id = ai::provider_id(items[2].read(app).provider());
    g.model_id = ai::model_id(items[2].read(app).model());
    g.models = app.new_entity<ai::ProviderModelItemList>([&](auto&) { return ai::ProviderModelItemList{std::move(items)}; });
    // The writer ends up in subscriptions that the gallery itself stores. A strong handle in its
    // callbacks would have the gallery keep itself alive.
    const zazi::WeakEntity<KitGallery> weak = cx.weak_entity();
    ThemeSettingsWriter writer;
    // Records the setting it is handed instead of storing it anywhere, so switching to dark adds
    // "app_theme_mode:DARK".
    writer.app_theme_mode = [weak](AppThemeMode mode, zazi::App& a) {
      if (auto self = weak.upgrade()) record(*self, a, "app_theme_mode:" + std::string(zizurez::display_name(mode)));
    };
    // The light and dark names come as a pair, light first, even when only one of them was
    // changed.
    writer.syntax_theme_names = [weak](const xstd::SharedString& light, const xstd::SharedString& dark, zazi::App& a) {
      if (auto self = weak.upgrade()) {
        record(*self, a, "syntax_themes:" + std::string(light.view()) + "," + std::string(dark.view()));
      }
    };
    // The order of the two subscriptions matters: the one at index 1 serves the code theme, and it
    // is the one cleared below.
    g.settings = observe_theme_settings(app, theme_state, syntax_state, std::move(writer));
    // Without a syntax manager nothing could take the code theme: the page leaves it alone.
    if (!options.syntax_manager) g.settings[1] = zazi::Subscription();
    return g;
  });
}

// The builder's closure holds the gallery strongly, so the entity stays alive until the window is
// opened even if the caller drops its own handle. The closure runs when the root is built, as it
// needs the window.
zazi::WindowBuilder kit_gallery_window(zazi::Entity<KitGallery> gallery, float width, float height) {
  zazi::WindowBuilder builder =
      zazi::WindowBuilder::for_root<zazi::WindowRoot>([gallery](zazi::Window& window, zazi::App& app) {
        zazi::Entity<zazi::WindowRoot> root =
            kit_window_root(zazi::AnyView::from(gallery), xstd::SharedString::from_static(kUiFontFamily), window, app);
        zazi::Entity<ThemeState> theme_state = gallery.read(app).theme_state;
        // Carries an appearance change over to the code themes: the callback copies the new mode
        // into the syntax state and notifies, so light and dark code themes switch along with the
        // page. The syntax state is held weakly and the step is skipped once it is gone.
        zazi::Subscription observer = observe_window_appearance(
            window, theme_state,
            [syntax = gallery.read(app).syntax_theme_state.downgrade()](ThemeMode mode, zazi::App& a) {
              if (auto s = syntax.upgrade()) {
                a.update_entity(*s, [mode](SyntaxThemeState& st, zazi::Context<SyntaxThemeState>& cx) {
                  st.theme_mode = mode;
                  cx.notify();
                });
              }
            });
        // The subscription has to outlive this closure, so the gallery keeps it. There is one
        // slot: a second window over the same gallery would replace the first window's observer.
        app.update_entity(gallery, [&](KitGallery& g, zazi::Context<KitGallery>&) { g.appearance = std::move(observer); });
        return zazi::AnyView::from(root);
      });
  // The window sits at the origin with the size given. The test points are measured at 760 × 560;
  // a narrower window can wrap the rows and move the controls.
  builder.window_bounds =
      zazi::WindowBounds::windowed({{Pixels(0), Pixels(0)}, {Pixels(width), Pixels(height)}});
  return builder;
}

zazi::AnyElement KitGallery::render(zazi::Window& window, zazi::Context<KitGallery>& cx) {
  // search_field doubles as the mark that the inputs exist, so later renders keep the same
  // entities along with their text and subscriptions.
  if (!search_field) make_fields(*this, window, cx);
  const zazi::Entity<KitGallery> self = cx.entity();
  const zazi::WeakEntity<KitGallery> weak = cx.weak_entity();
  const Theme& theme = kit_theme_of(cx);
  // A dark theme uses the first step of its gray scale; otherwise the page is plain white.
  const zazi::Hsla page = theme.radix.colors.appearance == radix_themes::Appearance::Dark
                              ? radix_themes::theme_gray_scale(theme.radix.colors).step(1)
                              : color::white();
  const StyleRefinement label = xstyle_form_label(cx);

  // The settings' selects.
  zazi::Div settings = row()
                           .child(styled(label).child("Appearance"))
                           .child(zazi::AnyView::from(theme_mode_select).into_element())
                           .child(styled(label).child("Code themes"))
                           .child(zazi::AnyView::from(light_code_theme_select).into_element())
                           .child(zazi::AnyView::from(dark_code_theme_select).into_element());

  // The thread settings' selects.
  auto on_effort = [weak](std::optional<ai::ReasoningEffort> effort, zazi::Window&, zazi::App& a) {
    // With the gallery gone the choice is dropped. Otherwise the value and its log line are
    // written in a single update, so a redraw never sees one without the other. An empty effort is
    // a real choice and is logged as "reasoning:None".
    auto g = weak.upgrade();
    if (!g) return;
    a.update_entity(*g, [&](KitGallery& s, zazi::Context<KitGallery>& c) {
      s.reasoning_effort = effort;
      s.choices.push_back("reasoning:" + std::string(effort ? ai::reasoning_effort_as_str(*effort) : "None"));
      c.notify();
    });
  };
  auto on_limit = [weak](std::optional<std::int64_t> limit, zazi::Window&, zazi::App& a) {
    auto g = weak.upgrade();
    if (!g) return;
    a.update_entity(*g, [&](KitGallery& s, zazi::Context<KitGallery>& c) {
      s.message_context_limit = limit;
      // A limit of 3 is logged as "context:3" and no limit as "context:All".
      s.choices.push_back("context:" + (limit ? std::to_string(*limit) : std::string("All")));
      c.notify();
    });
  };
  // The provider and model select.
  auto on_model = [weak](const xstd::SharedString& provider, const xstd::SharedString& model, zazi::Window&, zazi::App& a) {
    auto g = weak.upgrade();
    if (!g) return;
    // Provider and model change in the same update, because the lookup below needs a matching
    // pair.
    a.update_entity(*g, [&](KitGallery& s, zazi::Context<KitGallery>& c) {
      s.provider_id = provider;
      s.model_id = model;
      s.choices.push_back("model:" + provider.str() + "/" + model.str());
      c.notify();
    });
  };
  // These views borrow from the gallery's own strings, so they serve the lookup in this call and
  // must not be captured by a callback.
  std::optional<std::string_view> pid, mid;
  if (provider_id) pid = provider_id->view();
  if (model_id) mid = model_id->view();
  std::optional<ai::ProviderModelItem> current;
  // Copies the item found, so the trigger can be given a pointer that stays good while it is being
  // built. If the pair is not in the list, current stays empty and the trigger gets null.
  if (auto found = ai::find_provider_model_by_ids(cx, models, pid, mid)) current = found->read(cx);
  zazi::AnyElement model_select =
      zazi::into_element(headless::popper_root<KitSelectContent>("ProviderModelSelect")
                             .anchor(headless::trigger_popper_anchor())
                             .trigger(zazi::div().child(zazi::component(ai_ui::provider_model_select_trigger(
                                 current ? &*current : nullptr, kit_space_scale(theme)[1]))))
                             .content([inputs = ai_ui::ProviderModelSelectInputs{provider_id, model_id, models, on_model},
                                       seen = opened](zazi::Window& window, zazi::App& a) {
                               // The inputs were copied when this frame was rendered, so the popup
                               // starts from the pair chosen as of that frame. A new choice
                               // reaches the next popup through the redraw that its notify causes.
                               return remember(seen->selects,
                                               std::optional(ai_ui::provider_model_select_popup(inputs, window, a)));
                             }));

  // Copied into locals so that the popup closures capture plain values and not this, which they
  // may outlive.
  const std::optional<ai::ReasoningEffort> effort = reasoning_effort;
  const std::optional<std::int64_t> limit = message_context_limit;
  zazi::Div thread = row()
                         .child(select_root("ReasoningEffortSelect", kReasoningEffortSelectTrigger,
                                            xstd::SharedString::from_static(ai::reasoning_effort_name(effort)), opened,
                                            [effort, on_effort](zazi::App& a) {
                                              return reasoning_effort_select_content(a, effort, on_effort);
                                            }))
                         .child(select_root("MessageContextSelect", kMessageContextSelectTrigger,
                                            xstd::SharedString(limit ? message_context_label(*limit) : "All previous messages"),
                                            opened, [limit, on_limit](zazi::App& a) {
                                              return message_context_select_content(a, limit, on_limit);
                                            }))
                         .child(fixed_width(220).child(std::move(model_select)));

  // The menus.
  const std::vector<QuickPrompt> listed = prompts;
  auto quick_prompts = headless::popper_root<KitMenuContent>("QuickPromptMenu")
                           .anchor(headless::trigger_popper_anchor())
                           .trigger(zazi::div().child(trigger_button("QuickPrompts", "Quick prompts")))
                           .content([listed, weak, seen = opened](zazi::Window& window, zazi::App& a) {
                             zazi::Entity<KitMenuContent> menu = quick_prompt_menu_content(
                                 window, a, [listed](zazi::App&) { return listed; },
                                 [weak](const xstd::SharedString& content, zazi::Window&, zazi::App& app) {
                                   if (auto g = weak.upgrade()) record(*g, app, "prompt:" + std::string(content.view()));
                                 });
                             return remember(seen->menus, std::optional(menu));
                           });
  auto row_menu = headless::popper_root<RowMenuContent>("ConversationMenu")
                      .anchor(headless::trigger_popper_anchor())
                      .trigger(zazi::div().child(trigger_button("ConversationActions", "Conversation")))
                      .content([weak, seen = opened](zazi::Window&, zazi::App& a) {
                        // The actions are made afresh for each opening. Star only records a line,
                        // while the other two return a popup of their own from the same functions
                        // the overlay buttons use, so confirming a deletion records
                        // "dialog:Delete" whichever way the dialog was reached.
                        ConversationMenuActions actions;
                        actions.star = [weak](zazi::Window&, zazi::App& app) {
                          if (auto g = weak.upgrade()) record(*g, app, "menu:Star");
                        };
                        actions.rename_drawer = [weak, seen](zazi::Window&, zazi::App& app) {
                          return remember(seen->drawers, open_drawer(app, weak));
                        };
                        actions.delete_dialog = [weak, seen](zazi::Window&, zazi::App& app) {
                          return remember(seen->dialogs, open_dialog(app, weak));
                        };
                        return remember(seen->row_menus, std::optional(conversation_row_menu_content(a, std::move(actions))));
                      });
  zazi::Div menus = row().child(std::move(quick_prompts)).child(std::move(row_menu));

  // The overlays.
  zazi::Div overlays =
      row()
          .child(headless::popper_root<DialogContent>("DeleteConversation")
                     .anchor(headless::center_popper_anchor())
                     .trigger(zazi::div().child(trigger_button("OpenDialog", "Dialog")))
                     .content([weak, seen = opened](zazi::Window&, zazi::App& a) {
                       // Dialogs opened from the conversation menu land in this same list, so its
                       // entries follow the order of opening, not the trigger that was pressed.
                       return remember(seen->dialogs, open_dialog(a, weak));
                     }))
          .child(headless::popper_root<DrawerContent>("EditThread")
                     .anchor(headless::drawer_popper_anchor())
                     .trigger(zazi::div().child(trigger_button("OpenDrawer", "Drawer")))
                     .content([weak, seen = opened](zazi::Window&, zazi::App& a) {
                       return remember(seen->drawers, open_drawer(a, weak));
                     }));

  // Slider, buttons, link.
  zazi::Div controls = row().child(styled(label).child("Presence penalty: "))
                           .child(fixed_width(200).child(zazi::AnyView::from(slider).into_element()));
  Button send = button_new("Send");
  send->role = radix_themes::ColorRole::Accent;
  send->base.children.push_back(zazi::into_element(xstd::SharedString("Send")));
  // Holds the gallery strongly, unlike the popup callbacks. The handler belongs to this frame's
  // elements and is not stored in the gallery's fields, so it makes no ownership cycle there.
  send->base.interactivity.on_click([self](const zazi::ClickEvent&, zazi::Window&, zazi::App& a) { record(self, a, "button:Send"); });
  // No click handler is attached here to this button, the trash button or the copy button, so
  // pressing them adds nothing to choices.
  Button edit = button_with_style_modifier(edit_thread_button_preset("EditThread"), &full_corner_radii_style);
  edit->base.children.push_back(zazi::into_element(xstd::SharedString("GPT-4o")));
  edit->base.children.push_back(zazi::into_element(tabler_icons::tabler_icon(tabler_icons::TablerIcon::Adjustments)));
  Button remove = button_with_style_modifier(icon_button_with_icon("Delete", tabler_icons::TablerIcon::Trash),
                                             &margin_right_half_rem_style);
  remove->role = radix_themes::ColorRole::Ruby;
  Button copy = icon_button_with_icon("CopyMessage", tabler_icons::TablerIcon::Copy);
  zazi::Div buttons =
      row()
          .child(zazi::component(std::move(send)))
          .child(zazi::component(std::move(edit)))
          .child(zazi::component(std::move(remove)))
          .child(zazi::div().with_id(zazi::ElementId("CopyTooltip")).tooltip([](zazi::Window&, zazi::App& a) {
            // The tooltip belongs to a wrapper div with its own id, so the icon button inside
            // needs no change.
            return headless::text_tooltip(a, "Copy");
          }).child(zazi::component(std::move(copy))))
          .child(typography_link(cx).with_id(zazi::ElementId("StartConversation")).child("Start Conversation")
                     .on_click([self](const zazi::ClickEvent&, zazi::Window&, zazi::App& a) { record(self, a, "link:Start"); }));

  // The text inputs.
  zazi::Div fields = row()
                         .child(fixed_width(200).child(zazi::AnyView::from(*search_field).into_element()))
                         .child(fixed_width(300).child(zazi::AnyView::from(*read_only_field).into_element()))
                         .child(fixed_width(200).child(zazi::AnyView::from(*content_area).into_element()));

  // The order of the rows, the 16 of padding and the 16 between rows set the heights in
  // gallery_places.h. For rows 32 tall, the first is centred at 16 + 16 = 32 and each next one 48
  // lower: 80, 128, 176, 224, 272. Inserting a row or changing either number shifts the controls
  // below it, and the points must move with them.
  return zazi::into_element(zazi::div()
                                .style([page](StyleRefinement& s) {
                                  s.size.width = s.size.height = geometry::fraction_length(1.0f);
                                  s.background = zazi::Fill(page);
                                  s.display = zazi::Display::Flex;
                                  s.flex_direction = zazi::FlexDirection::Column;
                                  s.gap.height = zazi::DefiniteLength(Pixels(16));
                                  radix_themes::set_padding(s, 16);
                                })
                                .child(std::move(settings))
                                .child(std::move(thread))
                                .child(std::move(menus))
                                .child(std::move(overlays))
                                .child(std::move(controls))
                                .child(std::move(buttons))
                                .child(std::move(fields)));
}

}  // namespace tovana_ui::gallery
