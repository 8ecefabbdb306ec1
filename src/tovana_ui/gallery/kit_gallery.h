#pragma once
// The kit gallery: every kit component on one page, in a window built by kit_window_root, over the
// kit's set-up. The kit's tests drive it on the headless window with the fake clock, the golden
// frames are taken of it, the X11 test shows it in a real window, and the theme-switch benchmark
// redraws it. Every choice the page's components report is recorded in the gallery entity.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ai/api/reasoning_effort.h"
#include "ai/provider/provider_entities.h"
#include "tovana_ui/components/menu_builders.h"
#include "tovana_ui/components/slider.h"
#include "tovana_ui/components/text_field.h"
#include "tovana_ui/xtheme/theme.h"
#include "tovana_ui/xtheme/theme_observers.h"
#include "tovana_ui/xtheme/theme_selects.h"
#include "zazi/window/window_layer.h"

namespace tovana_ui::gallery {

// The popups the page opened, held weakly: the tests reach them and check they are released.
struct Opened {
  std::vector<zazi::WeakEntity<KitSelectContent>> selects;
  std::vector<zazi::WeakEntity<KitMenuContent>> menus;
  std::vector<zazi::WeakEntity<RowMenuContent>> row_menus;
  std::vector<zazi::WeakEntity<DialogContent>> dialogs;
  std::vector<zazi::WeakEntity<DrawerContent>> drawers;
};

struct KitGallery {
  zazi::Entity<ThemeState> theme_state;
  zazi::Entity<SyntaxThemeState> syntax_theme_state;
  zazi::Entity<ThemeModeSelect> theme_mode_select;
  zazi::Entity<SyntaxThemeSelect> light_code_theme_select;
  zazi::Entity<SyntaxThemeSelect> dark_code_theme_select;
  zazi::Entity<Slider> slider;
  // Made with the first frame (a text input belongs to a window): a search field, a read-only
  // field holding a text the program set, and a text area.
  std::optional<zazi::Entity<TextField>> search_field;
  std::optional<zazi::Entity<TextField>> read_only_field;
  std::optional<zazi::Entity<TextArea>> content_area;
  std::vector<zazi::Subscription> field_events;
  std::vector<QuickPrompt> prompts;
  // The provider and model select's list (gallery_models) and the pair chosen last.
  zazi::Entity<ai::ProviderModelItemList> models;
  std::optional<xstd::SharedString> provider_id;
  std::optional<xstd::SharedString> model_id;
  zazi::Subscription slider_events;
  zazi::Subscription appearance;
  std::array<zazi::Subscription, 2> settings;
  std::shared_ptr<Opened> opened = std::make_shared<Opened>();

  // What the page's components reported.
  std::optional<ai::ReasoningEffort> reasoning_effort;
  std::optional<std::int64_t> message_context_limit;
  // "reasoning:TWO", "context:3", "model:<provider id>/<model id>", "prompt:<content>", "menu:Star", "button:Send", and what the
  // settings writer was handed: "app_theme_mode:DARK", "syntax_themes:<light>,<dark>"
  std::vector<std::string> choices;
  std::vector<float> slider_values;
  // "search:Change(<text>)", "search:Focus", "read_only:…", "content:…"
  std::vector<std::string> field_log;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<KitGallery>& cx);
};

struct GalleryOptions {
  std::optional<AppThemeMode> stored_theme_mode;
  ThemeFamily family = ThemeFamily::RadixThemes;
  // The syntax manager global (building its registry is slow: only for the code-theme tests).
  bool syntax_manager = false;
  float width = 760.0f;
  float height = 560.0f;
};

// The kit's set-up, the icon documents the page shows, and the two theme states (the stored setting
// applied against the desktop's appearance) with the code themes of the syntax list.
zazi::Entity<KitGallery> install_kit_gallery(zazi::App& app, const GalleryOptions& options);

// A window whose root is the kit window root over the gallery, observing its appearance.
zazi::WindowBuilder kit_gallery_window(zazi::Entity<KitGallery> gallery, float width, float height);

// The prompts the quick prompt menu lists.
std::vector<QuickPrompt> gallery_prompts();
// The models the provider and model select lists: OpenAI's "gpt-4o" (text and image in, text out),
// "gpt-5" (reasoning) and a model with a long name (the current choice), then Anthropic's
// "claude-sonnet" and a disabled "claude-opus" with a description.
std::vector<ai::ProviderModelItem> gallery_models();

}  // namespace tovana_ui::gallery

XSTD_TYPE_NAME(tovana_ui::gallery::KitGallery, "tovana_ui::gallery::kit_gallery::KitGallery");
