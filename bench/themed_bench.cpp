// The themed components' cost on top of the elements they become: a frame of 1,000 radix buttons
// (every variant and size in turn, some selected and some disabled) and 100 radix text fields
// against the same tree of plain Divs whose styles are those buttons' styles already resolved and
// written out (base, hover, pressed and focus looks, the same children) and 100 headless fields
// whose looks were written once. Each frame re-renders the whole window and presents
// it (llvmpipe). The two sides alternate round by round in one run; wall and CPU time per frame.
//   bench_themed [--rounds N] [--frames F]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_support.h"
#include "radix_themes/components/button/button.h"
#include "radix_themes/components/text_field/text_field.h"
#include "radix_themes/theme.h"
#include "zazi/elements/component.h"
#include "zazi/window/headless/window_test_support.h"

using namespace zazi;
using radix_themes::Button;
using radix_themes::ButtonVariant;

namespace {

constexpr int kButtons = 1000;
constexpr int kFields = 100;
constexpr float kWidth = 1200, kHeight = 900;

Button button_at(int i) {
  const auto variant = static_cast<ButtonVariant>(i % 9);
  return radix_themes::button_new("b" + std::to_string(i))
      .with_variant(variant)
      .with_size(static_cast<std::uint8_t>(i / 9 % 4))
      .with_role(i % 2 ? radix_themes::ColorRole::Accent : radix_themes::ColorRole::Gray)
      .selected(i % 17 == 0)
      .disabled(i % 23 == 0)
      .child("Button " + std::to_string(i));
}

Div page() {
  return div().style([](StyleRefinement& s) {
    s.display = zazi::Display::Flex;
    s.flex_wrap = FlexWrap::Wrap;
    s.align_content = AlignContent::FlexStart;
    s.gap = {DefiniteLength(geometry::Pixels(4)), DefiniteLength(geometry::Pixels(4))};
    s.size.width = geometry::fraction_length(1);
    s.size.height = geometry::fraction_length(1);
    s.overflow.x = s.overflow.y = geometry::Overflow::Hidden;
  });
}

// The fields of one side, made with its first frame (a text input belongs to a window).
struct Fields {
  std::vector<std::function<AnyElement()>> views;
  void add_to(Div& p) const {
    for (const auto& v : views) {
      p.children.push_back(into_element(div()
                                            .style([](StyleRefinement& s) { s.size.width = geometry::Length(geometry::Pixels(90)); })
                                            .child(v())));
    }
  }
};

void set_up_field(headless::TextInputState& s, int i) {
  s.size = static_cast<std::uint8_t>(i % 4);
  s.variant = static_cast<std::uint8_t>(i % 3);
  if (i % 2) s.text = xstd::SharedString("Field " + std::to_string(i));
  s.placeholder = xstd::SharedString::from_static("Search…");
}

AnyElement themed_page(Fields& fields, Window& window, App& app) {
  if (fields.views.empty()) {
    for (int i = 0; i < kFields; ++i) {
      auto inner = headless::new_text_field_entity(window, app);
      set_up_field(*headless::text_field_state_mut(inner.read(app)), i);
      fields.views.push_back([v = AnyView::from(radix_themes::radix_text_field_new(inner, app))] { return v.into_element(); });
    }
  }
  Div p = page();
  p.children.reserve(kButtons + kFields);
  for (int i = 0; i < kButtons; ++i) p.children.push_back(component(button_at(i)));
  fields.add_to(p);
  return into_element(std::move(p));
}

// Headless fields with the themed looks written once, as a plain tree would carry them.
void make_plain_fields(Fields& fields, const radix_themes::Theme& theme, Window& window, App& app) {
  for (int i = 0; i < kFields; ++i) {
    auto inner = headless::new_text_field_entity(window, app);
    {
      auto s = headless::text_field_state_mut(inner.read(app));
      set_up_field(*s, i);
      radix_themes::text_input_set_styles(*s, radix_themes::text_input_styles(*s, theme, false));
    }
    fields.views.push_back([inner] { return into_element(inner); });
  }
}

// What each button becomes, resolved once: its id and looks (the children are built per frame as
// on the themed side).
struct Resolved {
  Interactivity interactivity;
};

std::vector<Resolved> resolve(const radix_themes::Theme& theme) {
  std::vector<Resolved> out;
  for (int i = 0; i < kButtons; ++i) {
    Button b = button_at(i);
    b.base.children.clear();
    Div d = headless::render_button_base(radix_themes::button_render(std::move(b), theme));
    out.push_back({std::move(d.interactivity)});
  }
  return out;
}

AnyElement plain_page(const std::vector<Resolved>& resolved, Fields& fields, const radix_themes::Theme& theme,
                      Window& window, App& app) {
  if (fields.views.empty()) make_plain_fields(fields, theme, window, app);
  Div p = page();
  p.children.reserve(kButtons + kFields);
  for (int i = 0; i < kButtons; ++i) {
    Div d = div_with_interactivity(resolved[static_cast<std::size_t>(i)].interactivity);
    p.children.push_back(into_element(std::move(d).child("Button " + std::to_string(i))));
  }
  fields.add_to(p);
  return into_element(std::move(p));
}

struct Side {
  const char* name;
  AnyWindowHandle handle;
  HeadlessWindowControl* window;
  Stats wall, cpu;
};

}  // namespace

int main(int argc, char** argv) {
  const auto [rounds, frames, chromium] = parse_chromium_bench_args(argc, argv, {9, 20});
  (void)chromium;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  setenv("EGL_PLATFORM", "surfaceless", 0);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);

  WindowTestApp w;
  const radix_themes::Theme theme = radix_themes::radix_default_theme();
  w.t.update([&](App& app) { app.set_global(theme); });
  const std::vector<Resolved> resolved = resolve(theme);
  Fields themed_fields, plain_fields;
  AnyWindowHandle a = w.open([&](Window& window, App& app) { return themed_page(themed_fields, window, app); }, kWidth, kHeight);
  Side themed{"themed", a, &w.windows.last(), {}, {}};
  AnyWindowHandle b = w.open(
      [&](Window& window, App& app) { return plain_page(resolved, plain_fields, theme, window, app); }, kWidth, kHeight);
  Side plain{"plain", b, &w.windows.last(), {}, {}};

  auto run = [&](Side& side, int n) {
    for (int f = 0; f < n; ++f) {
      w.update_window(side.handle, [](Window& window, App&) { window.refresh(); });
      side.window->request_frame();
    }
  };
  for (Side* s : {&themed, &plain}) run(*s, frames);  // warm-up: arena chunks, frame storage, glyphs
  using Clock = std::chrono::steady_clock;
  for (int round = 0; round < rounds; ++round) {
    for (Side* s : {&themed, &plain}) {
      const auto start = Clock::now();
      const double cpu_start = process_cpu_ms();
      run(*s, frames);
      s->wall.add(std::chrono::duration<double, std::milli>(Clock::now() - start).count() / frames);
      s->cpu.add((process_cpu_ms() - cpu_start) / frames);
    }
    std::printf("round %d: themed %.3f ms (cpu %.3f), plain %.3f ms (cpu %.3f)\n", round + 1,
                themed.wall.samples.back(), themed.cpu.samples.back(), plain.wall.samples.back(),
                plain.cpu.samples.back());
  }
  std::printf("%d buttons and %d fields, %d frames a round, %d rounds:\n", kButtons, kFields, frames, rounds);
  for (Side* s : {&themed, &plain}) {
    std::printf("  %-7s wall min %.3f ms, median %.3f ms; cpu min %.3f ms, median %.3f ms per frame\n", s->name,
                s->wall.min(), s->wall.median(), s->cpu.min(), s->cpu.median());
  }
  std::printf("  ratio themed / plain: wall min %.3f, median %.3f; cpu min %.3f, median %.3f\n",
              themed.wall.min() / plain.wall.min(), themed.wall.median() / plain.wall.median(),
              themed.cpu.min() / plain.cpu.min(), themed.cpu.median() / plain.cpu.median());
  return 0;
}
