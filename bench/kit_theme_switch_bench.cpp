// The kit's frame after a theme switch, on two pages: the kit gallery window, and the kit views
// together (the title-bar toggles, the resizable sidebar unfolded, a reply in the markdown view with
// an attachment chip, a PDF badge, a large picture and a code block, the prompt table under it, and
// two notices in the toast stack). The appearance setting is turned to Dark, then back to Light,
// step by step (select_app_theme_mode, as the Appearance select and the light/dark toggle choose;
// the kit and radix themes rebuilt for the appearance and every window redrawn; on the views page
// the code theme follows the appearance as the chat window has it, so the code block's colours
// change too), each step followed by the frame on the headless window (render, layout, prepaint,
// paint and the offscreen renderer's draw, Mesa's software rasteriser).
// The gallery page is the settings' and thread settings' selects, the provider and model select's
// trigger, the menu, dialog and drawer triggers, the slider, the buttons and link, the text fields
// and the text area.
// Against each page, headless Chromium on the same page written as HTML (the same boxes and texts in
// the same viewport, IBM Plex Sans and Plex Mono, the same picture and icons, the colours of both
// appearances taken from our theme and code themes as CSS custom properties): each step toggles a
// class on the root that swaps the custom properties (and the Appearance trigger's text, or the
// toggle's sun and moon), forces style and layout and waits for the next frame (paint). The two
// pages run one after the other, each interleaved round by round with its browser page after a
// warm-up round of each side; both sides' wall and CPU time per switch (ours: this process;
// Chromium: every process of the browser), min and median, with the browser's version, and the
// time our threads waited on the run queue (what a loaded machine adds to our wall time). Chromium
// is driven by bench/kit_theme_switch_chromium.cjs.
//   bench_kit_theme_switch [--rounds N] [--frames F] [--chromium] [--page gallery|views]
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "radix_icons/asset_manager.h"
#include "radix_icons/radix_icon.h"
#include "radix_themes/theme.h"
#include "ropex/rope.h"
#include "syntax/fonts/syntax_asset_manager.h"
#include "syntax/language.h"
#include "syntax/syntax_highlight.h"
#include "syntax/syntax_manager.h"
#include "syntax/syntax_themes.h"
#include "tabler_icons/asset_manager.h"
#include "tabler_icons/tabler_icon.h"
#include "tovana_ui/components/kit_views_page_test_support.h"
#include "tovana_ui/gallery/gallery_places.h"
#include "tovana_ui/gallery/gallery_test_support.h"
#include "tovana_ui/xsyntax/syntax_theme_state.h"
#include "tovana_ui/xtheme/theme_observers.h"
#include "tovana_ui/xtheme/theme_state.h"
#include "zazi/window/frame.h"

using namespace tovana_ui;
using tovana_ui::gallery::test::GalleryWindow;

namespace {

// Each page's viewport, the same on both sides.
constexpr int kGalleryWidth = 760, kGalleryHeight = 560;
constexpr int kViewsWidth = 800, kViewsHeight = 720;

std::string viewport(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

struct Args {
  int rounds;
  int frames;
  bool chromium;
};

std::string css_color(color::Hsla c) {
  char out[96];
  std::snprintf(out, sizeof out, "hsla(%.2f,%.2f%%,%.2f%%,%.3f)", c.h * 360, c.s * 100, c.l * 100, c.a);
  return out;
}
std::string css_color(color::Rgba c) { return css_color(color::rgba_to_hsla(c)); }

// The custom properties of one appearance, from the kit's radix theme rebuilt for it: the gray,
// accent and ruby scales (steps and translucent steps), the contrasts, the page and the panel
// colour, and the third shadow level (the toasts').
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
  out += "--gray-contrast:" + css_color(gray.contrast()) + ";";
  out += "--page:" + css_color(appearance == radix_themes::Appearance::Dark ? gray.step(1) : color::white()) + ";";
  out += "--panel:" + css_color(radix_themes::theme_panel_color(colors)) + ";";
  std::string shadows;
  const radix_themes::ShadowSet levels = radix_themes::theme_shadows(colors);
  for (const zazi::BoxShadow& b : levels.level(3)) {
    char one[96];
    std::snprintf(one, sizeof one, "%s%gpx %gpx %gpx %gpx ", b.inset ? "inset " : "", b.offset.x.value, b.offset.y.value,
                  b.blur_radius.value, b.spread_radius.value);
    shadows += (shadows.empty() ? "" : ",") + std::string(one) + css_color(b.color);
  }
  out += "--shadow-3:" + shadows + ";";
  return out;
}

// `bytes` written to a file of the bench's in /tmp, for the page to load; its address.
std::string temporary_file(const std::string& name, std::span<const std::uint8_t> bytes) {
  const std::string file = "/tmp/tovana-kit-theme-switch-bench-" + name;
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return "file://" + file;
}

// The IBM Plex Sans faces the kit draws with, written out of the program for the page; with
// `code`, also the code font (Plex Mono standing in for Lilex) under the family the code asks for.
std::string font_faces(bool code = false) {
  std::string css;
  for (const auto& [style, weight] : {std::pair{"Regular", 400}, std::pair{"Medium", 500}, std::pair{"SemiBold", 600},
                                      std::pair{"Bold", 700}}) {
    css += "@font-face{font-family:\"IBM Plex Sans\";font-weight:" + std::to_string(weight) + ";src:url(\"file://" +
           browser_face(TOVANA_PLEX_SANS_DIR, style) + "\") format(\"woff2\")}\n";
  }
  if (code) {
    for (std::string_view path : syntax::SyntaxAssetManager::list("fonts")) {
      if (path.find("Regular") == std::string_view::npos || !path.ends_with(".ttf")) continue;
      if (auto bytes = syntax::SyntaxAssetManager::load(path)) {
        css += "@font-face{font-family:\"Lilex\";font-weight:400;src:url(\"" + temporary_file("code.ttf", *bytes) +
               "\") format(\"truetype\")}\n";
      }
      break;
    }
  }
  return css;
}

// The script both pages run: `set(dark)` toggles the root's class (and does `on_set`, with `dark`
// in scope); benchMeasure(n) times n switches, each with forced style and layout and the next
// frame; benchDescribe() says what the page is (its elements, the page colour light and dark, what
// `describe` adds, and whether the fonts loaded).
std::string switch_script(const std::string& setup, const std::string& on_set, const std::string& describe) {
  return "<script>\nconst root = document.documentElement;\n" + setup + R"(
const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
function set(dark) {
  root.classList.toggle('dark', dark);
  )" + on_set + R"(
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
  const page = () => getComputedStyle(document.querySelector('.page')).backgroundColor;
  set(true);
  const dark = page();
  set(false);
  const light = page();
  return document.querySelectorAll('*').length + ' elements, page ' + light + ' light, ' + dark + ' dark' + )" +
         describe + R"( + ', fonts ' + document.fonts.check('16px "IBM Plex Sans"');
};
</script>)";
}

// The gallery page as HTML.
std::string gallery_html(const radix_themes::Theme& theme) {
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
</div>)" +
         switch_script("const appearance = document.getElementById('appearance');",
                       "appearance.textContent = dark ? 'Dark' : 'Light';",
                       "', trigger \"' + appearance.textContent + '\"'") +
         "</body></html>";
}
// An icon document of the tabler or radix set, inline, with `cls` for its size and colour.
std::string icon_svg(std::optional<std::string_view> document, const char* cls) {
  std::string svg(document.value_or("<svg></svg>"));
  const std::size_t at = svg.find("<svg");
  if (at != std::string::npos) svg.insert(at + 4, std::string(" class=\"") + cls + "\"");
  return svg;
}
std::string tabler(tabler_icons::TablerIcon icon, const char* cls) {
  return icon_svg(tabler_icons::tabler_icons_load(tabler_icons::tabler_icon_path(icon)), cls);
}
std::string radix(radix_icons::RadixIcon icon, const char* cls) {
  return icon_svg(radix_icons::radix_icons_load(radix_icons::radix_icon_path(icon)), cls);
}

// The code of the reply's block, and its colours under both code themes: the block's background
// and text colour, and a colour per stretch (the stretches where either theme's highlight changes).
constexpr std::string_view kCode = "int main() { return 0; }";

struct CodeColours {
  std::string properties[2];  // light, dark
  std::string html;
};

CodeColours code_colours() {
  CodeColours out;
  const ropex::Rope rope = ropex::Rope::from_str(kCode);
  std::vector<std::optional<color::Rgba>> per_byte[2];
  const syntax::SyntaxTheme themes[2] = {syntax::github_light_theme(), syntax::github_dark_theme()};
  for (int t = 0; t < 2; ++t) {
    auto registry = syntax::build_syntax_registry(themes[t]);
    if (!registry) xstd::fatal(registry.error());
    const auto spans = syntax::compute_syntax_highlights(*registry, syntax::fence_language_key("cpp"), rope, 0, rope.len());
    for (const syntax::HighlightRun& run : syntax::highlight_runs(spans, kCode.size())) {
      for (std::size_t i = 0; i < run.len; ++i) per_byte[t].push_back(run.style ? run.style->text_color : std::nullopt);
    }
    per_byte[t].resize(kCode.size());
    const auto bg = syntax::syntax_theme_background_color(themes[t]);
    const auto fg = syntax::syntax_theme_text_color(themes[t]);
    out.properties[t] = "--code-bg:" + (bg ? css_color(*bg) : std::string("transparent")) + ";--code-fg:" +
                        (fg ? css_color(*fg) : std::string("inherit")) + ";";
  }
  int stretch = 0;
  for (std::size_t start = 0; start < kCode.size();) {
    std::size_t end = start + 1;
    while (end < kCode.size() && per_byte[0][end] == per_byte[0][start] && per_byte[1][end] == per_byte[1][start]) ++end;
    const std::string text = html_text(std::string(kCode.substr(start, end - start)));
    if (!per_byte[0][start] && !per_byte[1][start]) {
      out.html += text;
    } else {
      const std::string name = "--code-" + std::to_string(stretch++);
      for (int t = 0; t < 2; ++t) out.properties[t] += name + ":" + (per_byte[t][start] ? css_color(*per_byte[t][start]) : std::string("var(--code-fg)")) + ";";
      out.html += "<span style=\"color:var(" + name + ")\">" + text + "</span>";
    }
    start = end;
  }
  return out;
}

// The kit views page as HTML: the same boxes as our page at 800 × 720 (the toggles' bar 48 px
// high, the sidebar 180 px wide, the reply and the prompt table in the main panel with 16 px
// padding, the notices at the top right).
std::string views_html(const radix_themes::Theme& theme, const std::string& picture) {
  using tabler_icons::TablerIcon;
  const CodeColours code = code_colours();
  const std::string img = "file://" + picture;
  auto cell = [](const char* cls, const std::string& text) { return "<div class=\"cell " + std::string(cls) + "\">" + text + "</div>"; };
  const std::string actions = "<div class=\"cell actions\"><div class=\"act\">" + tabler(TablerIcon::Pencil, "i16 pencil") +
                              "</div><div class=\"act\">" + tabler(TablerIcon::Trash, "i16 trash") + "</div></div>";
  auto row = [&](const char* n, const char* name, const char* content) {
    return "<div class=\"row\">" + cell("ix", n) + cell("name", name) + cell("content", content) + actions + "</div>";
  };
  auto toast = [&](const char* text) {
    return "<div class=\"toast\"><span>" + std::string(text) + "</span><div class=\"close\">" + tabler(TablerIcon::X, "i16") +
           "</div></div>";
  };
  return std::string("<!doctype html><html><head><meta charset=\"utf-8\"><style>\n") + font_faces(true) + ":root{" +
         custom_properties(theme, radix_themes::Appearance::Light) + code.properties[0] + "}\n:root.dark{" +
         custom_properties(theme, radix_themes::Appearance::Dark) + code.properties[1] + "}\n" + R"(
*{box-sizing:border-box;margin:0}
body{width:800px;height:720px;overflow:hidden;font:16px/26px "IBM Plex Sans";color:var(--gray-12);background:var(--gray-1)}
.page{position:relative;width:100%;height:100%;display:flex;flex-direction:column;background:var(--gray-1)}
.bar{flex:none;display:flex;align-items:center;gap:8px;padding:0 16px;height:48px}
.ghost{width:40px;height:40px;display:flex;align-items:center;justify-content:center;border-radius:6px;color:var(--gray-a11)}
.i20{width:20px;height:20px;display:block}
.i16{width:16px;height:16px;display:block}
.moon,.dark .sun{display:none}
.dark .moon{display:block}
.send{width:32px;height:32px;display:flex;align-items:center;justify-content:center;border-radius:16px;background:var(--accent-a9);color:var(--accent-contrast)}
.panels{flex:1;display:flex;min-height:0}
.side{flex:none;width:180px;background:var(--gray-2);padding:16px 0 0 16px}
.main{flex:1;min-width:0;display:flex;flex-direction:column;gap:16px;padding:16px 16px 0}
.reply p{margin-bottom:16px}
.chip{width:150px;height:50px;display:flex;align-items:center;gap:8px;padding:8px;border:1px solid var(--gray-5);border-radius:6px;margin-bottom:16px}
.chip img{flex:none;width:32px;height:32px;object-fit:cover;border-radius:4px}
.chip span{overflow:hidden;white-space:nowrap;text-overflow:ellipsis}
.badge{flex:none;width:32px;height:32px;display:flex;align-items:center;justify-content:center;border-radius:4px;background:#f00;color:#fff}
.large{width:40%;min-width:200px;max-width:400px;margin-bottom:16px}
.large img{display:block;width:100%;border-radius:6px}
.code{border:1px solid var(--gray-a5);border-radius:6px;overflow:hidden;font-size:14px;line-height:14px;margin-bottom:16px}
.code .head{display:flex;align-items:center;justify-content:space-between;padding:8px 16px;border-bottom:1px solid var(--gray-a5)}
.copy{width:32px;height:32px;display:flex;align-items:center;justify-content:center;border-radius:4px;background:var(--gray-a9);color:var(--gray-contrast)}
.code .body{padding:8px 16px;background:var(--code-bg);color:var(--code-fg)}
.code pre{font:12px/14px "Lilex";white-space:pre-wrap}
.grid{flex:none;height:160px;border:1px solid var(--gray-5);border-radius:8px;overflow:hidden}
.row{display:flex;height:32px;box-shadow:inset 0 -1px 0 var(--gray-a5)}
.row.head{background:var(--gray-2);font-weight:600}
.cell{flex:none;padding:4px 12px;line-height:24px;border-right:1px solid var(--gray-a5);white-space:nowrap}
.ix{width:50px;text-align:right}
.name{width:100px}
.content{width:230px}
.actions{width:100px;display:flex;justify-content:center;padding:0}
.act{width:32px;height:32px;display:flex;align-items:center;justify-content:center}
.pencil{color:var(--accent-a11)}
.trash{color:var(--ruby-a11)}
.toasts{position:absolute;top:8px;right:8px;display:flex;flex-direction:column;gap:12px}
.toast{width:320px;height:50px;display:flex;align-items:center;justify-content:space-between;padding:8px 16px;border:1px solid transparent;border-radius:8px;background:var(--panel);box-shadow:var(--shadow-3)}
.close{width:32px;height:32px;display:flex;align-items:center;justify-content:center;border-radius:4px;background:var(--gray-a9);color:var(--gray-contrast)}
</style></head><body><div class="page">
<div class="bar"><div class="ghost">)" +
         tabler(TablerIcon::LayoutSidebar, "i20") + R"(</div><div class="ghost">)" + tabler(TablerIcon::Sun, "i20 sun") +
         tabler(TablerIcon::Moon, "i20 moon") + R"(</div><div class="send">)" + tabler(TablerIcon::ArrowNarrowUp, "i16") + R"(</div></div>
<div class="panels"><div class="side">Conversations</div><div class="main"><div class="reply">
<p>Here is the chart you asked for, with the <b>two files</b>:</p>
<div class="chip"><img src=")" + img + R"("><span>a-rather-long-file-name-of-a-chart.png</span></div>
<div class="chip"><div class="badge">)" + tabler(TablerIcon::FileTypePdf, "i16") + R"(</div><span>report.pdf</span></div>
<div class="large"><img src=")" + img + R"("></div>
<div class="code"><div class="head"><span>cpp</span><div class="copy">)" + radix(radix_icons::RadixIcon::Copy, "i16") +
         R"(</div></div><div class="body"><pre>)" + code.html + R"(</pre></div></div>
</div><div class="grid"><div class="row head">)" + cell("ix", "") + cell("name", "Name") + cell("content", "Content") +
         cell("actions", "") + "</div>" + row("1", "Summarize", "Summarize the text below.") + row("2", "Short", "") +
         row("3", "Translate", "Translate the text below…") + R"(</div></div></div>
<div class="toasts">)" + toast("Unable to save message") + toast("Click to update to v1.2.3") + R"(</div>
</div>)" +
         switch_script("", "",
                       "(() => { const code = () => getComputedStyle(document.querySelector('.code .body')).backgroundColor;"
                       " set(true); const dark = code(); set(false);"
                       " return ', code ' + code() + ' light, ' + dark + ' dark, ' + document.images.length + ' pictures ' +"
                       " [...document.images].every((i) => i.complete && i.naturalWidth > 0); })()") +
         "</body></html>";
}

// Time this process's threads have waited on the run queue so far (ms), the main thread's and all
// of them (the rasteriser's threads draw each frame too): on a loaded machine our wall time exceeds
// the work by about this much.
struct RunQueueWait {
  double main_ms = 0, all_ms = 0;
};
RunQueueWait run_queue_wait() {
  RunQueueWait out;
  auto waited_ms = [](const std::string& path) {
    std::ifstream stat(path);
    double running_ns = 0, waiting_ns = 0;
    stat >> running_ns >> waiting_ns;
    return waiting_ns / 1e6;
  };
  out.main_ms = waited_ms("/proc/thread-self/schedstat");
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    out.all_ms += waited_ms(task.path().string() + "/schedstat");
  }
  return out;
}

// One page's comparison: our window's switch and the browser's on the page's twin, interleaved.
struct PageRun {
  std::string title;
  BenchCase switches{"switch "};
  ChromiumSide browser;
  std::string ours;  // what our page showed
  RunQueueWait waited;  // over our measured switches, warm-up included
  int switches_done = 0;
};

// Our side of a round: `frames` switches, the run-queue wait over them added up.
void time_switches(PageRun& run, TimedSide& side, int frames, const std::function<void(int)>& step) {
  const RunQueueWait before = run_queue_wait();
  time_steps(side, frames, step);
  const RunQueueWait after = run_queue_wait();
  run.waited.main_ms += after.main_ms - before.main_ms;
  run.waited.all_ms += after.all_ms - before.all_ms;
  run.switches_done += frames;
}

void print_page(PageRun& run, const Args& args) {
  std::printf("ours: %s\n", run.ours.c_str());
  const double n = run.switches_done ? run.switches_done : 1;
  std::printf("ours: %.3f ms per switch waiting on the run queue (main thread), %.3f ms (all threads)\n",
              run.waited.main_ms / n, run.waited.all_ms / n);
  if (args.chromium) std::printf("chromium: %s", run.browser.describe().c_str());
  std::printf("theme switch of %s (%d switches a round, Light -> Dark and back, %d rounds):\n", run.title.c_str(), args.frames,
              args.rounds);
  print_comparison(run.switches, "switch", run.browser.version());
}

std::string rgb_text(zazi::test::Rgb c) {
  return "rgb(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

bool run_gallery(const Args& args) {
  PageRun run;
  run.title = "the kit gallery";
  GalleryWindow w(gallery::GalleryOptions{.stored_theme_mode = AppThemeMode::Light, .width = kGalleryWidth, .height = kGalleryHeight});
  const zazi::Entity<ThemeState> state = w.read().theme_state;
  auto choose = [&](AppThemeMode mode) {
    w.app.t.update([&](zazi::App& app) { select_app_theme_mode(state, mode, app); });
    w.frame();
  };
  radix_themes::Theme theme;
  w.app.t.update([&](zazi::App& app) { theme = kit_theme_of(app).radix; });
  run.switches.ours = [&](TimedSide& side) {
    time_switches(run, side, args.frames, [&](int i) { choose(i % 2 == 0 ? AppThemeMode::Dark : AppThemeMode::Light); });
  };
  if (args.chromium) {
    const std::string page = "/tmp/tovana-kit-theme-switch-bench.html";
    std::ofstream(page) << gallery_html(theme);
    if (!run.browser.start("kit_theme_switch_chromium.cjs", page, {viewport(kGalleryWidth, kGalleryHeight)})) return false;
    run.switches.theirs = [&](TimedSide& side) { run.browser.measure(side, std::to_string(args.frames), args.frames); };
  }
  run_rounds(args.rounds, run.switches);
  const std::size_t presented = w.control().presented_frames;
  const std::string light = rgb_text(w.rgb_at(gallery::places::kPageCorner));
  choose(AppThemeMode::Dark);
  const std::string dark = rgb_text(w.rgb_at(gallery::places::kPageCorner));
  choose(AppThemeMode::Light);
  run.ours = std::to_string(presented) + " frames presented, page " + light + " light, " + dark + " dark";
  print_page(run, args);
  return true;
}

bool run_views(const Args& args) {
  namespace fs = std::filesystem;
  PageRun run;
  run.title = "the kit views";
  const fs::path files = fs::temp_directory_path() / "tovana-kit-theme-switch-bench" / "files";
  test::KitViewsPage page(files, {.prompt_table = true});
  test::KitViewWindow w(page.build(), page.window_options(kViewsWidth, kViewsHeight, AppThemeMode::Light));
  page.unfold_and_notify(w);
  // The code theme follows the appearance, as the chat window's settings observers have it.
  std::optional<zazi::Entity<SyntaxThemeState>> syntax_state;
  std::array<zazi::Subscription, 2> settings;
  w.update([&](zazi::App& app) {
    syntax_state = new_syntax_theme_state(app, syntax::github_light_theme(), syntax::github_dark_theme(),
                                          syntax::syntax_themes(), ThemeMode::Light);
    settings = observe_theme_settings(app, *page.theme_state, *syntax_state, ThemeSettingsWriter{});
  });
  w.frame();
  auto choose = [&](AppThemeMode mode) {
    w.update([&](zazi::App& app) { select_app_theme_mode(*page.theme_state, mode, app); });
    w.frame();
  };
  auto rgb_at = [&](float x, float y) {
    auto image = w.control().read_frame();
    if (!image) return std::string("none");
    const std::uint8_t* p = image->pixel(static_cast<int>(x), static_cast<int>(y));
    return rgb_text({p[0], p[1], p[2]});
  };
  radix_themes::Theme theme;
  w.update([&](zazi::App& app) { theme = kit_theme_of(app).radix; });
  run.switches.ours = [&](TimedSide& side) {
    time_switches(run, side, args.frames, [&](int i) { choose(i % 2 == 0 ? AppThemeMode::Dark : AppThemeMode::Light); });
  };
  if (args.chromium) {
    const std::string html = "/tmp/tovana-kit-theme-switch-bench-views.html";
    std::ofstream(html) << views_html(theme, page.picture.string());
    if (!run.browser.start("kit_theme_switch_chromium.cjs", html, {viewport(kViewsWidth, kViewsHeight)})) return false;
    run.switches.theirs = [&](TimedSide& side) { run.browser.measure(side, std::to_string(args.frames), args.frames); };
  }
  run_rounds(args.rounds, run.switches);
  const std::size_t presented = w.control().presented_frames;
  // The page's corner and the code block's body, beside the code.
  const std::string light = rgb_at(kViewsWidth - 10, kViewsHeight - 10), light_code = rgb_at(770, 460);
  choose(AppThemeMode::Dark);
  const std::string dark = rgb_at(kViewsWidth - 10, kViewsHeight - 10), dark_code = rgb_at(770, 460);
  choose(AppThemeMode::Light);
  run.ours = std::to_string(presented) + " frames presented, page " + light + " light, " + dark + " dark, code " + light_code +
             " light, " + dark_code + " dark";
  print_page(run, args);
  std::error_code ec;
  fs::remove_all(files.parent_path(), ec);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  auto [rounds, frames, chromium] = parse_chromium_bench_args(argc, argv, {7, 20});
  // Every other switch turns the page back to Light: a round starts and ends light.
  const Args args{rounds, frames + frames % 2, chromium};
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // The offscreen renderer on Mesa's software rasteriser, as the golden tests draw.
  setenv("EGL_PLATFORM", "surfaceless", 0);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  // Inspection records every element of a frame: the program runs without it.
  zazi::set_frame_inspection(false);
  std::string only;  // one page alone, for a profile
  for (int i = 1; i + 1 < argc; ++i) {
    if (!std::strcmp(argv[i], "--page")) only = argv[i + 1];
  }
  if (only != "views" && !run_gallery(args)) return 1;
  if (only != "gallery" && !run_views(args)) return 1;
  return 0;
}
