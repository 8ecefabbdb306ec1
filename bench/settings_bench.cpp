// A search keystroke in the settings window's Prompts tab over 1,000 prompts: the key typed into
// the focused search field, the store's rows computed again (fuzzy match on the names, smart case,
// stable order by score), the table's rows taken anew and the frame drawn (render, layout,
// prepaint, paint, the scene's finish on the headless window; no GPU work), against a page in
// headless Chromium whose script filters the same 1,000 prompts on each input event with a
// subsequence scorer of the same shape (smart case, bonuses for word starts and runs, stable sort)
// and rebuilds the visible rows of a virtualised four-column table like the kit grid (rows kept in
// a pool, absolutely positioned), then forces style and layout and waits for the next frame.
// A round types "term" and erases it again (eight keystrokes), interleaved round by round in one
// run; both sides' wall and CPU time per keystroke (Chromium: every process of the browser) are
// printed with the browser's version, and the time our thread waited on the run queue (the part
// of our wall time a loaded machine adds). Chromium is driven by bench/settings_chromium.cjs.
//   bench_settings [--rounds N] [--chromium]
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "tovana_ai_chat/settings/settings_window_test_support.h"
#include "zazi/window/window_internal.h"

using namespace tovana_ai_chat;

namespace {

constexpr std::size_t kPrompts = 1000;
const char* const kQuery = "term";

const char* const kNames[] = {"Linux", "Terminal", "Translator", "Writer",  "Interviewer", "Coach",   "Travel", "Guide",
                              "Story", "Teller",   "Football",  "Comedian", "Motivational", "Speaker", "Poet",  "Rapper",
                              "Essay", "Debater",  "Tutor",     "Doctor",  "Chef",        "Advisor", "Excel", "Sheet"};

struct Row {
  std::string name, content;
};

std::vector<Row> prompt_rows() {
  std::vector<Row> out;
  std::uint32_t seed = 99;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % 24;
  };
  for (std::size_t i = 0; i < kPrompts; ++i) {
    Row r;
    r.name = std::string(kNames[next()]) + " " + kNames[next()] + " " + std::to_string(i);
    r.content = "I want you to act as a " + std::string(kNames[next()]) + ". ";
    while (r.content.size() < 200) r.content += std::string(kNames[next()]) + " " + kNames[next()] + " ";
    out.push_back(std::move(r));
  }
  return out;
}

std::string js_string(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

std::string html_page(const std::vector<Row>& rows, const std::string& font) {
  std::string data = "[";
  for (const Row& r : rows) data += "[" + js_string(r.name) + "," + js_string(r.content) + "],";
  data += "]";
  return R"(<!doctype html><html><head><style>
@font-face{font-family:"IBM Plex Sans";src:url("file://)" +
         font + R"(") format("woff2")}
body{margin:0;width:800px;height:500px;overflow:hidden;font:14px/20px "IBM Plex Sans";color:#202020;background:#fcfcfc}
#side{position:absolute;left:0;top:0;bottom:0;width:200px;border-right:1px solid #ddd}
#main{position:absolute;left:201px;top:48px;right:0;bottom:0;overflow:auto;padding:24px}
#bar{display:flex;justify-content:space-between;width:100%;margin:12px 0}
#bar button{width:32px;height:32px}
#q{width:220px;height:32px;box-sizing:border-box;font:14px "IBM Plex Sans";padding:0 8px}
#grid{position:relative;height:512px;border:1px solid #ddd;overflow:hidden}
#head{display:flex;height:32px;border-bottom:1px solid #ccc}
#head div{flex-shrink:0}
#body{position:absolute;top:33px;left:0;right:0;bottom:0;overflow:auto}
.r{position:absolute;left:0;height:32px;display:flex;align-items:center}
.c{flex-shrink:0;overflow:hidden;white-space:nowrap;text-overflow:ellipsis;padding:0 8px;box-sizing:border-box}
.c button{width:24px;height:24px;margin-right:4px}
</style></head><body><div id="side">Settings</div><div id="main"><h3>Prompts</h3><p>Manage prompts</p>
<div id="bar"><button></button><input id="q" placeholder="Search prompts…"></div>
<div id="grid"><div id="head"><div style="width:50px"></div><div style="width:100px">Name</div><div style="width:230px">Content</div><div style="width:100px"></div></div>
<div id="body"><div id="spacer" style="position:relative"></div></div></div></div><script>
const prompts = )" +
         data + R"(;
const ROW = 32, widths = [50, 100, 230, 100];
const q = document.getElementById('q'), body = document.getElementById('body'), spacer = document.getElementById('spacer');
let shown = prompts.map((p, i) => i);
const pool = [];
const lower = (c) => c.toLowerCase();
// A subsequence score: smart case, a bonus at word starts and for runs, a cost per gap.
function score(text, query) {
  const sensitive = query !== query.toLowerCase();
  let s = 0, ti = 0, run = 0, last = -1;
  for (let qi = 0; qi < query.length; qi++) {
    const want = sensitive ? query[qi] : lower(query[qi]);
    let found = -1;
    for (; ti < text.length; ti++) {
      const have = sensitive ? text[ti] : lower(text[ti]);
      if (have === want) { found = ti; ti++; break; }
    }
    if (found < 0) return null;
    let bonus = 16;
    if (found === 0 || text[found - 1] === ' ') bonus += 8;
    if (found === last + 1) { run++; bonus += 4 * run; } else { run = 0; s -= found - last; }
    s += bonus;
    last = found;
  }
  return s;
}
function filter(query) {
  if (!query) { shown = prompts.map((p, i) => i); return; }
  const scored = [];
  for (let i = 0; i < prompts.length; i++) {
    const s = score(prompts[i][0], query);
    if (s !== null) scored.push([s, i]);
  }
  scored.sort((a, b) => b[0] - a[0] || a[1] - b[1]);
  shown = scored.map((e) => e[1]);
}
function cell(row, n, w, text) {
  let e = row.cells[n];
  if (!e) { e = document.createElement('div'); e.className = 'c'; row.e.appendChild(e); row.cells.push(e); }
  e.style.width = w + 'px';
  if (n === 3) { if (!e.firstChild) e.innerHTML = '<button></button><button></button>'; }
  else e.textContent = text;
}
function render() {
  spacer.style.height = shown.length * ROW + 'px';
  const top = body.scrollTop, first = Math.floor(top / ROW);
  const last = Math.min(shown.length, Math.ceil((top + body.clientHeight) / ROW));
  for (let r = first; r < last; r++) {
    const k = r - first;
    let row = pool[k];
    if (!row) { row = { e: document.createElement('div'), cells: [] }; row.e.className = 'r'; spacer.appendChild(row.e); pool.push(row); }
    row.e.style.display = '';
    row.e.style.top = r * ROW + 'px';
    const p = prompts[shown[r]];
    cell(row, 0, widths[0], String(r + 1));
    cell(row, 1, widths[1], p[0]);
    cell(row, 2, widths[2], p[1]);
    cell(row, 3, widths[3], '');
  }
  for (let k = last - first; k < pool.length; k++) pool[k].e.style.display = 'none';
}
q.addEventListener('input', () => { filter(q.value); render(); });
render();
const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
// n keystrokes: the query typed, then erased.
window.benchMeasure = async (n) => {
  await document.fonts.ready;
  q.focus();
  const query = )" + js_string(kQuery) +
         R"(;
  let total = 0;
  for (let i = 0; i < n; i++) {
    const start = performance.now();
    if (i < query.length) document.execCommand('insertText', false, query[i]);
    else document.execCommand('delete');
    void body.offsetHeight;
    await frame();
    total += performance.now() - start;
  }
  return total / n;
};
window.benchDescribe = () => { const v = q.value; filter('term'); const n = shown.length; filter(v); render();
  return 'query "' + v + '", ' + n + ' rows match "term", ' + pool.length + ' pooled rows, fonts ' + document.fonts.check('14px "IBM Plex Sans"'); };
</script></body></html>)";
}

// Time this thread has waited on the run queue so far (ms): on a loaded machine our wall time
// exceeds our CPU time by about this much, which says nothing of the work done.
double run_queue_wait_ms() {
  std::ifstream stat("/proc/thread-self/schedstat");
  double running_ns = 0, waiting_ns = 0;
  stat >> running_ns >> waiting_ns;
  return waiting_ns / 1e6;
}

std::size_t table_rows(settings::testing::SettingsWindowTest& w) {
  return w.app.t.update([&](zazi::App& a) {
    auto root = *zazi::update_window(a, *w.window, [](zazi::Window& window, zazi::App& app) {
      const zazi::WindowRoot& r = app.read_entity(zazi::window_root(window));
      return *zazi::AnyEntity(r.view.entity()).downcast<settings::SettingsWindow>();
    });
    const settings::SettingsWindow& sw = a.read_entity(root);
    return a.read_entity(a.read_entity(sw.content).prompts_section).table_rows->size();
  });
}

}  // namespace

int main(int argc, char** argv) {
  const auto [rounds, frames, chromium] = parse_chromium_bench_args(argc, argv, {7, 1});
  (void)frames;
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  setenv("EGL_PLATFORM", "surfaceless", 0);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  const std::vector<Row> rows = prompt_rows();
  settings::testing::SettingsWindowTest w;
  w.app.t.update([&](zazi::App& a) {
    const zazi::VecEntity<Prompt> list = w.state->read(a).prompt_vec_entity;
    list.clear(a);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      list.push(a, a.new_entity<Prompt>([&](zazi::Context<Prompt>&) {
        return Prompt{static_cast<std::int64_t>(i + 1), xstd::SharedString(rows[i].name), xstd::SharedString(rows[i].content)};
      }));
    }
  });
  w.open();
  w.click("Prompts");
  w.redraw();
  w.click(w.centre_of("Prompts section"));
  const auto add = w.all_bounds("NewPrompt");
  if (add.empty()) {
    std::fprintf(stderr, "no Prompts tab\n");
    return 1;
  }
  // The search field fills the toolbar right of the NewPrompt button.
  w.click({add[0].origin.x.value + add[0].size.width.value + 80, add[0].origin.y.value + 10});
  std::printf("ours: %zu rows before typing\n", table_rows(w));
  // Inspection records every element of a frame: the program runs without it.
  zazi::set_frame_inspection(false);

  const std::string query = kQuery;
  const int keys = static_cast<int>(query.size() * 2);
  std::size_t matched = 0;
  double waited_ms = 0;
  int keystrokes = 0;
  auto keystroke = [&](int i) {
    const double waited_before = run_queue_wait_ms();
    if (i < static_cast<int>(query.size())) {
      const std::string ch(1, query[static_cast<std::size_t>(i)]);
      zazi::InputOutcome outcome = w.control().simulate_input(zazi::KeyDownEvent{zazi::Keystroke{{}, ch, ch}, false});
      if (outcome.propagate && w.control().input_handler) w.control().input_handler->replace_text_in_range(std::nullopt, ch);
    } else {
      w.control().simulate_input(zazi::KeyDownEvent{*zazi::keystroke_parse("backspace"), false});
    }
    // The frame as the refresh draws it, not presented: the headless window's present would
    // rasterise the scene on the software renderer, which is not part of what is compared.
    w.app.update_window(*w.window, [](zazi::Window& window, zazi::App& app) {
      zazi::window_draw(window, app);
      zazi::element_arena_clear();
    });
    waited_ms += run_queue_wait_ms() - waited_before;
    ++keystrokes;
  };
  BenchCase search;
  search.ours = [&](TimedSide& side) {
    time_steps(side, keys, keystroke, [&](int i) {
      if (i + 1 == static_cast<int>(query.size())) matched = table_rows(w);
    });
  };

  ChromiumSide browser;
  if (chromium) {
    const std::string font = browser_face(TOVANA_PLEX_SANS_DIR, "Regular");
    const std::string page = "/tmp/tovana-settings-bench.html";
    std::ofstream(page) << html_page(rows, font);
    if (!browser.start("settings_chromium.cjs", page)) return 1;
    search.theirs = [&](TimedSide& side) { browser.measure(side, std::to_string(keys), keys); };
  }

  run_rounds(rounds, search);
  std::printf("ours: %zu rows match \"%s\", %zu rows after erasing it\n", matched, kQuery, table_rows(w));
  std::printf("ours: %.3f ms per keystroke waiting on the run queue\n", keystrokes ? waited_ms / keystrokes : 0.0);
  if (chromium) std::printf("chromium: %s", browser.describe().c_str());
  std::printf("search keystroke over %zu prompts (%d keystrokes a round: \"%s\" typed and erased, %d rounds):\n", kPrompts,
              keys, kQuery, rounds);
  print_comparison(search, "keystroke", browser.version());
  return 0;
}
