// One reply whose text costs the chat window far more than what it shows, on the headless window
// (the offscreen renderer on Mesa's software driver, its frames drawn on the renderer's thread) over
// a real store, each case in a fresh process so that its memory is its own:
//   marks   a reply of one letter under 512 Ki combining acute accents (1 MB), opened, then the
//           composer focused and only its caret blinking: each blink's frame, wall and CPU time
//           (every thread of the process), and the resident memory with the reply on screen.
//   code    a reply of one fenced code block holding 5 MB on one line: the frames from the click
//           on its sidebar row to the page shown, the resident memory then and its peak, and a
//           blink's frame after.
// Rounds alternate the cases, and with --other PATH (this benchmark built from another tree) the
// two programs too: A, B, A, B ...; min and median of each figure, with the load average. With
// --linear, the code case once at 128 KiB, 1.25 MiB and 12.5 MiB (1x, 10x, 100x), to show how its
// figures grow with its bytes.
//   bench_long_reply [--rounds N] [--blinks B] [--other PATH] [--linear]
//   bench_long_reply marks|code [--blinks B] [--bytes N]   (one run, one result line)
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.h"
#include "process_support.h"
#include "tovana_ai_chat/ai_chat/ai_chat_window/chat_window_test_support.h"
#include "zazi/window/window_focus.h"

using namespace tovana_ai_chat;
using namespace tovana_ai_chat::testing;

namespace {

class Case : public ChatWindowTest {
 public:
  void TestBody() override {}
  void start() { SetUp(); }
  void stop() { TearDown(); }

  std::int64_t store_reply(const std::string& reply) {
    auto c = pool->acquire();
    namespace db = tovana_ai_chat::xdb;
    const std::int64_t id = *db::create_conversation(c->get(), std::nullopt, false);
    (void)c->get().execute_script("UPDATE conversations SET name = 'Bench' WHERE id = " + std::to_string(id) + ";");
    const std::int64_t thread = *db::create_thread(c->get(), id, {});
    (void)db::create_message(c->get(), thread, db::MessageRole::User, "\"q\"");
    (void)db::create_message(c->get(), thread, db::MessageRole::Assistant, json_string(reply));
    return id;
  }

  // One run of a case: its figures as "name=value" pairs.
  std::map<std::string, double> run(const std::string& name, int blinks, std::size_t bytes) {
    std::string reply;
    if (name == "marks") {
      reply = "a";
      while (reply.size() < bytes) reply += "\xCC\x81";
    } else {
      reply = "```\n";
      for (int i = 0; reply.size() < bytes; ++i) reply += "let v" + std::to_string(i) + " = f(x); ";
      reply += "\n```\n";
    }
    const std::int64_t id = store_reply(reply);
    reply.clear();
    reply.shrink_to_fit();
    open();
    std::map<std::string, double> out;
    out["idle_rss_mb"] = static_cast<double>(status_kb(getpid(), "VmRSS")) / 1024.0;
    if (!pump([&] { return find(zazi::ElementId(static_cast<std::uint64_t>(id))).has_value(); })) return {};
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    const double c0 = process_cpu_ms();
    click(at(zazi::ElementId(static_cast<std::uint64_t>(id))));
    if (!pump([&] { return tab() == 2; })) return {};
    (void)control().renderer->finish();
    out["open_ms"] = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    out["open_cpu_ms"] = process_cpu_ms() - c0;
    settle();
    auto s = state();
    (void)app.update_window(handle, [&](zazi::Window& w, zazi::App& a) {
      zazi::window_focus(w, tovana_ui::kit_text_area_focus_handle(s.read(a).message_text_area->read(a)).id());
    });
    settle();
    Stats wall, cpu;
    for (int i = 0; i < blinks; ++i) {
      app.t.advance_clock(std::chrono::milliseconds(500));
      app.t.run_until_parked();
      const std::size_t presented = control().presented_frames;
      const auto b0 = Clock::now();
      const double bc0 = process_cpu_ms();
      frame();
      (void)control().renderer->finish();
      wall.add(std::chrono::duration<double, std::milli>(Clock::now() - b0).count());
      cpu.add(process_cpu_ms() - bc0);
      if (control().presented_frames == presented) std::fprintf(stderr, "%s: blink %d drew no frame\n", name.c_str(), i);
    }
    out["blink_wall_ms"] = wall.median();
    out["blink_cpu_ms"] = cpu.median();
    out["rss_mb"] = static_cast<double>(status_kb(getpid(), "VmRSS")) / 1024.0;
    out["peak_rss_mb"] = static_cast<double>(status_kb(getpid(), "VmHWM")) / 1024.0;
    out["sprites"] = static_cast<double>(*app.update_window(handle, [](zazi::Window& w, zazi::App&) {
      return w.rendered_frame().scene.monochrome_sprites().size();
    }));
    return out;
  }
};

// Runs `program case` in a child process and reads its result line.
std::map<std::string, double> child(const std::string& program, const std::string& name, int blinks,
                                    std::size_t bytes = 0) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    const std::string b = std::to_string(blinks), n = std::to_string(bytes);
    if (bytes > 0) {
      execl(program.c_str(), program.c_str(), name.c_str(), "--blinks", b.c_str(), "--bytes", n.c_str(),
            static_cast<char*>(nullptr));
    } else {
      execl(program.c_str(), program.c_str(), name.c_str(), "--blinks", b.c_str(), static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  close(fds[1]);
  std::string text;
  char chunk[4096];
  for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  std::map<std::string, double> out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("result ", 0) != 0) continue;
    std::istringstream fields(line.substr(7));
    for (std::string field; fields >> field;) {
      const std::size_t eq = field.find('=');
      if (eq != std::string::npos) out[field.substr(0, eq)] = std::atof(field.c_str() + eq + 1);
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // The offscreen renderer on Mesa's software rasteriser, as the golden tests draw.
  setenv("EGL_PLATFORM", "surfaceless", 0);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  int rounds = 3, blinks = 10;
  std::size_t bytes = 0;
  bool linear = false;
  std::string other, only;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--blinks") && i + 1 < argc) blinks = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--bytes") && i + 1 < argc) bytes = std::strtoull(argv[++i], nullptr, 10);
    else if (!std::strcmp(argv[i], "--other") && i + 1 < argc) other = argv[++i];
    else if (!std::strcmp(argv[i], "--linear")) linear = true;
    else only = argv[i];
  }
  constexpr std::size_t kMarksBytes = 1024 * 1024, kCodeBytes = 5 * 1024 * 1024;
  if (!only.empty()) {
    Case c;
    c.start();
    const std::map<std::string, double> figures = c.run(only, blinks, bytes ? bytes : only == "marks" ? kMarksBytes : kCodeBytes);
    c.stop();
    if (figures.empty()) return 1;
    std::printf("result");
    for (const auto& [k, v] : figures) std::printf(" %s=%.3f", k.c_str(), v);
    std::printf("\n");
    return 0;
  }
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  self[n] = 0;
  std::vector<std::pair<std::string, std::string>> sides{{"this", self}};
  if (!other.empty()) sides.push_back({"other", other});
  // side -> case -> figure -> samples
  std::map<std::string, std::map<std::string, std::map<std::string, Stats>>> all;
  std::printf("load average before: %s\n", load_average().c_str());
  for (int r = 0; r < rounds; ++r) {
    for (const char* name : {"marks", "code"}) {
      for (const auto& [side, program] : sides) {
        const std::map<std::string, double> figures = child(program, name, blinks);
        if (figures.empty()) std::printf("  %s %s round %d: no result\n", side.c_str(), name, r + 1);
        for (const auto& [k, v] : figures) all[side][name][k].add(v);
      }
    }
  }
  std::printf("load average after: %s\n", load_average().c_str());
  if (linear) {
    std::printf("code by size (one run each):\n");
    for (std::size_t n : {kCodeBytes / 40, kCodeBytes / 4, kCodeBytes * 5 / 2}) {
      for (const auto& [side, program] : sides) {
        const std::map<std::string, double> f = child(program, "code", blinks, n);
        if (f.empty()) continue;
        std::printf("  %-5s %8zu bytes: open %8.1f ms (cpu %8.1f ms), rss over idle %7.1f MB, peak over idle %7.1f MB, "
                    "blink %6.2f ms\n",
                    side.c_str(), n, f.at("open_ms"), f.at("open_cpu_ms"), f.at("rss_mb") - f.at("idle_rss_mb"),
                    f.at("peak_rss_mb") - f.at("idle_rss_mb"), f.at("blink_wall_ms"));
      }
    }
    std::printf("load average after the sizes: %s\n", load_average().c_str());
  }
  for (const char* name : {"marks", "code"}) {
    std::printf("%s (%d rounds, %d blinks each):\n", name, rounds, blinks);
    for (const auto& [side, program] : sides) {
      std::printf("  %s (%s):\n", side.c_str(), program.c_str());
      for (const auto& [k, stats] : all[side][name]) {
        std::printf("    %-14s min %10.2f  median %10.2f\n", k.c_str(), stats.min(), stats.median());
      }
    }
  }
  return 0;
}
