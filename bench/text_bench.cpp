// Lays out 1 MiB of mixed-script text into wrapped line boxes: uncached (a new cache each time), a
// cached second frame, a frame with one letter of the middle paragraph changed and one with a
// sentence appended to it (the paragraphs laid out again counted); raw hb_shape of the same glyph
// runs is the floor. Every paragraph differs from every other, so the cache shares nothing the
// program would not. The cases run interleaved, several rounds; min and median per case, then the
// ratios.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "bench_support.h"
#include "zazi/text/embedded_fonts.h"
#include "zazi/text/line_box.h"
#include "zazi/text/linux_text_system.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string mixed_text(std::size_t bytes) {
  const char* pieces[] = {
      "The quick brown fox jumps over the lazy dog, and office staff affirm it. ",
      "Съешь же ещё этих мягких французских булок, да выпей чаю. ",
      "敏捷的棕色狐狸跳过了懒狗。 ",
      "مرحبا بالعالم، هذا نص تجريبي. ",
      "שלום עולם, זה טקסט לדוגמה. ",
      "नमस्ते दुनिया, यह एक परीक्षण है। ",
      "Emoji \xF0\x9F\x98\x80 \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD and https://example.com/path?q=1 links. ",
  };
  std::string text;
  std::size_t n = 0;
  while (text.size() < bytes) {
    // Paragraphs of five to nine pieces, each with its number.
    text += "Paragraph " + std::to_string(n + 1) + ": ";
    std::size_t count = 5 + n % 5;
    for (std::size_t i = 0; i < count; ++i) text += pieces[(n * 3 + i) % 7];
    text += '\n';
    ++n;
  }
  return text;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// This thread's CPU time: steadier than wall time while other work loads the machine.
double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}


}  // namespace

int main() {
  auto created = zazi::linux_text_system_new();
  if (!created) return 1;
  auto platform = *created;
  if (!platform->add_fonts(zazi::embedded_font_data("fonts/"))) return 1;
  zazi::FontId sans = *platform->font_id(zazi::font("IBM Plex Sans"));

  std::string text = mixed_text(1 << 20);
  std::size_t paragraphs = std::count(text.begin(), text.end(), '\n');
  auto runs_for = [&](const std::string& t) {
    zazi::LineRun run;
    run.len = t.size();
    run.font_id = sans;
    run.font_size = geometry::px(14);
    run.line_height = geometry::px(20);
    return std::vector<zazi::LineRun>{run};
  };
  zazi::ShapeTextOptions options;
  options.wrap_width = geometry::px(600);
  options.empty_line_height = geometry::px(20);

  // The glyph runs the layout produced: font, direction and byte range, shaped again raw.
  struct RawRun {
    hb_font_t* font;
    std::size_t line_start, start, len;
    bool rtl;
  };
  std::vector<RawRun> raw_runs;
  {
    zazi::LineBoxStateCache cache(platform);
    auto runs = runs_for(text);
    for (const auto& box : zazi::shape_text_lines(cache, text, runs, options)) {
      for (const auto& run : box.state->layout.runs) {
        bool rtl = run.glyphs.size() > 1 && run.glyphs.front().utf8_ix > run.glyphs.back().utf8_ix;
        raw_runs.push_back({zazi::linux_text_system_harfbuzz_font(*platform, run.font_id), box.utf8_ix, run.utf8_ix,
                            run.len, rtl});
      }
    }
  }
  hb_buffer_t* buffer = hb_buffer_create();
  auto raw = [&] {
    std::size_t glyphs = 0;
    for (const auto& r : raw_runs) {
      hb_buffer_clear_contents(buffer);
      hb_buffer_add_utf8(buffer, text.data() + r.line_start, static_cast<int>(text.size() - r.line_start),
                         static_cast<unsigned>(r.start), static_cast<int>(r.len));
      hb_buffer_guess_segment_properties(buffer);
      hb_buffer_set_direction(buffer, r.rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
      hb_shape(r.font, buffer, nullptr, 0);
      glyphs += hb_buffer_get_length(buffer);
    }
    return glyphs;
  };

  zazi::LineBoxStateCache warm(platform);
  std::size_t change_at = text.find('\n', text.size() / 2) + 1;  // first byte of a middle paragraph
  // Each round's edits are new to the cache: a paragraph it has met before, in any earlier round,
  // would be found among the lines it keeps and time no layout at all.
  auto changed_text = [&](int round) {
    std::string changed = text;
    const char letters[] = "PQRSTUVWXYZ";
    char letter = letters[round % 11];
    if (letter == text[change_at]) letter = 'K';
    changed[change_at] = letter;
    return changed;
  };
  // The same paragraph with a sentence at its end, as a streamed reply grows.
  auto appended_text = [&](int round) {
    std::string appended = text;
    appended.insert(appended.find('\n', change_at),
                    " And one sentence more, number " + std::to_string(round) + ", which wraps the paragraph once more.");
    return appended;
  };
  auto layout = [&](const std::string& t) {
    auto runs = runs_for(t);
    std::size_t n = zazi::shape_text_lines(warm, t, runs, options).size();
    warm.finish_frame();
    return n;
  };
  layout(text);

  Stats s_raw, s_uncached, s_cached, s_changed, s_appended, cpu_raw, cpu_uncached;
  std::size_t sink = 0;
  std::vector<std::size_t> changed_layouts, appended_layouts;
  const int rounds = 7;
  for (int round = 0; round < rounds; ++round) {
    double c0 = thread_cpu_seconds();
    auto t0 = Clock::now();
    sink += raw();
    auto t1 = Clock::now();
    double c1 = thread_cpu_seconds();
    {
      zazi::LineBoxStateCache cache(platform);
      auto runs = runs_for(text);
      sink += zazi::shape_text_lines(cache, text, runs, options).size();
    }
    auto t2 = Clock::now();
    double c2 = thread_cpu_seconds();
    cpu_raw.samples.push_back(c1 - c0);
    cpu_uncached.samples.push_back(c2 - c1);
    sink += layout(text);  // untimed: the last round's edits left paragraphs of `text` out of the cache
    auto t2b = Clock::now();
    sink += layout(text);
    auto t3 = Clock::now();
    const std::string changed = changed_text(round), appended = appended_text(round);
    auto t3b = Clock::now();
    std::size_t before = warm.computed();
    sink += layout(changed);
    auto t4 = Clock::now();
    changed_layouts.push_back(warm.computed() - before);
    sink += layout(text);  // untimed: back to the text
    auto t5 = Clock::now();
    before = warm.computed();
    sink += layout(appended);
    auto t6 = Clock::now();
    appended_layouts.push_back(warm.computed() - before);
    s_raw.samples.push_back(seconds(t1 - t0));
    s_uncached.samples.push_back(seconds(t2 - t1));
    s_cached.samples.push_back(seconds(t3 - t2b));
    s_changed.samples.push_back(seconds(t4 - t3b));
    s_appended.samples.push_back(seconds(t6 - t5));
  }
  hb_buffer_destroy(buffer);

  std::printf("text: %zu bytes, %zu paragraphs, %zu glyph runs, wrap width 600 px, %d rounds\n", text.size(), paragraphs,
              raw_runs.size(), rounds);
  auto row = [](const char* name, const Stats& s) {
    std::printf("%-28s min %9.3f ms   median %9.3f ms\n", name, s.min() * 1e3, s.median() * 1e3);
  };
  row("raw hb_shape (floor)", s_raw);
  row("uncached layout", s_uncached);
  row("cached frame", s_cached);
  row("one letter changed", s_changed);
  row("a sentence appended", s_appended);
  auto range = [](const std::vector<std::size_t>& v) {
    return std::to_string(*std::min_element(v.begin(), v.end())) + ".." + std::to_string(*std::max_element(v.begin(), v.end()));
  };
  std::printf("paragraphs laid out again per round: %s for the letter, %s for the sentence\n",
              range(changed_layouts).c_str(), range(appended_layouts).c_str());
  std::printf("sentence / letter           min %.2fx   median %.2fx\n", s_appended.min() / s_changed.min(),
              s_appended.median() / s_changed.median());
  std::printf("uncached / raw shaping      min %.2fx   median %.2fx\n", s_uncached.min() / s_raw.min(),
              s_uncached.median() / s_raw.median());
  row("raw hb_shape, cpu time", cpu_raw);
  row("uncached layout, cpu time", cpu_uncached);
  std::printf("uncached / raw, cpu time   min %.2fx   median %.2fx\n", cpu_uncached.min() / cpu_raw.min(),
              cpu_uncached.median() / cpu_raw.median());
  std::printf("uncached / cached frame     min %.1fx   median %.1fx\n", s_uncached.min() / s_cached.min(),
              s_uncached.median() / s_cached.median());
  std::printf("uncached / one changed      min %.1fx   median %.1fx\n", s_uncached.min() / s_changed.min(),
              s_uncached.median() / s_changed.median());
  return sink == 0 ? 1 : 0;
}
