// The model picker's refilter per keystroke: 1,000 provider-model rows of three providers, the
// query typed one character at a time ("gpt-4o-mini" and back to empty), each keystroke one run
// of the select's filter from nothing (its rows, scores, the stable sort and the current pair's
// place).
// Prints the median and minimum time per keystroke over the rounds.
// Then the kit rich text's set_markdown handed an unchanged 1 MiB text (equal bytes in another
// buffer, as a message view gets its markdown every frame) against a memcmp of the same two
// buffers, interleaved sample by sample (each sample 200 calls), min and median per call.
// Last, a keystroke's frame in the open select over the same 1,000 rows (the popup's search field
// focused; "gpt-4o-mini" typed and erased again, 22 keystrokes a round: the refilter, the popup's
// rows rebuilt and the frame on the headless window), against a list page in headless Chromium
// whose script refilters the same 1,000 rows (provider name, a space, model name; a subsequence
// scorer with smart case and stable order) on each input event and rebuilds the scrolling list
// of matching rows (the select's list is not virtualised either), then forces style and layout
// and waits for the next frame; interleaved round by round, both sides' wall and CPU time per
// keystroke, with the browser's version. Chromium is driven by bench/provider_model_select_chromium.cjs.
// First of all, the select over 50,000 models (a list at the size cap's scale): a keystroke until
// its rows are drawn, and the memory over the idle program.
//   bench_provider_model_select [--rounds N] [--chromium] [--large-only] [--models N (50,000)]
#include <malloc.h>

#include <chrono>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ai/provider/catalogue.h"
#include "ai_ui/provider_model_filter.h"
#include "ai_ui/provider_model_select.h"
#include "headless/components/popper/popper_root.h"
#include "bench_support.h"
#include "http_client/noop_http_client.h"
#include "tovana_ui/components/rich_text.h"
#include "tovana_ui/xtheme/theme.h"
#include "zazi/elements/component.h"
#include "zazi/elements/headless_test_window.h"
#include "zazi/elements/test_events.h"
#include "zazi/window/headless/window_test_support.h"

namespace {

std::string js_string(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

// The list page: a search field over a scrolling list (24 rem high) of every matching row (icon,
// model name, modality marks); a disabled row is dimmed.
std::string select_page(const std::vector<ai::ProviderModelItem>& items, const std::string& typed) {
  std::string data = "[";
  for (const ai::ProviderModelItem& item : items) {
    data += "[" + js_string(ai::provider_name(item.provider()).str()) + "," + js_string(ai::model_name(item.model()).str()) + "," +
            (ai::model_is_enabled(item.model()) ? "1" : "0") + "],";
  }
  data += "]";
  return R"(<!doctype html><html><head><style>
body{margin:0;font:14px/20px sans-serif}
#pop{position:absolute;left:0;top:40px;width:300px;height:384px;display:flex;flex-direction:column;border:1px solid #ccc;border-radius:6px}
#q{margin:8px;height:24px;font:14px sans-serif}
#list{overflow-y:auto;flex:1}
.row{display:flex;align-items:center;gap:8px;height:32px;padding:0 8px;white-space:nowrap;overflow:hidden}
.row.off{opacity:.5}
.icon{width:16px;height:16px;border-radius:4px;background:#888;flex-shrink:0}
.mod{color:#666}
</style></head><body><div id="pop"><input id="q" placeholder="Search models…"><div id="list"></div></div><script>
const items = )" + data + R"(;
const texts = items.map((r) => r[0] + ' ' + r[1]);
const q = document.getElementById('q'), list = document.getElementById('list');
function score(text, query) {
  const sensitive = query !== query.toLowerCase();
  let s = 0, ti = 0, run = 0, last = -1;
  for (let qi = 0; qi < query.length; qi++) {
    const want = sensitive ? query[qi] : query[qi].toLowerCase();
    let found = -1;
    for (; ti < text.length; ti++) {
      const have = sensitive ? text[ti] : text[ti].toLowerCase();
      if (have === want) { found = ti; ti++; break; }
    }
    if (found < 0) return null;
    let bonus = 16;
    if (found === 0 || text[found - 1] === ' ' || text[found - 1] === '-') bonus += 8;
    if (found === last + 1) { run++; bonus += 4 * run; } else { run = 0; s -= found - last; }
    s += bonus;
    last = found;
  }
  return s;
}
let shown = 0;
function rebuild() {
  const query = q.value;
  let order;
  if (!query) order = items.map((r, i) => i);
  else {
    const scored = [];
    for (let i = 0; i < texts.length; i++) { const s = score(texts[i], query); if (s !== null) scored.push([s, i]); }
    scored.sort((a, b) => b[0] - a[0] || a[1] - b[1]);
    order = scored.map((e) => e[1]);
  }
  const f = document.createDocumentFragment();
  for (const i of order) {
    const r = document.createElement('div');
    r.className = items[i][2] ? 'row' : 'row off';
    const icon = document.createElement('span'); icon.className = 'icon';
    const name = document.createElement('span'); name.textContent = items[i][1];
    const mod = document.createElement('span'); mod.className = 'mod'; mod.textContent = 'T → T';
    r.append(icon, name, mod);
    f.appendChild(r);
  }
  if (!order.length) { const e = document.createElement('div'); e.textContent = 'No results'; f.appendChild(e); }
  list.replaceChildren(f);
  shown = order.length;
}
q.addEventListener('input', rebuild);
rebuild();
const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
const typed = )" + js_string(typed) + R"(;
window.benchMeasure = async (n) => {
  q.focus();
  let total = 0;
  for (let i = 0; i < n; i++) {
    const start = performance.now();
    if (i < typed.length) document.execCommand('insertText', false, typed[i]);
    else document.execCommand('delete');
    void list.offsetHeight;
    await frame();
    total += performance.now() - start;
  }
  return total / n;
};
window.benchDescribe = () => 'query "' + q.value + '", ' + shown + ' rows shown';
</script></body></html>)";
}

// The provider and model select over `items` in a 400 × 600 headless window, opened by a press on
// its trigger (the popup's search field then has the focus).
struct Picker {
  std::optional<zazi::Entity<ai::ProviderModelItemList>> list;
  zazi::WeakEntity<tovana_ui::KitSelectContent> popup;
  std::shared_ptr<bool> ready = std::make_shared<bool>(false);
  std::optional<xstd::SharedString> provider, model;
  zazi::test::HeadlessElementWindow w;

  Picker(const std::vector<ai::ProviderModelItem>& items, std::optional<xstd::SharedString> provider_id,
         std::optional<xstd::SharedString> model_id, bool open_now = true)
      : provider(std::move(provider_id)),
        model(std::move(model_id)),
        w([this](zazi::Window&, zazi::App&) { return build(); }, 400, 600) {
    w.app.t.update([&](zazi::App& app) {
      tovana_ui::kit_init(app);
      std::vector<zazi::Entity<ai::ProviderModelItem>> entities;
      for (const ai::ProviderModelItem& item : items) {
        entities.push_back(app.new_entity<ai::ProviderModelItem>([&](auto&) { return item; }));
      }
      list = app.new_entity<ai::ProviderModelItemList>([&](auto&) { return ai::ProviderModelItemList{std::move(entities)}; });
    });
    *ready = true;
    w.with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
    w.frame();
    if (open_now) open();
  }
  ~Picker() { zazi::element_arena_clear(); }
  void open() {
    w.press(20, 16);
    w.release(20, 16);
  }

  zazi::AnyElement build() {
    if (!*ready) return zazi::into_element(zazi::Empty{});
    return zazi::into_element(zazi::div().child(
        headless::popper_root<tovana_ui::KitSelectContent>("ProviderModelSelect")
            .anchor(headless::trigger_popper_anchor())
            .trigger(zazi::div().child(zazi::component(ai_ui::provider_model_select_trigger(nullptr, 8))))
            .content([this](zazi::Window& window, zazi::App& app) {
              auto p = ai_ui::provider_model_select_popup(
                  {provider, model, *list, [](const xstd::SharedString&, const xstd::SharedString&, zazi::Window&, zazi::App&) {}},
                  window, app);
              popup = p.downgrade();
              return std::optional(p);
            })));
  }
  bool opened() const { return popup.upgrade().has_value(); }
  std::size_t rows_shown() {
    return w.app.t.update([&](zazi::App& app) {
      return headless::select_item_count(*app.read_entity(*popup.upgrade()).state->borrow());
    });
  }
  // One character typed into the search field (none: a backspace), then the frame.
  void keystroke(std::optional<char> c) {
    if (c) w.control().input_handler->replace_text_in_range(std::nullopt, std::string(1, *c));
    else w.control().simulate_input(zazi::KeyDownEvent{*zazi::keystroke_parse("backspace"), false});
    w.frame();
  }
  // A keystroke, then whatever main-thread work it left for later (a filter continued in slices)
  // and the frame that shows its rows.
  void keystroke_settled(std::optional<char> c) {
    keystroke(c);
    w.app.t.run_until_parked();
    w.frame();
  }
};

// The resident and the peak resident bytes of this process, and the heap's bytes in use.
struct Resident {
  double mb = 0, peak_mb = 0, heap_mb = 0;
};
Resident resident() {
  std::ifstream in("/proc/self/status");
  std::string line;
  Resident r;
  const struct mallinfo2 m = mallinfo2();
  r.heap_mb = static_cast<double>(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) r.mb = std::atof(line.c_str() + 6) / 1024.0;
    if (line.rfind("VmHWM:", 0) == 0) r.peak_mb = std::atof(line.c_str() + 6) / 1024.0;
  }
  return r;
}

std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// A served list at the size cap's scale: 50,000 models of three providers, each an id, a name and a
// description of 50 bytes apiece (7.5 MB of text). The program idle with the list against the
// same after opening the select and typing "gpt-4o-min" and erasing it (20 keystrokes, each
// until its rows are shown), three rounds: the keystrokes' median and the memory over the idle
// program, and the resident bytes before the list for context.
void large_list(const ai::HttpClientHandle& client, int rounds, int models) {
  const Resident start = resident();
  const ai::ProviderKind kinds[] = {ai::ProviderKind::OpenAI, ai::ProviderKind::Anthropic, ai::ProviderKind::OpenRouter};
  const char* stems[] = {"gpt-4o-mini", "claude-sonnet", "llama-3.1-instruct", "mistral-large", "gemini-flash"};
  std::vector<std::shared_ptr<const ai::Provider>> providers;
  for (ai::ProviderKind k : kinds) providers.push_back(std::make_shared<const ai::Provider>(ai::catalogue_provider(k, client)));
  auto fifty = [](std::string s) {
    s.resize(50, '-');
    return s;
  };
  std::vector<ai::ProviderModelItem> items;
  std::size_t list_bytes = 0;
  const int kModels = models;
  items.reserve(kModels);
  for (int i = 0; i < kModels; ++i) {
    ai::LanguageModel m;
    const std::string stem = std::string(stems[i % 5]) + "-" + std::to_string(i);
    m.id = xstd::SharedString(fifty("vendor/" + stem));
    m.name = xstd::SharedString(fifty(stem + " preview"));
    m.description = xstd::SharedString(fifty("The " + stem + " model, served by the vendor"));
    m.input_modalities = {ai::Modality::Text};
    m.output_modalities = {ai::Modality::Text};
    m.is_enabled = i % 7 != 0;
    list_bytes += m.id.size() + m.name.size() + m.description->size();
    items.emplace_back(ai::ProviderModel(std::move(m)), providers[static_cast<std::size_t>(i % 3)]);
  }
  Picker big(items, ai::provider_id(items[10].provider()), ai::model_id(items[10].model()), false);
  std::vector<ai::ProviderModelItem>().swap(items);  // the list's entities hold it from here on
  big.w.frame();
  const Resident idle = resident();
  const auto open_start = std::chrono::steady_clock::now();
  big.open();
  const double open_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - open_start).count();
  const Resident opened = resident();
  if (!big.opened()) {
    std::fprintf(stderr, "the select over 50,000 models did not open\n");
    return;
  }
  const std::string typed = "gpt-4o-min";
  Stats per_key, typing, erasing;
  std::size_t rows_typed = 0;
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t i = 0; i < typed.size() * 2; ++i) {
      const bool typing_now = i < typed.size();
      const auto t0 = std::chrono::steady_clock::now();
      big.keystroke_settled(typing_now ? std::optional(typed[i]) : std::nullopt);
      zazi::finish_all_renderers();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      per_key.add(ms);
      (typing_now ? typing : erasing).add(ms);
      if (i + 1 == typed.size()) rows_typed = big.rows_shown();
    }
  }
  const Resident after = resident();
  const double list_mb = static_cast<double>(list_bytes) / (1024.0 * 1024.0);
  std::printf("select over %d models, %.2f MB of ids, names and descriptions (load %s):\n", kModels, list_mb,
              load_average().c_str());
  std::printf("  open: %.1f ms; \"%s\" typed: %zu rows, erased: %zu rows\n", open_ms, typed.c_str(), rows_typed,
              big.rows_shown());
  std::printf("  keystroke until its rows are drawn, %zu keystrokes (typing and erasing) x %d rounds: median %.2f ms, min %.2f ms"
              " (typing median %.2f ms, erasing median %.2f ms) (target: median <= 50 ms)\n",
              typed.size() * 2, rounds, per_key.median(), per_key.min(), typing.median(), erasing.median());
  std::printf("  resident: %.1f MB before the list, %.1f MB idle with the list, %.1f MB open, %.1f MB after typing, peak %.1f MB\n",
              start.mb, idle.mb, opened.mb, after.mb, after.peak_mb);
  std::printf("  over the idle program: %.1f MB now, %.1f MB at the peak = %.2fx the list's bytes (target <= 4x)\n",
              after.mb - idle.mb, after.peak_mb - idle.mb, (after.peak_mb - idle.mb) / list_mb);
  std::printf("  heap in use: %.1f MB idle with the list, %.1f MB open, %.1f MB after typing\n", idle.heap_mb, opened.heap_mb,
              after.heap_mb);
}

}  // namespace

int main(int argc, char** argv) {
  const auto args = parse_chromium_bench_args(argc, argv, {21, 1});
  const ai::HttpClientHandle client = std::make_shared<http_client::NoopHttpClient>();
  // First, while the process is small: its resident bytes are the figure.
  int models = 50000;
  bool large_only = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--large-only")) large_only = true;
    if (!std::strcmp(argv[i], "--models") && i + 1 < argc) models = std::atoi(argv[++i]);
  }
  large_list(client, 3, models);
  if (large_only) return 0;
  const ai::ProviderKind kinds[] = {ai::ProviderKind::OpenAI, ai::ProviderKind::Anthropic, ai::ProviderKind::OpenRouter};
  const char* stems[] = {"gpt-4o-mini", "claude-sonnet", "llama-3.1-instruct", "mistral-large", "gemini-flash"};
  std::vector<ai::ProviderModelItem> items;
  for (int i = 0; i < 1000; ++i) {
    ai::LanguageModel m;
    m.id = m.name = xstd::SharedString(std::string(stems[i % 5]) + "-" + std::to_string(i));
    m.is_enabled = i % 7 != 0;
    items.emplace_back(ai::ProviderModel(std::move(m)), ai::catalogue_provider(kinds[i % 3], client));
  }
  const std::optional<xstd::SharedString> provider = ai::provider_id(items[10].provider());
  const std::optional<xstd::SharedString> model = ai::model_id(items[10].model());
  std::vector<std::string> queries;
  const std::string typed = "gpt-4o-mini";
  for (std::size_t n = 1; n <= typed.size(); ++n) queries.push_back(typed.substr(0, n));
  for (std::size_t n = typed.size(); n-- > 0;) queries.push_back(typed.substr(0, n));
  Stats per_key;
  std::size_t kept = 0;
  for (int round = 0; round < args.rounds; ++round) {
    for (const std::string& q : queries) {
      const auto start = std::chrono::steady_clock::now();
      // A filter that has seen no query before, over the whole list at once.
      ai_ui::ProviderModelFilter filter;
      for (const ai::ProviderModelItem& item : items) filter.add(item);
      filter.advance(q, SIZE_MAX);
      std::optional<std::size_t> selected;
      for (std::size_t i = 0; i < filter.result().size() && !selected; ++i) {
        const ai::ProviderModelItem& item = items[filter.result()[i].position];
        if (ai::provider_id(item.provider()) == *provider && ai::model_id(item.model()) == *model) selected = i;
      }
      per_key.add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      kept += filter.result().size() + (selected ? 1 : 0);
    }
  }
  std::printf("1000 rows, %zu keystrokes a round, %d rounds (%zu rows kept in all)\n", queries.size(), args.rounds, kept);
  std::printf("  filter per keystroke: min %.3f ms, median %.3f ms (target: median <= 1 ms)\n", per_key.min(),
              per_key.median());

  // set_markdown of an unchanged text: 16,384 lines of 63 characters, each a paragraph of words.
  std::string text;
  std::uint32_t seed = 12345;
  while (text.size() < (1u << 20)) {
    seed = seed * 1103515245u + 12345u;
    text.push_back((seed >> 16) % 7 == 0 ? ' ' : static_cast<char>('a' + (seed >> 16) % 26));
    if (text.size() % 64 == 63) text.push_back('\n');
  }
  text.resize(1u << 20);
  zazi::WindowTestApp w;
  const xstd::SharedString first(text), again(text);
  auto view = w.t.update([&](zazi::App& app) {
    tovana_ui::kit_init(app);
    auto v = tovana_ui::rich_text_new(app, xstd::SharedString());
    tovana_ui::rich_text_set_markdown(app, v, first);
    return v;
  });
  constexpr int kCalls = 200;
  Stats set, compare;
  volatile int sink = 0;
  for (int round = 0; round < args.rounds * 5; ++round) {
    w.t.update([&](zazi::App& app) {
      const auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < kCalls; ++i) tovana_ui::rich_text_set_markdown(app, view, again);
      set.add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kCalls);
    });
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i) {
      sink = sink + std::memcmp(first.view().data(), again.view().data(), first.view().size());
    }
    compare.add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / kCalls);
  }
  const bool same_buffer = first.view().data() == again.view().data();
  std::printf("set_markdown of an unchanged %zu-byte text (%s buffers), %d samples of %d calls:\n", first.view().size(),
              same_buffer ? "shared" : "two", args.rounds * 5, kCalls);
  std::printf("  set_markdown: min %.4f ms, median %.4f ms per call\n", set.min(), set.median());
  std::printf("  memcmp:       min %.4f ms, median %.4f ms per call\n", compare.min(), compare.median());
  std::printf("  ratio set_markdown / memcmp (medians): %.3f (target <= 2)\n", set.median() / compare.median());

  // The open select: the popup over the 1,000 rows, its search field focused.
  Picker sw(items, provider, model);
  if (!sw.opened()) {
    std::fprintf(stderr, "the select did not open\n");
    return 1;
  }
  auto rows_shown = [&] { return sw.rows_shown(); };
  const int keys = static_cast<int>(typed.size() * 2);
  std::size_t after_typing = 0;
  BenchCase select{"select "};
  select.ours = [&](TimedSide& side) {
    time_steps(
        side, keys,
        [&](int i) {
          sw.keystroke(i < static_cast<int>(typed.size()) ? std::optional(typed[static_cast<std::size_t>(i)]) : std::nullopt);
        },
        [&](int i) {
          if (i + 1 == static_cast<int>(typed.size())) after_typing = rows_shown();
        });
  };
  ChromiumSide browser;
  if (args.chromium) {
    const std::string page = "/tmp/tovana-provider-model-select-bench.html";
    std::ofstream(page) << select_page(items, typed);
    if (!browser.start("provider_model_select_chromium.cjs", page)) return 1;
    select.theirs = [&](TimedSide& side) { browser.measure(side, std::to_string(keys), keys); };
  }
  const int frame_rounds = std::max(3, args.rounds / 3);
  run_rounds(frame_rounds, select);
  std::printf("ours: %zu rows after typing \"%s\", %zu after erasing it\n", after_typing, typed.c_str(), rows_shown());
  if (args.chromium) std::printf("chromium: %s", browser.describe().c_str());
  std::printf("keystroke's frame in the open select over 1,000 rows (%d keystrokes a round, %d rounds):\n", keys, frame_rounds);
  print_comparison(select, "keystroke", browser.version());

  // The picker over 2,000 rows: a keystroke (refilter and frame) against a hover frame of the same
  // popup (the pointer moved between two of its rows, one row's hover look on, the other's off),
  // the empty query, interleaved; a keystroke round types "gpt-4o-mini" and erases it, and its
  // typing and erasing halves are shown apart too.
  std::vector<ai::ProviderModelItem> more = items;
  for (std::size_t i = 0; i < 1000; ++i) {
    ai::LanguageModel m;
    m.id = m.name = xstd::SharedString(std::string(stems[i % 5]) + "-" + std::to_string(1000 + i));
    m.is_enabled = i % 7 != 0;
    more.emplace_back(ai::ProviderModel(std::move(m)), ai::catalogue_provider(kinds[i % 3], client));
  }
  Picker big(more, provider, model);
  if (!big.opened()) return 1;
  Stats key_ms, key_cpu, hover_ms, hover_cpu;
  auto timed = [](auto&& step, int n, Stats& wall, Stats& cpu) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = process_cpu_ms();
    for (int i = 0; i < n; ++i) step(i);
    wall.add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / n);
    cpu.add((process_cpu_ms() - cpu_start) / n);
  };
  // Rows start under the 48 px top section; 32 px apart.
  std::size_t hover_frames = 0, hover_steps = 0;
  auto hover = [&](int i) {
    big.w.control().simulate_input(zazi::test::move_to(150, i % 2 ? 140 : 172));
    hover_frames += big.w.control().frame_wanted ? 1 : 0;
    ++hover_steps;
    big.w.frame();
  };
  auto key = [&](int i) {
    big.keystroke(i < static_cast<int>(typed.size()) ? std::optional(typed[static_cast<std::size_t>(i)]) : std::nullopt);
  };
  {
    Stats a, b;
    timed(key, keys, a, b);
    timed(hover, keys, a, b);
  }
  // The keystroke samples also split into their halves: typing narrows the rows, erasing widens
  // them again to queries typed before.
  Stats typing_ms, erasing_ms;
  const int typed_keys = static_cast<int>(typed.size());
  for (int round = 0; round < frame_rounds * 2; ++round) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = process_cpu_ms();
    for (int i = 0; i < typed_keys; ++i) key(i);
    const auto mid = std::chrono::steady_clock::now();
    for (int i = typed_keys; i < keys; ++i) key(i);
    const auto end = std::chrono::steady_clock::now();
    key_ms.add(std::chrono::duration<double, std::milli>(end - start).count() / keys);
    key_cpu.add((process_cpu_ms() - cpu_start) / keys);
    typing_ms.add(std::chrono::duration<double, std::milli>(mid - start).count() / typed_keys);
    erasing_ms.add(std::chrono::duration<double, std::milli>(end - mid).count() / (keys - typed_keys));
    timed(hover, keys, hover_ms, hover_cpu);
  }
  std::printf("picker over %zu rows (%d steps a sample, %d samples each, interleaved):\n", more.size(), keys, frame_rounds * 2);
  std::printf("  keystroke: wall min %.3f ms, median %.3f ms; cpu min %.3f ms, median %.3f ms\n", key_ms.min(),
              key_ms.median(), key_cpu.min(), key_cpu.median());
  std::printf("    typing:  wall min %.3f ms, median %.3f ms; erasing: wall min %.3f ms, median %.3f ms\n", typing_ms.min(),
              typing_ms.median(), erasing_ms.min(), erasing_ms.median());
  std::printf("  hover:     wall min %.3f ms, median %.3f ms; cpu min %.3f ms, median %.3f ms\n", hover_ms.min(),
              hover_ms.median(), hover_cpu.min(), hover_cpu.median());
  std::printf("  %zu of %zu hover steps asked for a frame\n", hover_frames, hover_steps);
  std::printf("  ratio keystroke / hover (medians): wall %.3f, cpu %.3f (target <= 1.5)\n", key_ms.median() / hover_ms.median(),
              key_cpu.median() / hover_cpu.median());
  return 0;
}
