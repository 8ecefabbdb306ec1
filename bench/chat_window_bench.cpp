// The chat window on the headless window (render, layout, prepaint, paint, the scene's finish and the
// renderer's draw on Mesa's software driver, each frame drawn on the renderer's thread while the next
// is built) presenting on a real X11 window of the server at DISPLAY as the program's windows do (its
// rasterising and its present, what changed written to the server, are part of the CPU time; the
// X server's CPU is printed beside it; --offscreen: the offscreen renderer instead, whose frame ends
// handed to its rasteriser, and so without DISPLAY) over a real store,
// its sidebar folded, one conversation open with one thread of 1,000 messages (user questions and
// markdown replies: paragraphs with bold and inline code, every third reply a list, every fifth a
// fenced code block):
//   scroll: the column scrolled up 40 px a frame by wheel events for F frames from its end (the jump
//           there rasterised before the clock starts, as the page waits two frames), against
//           the same 1,000 messages as HTML (bubbles, replies, action rows; the same text, the
//           program's IBM Plex Sans faces) scrolled 40 px a frame in headless Chromium, interleaved
//           round by round in one run; both sides' wall and CPU time per frame (Chromium: every
//           process of the browser) with the browser's version;
//   stream: a reply streamed into the thread (999 stored messages and the reply): D deltas, each
//           shown in the message as the reply loop does (its whole text so far, the thread
//           notified), each followed by a frame; the frames of the last tenth against
//           those of the first, per repetition; with --chromium, interleaved repetition by
//           repetition, the same deltas appended to a reply at the end of the page's column (the
//           bold and code pieces as their elements, a paragraph ended by a full stop and a blank
//           line), each followed by a frame, and both sides' CPU a delta.
//   --floor: also, interleaved round by round with the scroll, two frames at each of its positions:
//           "present", the renderer alone (the last frame's scene presented again and waited for,
//           with no layout, prepaint or paint: the renderer finds it unchanged), and "still", a whole frame
//           drawn again with nothing changed and waited for (no view notified: what the window
//           caches replays, and so do the rows the column drew and that the pointer does not
//           hover; the rest is built, laid out, prepainted and painted again); with --chromium,
//           beside the time a frame may take for the ratio of 0.5; "every row", the scroll with
//           the column drawing every row in view at every frame instead of moving those it drew
//           before; and "whole frames", the scroll with the renderer drawing every pixel of
//           every frame instead of keeping what the last frame showed.
// Chromium is driven by bench/chat_window_chromium.cjs.
//   bench_chat_window [--rounds N] [--frames F] [--chromium] [--deltas D] [--streams S] [--floor] [--offscreen]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "process_support.h"
#include "tovana_ai_chat/ai_chat/ai_chat_window/chat_window_test_support.h"
#include "zazi/elements/list.h"
#include "zazi/window/window_internal.h"

using namespace tovana_ai_chat;
using namespace tovana_ai_chat::testing;

// chat_window_x11.cpp: a renderer presenting on a new X11 window, and the X server's process.
tl::expected<std::unique_ptr<zazi::Renderer>, zazi::Error> x11_window_renderer(zazi::DeviceSize size);
pid_t x_server_pid();

namespace {

constexpr std::size_t kMessages = 1000;
constexpr float kStep = 40;

const char* const kWords[] = {"the",   "list",     "sort",  "value", "returns", "function", "each",   "item",
                              "order", "compare",  "stable", "key",  "index",   "memory",   "faster", "call",
                              "loop",  "argument", "result", "type", "string",  "number",   "first",  "last"};

std::string words(std::uint32_t& seed, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    if (i) out.push_back(' ');
    out += kWords[(seed >> 16) % 24];
  }
  return out;
}

// One message as markdown and as the HTML a markdown renderer makes of it.
struct Sample {
  bool user = false;
  std::string markdown, html;
};

std::string html_escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '<') out += "&lt;";
    else if (c == '&') out += "&amp;";
    else if (c == '>') out += "&gt;";
    else out.push_back(c);
  }
  return out;
}

std::vector<Sample> samples(std::size_t n) {
  std::vector<Sample> out;
  std::uint32_t seed = 777;
  for (std::size_t i = 0; i < n; ++i) {
    Sample s;
    s.user = i % 2 == 0;
    const std::size_t k = i / 2;
    if (s.user) {
      const std::string a = words(seed, 8), b = words(seed, 3);
      s.markdown = "Question " + std::to_string(k) + ": how do I " + a + " with **" + b + "**?";
      s.html = "<p>Question " + std::to_string(k) + ": how do I " + a + " with <strong>" + b + "</strong>?</p>";
    } else {
      for (int p = 0; p < 2; ++p) {
        const std::string a = words(seed, 20), b = words(seed, 2), c = words(seed, 1), d = words(seed, 18);
        s.markdown += a + " **" + b + "** and `" + c + "()` " + d + ".\n\n";
        s.html += "<p>" + a + " <strong>" + b + "</strong> and <code>" + c + "()</code> " + d + ".</p>";
      }
      if (k % 3 == 0) {
        s.html += "<ul>";
        for (int l = 0; l < 3; ++l) {
          const std::string item = words(seed, 6);
          s.markdown += "- " + item + "\n";
          s.html += "<li>" + item + "</li>";
        }
        s.markdown += "\n";
        s.html += "</ul>";
      }
      if (k % 5 == 0) {
        std::string code;
        for (int l = 0; l < 6; ++l) code += "    value_" + std::to_string(l) + " = sorted(items, key=len)  # " + words(seed, 3) + "\n";
        code = "def sort_items(items):\n" + code + "    return value_5\n";
        s.markdown += "```python\n" + code + "```\n";
        s.html += "<pre><code>" + html_escape(code) + "</code></pre>";
      }
    }
    out.push_back(std::move(s));
  }
  return out;
}

// The page: the title bar's 48 px, the column between it and the composer's reserve (156 px), the
// messages as the window draws them (the bubble at most 70 % wide on the right, replies across,
// five 24 px action buttons under each).
std::string html_page(const std::vector<Sample>& messages, const std::vector<std::string>& pieces,
                      const std::string& regular, const std::string& bold) {
  // The stream's pieces as a script's array of strings (words, spaces, "*", "`", "." and line feeds).
  std::string stream = "[";
  for (const std::string& piece : pieces) {
    stream += '"';
    for (char ch : piece) {
      if (ch == '\n') stream += "\\n";
      else stream += ch;
    }
    stream += "\",";
  }
  stream += "]";
  std::string body;
  const std::string actions =
      "<div class=\"a\"><button></button><button></button><button></button><button></button><button></button></div>";
  for (const Sample& s : messages) {
    if (s.user) body += "<div class=\"u\"><div class=\"c\"><div class=\"b\">" + s.html + "</div>" + actions + "</div></div>";
    else body += "<div class=\"r\">" + s.html + actions + "</div>";
  }
  return R"(<!doctype html><html><head><style>
@font-face{font-family:"IBM Plex Sans";font-weight:400;src:url("file://)" +
         regular + R"(") format("woff2")}
@font-face{font-family:"IBM Plex Sans";font-weight:700;src:url("file://)" +
         bold + R"(") format("woff2")}
body{margin:0;width:1000px;height:640px;overflow:hidden;font:16px/24px "IBM Plex Sans";color:#202020;background:#fcfcfc}
#col{position:absolute;top:48px;left:0;right:0;bottom:156px;overflow-y:auto;padding:0 16px}
.u{display:flex;flex-direction:row-reverse;width:100%}
.c{display:flex;flex-direction:column;max-width:70%;align-items:flex-end;gap:4px}
.b{padding:16px;border-radius:16px;background:#f0f0f0}
.r{padding:8px 16px;display:flex;flex-direction:column;gap:4px}
.a{display:flex;gap:4px}
.a button{width:24px;height:24px;border:0;border-radius:4px;background:transparent}
p{margin:0 0 16px}
pre{background:#f4f4f4;padding:12px;border-radius:6px;font:14px/20px monospace}
code{font-family:monospace}
</style></head><body><div id="col">)" +
         body + R"(</div><script>
const col = document.getElementById('col');
const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
window.benchMeasure = async (n) => {
  if (n < 0) return benchStream(-n);
  await document.fonts.ready;
  col.scrollTop = col.scrollHeight;
  await frame();
  await frame();
  const end = col.scrollTop;
  const start = performance.now();
  for (let i = 0; i < n; i++) {
    col.scrollTop = end - (i + 1) * 40;
    await frame();
  }
  return (performance.now() - start) / n;
};
// A negative n: the stream of -n deltas instead, into a reply of its own at the column's end (the
// last stream's reply gives way first), the column kept at its end as the window keeps it.
const benchPieces = )" + stream + R"(;
const benchStream = async (n) => {
  await document.fonts.ready;
  document.getElementById('streamed')?.remove();
  const reply = document.createElement('div');
  reply.className = 'r';
  reply.id = 'streamed';
  let para = document.createElement('p');
  reply.appendChild(para);
  col.appendChild(reply);
  col.scrollTop = col.scrollHeight;
  await frame();
  await frame();
  const start = performance.now();
  for (let i = 0; i < n; i++) {
    let piece = benchPieces[i % benchPieces.length];
    const ends = piece.endsWith('.\n\n');
    piece = ends ? piece.slice(0, -3) : piece.slice(0, -1);
    if (piece.startsWith('**')) {
      const b = document.createElement('strong');
      b.textContent = piece.slice(2, -2);
      para.appendChild(b);
    } else if (piece.startsWith('`')) {
      const c = document.createElement('code');
      c.textContent = piece.slice(1, -1);
      para.appendChild(c);
    } else {
      para.appendChild(document.createTextNode(piece));
    }
    if (ends) {
      para.appendChild(document.createTextNode('.'));
      para = document.createElement('p');
      reply.appendChild(para);
    } else {
      para.appendChild(document.createTextNode(' '));
    }
    col.scrollTop = col.scrollHeight;
    await frame();
  }
  return (performance.now() - start) / n;
};
window.benchDescribe = () => col.children.length + ' messages, scroll height ' + col.scrollHeight + ' px, at ' +
    col.scrollTop + ' px, fonts ' + document.fonts.check('16px "IBM Plex Sans"');
</script></body></html>)";
}

class Bench : public ChatWindowTest {
 public:
  void TestBody() override {}
  void start() { SetUp(); }
  void stop() { TearDown(); }

  // A conversation of one thread of `n` messages; returns the conversation and the thread ids.
  std::pair<std::int64_t, std::int64_t> store(const std::vector<Sample>& messages, std::size_t n) {
    auto c = pool->acquire();
    namespace db = tovana_ai_chat::xdb;
    (void)c->get().execute_script("BEGIN;");
    const std::int64_t id = *db::create_conversation(c->get(), std::nullopt, false);
    (void)c->get().execute_script("UPDATE conversations SET name = 'Bench' WHERE id = " + std::to_string(id) + ";");
    const std::int64_t thread = *db::create_thread(c->get(), id, {});
    for (std::size_t i = 0; i < n; ++i) {
      (void)db::create_message(c->get(), thread, messages[i].user ? db::MessageRole::User : db::MessageRole::Assistant,
                               json_string(messages[i].markdown));
    }
    (void)c->get().execute_script("COMMIT;");
    return {id, thread};
  }

  // Opens the conversation by its sidebar row and folds the sidebar again.
  bool open_conversation(std::int64_t id, std::size_t messages) {
    if (!pump([&] { return previews() >= 1 && find(zazi::ElementId(static_cast<std::uint64_t>(id))).has_value(); })) return false;
    click(at(zazi::ElementId(static_cast<std::uint64_t>(id))));
    if (!pump([&] { return tab() == 2 && thread_messages() == messages; })) return false;
    auto s = state();
    app.t.update([&](zazi::App& a) { tovana_ui::sidebar_animator_toggle(a, s.read(a).sidebar_animator); });
    settle();
    settle();
    // The composer's separator fades in once it reached the bottom: the clock stands still while
    // timing, so a fade left half done would keep drawing the composer at every frame.
    settle(std::chrono::milliseconds(1000));
    return true;
  }
  zazi::Entity<Thread> thread() {
    auto s = state();
    return app.t.update([&](zazi::App& a) { return s.read(a).conversation.read(a).thread_vec_entity.read(a).at(0); });
  }
  std::size_t thread_messages() {
    auto s = state();
    return app.t.update([&](zazi::App& a) -> std::size_t {
      const auto& threads = s.read(a).conversation.read(a).thread_vec_entity;
      if (threads.len(a) == 0) return 0;
      return threads.read(a).at(0).read(a).message_vec_entity.len(a);
    });
  }
  std::string describe() {
    zazi::set_frame_inspection(true);
    app.update_window(handle, [](zazi::Window& window, zazi::App&) { window.refresh(); });
    frame();
    const std::string all = texts();
    std::size_t runs = 0;
    for (char ch : all) runs += ch == '|';
    std::string first = all.substr(all.find("Question") == std::string::npos ? 0 : all.find("Question"), 40);
    zazi::set_frame_inspection(false);
    return std::to_string(runs) + " text runs drawn, first question run \"" + first + "\"";
  }

  int main(int argc, char** argv) {
    const auto [rounds, frames, chromium] = parse_chromium_bench_args(argc, argv, {7, 50});
    int deltas = 20000, streams = 2;
    bool floor = false, offscreen = false;
    for (int i = 1; i < argc; ++i) {
      if (!std::strcmp(argv[i], "--deltas") && i + 1 < argc) deltas = std::atoi(argv[++i]);
      else if (!std::strcmp(argv[i], "--streams") && i + 1 < argc) streams = std::atoi(argv[++i]);
      else if (!std::strcmp(argv[i], "--floor")) floor = true;
      else if (!std::strcmp(argv[i], "--offscreen")) offscreen = true;
    }
    if (!offscreen && !std::getenv("DISPLAY")) {
      std::fprintf(stderr, "bench_chat_window: no DISPLAY (run under dbus-run-session -- scripts/with-services, or --offscreen)\n");
      return 2;
    }
    if (!offscreen) app.windows.renderer_factory = x11_window_renderer;
    const pid_t x_server = offscreen ? 0 : x_server_pid();
    std::printf("present: %s\n", offscreen ? "offscreen (the frame handed to the rasteriser)"
                                           : "a real X11 window (what changed written to the X server)");
    if (deltas < 10) {
      // The stream is judged by its first and last tenth, which fewer deltas leave empty.
      std::fprintf(stderr, "bench_chat_window: --deltas must be at least 10\n");
      return 2;
    }
    const std::vector<Sample> messages = samples(kMessages);
    // The stream's deltas, the same on both sides.
    std::uint32_t seed = 4242;
    std::vector<std::string> pieces;
    for (int d = 0; d < deltas; ++d) {
      std::string piece = words(seed, 1);
      if (d % 97 == 0) piece = "**" + piece + "**";
      else if (d % 89 == 0) piece = "`" + piece + "`";
      pieces.push_back(d % 60 == 59 ? piece + ".\n\n" : piece + " ");
    }
    const auto [scroll_id, scroll_thread] = store(messages, kMessages);
    (void)scroll_thread;
    open();
    if (!open_conversation(scroll_id, kMessages)) {
      std::fprintf(stderr, "the conversation did not open\n");
      return 1;
    }
    // Inspection records every element of a frame: the program runs without it.
    zazi::set_frame_inspection(false);

    using Clock = std::chrono::steady_clock;
    const float x = 500, y = 300;
    // Back to the end, untimed, and that frame rasterised (reading it back waits for the driver)
    // before the clock starts, as the page waits two frames after its own jump: a round neither
    // pays for the jump's full frame nor for what an earlier case left queued.
    // (A window's frame is rasterised and presented once its renderer's thread is done with it.)
    auto to_end = [&] {
      send(zazi::test::wheel_pixels(x, y, -1e6f));
      frame();
      if (offscreen) (void)control().renderer->read_pixels();
      else (void)control().renderer->finish();
    };
    auto drawn = [&] { (void)control().renderer->finish(); };
    Stats x_server_cpu;  // a scroll frame's, each round
    BenchCase scroll{"scroll "};
    scroll.ours = [&](TimedSide& side) {
      to_end();
      const double server_start = x_server > 0 ? process_cpu_clock_ms(x_server) : 0;
      time_steps(side, frames, [&](int) {
        control().simulate_input(zazi::test::wheel_pixels(x, y, kStep));
        frame();
      });
      if (x_server > 0) x_server_cpu.add((process_cpu_clock_ms(x_server) - server_start) / frames);
    };

    ChromiumSide browser;
    if (chromium) {
      const std::string regular = browser_face(TOVANA_PLEX_SANS_DIR, "Regular"), bold = browser_face(TOVANA_PLEX_SANS_DIR, "Bold");
      const std::string page = "/tmp/tovana-chat-window-bench.html";
      std::ofstream(page) << html_page(messages, pieces, regular, bold);
      if (!browser.start("chat_window_chromium.cjs", page)) return 1;
      scroll.theirs = [&](TimedSide& side) { browser.measure(side, std::to_string(frames), frames); };
    }

    // The same scroll, something done again at each of its positions and drawn: that is the step
    // timed (the scroll's own frame is drawn before it).
    auto at_each_position = [&](TimedSide& side, const std::function<void(zazi::Window&, zazi::App&)>& again) {
      to_end();
      time_steps(
          side, frames,
          [&](int) {
            app.update_window(handle, again);
            drawn();
          },
          [&](int) {
            control().simulate_input(zazi::test::wheel_pixels(x, y, kStep));
            frame();
            drawn();
          });
    };
    // The scene presented once more on its own.
    BenchCase present{"present "};
    present.ours = [&](TimedSide& side) {
      at_each_position(side, [](zazi::Window& window, zazi::App&) { zazi::window_present(window); });
    };
    // The whole frame drawn once more with nothing changed: no view notified, so what the window
    // caches replays, as do the rows drawn before, and the rest is built, laid out and painted again.
    BenchCase still{"still "};
    still.ours = [&](TimedSide& side) {
      at_each_position(side, [](zazi::Window& window, zazi::App& a) {
        zazi::window_draw(window, a);
        zazi::window_present(window);
        zazi::element_arena_clear();
      });
    };
    // The same scroll with the column drawing every row in view at every frame.
    BenchCase every_row{"every row "};
    every_row.ours = [&](TimedSide& side) {
      zazi::set_list_item_reuse(false);
      scroll.ours(side);
      zazi::set_list_item_reuse(true);
    };
    // The same scroll with every frame drawn whole instead of keeping what the last one showed.
    BenchCase whole{"whole frames "};
    whole.ours = [&](TimedSide& side) {
      control().renderer->set_frame_reuse(false);
      scroll.ours(side);
      control().renderer->set_frame_reuse(true);
    };
    std::vector<BenchCase> cases{scroll};
    if (floor) {
      cases.push_back(present);
      cases.push_back(still);
      cases.push_back(every_row);
      cases.push_back(whole);
    }
    run_rounds(rounds, cases);
    std::printf("ours after a round: %s\n", describe().c_str());
    if (chromium) std::printf("chromium after a round: %s", browser.describe().c_str());
    std::printf("scroll: %zu messages, %d frames of %.0f px a round, %d rounds:\n", kMessages, frames, kStep, rounds);
    print_comparison(cases[0], "frame", browser.version());
    if (!x_server_cpu.samples.empty()) {
      std::printf("  the X server's CPU a scroll frame (besides ours): min %.3f ms, median %.3f ms\n", x_server_cpu.min(),
                  x_server_cpu.median());
    }
    if (floor) {
      std::printf("floor: at each scroll position, the scene presented again alone, and the frame drawn again unchanged; the scroll drawing every row:\n");
      print_side("present", cases[1].mine, "frame");
      print_side("still", cases[2].mine, "frame");
      print_side("every row", cases[3].mine, "frame");
      print_side("whole frames", cases[4].mine, "frame");
      if (chromium) {
        const double budget = 0.5 * cases[0].browser.wall.median();
        std::printf("  a frame may take %.3f ms for the ratio of 0.5: the present alone is %.2f of that, the still frame %.2f\n",
                    budget, cases[1].mine.wall.median() / budget, cases[2].mine.wall.median() / budget);
      }
    }

    // The stream: the last of 1,000 messages is the reply, as the send path adds it.
    send(zazi::test::wheel_pixels(x, y, -1e6f));
    zazi::Entity<Thread> t = thread();
    const std::int64_t thread_id = app.t.read(t, [](const Thread& th) { return th.id; });
    const zazi::VecEntity<Message> list = app.t.read(t, [](const Thread& th) { return th.message_vec_entity; });
    std::size_t reply_bytes = 0;
    for (const std::string& p : pieces) reply_bytes += p.size();
    std::printf("stream: %d deltas (%zu bytes in all) into a thread of %zu messages, %d repetitions:\n", deltas,
                reply_bytes, kMessages, streams);
    Stats ours_stream_cpu, theirs_stream_cpu;  // a delta's, each repetition
    for (int rep = 0; rep < streams; ++rep) {
      const std::int64_t reply_id = 1'000'000 + rep;
      app.t.update([&](zazi::App& a) {
        // The previous repetition's reply gives way: the thread holds 999 messages and the reply.
        while (list.len(a) >= kMessages) list.remove(a, list.len(a) - 1);
        list.push(a, a.new_entity<Message>([&](auto&) {
          Message m;
          m.id = reply_id;
          m.thread_id = thread_id;
          m.role = ai::MessageRole::Assistant;
          m.async_status = AsyncStatus::Awaiting;
          return m;
        }));
      });
      frame();
      std::vector<double> wall(static_cast<std::size_t>(deltas)), cpu(static_cast<std::size_t>(deltas));
      std::string text;
      for (int d = 0; d < deltas; ++d) {
        const auto start = Clock::now();
        const double cpu_start = process_cpu_ms();
        // As the reply loop shows it: the whole text so far, the thread notified.
        text += pieces[static_cast<std::size_t>(d)];
        app.t.update([&](zazi::App& a) { show_streamed_reply_text(a, t, reply_id, xstd::SharedString(text)); });
        frame();
        // Frames are drawn on the renderer's thread while the next is built: the last is waited for.
        if (d == deltas - 1) zazi::finish_all_renderers();
        wall[static_cast<std::size_t>(d)] = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        cpu[static_cast<std::size_t>(d)] = process_cpu_ms() - cpu_start;
      }
      double cpu_sum = 0;
      for (double v : cpu) cpu_sum += v;
      ours_stream_cpu.add(cpu_sum / deltas);
      if (chromium) {
        TimedSide theirs;
        browser.measure(theirs, std::to_string(-deltas), deltas);
        theirs_stream_cpu.add(theirs.cpu.median());
        std::printf("  repetition %d against chromium: cpu a delta, ours %.3f ms, chromium %.3f ms (wall %.3f ms): ratio %.3f\n",
                    rep + 1, ours_stream_cpu.samples.back(), theirs_stream_cpu.samples.back(), theirs.wall.median(),
                    ours_stream_cpu.samples.back() / theirs_stream_cpu.samples.back());
      }
      const std::size_t tenth = static_cast<std::size_t>(deltas) / 10;
      auto tenth_stats = [&](const std::vector<double>& v, std::size_t from) {
        Stats s;
        for (std::size_t i = from; i < from + tenth; ++i) s.add(v[i]);
        return s;
      };
      const Stats first = tenth_stats(wall, 0), last = tenth_stats(wall, wall.size() - tenth);
      const Stats first_cpu = tenth_stats(cpu, 0), last_cpu = tenth_stats(cpu, cpu.size() - tenth);
      double first_mean = 0, last_mean = 0;
      for (double v : first.samples) first_mean += v / static_cast<double>(tenth);
      for (double v : last.samples) last_mean += v / static_cast<double>(tenth);
      std::printf("  repetition %d: first tenth wall min %.3f ms, median %.3f ms, mean %.3f ms (cpu median %.3f ms); last "
                  "tenth wall min %.3f ms, median %.3f ms, mean %.3f ms (cpu median %.3f ms); ratio last / first "
                  "(medians): wall %.3f, cpu %.3f (target <= 1.5)\n",
                  rep + 1, first.min(), first.median(), first_mean, first_cpu.median(), last.min(), last.median(), last_mean,
                  last_cpu.median(), last.median() / first.median(), last_cpu.median() / first_cpu.median());
    }
    if (chromium && streams > 0) {
      std::printf("  stream against chromium: cpu a delta, ours median %.3f ms, chromium median %.3f ms: ratio %.3f (target <= 0.5)  [%s]\n",
                  ours_stream_cpu.median(), theirs_stream_cpu.median(), ours_stream_cpu.median() / theirs_stream_cpu.median(),
                  browser.version().c_str());
      std::printf("chromium after the stream: %s", browser.describe().c_str());
    }
    std::printf("ours after the stream: %s\n", describe().c_str());
    return 0;
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // The offscreen renderer on Mesa's software rasteriser, as the golden tests draw.
  setenv("EGL_PLATFORM", "surfaceless", 0);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  Bench bench;
  bench.start();
  const int status = bench.main(argc, argv);
  bench.stop();
  return status;
}
