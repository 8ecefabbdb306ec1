// libFuzzer entry point of the text inputs, built with clang only and run by hand, outside ctest.
// It needs clang and libFuzzer (Debian's clang-16 and libclang-rt-16-dev, which `scripts/setup
// --bench` installs; clang 14 cannot build std::source_location over this libstdc++) and draws
// with Mesa's software renderer like the window tests (g++ builds the rest of the project: clang
// needs sized deallocation turned on, and takes the type ids' address casts as constexpr):
//   cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_C_COMPILER=clang-16 \
//     "-DCMAKE_CXX_FLAGS=-fsized-deallocation -Wno-invalid-constexpr" \
//     -DCMAKE_BUILD_TYPE=Debug -DTOVANA_SANITIZE=address -DHEADLESS_TEXT_INPUT_FUZZ=ON
//   cmake --build build/fuzz -j6 --target headless_text_input_fuzz
//   env EGL_PLATFORM=surfaceless LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=0 \
//     MESA_SHADER_CACHE_DISABLE=true ASAN_OPTIONS=intercept_tls_get_addr=0:detect_leaks=0 \
//     build/fuzz/src/headless/headless_text_input_fuzz -max_len=512 -max_total_time=900
// One input is a sequence of edits on one field or area (the first byte picks which, and whether
// it is masked): typed and composed text of any bytes, platform ranges, caret and selection moves
// by key, point and index, deletions, the clipboard, undo and redo, now and then a frame. After
// every operation the text must be UTF-8 and the caret and the ends of the selection and of the
// marked range must lie, in order, on its character boundaries; a fault aborts with what broke.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "headless/components/text_input/text_input_like.h"
#include "headless/components/text_input/text_input_test_support.h"
#include "zizurez/xtext/text_cursor_parental.h"

namespace {

using headless::TextInputEditor;
using headless::TextInputState;
namespace like = headless::text_input_like;

// The input's bytes, taken from the front; past the end every read is 0.
struct Bytes {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool done() const { return at >= size; }
  std::uint8_t next() { return at < size ? data[at++] : 0; }
  std::string text() {
    std::size_t n = next() % 12;
    std::string out;
    while (n-- > 0 && !done()) out.push_back(static_cast<char>(next()));
    return out;
  }
  std::optional<zazi::Utf16Range> range() {
    std::uint8_t flags = next();
    if (flags & 1) return std::nullopt;
    return zazi::Utf16Range{static_cast<std::size_t>(next() % 40), static_cast<std::size_t>(next() % 40)};
  }
};

template <class C>
struct Fixture {
  headless::test::InputWindow<C> window;
  zazi::Entity<headless::TextInput> input;

  Fixture() : window({}, 160.0f, 60.0f), input(window.input()) { window.focus(); }

  // A fresh, empty input for the next run.
  void reset(bool masked, zazi::App& app) {
    const headless::TextInputStateCell cell = window.component->read(app).shared_state;
    zazi::Entity<zizurez::TextCursor> cursor;
    {
      auto s = cell->borrow_mut();
      s->text = xstd::SharedString();
      s->marked_range.reset();
      s->masked = masked;
      s->history = zizurez::history_new<zizurez::TextInputHistoryItem>(app.background_executor().now());
      zizurez::text_selection_reset(*s->selection->borrow_mut());
      cursor = s->cursor;
    }
    zizurez::set_text_cursor_state(app, cursor, 0);
  }

  TextInputEditor editor(zazi::App& app) {
    const C& c = window.component->read(app);
    return {c.shared_state, c.text_input.entity_id(), window.component->entity_id(), C::kLogTarget};
  }
};

[[noreturn]] void fault(const std::string& what, std::size_t op, const TextInputState& s) {
  std::fprintf(stderr, "text input fault after operation %zu: %s (text of %zu bytes)\n", op, what.c_str(), s.text.size());
  std::abort();
}

template <class C>
void run(Fixture<C>& f, Bytes& in) {
  const bool masked = (in.next() & 1) != 0;
  (void)f.window.w->with_window([&](zazi::Window&, zazi::App& app) { f.reset(masked, app); });
  for (std::size_t op = 0; !in.done() && op < 200; ++op) {
    const std::uint8_t pick = in.next();
    if (pick % 64 == 63) {
      f.window.w->frame();  // a frame: layout, caret placement, scroll and paint
    } else if (pick % 64 == 62) {
      f.window.w->app.t.advance_clock(std::chrono::milliseconds(in.next() * 10));  // history groups, blinks
    } else {
      (void)f.window.w->with_window([&](zazi::Window& w, zazi::App& app) {
        TextInputEditor e = f.editor(app);
        switch (pick % 44) {
          case 0: headless::text_input_replace(e, std::nullopt, in.text(), &w, app); break;
          case 1: {
            auto range = in.range();
            headless::text_input_replace(e, range, in.text(), &w, app);
            break;
          }
          case 2: {
            auto range = in.range();
            std::string text = in.text();
            headless::text_input_replace_and_mark(e, range, text, in.range(), &w, app);
            break;
          }
          case 3: e.state->borrow_mut()->marked_range.reset(); break;
          case 4: like::left(e, w, app); break;
          case 5: like::right(e, w, app); break;
          case 6: like::alt_left(e, w, app); break;
          case 7: like::alt_right(e, w, app); break;
          case 8: like::home(e, w, app); break;
          case 9: like::end(e, w, app); break;
          case 10: like::select_left(e, w, app); break;
          case 11: like::select_right(e, w, app); break;
          case 12: like::select_alt_left(e, w, app); break;
          case 13: like::select_alt_right(e, w, app); break;
          case 14: like::select_to_home(e, w, app); break;
          case 15: like::select_to_end(e, w, app); break;
          case 16: like::select_all(e, w, app); break;
          case 17: like::backspace(e, w, app); break;
          case 18: like::delete_forward(e, w, app); break;
          case 19: like::delete_to_previous_word_start(e, w, app); break;
          case 20: like::delete_to_next_word_end(e, w, app); break;
          case 21: like::delete_to_line_start(e, w, app); break;
          case 22: like::delete_to_line_end(e, w, app); break;
          case 23: like::undo(e, w, app); break;
          case 24: like::redo(e, w, app); break;
          case 25: like::insert_newline(e, w, app); break;
          case 26: like::cut(e, w, app); break;
          case 27: like::copy(e, w, app); break;
          case 28:
            app.platform()->write_to_clipboard(zazi::ClipboardItem::from_string(in.text()));
            like::paste(e, (in.next() & 1) != 0, w, app);
            break;
          case 29: like::move_cursor_by_lines(e, static_cast<std::int8_t>(in.next()) % 4, w, app); break;
          case 30: like::select_up_down(e, (in.next() & 1) ? 1 : -1, w, app); break;
          case 31: like::page_up(e, w, app); break;
          case 32: like::page_down(e, w, app); break;
          case 33: headless::text_input_select_to(e.state, in.next() % 48, e.owner, app); break;
          case 34: headless::text_input_move_cursor_to(e.state, in.next() % 48, e.owner, app); break;
          case 35:
          case 36: {
            zazi::MouseDownEvent down;
            const geometry::Bounds<geometry::Pixels> b = e.state->borrow()->bounds;
            down.position = {b.origin.x + geometry::Pixels(static_cast<float>(in.next() % 180) - 10.0f),
                             b.origin.y + geometry::Pixels(static_cast<float>(in.next() % 80) - 10.0f)};
            down.button = zazi::MouseButton::Left;
            down.click_count = 1 + in.next() % 2;
            down.modifiers.shift = pick % 44 == 36;
            like::on_mouse_down(e, down, w, app);
            break;
          }
          case 37: {
            const geometry::Bounds<geometry::Pixels> b = e.state->borrow()->bounds;
            geometry::Point<geometry::Pixels> p{b.origin.x + geometry::Pixels(static_cast<float>(in.next() % 200) - 20.0f),
                                                b.origin.y + geometry::Pixels(static_cast<float>(in.next() % 80) - 10.0f)};
            (void)f.input.update(app, [&](headless::TextInput& input, zazi::Context<headless::TextInput>& cx) {
              headless::text_input_on_drag_move(input, p, w, cx);
            });
            break;
          }
          case 38: like::on_mouse_up(e, zazi::MouseUpEvent{}, w, app); break;
          case 39: {
            auto s = e.state->borrow_mut();
            s->masked = !s->masked;
            break;
          }
          case 40: headless::text_input_restart_caret(e.state, app); break;
          case 41: {
            zazi::Utf16Range adjusted;
            auto range = in.range().value_or(zazi::Utf16Range{});
            (void)headless::text_input_text_for_range(*e.state->borrow(), range, adjusted);
            break;
          }
          case 42: headless::text_input_set_text(e, in.text(), &w, app); break;
          case 43: {
            auto s = e.state->borrow();
            geometry::Point<geometry::Pixels> p{s->bounds.origin.x + geometry::Pixels(static_cast<float>(in.next())),
                                                s->bounds.origin.y + geometry::Pixels(static_cast<float>(in.next() % 64))};
            (void)headless::text_input_character_index_for_point(*s, p);
            break;
          }
        }
      });
    }
    (void)f.window.w->with_window([&](zazi::Window&, zazi::App& app) {
      const headless::TextInputStateCell cell = f.window.component->read(app).shared_state;
      if (auto broken = headless::text_input_boundary_fault(*cell->borrow(), app)) fault(*broken, op, *cell->borrow());
    });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Made once: a window and its renderer take far longer than a run.
  static auto* field = new Fixture<headless::TextField>();
  static auto* area = new Fixture<headless::TextArea>();
  if (size == 0) return 0;
  Bytes in{data, size};
  if (in.next() & 1) {
    run(*area, in);
  } else {
    run(*field, in);
  }
  return 0;
}
