// The kit gallery window's frame after a theme switch: the appearance setting turned to Dark, then
// back to Light, step by step (select_app_theme_mode, as the Appearance select chooses; the kit and
// radix themes rebuilt for the appearance, every window redrawn), each step followed by the frame on
// the headless window (render, layout, prepaint, paint and the offscreen renderer's draw, Mesa's
// software rasteriser). The page is the gallery as it stands: the settings' and thread settings'
// selects, the provider and model select's trigger, the menu, dialog and drawer triggers, the
// slider, the buttons and link, the text fields and the text area.
// Against it, headless Chromium on the same page written as HTML (the same boxes and texts, IBM Plex
// Sans, the colours of both appearances taken from our theme as CSS custom properties): each step
// toggles a class on the root that swaps the custom properties (and the Appearance trigger's text),
// forces style and layout and waits for the next frame (paint). Interleaved round by round in one
// run; both sides' wall and CPU time per switch (ours: this process; Chromium: every process of the
// browser), with the browser's version. Chromium is driven by bench/kit_theme_switch_chromium.cjs.
//   bench_kit_theme_switch [--rounds N] [--frames F] [--chromium]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench_support.h"
#include "radix_themes/theme.h"
#include "tovana_ui/gallery/gallery_places.h"
#include "tovana_ui/gallery/gallery_test_support.h"
#include "tovana_ui/xtheme/theme_state.h"
#include "zazi/text/embedded_fonts.h"
#include "zazi/window/frame.h"

using namespace tovana_ui;
using tovana_ui::gallery::test::GalleryWindow;

namespace {

constexpr float kWidth = 760;
constexpr float kHeight = 560;

std::string css_color(color::Hsla c) {
  char out[96];
  std::snprintf(out, sizeof out, "hsla(%.2f,%.2f%%,%.2f%%,%.3f)", c.h * 360, c.s * 100, c.l * 100, c.a);
  return out;
}

// The custom properties of one appearance, from the kit's radix theme rebuilt for it: the gray,
// accent and ruby scales (steps and translucent steps), the accent's contrast, the page and the
// panel colour.
std::string custom_properties(radix_themes::Theme theme, radix_themes::Appearance appearance) {
  radix_themes::theme_set_appearance(theme, appearance);
  const radix_themes::ThemeColors& colors = theme.colors;
  std::string out;
  auto scale = [&](const char* name, const radix_themes::ThemeColorScale& s) {
    for (std::size_t n = 1; n <= 12; ++n) {
      out += "--" + std::string(name) + "-" + std::to_string(n) + ":" + css_color(s.step(n)) + ";";
      out += "--" + std::string(name) + "-a" + std::to_string(n) + ":" + css_color(s.alpha(n)) + ";";
    }
  };
  const radix_themes::ThemeColorScale& gray = radix_themes::theme_gray_scale(colors);
  const radix_themes::ThemeColorScale& accent = radix_themes::theme_color_scale(colors, radix_themes::ColorRole::Accent);
  scale("gray", gray);
  scale("accent", accent);
  scale("ruby", radix_themes::theme_color_scale(colors, radix_themes::ColorRole::Ruby));
  out += "--accent-contrast:" + css_color(accent.contrast()) + ";";
  out += "--page:" + css_color(appearance == radix_themes::Appearance::Dark ? gray.step(1) : color::white()) + ";";
  out += "--panel:" + css_color(radix_themes::theme_panel_color(colors)) + ";";
  return out;
}

// The IBM Plex Sans faces the kit draws with, written out of the program for the page.
std::string font_faces() {
  std::string css;
  for (const auto& [style, weight] : {std::pair{"Regular", 400}, std::pair{"Medium", 500}, std::pair{"SemiBold", 600},
                                      std::pair{"Bold", 700}}) {
    const std::string path = std::string("fonts/ibm-plex-sans/IBMPlexSans-") + style + ".woff2";
    for (const zazi::EmbeddedFont& font : zazi::embedded_fonts()) {
      if (font.path != path) continue;
      const std::string file = "/tmp/tovana-kit-theme-switch-bench-" + std::string(style) + ".woff2";
      const auto bytes = font.bytes();
      std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      css += "@font-face{font-family:\"IBM Plex Sans\";font-weight:" + std::to_string(weight) + ";src:url(\"file://" + file +
             "\") format(\"woff2\")}\n";
    }
  }
  return css;
}

std::string html_page(const radix_themes::Theme& theme) {
  const std::string chevron =
      R"(<svg class="chev" viewBox="0 0 15 15"><path d="M3.5 6l4 4 4-4" fill="none" stroke="currentColor" stroke-width="1.2"/></svg>)";
  auto trigger = [&](const char* text, const char* id = nullptr) {
    return std::string("<div class=\"trigger\"><span") + (id ? std::string(" id=\"") + id + "\"" : "") + ">" + text + "</span>" +
           chevron + "</div>";
  };
  auto soft = [](const char* text) { return std::string("<div class=\"soft\">") + text + "</div>"; };
  return std::string("<!doctype html><html><head><meta charset=\"utf-8\"><style>\n") + font_faces() + ":root{" +
         custom_properties(theme, radix_themes::Appearance::Light) + "}\n:root.dark{" +
         custom_properties(theme, radix_themes::Appearance::Dark) + "}\n" + R"(
*{box-sizing:border-box}
body{margin:0;width:760px;height:560px;overflow:hidden;font:16px/24px "IBM Plex Sans";color:var(--gray-12);background:var(--page)}
.page{width:100%;height:100%;display:flex;flex-direction:column;gap:16px;padding:16px;background:var(--page)}
.row{display:flex;flex-direction:row;flex-wrap:wrap;align-items:center;gap:12px;min-height:32px}
.label{font-weight:600;color:var(--gray-12)}
.trigger{display:inline-flex;align-items:center;height:32px;padding:0 12px;gap:8px;border-radius:4px;border:1px solid var(--gray-a7);background:var(--panel);color:var(--gray-12);white-space:nowrap}
.chev{width:15px;height:15px;color:var(--gray-a11)}
.model{width:220px}
.model .trigger{border:0;border-radius:9999px;background:var(--accent-a3);color:var(--accent-a11);max-width:220px}
.model .trigger span{overflow:hidden;text-overflow:ellipsis;max-width:144px}
.icon{width:16px;height:16px;flex:none}
.soft{display:inline-flex;align-items:center;height:32px;padding:0 12px;border-radius:4px;background:var(--accent-a3);color:var(--accent-a11)}
.solid{display:inline-flex;align-items:center;height:32px;padding:0 12px;border-radius:4px;background:var(--accent-9);color:var(--accent-contrast)}
.ghost{display:inline-flex;align-items:center;gap:6px;height:24px;padding:0 8px;border-radius:9999px;font-size:14px;color:var(--accent-a11)}
.iconbutton{display:inline-flex;align-items:center;justify-content:center;width:24px;height:24px;border-radius:4px;color:var(--gray-a11)}
.iconbutton.ruby{color:var(--ruby-a11);margin-right:8px}
a{font-size:12px;line-height:16px;color:var(--gray-12);text-decoration:underline}
.slider{position:relative;width:200px;height:20px}
.track{position:absolute;left:0;right:0;top:6px;height:8px;border-radius:9999px;background:var(--gray-a4)}
.range{position:absolute;left:0;width:50%;top:0;bottom:0;border-radius:9999px;background:var(--gray-a9)}
.thumb{position:absolute;left:90px;top:0;width:20px;height:20px;border-radius:9999px;background:white;box-shadow:0 0 0 1px var(--gray-a4),0 1px 3px var(--gray-a7)}
input,textarea{font:16px/24px "IBM Plex Sans";color:var(--gray-12);background:var(--panel);border:1px solid var(--gray-a7);border-radius:4px;padding:0 12px;outline:0}
input{height:32px}
input::placeholder,textarea::placeholder{color:var(--gray-a10)}
textarea{width:200px;height:72px;padding:6px 12px;resize:none}
</style></head><body><div class="page">
<div class="row"><div class="label">Appearance</div>)" +
         trigger("Light", "appearance") + R"(<div class="label">Code themes</div>)" + trigger("Github Light") +
         trigger("Github Dark") + R"(</div>
<div class="row">)" +
         trigger("No reasoning") + trigger("All previous messages") +
         R"(<div class="model"><div class="trigger"><svg class="icon" viewBox="0 0 24 24"><circle cx="12" cy="12" r="8" fill="none" stroke="currentColor" stroke-width="1.5"/><path d="M12 4v16M5 8l14 8M19 8L5 16" stroke="currentColor" stroke-width="1.2"/></svg><span>gpt-4o-mini-search-preview-with-a-rather-long-name</span>)" +
         chevron + R"(</div></div></div>
<div class="row">)" +
         soft("Quick prompts") + soft("Conversation") + R"(</div>
<div class="row">)" +
         soft("Dialog") + soft("Drawer") + R"(</div>
<div class="row"><div class="label">Presence penalty: </div><div class="slider"><div class="track"><div class="range"></div></div><div class="thumb"></div></div></div>
<div class="row"><div class="solid">Send</div>
<div class="ghost">GPT-4o<svg class="icon" viewBox="0 0 24 24"><path d="M6 4v4M6 12v8M12 4v10M12 18v2M18 4v1M18 9v11" stroke="currentColor" stroke-width="2"/><circle cx="6" cy="10" r="2" fill="none" stroke="currentColor" stroke-width="2"/><circle cx="12" cy="16" r="2" fill="none" stroke="currentColor" stroke-width="2"/><circle cx="18" cy="7" r="2" fill="none" stroke="currentColor" stroke-width="2"/></svg></div>
<div class="iconbutton ruby"><svg class="icon" viewBox="0 0 24 24"><path d="M4 7h16M10 11v6M14 11v6M5 7l1 12a2 2 0 0 0 2 2h8a2 2 0 0 0 2-2l1-12M9 7V4h6v3" fill="none" stroke="currentColor" stroke-width="2"/></svg></div>
<div class="iconbutton"><svg class="icon" viewBox="0 0 24 24"><rect x="8" y="8" width="12" height="12" rx="2" fill="none" stroke="currentColor" stroke-width="2"/><path d="M16 8V6a2 2 0 0 0-2-2H6a2 2 0 0 0-2 2v8a2 2 0 0 0 2 2h2" fill="none" stroke="currentColor" stroke-width="2"/></svg></div>
<a href="#">Start Conversation</a></div>
<div class="row"><input style="width:200px" placeholder="Search conversations…"><input style="width:300px" readonly value="Your API key is securely stored in your keychain."><textarea placeholder="Content" rows="3"></textarea></div>
</div><script>
const root = document.documentElement;
const appearance = document.getElementById('appearance');
const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
function set(dark) {
  root.classList.toggle('dark', dark);
  appearance.textContent = dark ? 'Dark' : 'Light';
}
window.benchMeasure = async (n) => {
  await document.fonts.ready;
  set(false);
  void document.body.offsetHeight;
  await frame();
  let total = 0;
  for (let i = 0; i < n; i++) {
    const start = performance.now();
    set(i % 2 === 0);
    void document.body.offsetHeight;
    await frame();
    total += performance.now() - start;
  }
  return total / n;
};
window.benchDescribe = () => {
  set(true);
  const dark = getComputedStyle(document.querySelector('.page')).backgroundColor;
  set(false);
  const light = getComputedStyle(document.querySelector('.page')).backgroundColor;
  return document.querySelectorAll('*').length + ' elements, page ' + light + ' light, ' + dark + ' dark, trigger "' +
      appearance.textContent + '", fonts ' + document.fonts.check('16px "IBM Plex Sans"');
};
</script></body></html>)";
}

}  // namespace

int main(int argc, char** argv) {
  auto [rounds, frames, chromium] = parse_chromium_bench_args(argc, argv, {7, 20});
  // Every other switch turns the page back to Light: a round starts and ends light.
  frames += frames % 2;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // The offscreen renderer on Mesa's software rasteriser, as the golden tests draw.
  setenv("EGL_PLATFORM", "surfaceless", 0);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);

  GalleryWindow w(gallery::GalleryOptions{.stored_theme_mode = AppThemeMode::Light, .width = kWidth, .height = kHeight});
  // Inspection records every element of a frame: the program runs without it.
  zazi::set_frame_inspection(false);
  const zazi::Entity<ThemeState> state = w.read().theme_state;
  auto choose = [&](AppThemeMode mode) {
    w.app.t.update([&](zazi::App& app) { select_app_theme_mode(state, mode, app); });
    w.frame();
  };
  auto page_rgb = [&] {
    const zazi::test::Rgb c = w.rgb_at(gallery::places::kPageCorner);
    return "rgb(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
  };
  radix_themes::Theme theme;
  w.app.t.update([&](zazi::App& app) { theme = kit_theme_of(app).radix; });

  BenchCase switches("switch ");
  switches.ours = [&](TimedSide& side) {
    time_steps(side, frames, [&](int i) { choose(i % 2 == 0 ? AppThemeMode::Dark : AppThemeMode::Light); });
  };
  ChromiumSide browser;
  if (chromium) {
    const std::string page = "/tmp/tovana-kit-theme-switch-bench.html";
    std::ofstream(page) << html_page(theme);
    if (!browser.start("kit_theme_switch_chromium.cjs", page)) return 1;
    switches.theirs = [&](TimedSide& side) { browser.measure(side, std::to_string(frames), frames); };
  }

  run_rounds(rounds, switches);
  const std::size_t presented = w.control().presented_frames;
  const std::string light = page_rgb();
  choose(AppThemeMode::Dark);
  const std::string dark = page_rgb();
  choose(AppThemeMode::Light);
  std::printf("ours: %zu frames presented, page %s light, %s dark\n", presented, light.c_str(), dark.c_str());
  if (chromium) std::printf("chromium: %s", browser.describe().c_str());
  std::printf("theme switch of the kit gallery (%d switches a round, Light -> Dark and back, %d rounds):\n", frames, rounds);
  print_comparison(switches, "switch", browser.version());
  return 0;
}
