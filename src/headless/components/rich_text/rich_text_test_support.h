#pragma once
// For the rich-text window tests: one RichText of the plain nodes on a headless window, its text
// in the embedded monospaced face at 10 px (6 px a character) on 14 px rows, so that a point
// names a character: row r, column c is at (6 c + 1, 14 r + 7). The library's bindings are
// installed and the code font is registered; for code blocks, the syntax manager holds a light
// code theme.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "headless/components/rich_text/rich_text_node.h"
#include "headless/components/rich_text/xmarkdown/markdown.h"
#include "headless/headless_init.h"
#include "syntax/fonts/syntax_asset_manager.h"
#include "syntax/syntax_manager.h"
#include "syntax/syntax_themes.h"
#include "zazi/elements/headless_test_window.h"

namespace headless::test {

inline constexpr float kAdvance = 6;
inline constexpr float kRow = 14;

inline float column_x(int column) { return kAdvance * static_cast<float>(column) + 1; }
inline float row_y(int row) { return kRow * static_cast<float>(row) + 7; }

// The SyntaxManager global in the given code theme.
inline void install_syntax(zazi::App& app, const syntax::SyntaxTheme& theme = syntax::github_light_theme()) {
  auto manager = syntax::SyntaxManager::create(theme);
  if (!manager) xstd::fatal(manager.error());
  app.set_global(std::move(*manager));
}

inline void register_code_font(zazi::Window& window) {
  static bool loaded = false;
  if (loaded) return;
  if (auto added = syntax::load_code_fonts(*window.text_system()); !added) xstd::fatal(added.error().message());
  loaded = true;
}

inline zazi::TextStyleRefinement mono_text() {
  zazi::TextStyleRefinement t;
  t.font_family = xstd::SharedString::from_static("IBM Plex Mono");
  t.font_size = zazi::FixedLength(geometry::Pixels(10));
  t.line_height = zazi::DefiniteLength(geometry::Pixels(kRow));
  t.color = zazi::Hsla{0.0f, 0.0f, 0.0f, 1.0f};
  return t;
}

// The plain nodes, links in a colour of their own (nothing that changes the metrics).
inline RichTextRenderers<RichTextNode> window_test_renderers() {
  RichTextRenderers<RichTextNode> r = plain_rich_text_renderers();
  r.link = std::make_shared<const std::function<zazi::TextStyleRefinement(zazi::App&)>>([](zazi::App&) {
    zazi::TextStyleRefinement t;
    t.color = zazi::Hsla{0.6f, 0.8f, 0.45f, 1.0f};
    return t;
  });
  return r;
}

using TestRichText = RichText<RichTextNodes>;

struct RichTextWindow {
  struct Options {
    float width = 300;
    float height = 200;
    bool selectable = true;
    // The syntax manager, needed by code blocks only (building one compiles every grammar's query).
    bool code = false;
    RichTextRenderers<RichTextNode> renderers = window_test_renderers();
    // What the window shows of the rich text (by default its view in a box of the window's size).
    std::function<zazi::AnyElement(const zazi::Entity<RichText<RichTextNodes>>&, zazi::Window&, zazi::App&)> around;
  };

  explicit RichTextWindow(std::string markdown) : RichTextWindow(std::move(markdown), Options{}) {}
  RichTextWindow(std::string markdown, Options options) : options_(std::move(options)) {
    w = std::make_unique<zazi::test::HeadlessElementWindow>(
        [this, markdown = std::move(markdown)](zazi::Window& window, zazi::App& app) {
          if (!rich) {
            register_code_font(window);
            if (options_.code) install_syntax(app);
            headless_init(app);
            rich = new_rich_text<RichTextNodes>(app, SharedString(markdown), markdown_to_rich_text(markdown),
                                                options_.renderers);
            rich->read(app).state->borrow_mut()->selectable = options_.selectable;
          }
          if (options_.around) return options_.around(*rich, window, app);
          return zazi::into_element(zazi::div()
                                        .style([this](zazi::StyleRefinement& s) {
                                          s.size.width = geometry::Length(geometry::Pixels(options_.width));
                                          s.size.height = geometry::Length(geometry::Pixels(options_.height));
                                          s.text = mono_text();
                                        })
                                        .child(*rich));
        },
        options_.width, options_.height);
  }

  zazi::TestPlatform& platform() { return w->app.t.platform(); }
  // The clipboard's text, none without one.
  std::optional<std::string> clipboard() {
    const std::optional<zazi::ClipboardItem> item = platform().read_from_clipboard();
    return item ? item->text() : std::nullopt;
  }
  std::size_t clipboard_write_count() { return platform().clipboard_writes(); }
  template <class F>
  auto with_state(F&& f) {
    return w->app.t.update([&](zazi::App& app) { return f(*rich->read(app).state->borrow_mut()); });
  }
  std::optional<zizurez::ByteRange> selection() {
    return with_state([](RichTextState& s) { return zizurez::text_selection_range(s.selection); });
  }
  void set_markdown(std::string markdown) {
    w->app.t.update([&](zazi::App& app) {
      rich->update(app, [&](TestRichText& r, zazi::Context<TestRichText>& cx) {
        rich_text_set_markdown(r, SharedString(markdown));
        cx.notify();
      });
    });
    w->frame();
  }
  void click(float x, float y, std::uint32_t count) {
    zazi::MouseDownEvent down = zazi::test::press_at(x, y);
    down.click_count = count;
    w->send(down);
    zazi::MouseUpEvent up = zazi::test::release_at(x, y);
    up.click_count = count;
    w->send(up);
  }
  void drag(float x0, float y0, float x1, float y1) {
    w->press(x0, y0);
    w->send(zazi::test::move_to(x1, y1, zazi::MouseButton::Left));
    w->release(x1, y1);
  }

  Options options_;
  std::unique_ptr<zazi::test::HeadlessElementWindow> w;
  std::optional<zazi::Entity<TestRichText>> rich;
};

}  // namespace headless::test
