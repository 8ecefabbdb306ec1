// The chat program as a user starts it (the Release build, a fresh process on fresh folders, X11 under
// Xvfb, Mesa's llvmpipe), against the bare zazi window program (one window, one box, the same size
// and environment), in one run (run under dbus-run-session and scripts/with-services):
//   first-frame  process start (before exec) to the first frame on the screen (the root window's
//                pixels at 16 points of the window's place first differ from before it mapped);
//                the chat program with a store of 1,000 conversations (made with the program's own
//                schema), a warm shader cache on both sides; interleaved A, B, A, B ...; min and median.
//   start        the same, warm and cold in one run: warm as above, cold a first start (fresh
//                shader cache on both sides, the chat program on fresh folders); each side's CPU
//                by then (every thread); and, cold, the floors: processes that only make the
//                driver ready and draw one state of the first frame (the costliest, and text).
//   idle         resident memory once the window is open and nothing is drawn any more, by kind of
//                mapping, the bare window's beside it; interleaved rounds.
//   memory       anonymous memory with the window open and idle, the chat program's (at 0 and
//                10,000 stored conversations) less the bare window's; interleaved rounds.
//   frame-cost   in the real window, the process CPU (every thread, the process's CPU clock) of a
//                caret blink in an empty conversation's focused composer, of idle seconds with it
//                focused, and of a one-notch scroll of a stored conversation of 60 messages.
//   streams      a stored conversation of three threads on three LM Studio models (a loopback fake
//                server), opened and sent one message through XTest: three replies of 2,000 deltas
//                at 100 a second each, streamed at once; every frame's duration while they stream,
//                from its start until presented and rasterised ("frame presented"), p50, p99, the
//                longest and the number over 16.7 ms (--old-program: that build interleaved round by round).
//   hostile      one conversation of one LM Studio thread, sent one message whose reply is (a) a
//                10 MB table in 4 KiB deltas, (b) 100,000 one-byte deltas a second for 10 s, or (c)
//                1 MB of combining marks on one letter, or (d) a 1 MiB chat reply in 32-byte deltas,
//                while a key is typed into the composer once
//                a second: the time from each key to the frame that shows it (the composer's pixels
//                on the screen), peak RSS (VmHWM) against the idle program's, the frames after (c)
//                ended (TOVANA_PROFILE), every frame of (d) from its start and its anonymous memory
//                after against the idle program's, SIGTERM after the end and, in a run of its own, a moment
//                into the reply (the time to the process's end and its status), and the reply in the
//                store afterwards. The figures are printed beside their targets.
//   bench_program [all|first-frame|start|idle|memory|frame-cost|streams|hostile] [--samples N]
//                 [--rounds N] [--deltas N] [--case table|tiny|marks|reply]... [--old-program PATH]
//   --old-program adds another build of the chat program (an earlier one, say) as one more side of
//   first-frame, idle, streams and hostile, started from its own copy of the same store and interleaved with
//   the rest.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bare_window.h"
#include "bench_support.h"
#include "chat_reply_text.h"
#include "process_support.h"
#include "vendor_server.h"
#include "x11_user.h"
#include "xjson/json.h"
#include "xstd/child_environment.h"
#include "zazi/renderer/egl_context.h"
#include "zazi/renderer/gl.h"
#include "zazi/renderer/pipelines.h"

#ifndef TOVANA_PROGRAM
#define TOVANA_PROGRAM "tovana-ai-chat"
#endif

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// program_bench_x11.cpp: the root window's pixels at some points, and in a rectangle; the keyboard
// focus given to a window; a notch of the wheel.
std::vector<unsigned long> screen_pixels(const std::vector<std::pair<int, int>>& points);
std::vector<unsigned long> screen_rect(int x, int y, int width, int height);
void focus_window(std::uint64_t window);
void wheel_notch(bool down);

namespace {

constexpr int kWidth = 900, kHeight = 576;
constexpr double kFrameBudgetMs = 16.7;
constexpr const char* kModels[] = {"openai/gpt-oss-20b", "qwen/qwen3-4b", "google/gemma-3-12b"};
constexpr const char* kTitlePrompt = "Summarize title with max 5 words without punctuation.\\n";

fs::path g_root;  // every folder of the run, removed at its end
std::string g_old_program;  // --old-program: one more chat side

fs::path fresh_folder(const std::string& what) {
  static int n = 0;
  fs::path p = g_root / (what + "-" + std::to_string(++n));
  fs::create_directories(p);
  return p;
}

// "3.25ms", "850µs", "1.2s", "900ns" (the profile's own durations) in milliseconds.
std::optional<double> duration_ms(std::string_view text) {
  std::size_t digits = 0;
  while (digits < text.size() && (std::isdigit(static_cast<unsigned char>(text[digits])) || text[digits] == '.')) ++digits;
  if (digits == 0) return std::nullopt;
  double value = std::atof(std::string(text.substr(0, digits)).c_str());
  std::string_view unit = text.substr(digits);
  if (unit.starts_with("ms")) return value;
  if (unit.starts_with("µs")) return value / 1e3;
  if (unit.starts_with("ns")) return value / 1e6;
  if (unit.starts_with("s")) return value * 1e3;
  return std::nullopt;
}

struct FrameRecord {
  double at_ms;        // when the line arrived
  double duration_ms;  // draw and present
  // A presented frame's parts, when the line gives them: built (the main thread), waited (for the
  // frame before), queued, drawn (recorded and presented by the GL thread), rasterised (the rest).
  std::vector<double> parts{};
};

// The parts of "frame presented: 7.1ms (built 3ms, waited 1ms, queued 20µs, drawn 2ms, rasterised 1ms)".
std::vector<double> frame_parts(std::string_view text) {
  std::vector<double> parts;
  for (std::string_view name : {"built ", "waited ", "queued ", "drawn ", "rasterised "}) {
    const std::size_t at = text.find(name);
    if (at == std::string_view::npos) return {};
    std::optional<double> ms = duration_ms(text.substr(at + name.size()));
    if (!ms) return {};
    parts.push_back(*ms);
  }
  // A later build also gives the drawing's CPU time ("drawing's CPU 1.8ms"), last.
  constexpr std::string_view kCpu = "drawing's CPU ";
  if (const std::size_t at = text.find(kCpu); at != std::string_view::npos) {
    if (std::optional<double> ms = duration_ms(text.substr(at + kCpu.size()))) parts.push_back(*ms);
  }
  return parts;
}

// What the floor side of the start says once its state is drawn.
constexpr std::string_view kStateDrawnLine = "first-frame state drawn";

// The floors the start times: each a child mode of this binary drawing one first-frame state
// (its place among them, the costliest first).
struct FloorState {
  const char* mode;
  std::size_t costliest;
  const char* label;
};
constexpr FloorState kFloorStates[] = {{"floor", 0, "the costliest (boxes with borders)"}, {"floor-text", 1, "text"}};

// The floor of a first start's frame (a child of the start bench): no window and no program, only
// the software driver made ready on a surfaceless context and one state a first frame draws with
// (`costliest`: its place among them, the costliest first), drawn once and finished, as a filler
// thread of the program draws it.
int run_floor_state(std::size_t costliest) {
  auto context = zazi::EglContext::create_surfaceless();
  if (!context || !(*context)->make_current()) {
    std::fprintf(stderr, "no surfaceless context\n");
    return 1;
  }
  auto pipelines = zazi::create_render_pipelines(zazi::ProgramsAhead::AtFirstUse);
  if (!pipelines) {
    std::fprintf(stderr, "no pipelines: %s\n", pipelines.error().message().c_str());
    return 1;
  }
  const std::span<const zazi::WarmState> states = zazi::first_frame_warm_states_costliest_first();
  zazi::warm_pipeline_states(*pipelines, nullptr, states[std::min(costliest, states.size() - 1)]);
  glFinish();
  std::fprintf(stderr, "%.*s\n", static_cast<int>(kStateDrawnLine.size()), kStateDrawnLine.data());
  zazi::destroy_render_pipelines(*pipelines);
  (*context)->release_current();
  return 0;
}

// A child process whose standard error is read on a thread of its own: the frame durations it
// prints are stamped as they arrive; the rest is kept for a look when something fails.
class Child {
 public:
  Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env) {
    int err[2];
    if (pipe2(err, O_CLOEXEC) != 0) std::exit(1);
    // Made before the fork: the child may only make async-signal-safe calls until it execs.
    std::vector<std::string> environment = xstd::environment_with(env);
    std::vector<char*> envp = xstd::pointers_to(environment);
    std::vector<std::string> texts = argv;
    std::vector<char*> args = xstd::pointers_to(texts);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    started_ms_ = monotonic_ms();
    pid_ = fork();
    if (pid_ == 0) {
      dup2(err[1], 2);
      dup2(null, 1);
      execve(args[0], args.data(), envp.data());
      _exit(127);
    }
    if (null >= 0) close(null);
    close(err[1]);
    fd_ = err[0];
    reader_ = std::thread([this] { read_lines(); });
  }
  ~Child() {
    stop(SIGKILL);
    if (reader_.joinable()) reader_.join();
    close(fd_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  double started_ms() const { return started_ms_; }
  std::vector<FrameRecord> frames() const {
    std::lock_guard lock(mutex_);
    return frames_;
  }
  // The same frames from their start until presented and rasterised on the renderer's thread.
  std::vector<FrameRecord> presented() const {
    std::lock_guard lock(mutex_);
    return presented_;
  }
  std::string log() const {
    std::lock_guard lock(mutex_);
    return log_;
  }
  // When the child said it drew its state (the floor side of the start), if it has.
  std::optional<double> state_drawn_ms() const {
    std::lock_guard lock(mutex_);
    return state_drawn_ms_;
  }
  bool running() {
    if (ended_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      ended_ = true;
      status_ = status;
    }
    return !ended_;
  }
  // The wait status once the process has ended.
  int status() const { return status_; }
  // Until no frame was drawn for `quiet` (at most `patience`): the window has settled.
  void wait_quiet(std::chrono::milliseconds quiet, std::chrono::seconds patience = 30s) {
    const double end = monotonic_ms() + static_cast<double>(std::chrono::milliseconds(patience).count());
    while (monotonic_ms() < end && running()) {
      double last = started_ms_;
      {
        std::lock_guard lock(mutex_);
        if (!frames_.empty()) last = frames_.back().at_ms;
      }
      if (monotonic_ms() - last > static_cast<double>(quiet.count())) return;
      std::this_thread::sleep_for(20ms);
    }
  }
  // A signal, then the end of the process.
  void stop(int signal_number) {
    if (!running()) return;
    kill(pid_, signal_number);
    waitpid(pid_, nullptr, 0);
    ended_ = true;
  }

 private:
  void read_lines() {
    std::string pending;
    char chunk[8192];
    for (;;) {
      ssize_t n = read(fd_, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      const double now = monotonic_ms();
      pending.append(chunk, static_cast<std::size_t>(n));
      for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1)) {
        std::string_view line(pending.data(), nl);
        constexpr std::string_view kFrame = "frame duration: ";
        constexpr std::string_view kPresented = "frame presented: ";
        std::lock_guard lock(mutex_);
        if (line.starts_with(kFrame)) {
          if (auto ms = duration_ms(line.substr(kFrame.size()))) frames_.push_back({now, *ms});
        } else if (line.starts_with(kPresented)) {
          if (auto ms = duration_ms(line.substr(kPresented.size()))) {
            presented_.push_back({now, *ms, frame_parts(line.substr(kPresented.size()))});
          }
        } else if (line == kStateDrawnLine) {
          state_drawn_ms_ = now;
        } else if (log_.size() < (1 << 20)) {
          log_.append(line).append("\n");
        }
      }
    }
  }

  pid_t pid_ = -1;
  int status_ = 0;
  int fd_ = -1;
  double started_ms_ = 0;
  bool ended_ = false;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::vector<FrameRecord> frames_;
  std::vector<FrameRecord> presented_;
  std::optional<double> state_drawn_ms_;
  std::string log_;
};

// Points spread over the window's place at the screen's origin.
const std::vector<std::pair<int, int>>& probe_points() {
  static const std::vector<std::pair<int, int>> points = [] {
    std::vector<std::pair<int, int>> p;
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) p.emplace_back(kWidth * (2 * i + 1) / 8, kHeight * (2 * j + 1) / 8);
    }
    return p;
  }();
  return points;
}

// The screen where the window will be, before it is there: the last window has gone first.
std::vector<unsigned long> screen_before() {
  std::this_thread::sleep_for(200ms);
  return screen_pixels(probe_points());
}

// When the child's first frame shows on the screen (its window's pixels differ from `before`);
// nothing when none did within the patience.
std::optional<double> first_presented_ms(Child& child, const std::vector<unsigned long>& before,
                                         std::chrono::seconds patience) {
  const double end = monotonic_ms() + static_cast<double>(std::chrono::milliseconds(patience).count());
  while (monotonic_ms() < end && child.running()) {
    std::vector<unsigned long> now = screen_pixels(probe_points());
    const double at = monotonic_ms();
    if (!now.empty() && now != before) return at;
    std::this_thread::sleep_for(1ms);
  }
  return std::nullopt;
}

bool run_quietly(const std::vector<std::string>& argv) {
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The folders of one process: HOME and the XDG folders below `home`, the shader cache its side's.
struct Folders {
  fs::path home;
  fs::path data() const { return home / "data"; }
  fs::path config() const { return home / "config"; }
  fs::path store() const { return data() / "Tovana-AI-Chat" / "db" / "main.sqlite"; }
};

// The environment both sides start with: their folders, the profile's frame durations, Mesa's
// software rasteriser, and a network kept on this machine (every request but the loopback fake's
// meets a closed proxy port; no update check).
std::map<std::string, std::string> environment(const Folders& f, const fs::path& cache) {
  return {{"HOME", f.home.string()},
          {"XDG_DATA_HOME", f.data().string()},
          {"XDG_CONFIG_HOME", f.config().string()},
          {"XDG_CACHE_HOME", cache.string()},
          {"TOVANA_PROFILE", "1"},
          {"TOVANA_LOG", "warn"},
          {"TOVANA_LOG_STYLE", "never"},
          {"TOVANA_UPDATE_SERVER", ""},
          {"LIBGL_ALWAYS_SOFTWARE", "1"},
          {"http_proxy", "http://127.0.0.1:9"},
          {"https_proxy", "http://127.0.0.1:9"},
          {"HTTPS_PROXY", "http://127.0.0.1:9"},
          {"ALL_PROXY", "http://127.0.0.1:9"},
          {"all_proxy", "http://127.0.0.1:9"},
          {"no_proxy", "127.0.0.1"},
          {"NO_PROXY", ""}};
}

// The chat program's configuration: LM Studio at the fake, Ollama a closed port, and the window
// where the bare one opens, at the screen's origin.
void write_config(const Folders& f, const std::string& lm_studio_base) {
  fs::create_directories(f.config() / "tovana-ai-chat");
  xjson::Writer w;
  w.begin_object().key("lm_studio_api_base").string(lm_studio_base).key("ollama_api_base").string("http://127.0.0.1:9");
  w.key("ai_chat_window_bounds").begin_object().key("type").string("windowed");
  w.key("origin").begin_object().key("x").f64(0).key("y").f64(0).end_object();
  w.key("size").begin_object().key("width").f64(kWidth).key("height").f64(kHeight).end_object();
  w.end_object().end_object();
  std::ofstream(f.config() / "tovana-ai-chat" / "app_config.json") << std::move(w).str();
}

std::optional<double> first_presented_ms(Child& child, const std::vector<unsigned long>& before,
                                         std::chrono::seconds patience = 120s);
std::vector<unsigned long> screen_before();

std::unique_ptr<Child> start_chat(const Folders& f, const fs::path& cache, const std::string& program = TOVANA_PROGRAM) {
  return std::make_unique<Child>(std::vector<std::string>{program}, environment(f, cache));
}

// This bench's own binary as a child in one of its child modes (`bare`, `floor`, `floor-text`).
std::unique_ptr<Child> start_own_child(const Folders& f, const fs::path& cache, const std::string& mode) {
  return std::make_unique<Child>(std::vector<std::string>{fs::canonical("/proc/self/exe").string(), mode, "--child"},
                                 environment(f, cache));
}

std::unique_ptr<Child> start_bare(const Folders& f, const fs::path& cache) { return start_own_child(f, cache, "bare"); }

// The X server's test user, or nothing (said on stderr) when DISPLAY has no X server with XTest.
std::unique_ptr<e2e::X11User> connect_x_user() {
  auto x = e2e::X11User::connect();
  if (!x) std::fprintf(stderr, "no X server with XTest at DISPLAY\n");
  return x;
}

// A store made by the program itself (its own schema, migrated on the first start), then filled
// with `sql` through the sqlite3 shell. Copied into the fresh folders of every sample.
std::optional<fs::path> make_store_template(const std::string& name, const std::string& lm_studio_base, const std::string& sql) {
  Folders f{fresh_folder(name)};
  write_config(f, lm_studio_base);
  {
    const auto before = screen_before();
    auto chat = start_chat(f, fresh_folder("cache"));
    if (!first_presented_ms(*chat, before)) {
      std::fprintf(stderr, "the chat program drew no frame:\n%s\n", chat->log().c_str());
      return std::nullopt;
    }
    chat->wait_quiet(1s);
    chat->stop(SIGTERM);
  }
  if (!fs::exists(f.store()) || !run_quietly({"sqlite3", "-batch", f.store().string(), sql})) {
    std::fprintf(stderr, "could not fill the store %s\n", f.store().c_str());
    return std::nullopt;
  }
  return f.home;
}

Folders sample_folders(const std::optional<fs::path>& store_template, const std::string& lm_studio_base) {
  Folders f{fresh_folder("home")};
  if (store_template) fs::copy(*store_template / "data", f.data(), fs::copy_options::recursive);
  write_config(f, lm_studio_base);
  return f;
}

std::string text_content(const std::string& text) {
  xjson::Writer w;
  w.begin_array().begin_object().key("type").string("text").key("text").string(text).end_object().end_array();
  return std::move(w).str();
}

std::string sql_text(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c;
  }
  return out + "'";
}

// 1,000 conversations of one thread with a question and a reply each.
std::string thousand_conversations_sql() {
  return "BEGIN;"
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
         "INSERT INTO conversations (id, name, provider_id, is_temporary) SELECT i, 'Conversation number ' || i, "
         "'lm-studio', 0 FROM n;"
         "INSERT INTO threads (id, conversation_id, provider_id, model_id) SELECT id, id, 'lm-studio', "
         "'openai/gpt-oss-20b' FROM conversations;"
         "INSERT INTO messages (thread_id, role, content) SELECT id, 'User', " +
         sql_text(text_content("What is a good name for a small boat?")) +
         " FROM threads;"
         "INSERT INTO messages (thread_id, role, content) SELECT id, 'Assistant', " +
         sql_text(text_content("A few ideas: **Little Wave**, *Sea Sprout* or `Dinghy One`.")) +
         " FROM threads;"
         "COMMIT;";
}

// One conversation of three threads, one per model.
std::string three_threads_sql() {
  std::string sql = "BEGIN;INSERT INTO conversations (id, name, provider_id, is_temporary) VALUES (1, 'Three models', 'lm-studio', 0);";
  for (const char* model : kModels) {
    sql += "INSERT INTO threads (conversation_id, provider_id, model_id) VALUES (1, 'lm-studio', " + sql_text(model) + ");";
  }
  return sql + "COMMIT;";
}

struct Side {
  std::string label;
  bool chat = false;
  fs::path cache;  // warm: kept from a first run
  bool stored = true;  // the chat program's store of 1,000 conversations, else a first start's
  std::string program = TOVANA_PROGRAM;
};

std::vector<Side> sides() {
  std::vector<Side> all{{"bare window", false, {}}, {"chat program", true, {}}};
  if (!g_old_program.empty()) all.push_back({"old chat", true, {}, true, g_old_program});
  return all;
}

std::unique_ptr<Child> start_side(const Side& side, const Folders& f) {
  return side.chat ? start_chat(f, side.cache, side.program) : start_bare(f, side.cache);
}

void warm(std::vector<Side>& all, const std::optional<fs::path>& store_template, const std::string& base) {
  for (Side& side : all) {
    side.cache = fresh_folder("warm-cache");
    Folders f = sample_folders(side.chat && side.stored ? store_template : std::nullopt, base);
    const auto before = screen_before();
    auto child = start_side(side, f);
    first_presented_ms(*child, before);
    child->wait_quiet(1s);
  }
}

int run_first_frame(int samples, const std::optional<fs::path>& store_template, const std::string& base) {
  std::printf("== start to first frame (chat program with 1,000 stored conversations), load %s\n", load_average().c_str());
  std::vector<Side> all = sides();
  warm(all, store_template, base);
  if (screen_pixels(probe_points()).empty()) {
    std::fprintf(stderr, "cannot read the screen\n");
    return 1;
  }
  std::map<std::string, Stats> start_to_frame, cpu_to_frame;
  for (int i = 0; i < samples; ++i) {
    for (Side& side : all) {
      Folders f = sample_folders(side.chat && side.stored ? store_template : std::nullopt, base);
      const std::vector<unsigned long> before = screen_before();
      auto child = start_side(side, f);
      auto frame = first_presented_ms(*child, before);
      if (!frame) {
        std::fprintf(stderr, "%s: no first frame\n%s\n", side.label.c_str(), child->log().c_str());
        return 1;
      }
      const ProcessCounters counters = read_counters(child->pid());
      start_to_frame[side.label].add(*frame - child->started_ms());
      cpu_to_frame[side.label].add(counters.cpu_ms);
    }
  }
  for (const Side& side : all) {
    const std::string& s = side.label;
    std::printf("  %-13s start to first frame min %.1f ms, median %.1f ms (CPU of all threads by then, ticks: %.0f / %.0f ms)\n",
                s.c_str(), start_to_frame[s].min(), start_to_frame[s].median(), cpu_to_frame[s].min(), cpu_to_frame[s].median());
  }
  const double ratio_median = start_to_frame["chat program"].median() / start_to_frame["bare window"].median();
  const double ratio_min = start_to_frame["chat program"].min() / start_to_frame["bare window"].min();
  std::printf("  chat / bare: median %.2fx, min %.2fx (target <= 2x: %s); load %s\n", ratio_median, ratio_min,
              ratio_median <= 2.0 ? "met" : "NOT met", load_average().c_str());
  if (start_to_frame.count("old chat")) {
    std::printf("  old chat / bare: median %.2fx, min %.2fx; chat / old chat: median %.2fx, min %.2fx\n",
                start_to_frame["old chat"].median() / start_to_frame["bare window"].median(),
                start_to_frame["old chat"].min() / start_to_frame["bare window"].min(),
                start_to_frame["chat program"].median() / start_to_frame["old chat"].median(),
                start_to_frame["chat program"].min() / start_to_frame["old chat"].min());
  }
  return 0;
}

int run_idle(int rounds, const std::optional<fs::path>& store_template, const std::string& base) {
  std::printf("== idle memory with the window open (chat program with 1,000 stored conversations), load %s\n",
              load_average().c_str());
  // The chat program on a first start's empty store beside it: what the stored conversations cost.
  std::vector<Side> all = sides();
  all.push_back({"chat, no store", true, {}, false});
  warm(all, store_template, base);
  std::map<std::string, Stats> rss, anon;
  for (int round = 0; round < rounds; ++round) {
    for (Side& side : all) {
      Folders f = sample_folders(side.chat && side.stored ? store_template : std::nullopt, base);
      const auto before = screen_before();
      auto child = start_side(side, f);
      if (!first_presented_ms(*child, before)) {
        std::fprintf(stderr, "%s: no first frame\n%s\n", side.label.c_str(), child->log().c_str());
        return 1;
      }
      // What the start left (the store's loads, model lists, a pending present) settles first.
      child->wait_quiet(3s);
      std::this_thread::sleep_for(2s);
      auto memory = memory_breakdown(child->pid());
      const ProcessCounters counters = read_counters(child->pid());
      rss[side.label].add(static_cast<double>(resident_kb(memory)) / 1024.0);
      anon[side.label].add(static_cast<double>(memory["(anonymous pages in all)"]) / 1024.0);
      std::printf("  round %d %-14s RSS %.1f MB (anonymous %.1f MB), %d threads\n", round + 1, side.label.c_str(),
                  rss[side.label].samples.back(), anon[side.label].samples.back(), counters.threads);
      if (round == 0) {
        for (const auto& [kind, kb] : memory) std::printf("      %-28s %8.1f MB\n", kind.c_str(), static_cast<double>(kb) / 1024.0);
      }
    }
  }
  for (const Side& side : all) {
    const std::string& s = side.label;
    std::printf("  %-14s idle RSS min %.1f MB, median %.1f MB; anonymous %.1f / %.1f MB\n", s.c_str(), rss[s].min(),
                rss[s].median(), anon[s].min(), anon[s].median());
  }
  std::printf("  chat program idle RSS median %.1f MB (target <= 60 MB: %s), bare window %.1f MB; load %s\n",
              rss["chat program"].median(), rss["chat program"].median() <= 60.0 ? "met" : "NOT met",
              rss["bare window"].median(), load_average().c_str());
  if (rss.count("old chat")) {
    std::printf("  old chat idle RSS median %.1f MB, min %.1f MB (this build %.1f / %.1f MB)\n", rss["old chat"].median(),
                rss["old chat"].min(), rss["chat program"].median(), rss["chat program"].min());
  }
  return 0;
}

// A reply of `deltas` content deltas (words, now and then bold, a paragraph break every hundred)
// and the stop, one delta a piece, sent with the other streams of `group`.
vendor_server::Reply long_reply(const std::string& model, int deltas, std::shared_ptr<vendor_server::StreamGroup> group) {
  vendor_server::Reply reply;
  auto chunk = [&](const std::string* content, bool first) {
    xjson::Writer w;
    w.begin_object().key("id").string("chatcmpl-bench").key("object").string("chat.completion.chunk");
    w.key("created").i64(1700000000).key("model").string(model).key("choices").begin_array().begin_object();
    w.key("index").i64(0).key("delta").begin_object();
    if (first) w.key("role").string("assistant");
    if (content) w.key("content").string(*content);
    w.end_object().key("finish_reason");
    if (content) {
      w.null();
    } else {
      w.string("stop");
    }
    w.end_object().end_array().end_object();
    return "data: " + std::move(w).str() + "\n\n";
  };
  for (int i = 0; i < deltas; ++i) {
    std::string word = i % 20 == 19 ? "**word " + std::to_string(i) + "** " : "word" + std::to_string(i) + " ";
    if (i % 100 == 99) word += "\n\n";
    reply.pieces.push_back(chunk(&word, i == 0));
  }
  reply.pieces.push_back(chunk(nullptr, false));
  reply.pause = 10ms;  // 100 deltas a second
  reply.group = std::move(group);
  return reply;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  std::size_t at = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(v.size()))) - 1;
  return v[std::min(at, v.size() - 1)];
}

// As a hand does it: the pointer arrives, the button goes down, then up.
void click(e2e::X11User& x, int px, int py) {
  x.move_pointer(px, py);
  std::this_thread::sleep_for(150ms);
  x.button(true);
  std::this_thread::sleep_for(80ms);
  x.button(false);
}

// LM Studio at the loopback fake: its three models listed, a title asked for answered, and any
// other reply a 404 until a case routes its own first.
void route_lm_studio(vendor_server::VendorServer& server) {
  server.route("GET", "/api/v0/models", vendor_server::load_transcript("models_lm_studio_three.json"));
  server.route("POST", "/v1/chat/completions", vendor_server::load_transcript("not_found_404.txt"));
  server.route_when("POST", "/v1/chat/completions", vendor_server::body_contains(kTitlePrompt),
                    vendor_server::load_transcript("lm_studio_title.sse"));
}

int run_streams(int rounds, int deltas) {
  std::printf("== three streams of %d deltas at 100 a second each, load %s\n", deltas, load_average().c_str());
  auto x = connect_x_user();
  if (!x) return 1;
  vendor_server::VendorServer server;
  route_lm_studio(server);
  auto store_template = make_store_template("three-threads", server.base_url(), three_threads_sql());
  if (!store_template) return 1;
  // Each side with its shader cache of its own (cold in its first round), interleaved round by round.
  struct Side {
    const char* name;
    std::string program;
    fs::path cache;
    Stats p50s, p99s, longest, over;
  };
  std::vector<Side> sides;
  sides.push_back({"this build", TOVANA_PROGRAM, fresh_folder("warm-cache"), {}, {}, {}, {}});
  if (!g_old_program.empty()) sides.push_back({"old build", g_old_program, fresh_folder("warm-cache-old"), {}, {}, {}, {}});
  for (int round = 0; round < rounds; ++round) {
   for (Side& side : sides) {
    const fs::path& cache = side.cache;
    auto group = std::make_shared<vendor_server::StreamGroup>(3);
    for (const char* model : kModels) {
      server.route_first_when("POST", "/v1/chat/completions", vendor_server::body_model_is(model), long_reply(model, deltas, group));
    }
    // The window sits at the screen's origin with its default layout: the sidebar toggle, the one
    // conversation's row in the opened sidebar, the composer's text area of the conversation page.
    // A start whose input came too early for it is tried again on fresh folders.
    std::unique_ptr<Child> chat;
    for (int attempt = 0; attempt < 3 && group->joined() < 3; ++attempt) {
      chat.reset();
      Folders f = sample_folders(store_template, server.base_url());
      const auto before = screen_before();
      chat = start_chat(f, cache, side.program);
      if (!first_presented_ms(*chat, before)) {
        std::fprintf(stderr, "no first frame:\n%s\n", chat->log().c_str());
        return 1;
      }
      chat->wait_quiet(2s);
      for (auto [px, py] : {std::pair{44, 24}, std::pair{150, 120}, std::pair{600, 499}}) {
        click(*x, px, py);
        chat->wait_quiet(1s);
        std::this_thread::sleep_for(300ms);
      }
      x->type("Hello");
      chat->wait_quiet(500ms);
      x->key("Return");
      const double sent = monotonic_ms();
      while (group->joined() < 3 && monotonic_ms() - sent < 15000 && chat->running()) std::this_thread::sleep_for(5ms);
      if (group->joined() > 0 && group->joined() < 3) {
        std::fprintf(stderr, "%zu of the three requests arrived\n%s\n", group->joined(), chat->log().c_str());
        return 1;
      }
      if (group->joined() < 3) std::fprintf(stderr, "attempt %d: the message did not go out\n", attempt + 1);
    }
    if (group->joined() < 3) {
      std::fprintf(stderr, "the clicks did not reach the conversation's composer (its layout changed?)\n%s\n",
                   chat->log().c_str());
      return 1;
    }
    const double from = monotonic_ms();
    const ProcessCounters at_start = read_counters(chat->pid());
    const std::size_t pieces = static_cast<std::size_t>(deltas) + 1;
    // PROGRAM_BENCH_PERF=<file>: the first round's streaming is also sampled by perf into it.
    std::unique_ptr<Child> perf;
    if (const char* out = std::getenv("PROGRAM_BENCH_PERF"); out && round == 0) {
      perf = std::make_unique<Child>(std::vector<std::string>{"/usr/bin/perf", "record", "-F", "499", "-g", "-o", out, "-p",
                                                             std::to_string(chat->pid()), "--", "sleep", "10"},
                                     std::map<std::string, std::string>{});
    }
    while (group->rounds_written() < pieces && chat->running()) std::this_thread::sleep_for(20ms);
    if (perf) {
      while (perf->running()) std::this_thread::sleep_for(20ms);
    }
    const double streamed = monotonic_ms();
    chat->wait_quiet(1s);
    const ProcessCounters after = read_counters(chat->pid());
    auto memory = memory_breakdown(chat->pid());
    std::vector<double> durations;
    std::vector<FrameRecord> streaming;
    for (const FrameRecord& r : chat->presented()) {
      if (r.at_ms >= from) {
        durations.push_back(r.duration_ms);
        streaming.push_back(r);
      }
    }
    if (durations.empty()) {
      std::fprintf(stderr, "no frames while streaming\n");
      return 1;
    }
    const auto over_budget = std::count_if(durations.begin(), durations.end(), [](double d) { return d > kFrameBudgetMs; });
    const double seconds = (streamed - from) / 1000.0;
    std::printf("  %s, round %d: streamed in %.1f s (%.0f deltas/s a stream), %zu frames (%.1f a second), "
                "frame p50 %.2f ms, p99 %.2f ms, longest %.2f ms, %ld over %.1f ms; CPU %.0f ms a second; RSS after %.1f MB\n",
                side.name, round + 1, seconds, static_cast<double>(deltas) / seconds, durations.size(),
                static_cast<double>(durations.size()) / seconds, percentile(durations, 50), percentile(durations, 99),
                *std::max_element(durations.begin(), durations.end()), static_cast<long>(over_budget), kFrameBudgetMs,
                (after.cpu_ms - at_start.cpu_ms) / seconds, static_cast<double>(resident_kb(memory)) / 1024.0);
    // Where the frames went: each part's median over every frame, and over those above the budget.
    auto print_parts = [&](const char* which, auto keep) {
      constexpr const char* kNames[] = {"built", "waited", "queued", "drawn", "rasterised"};
      std::vector<std::vector<double>> parts(std::size(kNames));
      // The drawing's CPU time and the share of its wall time it was (a build that prints it).
      std::vector<double> cpu, cpu_share;
      for (const FrameRecord& r : streaming) {
        if (r.parts.size() < parts.size() || !keep(r)) continue;
        for (std::size_t i = 0; i < parts.size(); ++i) parts[i].push_back(r.parts[i]);
        if (r.parts.size() > parts.size()) {
          cpu.push_back(r.parts[parts.size()]);
          cpu_share.push_back(r.parts[3] > 0 ? r.parts[parts.size()] / r.parts[3] : 1.0);
        }
      }
      if (parts[0].empty()) return;
      std::printf("    %s (%zu): median", which, parts[0].size());
      for (std::size_t i = 0; i < parts.size(); ++i) std::printf(" %s %.2f", kNames[i], percentile(parts[i], 50));
      std::printf(", max");
      for (std::size_t i = 0; i < parts.size(); ++i) std::printf(" %s %.2f", kNames[i], percentile(parts[i], 100));
      std::printf(" ms\n");
      if (!cpu.empty()) {
        std::printf("      the drawing's CPU: median %.2f, max %.2f ms; of its wall time median %.0f %%, min %.0f %%\n",
                    percentile(cpu, 50), percentile(cpu, 100), 100 * percentile(cpu_share, 50),
                    100 * *std::min_element(cpu_share.begin(), cpu_share.end()));
      }
    };
    print_parts("every frame", [](const FrameRecord&) { return true; });
    print_parts("frames over the budget", [](const FrameRecord& r) { return r.duration_ms > kFrameBudgetMs; });
    // When they came: at the streams' start (a one-time cost) or spread over them (the load).
    if (over_budget > 0) {
      std::printf("    over the budget at");
      for (const FrameRecord& r : streaming) {
        if (r.duration_ms > kFrameBudgetMs) std::printf(" %.2f s (%.1f ms)", (r.at_ms - from) / 1000.0, r.duration_ms);
      }
      std::printf(" into the streams\n");
    }
    std::printf("    load %s\n", load_average().c_str());
    side.p50s.add(percentile(durations, 50));
    side.p99s.add(percentile(durations, 99));
    side.longest.add(*std::max_element(durations.begin(), durations.end()));
    side.over.add(static_cast<double>(over_budget));
    chat->stop(SIGKILL);
   }
  }
  for (Side& side : sides) {
    std::printf("  %s: frame p50 min %.2f / median %.2f ms, p99 %.2f / %.2f ms, longest %.2f / %.2f / max %.2f ms, "
                "frames over %.1f ms min %.0f / median %.0f / max %.0f (target: none in every round: %s); load %s\n",
                side.name, side.p50s.min(), side.p50s.median(), side.p99s.min(), side.p99s.median(), side.longest.min(),
                side.longest.median(), side.longest.max(), kFrameBudgetMs, side.over.min(), side.over.median(),
                side.over.max(), side.over.max() == 0 ? "met" : "NOT met", load_average().c_str());
  }
  return 0;
}

// ---- replies of hostile size and shape ----------------------------------------------------------

// One conversation of one thread on the first model.
std::string one_thread_sql() {
  return "BEGIN;INSERT INTO conversations (id, name, provider_id, is_temporary) VALUES (1, 'One model', 'lm-studio', 0);"
         "INSERT INTO threads (conversation_id, provider_id, model_id) VALUES (1, 'lm-studio', " + sql_text(kModels[0]) +
         ");COMMIT;";
}

std::string chat_chunk(const std::string* content) {
  xjson::Writer w;
  w.begin_object().key("id").string("chatcmpl-bench").key("object").string("chat.completion.chunk");
  w.key("created").i64(1700000000).key("model").string(kModels[0]).key("choices").begin_array().begin_object();
  w.key("index").i64(0).key("delta").begin_object();
  if (content) w.key("content").string(*content);
  w.end_object().key("finish_reason");
  if (content) {
    w.null();
  } else {
    w.string("stop");
  }
  w.end_object().end_array().end_object();
  return "data: " + std::move(w).str() + "\n\n";
}

struct HostileCase {
  std::string name;   // on the command line
  std::string label;  // in the figures
  std::string text;   // the whole reply
  std::vector<std::string> deltas;
  std::size_t deltas_per_piece = 1;
  std::chrono::milliseconds pause{1};
  bool frames_after = false;  // the frames after the reply ended are held to the budget
  bool long_reply = false;    // every frame from the reply's start held to 50 ms, anonymous memory to idle + 4 MB a MiB
};

// (a) a table of 10 MB (inline markup in its cells) in 4 KiB deltas.
HostileCase big_table() {
  HostileCase c{"table", "(a) a 10 MB table in 4 KiB deltas, as fast as the program reads",
                "| # | name | note |\n|---|---|---|\n", {}};
  c.pause = std::chrono::milliseconds(0);
  for (int row = 0; c.text.size() < (std::size_t{10} << 20); ++row) {
    c.text += "| " + std::to_string(row) + " | cell **" + std::to_string(row % 97) + "** of row | `code` and *more* text |\n";
  }
  for (std::size_t at = 0; at < c.text.size(); at += 4096) c.deltas.push_back(c.text.substr(at, 4096));
  return c;
}

// (b) 100,000 one-byte deltas a second for 10 s: a hundred to a piece, a piece a millisecond. The
// text is prose in paragraphs of two sentences: what is hostile here is the rate, not the shape.
HostileCase tiny_deltas() {
  HostileCase c{"tiny", "(b) 100,000 one-byte deltas a second for 10 s", {}, {}};
  const std::string words = "The quick brown fox jumps over the lazy dog, and then again. It runs on.\n\n";
  for (std::size_t i = 0; i < 1'000'000; ++i) c.text += words[i % words.size()];
  for (char ch : c.text) c.deltas.emplace_back(1, ch);
  c.deltas_per_piece = 100;
  return c;
}

// (c) 1 MB of combining marks on one letter, in deltas of 4 KiB that split no mark.
HostileCase combining_marks() {
  HostileCase c{"marks", "(c) 1 MB of combining marks on one letter", "a", {}};
  c.frames_after = true;
  const std::string mark = "\xcc\x81";  // U+0301
  while (c.text.size() + mark.size() <= (std::size_t{1} << 20)) c.text += mark;
  c.deltas.push_back(c.text.substr(0, 4095));
  for (std::size_t at = 4095; at < c.text.size(); at += 4096) c.deltas.push_back(c.text.substr(at, 4096));
  return c;
}

// (d) a chat reply of 1 MiB (paragraphs, lists, code, a table, links) in 32-byte deltas, as fast as
// the program reads.
HostileCase long_chat_reply() {
  HostileCase c{"reply", "(d) a 1 MiB chat reply in 32-byte deltas, as fast as the program reads", {}, {}};
  c.pause = std::chrono::milliseconds(0);
  c.long_reply = true;
  c.text = long_chat_reply_text();
  for (std::size_t at = 0; at < c.text.size(); at += 32) c.deltas.push_back(c.text.substr(at, 32));
  return c;
}

vendor_server::Reply hostile_reply(const HostileCase& c, std::shared_ptr<vendor_server::StreamGroup> group) {
  vendor_server::Reply reply;
  std::string piece;
  std::size_t in_piece = 0;
  for (const std::string& d : c.deltas) {
    piece += chat_chunk(&d);
    if (++in_piece == c.deltas_per_piece) {
      reply.pieces.push_back(std::move(piece));
      piece.clear();
      in_piece = 0;
    }
  }
  piece += chat_chunk(nullptr) + "data: [DONE]\n\n";
  reply.pieces.push_back(std::move(piece));
  reply.pause = c.pause;
  reply.keep_rate = true;
  reply.group = std::move(group);
  return reply;
}

double status_mb(pid_t pid, const char* field) { return static_cast<double>(status_kb(pid, field)) / 1024.0; }

// The assistant reply's text in the store (the sqlite3 shell reads it); none when it has none.
std::optional<std::string> stored_reply(const fs::path& store) {
  std::string command = "sqlite3 -batch -noheader '" + store.string() +
                        "' \"SELECT content FROM messages WHERE role = 'Assistant' ORDER BY id DESC LIMIT 1\"";
  FILE* out = popen(command.c_str(), "r");
  if (!out) return std::nullopt;
  std::string json;
  char buffer[1 << 16];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) json.append(buffer, n);
  pclose(out);
  while (!json.empty() && json.back() == '\n') json.pop_back();
  auto value = xjson::parse(json, xjson::DuplicateKeys::Keep);
  if (!value) return std::nullopt;
  if (value->is_string()) return value->as_string();
  if (!value->is_array()) return std::nullopt;
  std::string text;
  for (const xjson::Value& part : value->as_array()) {
    if (!part.is_object()) continue;
    for (const auto& [k, v] : part.as_object()) {
      if (k == "text" && v.is_string()) text += v.as_string();
    }
  }
  return text;
}

std::size_t differing(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) n += a[i] != b[i];
  return n;
}

// Where a typed character shows: the rows of the window that typing changes, found by typing one,
// and how many pixels a keystroke changes there against the caret's blinking alone.
struct ComposerBand {
  int y = 0, height = 0;
  std::size_t threshold = 0;
  std::size_t typed = 0, blink = 0;
  std::vector<unsigned long> grab() const { return screen_rect(0, y, kWidth, height); }
};

std::optional<ComposerBand> find_composer_band(e2e::X11User& x, Child& chat) {
  const auto before = screen_rect(0, 0, kWidth, kHeight);
  x.type("W");
  chat.wait_quiet(300ms, 5s);
  std::this_thread::sleep_for(100ms);
  const auto after = screen_rect(0, 0, kWidth, kHeight);
  int top = kHeight, bottom = -1;
  for (int row = 0; row < kHeight; ++row) {
    for (int col = 0; col < kWidth; ++col) {
      const std::size_t i = static_cast<std::size_t>(row) * kWidth + static_cast<std::size_t>(col);
      if (before[i] == after[i]) continue;
      top = std::min(top, row);
      bottom = std::max(bottom, row);
    }
  }
  if (bottom < 0) return std::nullopt;
  ComposerBand band;
  band.y = std::max(0, top - 24);
  band.height = std::min(kHeight, bottom + 25) - band.y;
  // The change a keystroke makes there, against what the caret's blinking alone changes.
  auto a = band.grab();
  x.type("W");
  chat.wait_quiet(300ms, 5s);
  std::this_thread::sleep_for(100ms);
  band.typed = differing(a, band.grab());
  auto last = band.grab();
  for (int i = 0; i < 30; ++i) {
    std::this_thread::sleep_for(50ms);
    auto now = band.grab();
    band.blink = std::max(band.blink, differing(last, now));
    last = std::move(now);
  }
  if (band.typed <= band.blink + 4) return std::nullopt;
  band.threshold = band.blink + (band.typed - band.blink) / 2;
  x.key("BackSpace");
  x.key("BackSpace");
  chat.wait_quiet(300ms, 5s);
  return band;
}

struct HostileRun {
  std::vector<double> keystroke_ms;  // per keystroke; a keystroke whose frame never came counts as the wait
  std::size_t keystrokes_lost = 0;
  double streamed_s = 0;
  double deltas_per_s = 0;
  double idle_rss_mb = 0, peak_rss_mb = 0;
  double end_rss_mb = 0, end_anon_mb = 0;  // just before SIGTERM
  double idle_anon_mb = 0;
  double opened_anon_mb = 0;  // the conversation open, before the message goes out
  double rested_anon_mb = 0;  // after the end, once no more goes back to the system (long_reply cases)
  std::vector<double> frames_from_start_ms;  // every frame from the reply's start (long_reply cases)
  std::vector<double> frames_after_ms;  // frames after the reply ended (cases with frames_after)
  double settle_s = -1;                 // from the reply's end to the last slow frame; -1: not within the limit
  std::optional<double> sigterm_ms;     // to the end of the process; none: it did not end within the patience
  int exit_status = -1;
  std::size_t stored_bytes = 0;
  bool stored_whole = false, stored_prefix = false;
  std::size_t sent_bytes_at_sigterm = 0;
};

// Types one character and waits for the frame that shows it; the time from the key to the screen.
std::optional<double> keystroke_to_frame(e2e::X11User& x, const ComposerBand& band, std::chrono::seconds patience) {
  const auto before = band.grab();
  const double at = monotonic_ms();
  x.type("W");
  const double end = at + static_cast<double>(std::chrono::milliseconds(patience).count());
  while (monotonic_ms() < end) {
    if (differing(before, band.grab()) >= band.threshold) return monotonic_ms() - at;
    std::this_thread::sleep_for(1ms);
  }
  return std::nullopt;
}

// Waits (8 s at most) until the process's anonymous memory has not fallen for 2.5 s: the heap that
// a busy stretch grew goes back once the window rests, at most once a second.
void wait_anonymous_steady(pid_t pid) {
  long anon = status_kb(pid, "RssAnon");
  double steady_since = monotonic_ms();
  const double until = steady_since + 8000;
  while (monotonic_ms() < until && monotonic_ms() - steady_since < 2500) {
    std::this_thread::sleep_for(250ms);
    const long now = status_kb(pid, "RssAnon");
    if (now < anon - 256) steady_since = monotonic_ms();
    anon = std::min(anon, now);
  }
}

// PROGRAM_BENCH_HOLD=<points>:<seconds> (points among idle, opened and end, joined by commas; a
// full run, not a cut one): the bench names the program's pid and waits there, for a look from
// outside (smaps, gdb, a heap profile's quiet stretch).
void hold_at(const char* point, pid_t pid) {
  const char* hold = std::getenv("PROGRAM_BENCH_HOLD");
  if (!hold) return;
  const std::string h = hold;
  const std::size_t colon = h.find(':');
  const std::string points = "," + h.substr(0, colon) + ",";
  if (points.find("," + std::string(point) + ",") == std::string::npos) return;
  const int seconds = colon == std::string::npos ? 30 : std::atoi(h.c_str() + colon + 1);
  std::fprintf(stderr, "holding at %s: pid %d, %d s\n", point, static_cast<int>(pid), seconds);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
}

// One run of a case: the program opens its conversation, sends, and the reply streams while a key
// is typed into the composer once a second. With `sigterm_after_ms` the process gets SIGTERM that
// long after the reply began, else once the reply has ended and the window settled.
std::optional<HostileRun> run_hostile_case(const HostileCase& c, e2e::X11User& x, vendor_server::VendorServer& server,
                                           const fs::path& store_template, const fs::path& cache, const std::string& program,
                                           std::optional<double> sigterm_after_ms, std::chrono::seconds limit) {
  auto group = std::make_shared<vendor_server::StreamGroup>(1);
  server.route_first_when("POST", "/v1/chat/completions", vendor_server::body_model_is(kModels[0]), hostile_reply(c, group));
  const std::size_t pieces = (c.deltas.size() + c.deltas_per_piece - 1) / c.deltas_per_piece + (c.deltas.size() % c.deltas_per_piece == 0);
  HostileRun run;
  Folders f = sample_folders(store_template, server.base_url());
  const auto before = screen_before();
  auto chat = start_chat(f, cache, program);
  if (!first_presented_ms(*chat, before)) {
    std::fprintf(stderr, "no first frame:\n%s\n", chat->log().c_str());
    return std::nullopt;
  }
  chat->wait_quiet(2s, 10s);
  // What the start grew goes back to the system once the window rests (the give-back runs at most
  // once a second, and not at once after the start): the idle figure waits for that.
  wait_anonymous_steady(chat->pid());
  run.idle_rss_mb = status_mb(chat->pid(), "VmRSS");
  run.idle_anon_mb = status_mb(chat->pid(), "RssAnon");
  if (!sigterm_after_ms) hold_at("idle", chat->pid());
  // The sidebar toggle, the conversation's row, the composer's text area.
  for (auto [px, py] : {std::pair{44, 24}, std::pair{150, 120}, std::pair{600, 499}}) {
    click(x, px, py);
    chat->wait_quiet(1s, 5s);
    std::this_thread::sleep_for(300ms);
  }
  x.type("Hello");
  chat->wait_quiet(500ms, 5s);
  auto band = find_composer_band(x, *chat);
  if (!band) {
    std::fprintf(stderr, "typing showed nowhere on the screen (the clicks missed the composer?)\n");
    return std::nullopt;
  }
  run.opened_anon_mb = status_mb(chat->pid(), "RssAnon");
  // Opening a conversation adds memory: a lower reading here means the start's memory went back
  // only after the idle reading judged it steady (a first start can take longer), and the targets
  // read against that idle figure would be too lax.
  run.idle_anon_mb = std::min(run.idle_anon_mb, run.opened_anon_mb);
  if (!sigterm_after_ms) hold_at("opened", chat->pid());
  x.key("Return");
  const double sent = monotonic_ms();
  while (group->joined() < 1 && monotonic_ms() - sent < 15000 && chat->running()) std::this_thread::sleep_for(5ms);
  if (group->joined() < 1) {
    std::fprintf(stderr, "the message did not go out\n%s\n", chat->log().c_str());
    return std::nullopt;
  }
  const double began = monotonic_ms();
  const double deadline = began + static_cast<double>(std::chrono::milliseconds(limit).count());
  std::optional<double> streamed_at;
  double last_key = 0;
  std::vector<double> key_at_ms;
  auto type_once_a_second = [&] {
    if (monotonic_ms() - last_key < 1000) return;
    last_key = monotonic_ms();
    const double left = std::max(1.0, deadline - monotonic_ms());
    auto ms = keystroke_to_frame(x, *band, std::chrono::seconds(static_cast<long>(std::min(60'000.0, left) / 1000) + 1));
    if (ms) key_at_ms.push_back(last_key);
    if (ms) {
      run.keystroke_ms.push_back(*ms);
    } else {
      ++run.keystrokes_lost;
      run.keystroke_ms.push_back(monotonic_ms() - last_key);
    }
  };
  auto note_streamed = [&] {
    if (!streamed_at && group->rounds_written() >= pieces) {
      streamed_at = monotonic_ms();
      run.streamed_s = (*streamed_at - began) / 1000.0;
      run.deltas_per_s = static_cast<double>(c.deltas.size()) / run.streamed_s;
    }
  };
  auto sigterm = [&] {
    if (c.long_reply) {
      for (const FrameRecord& r : chat->frames()) {
        if (r.at_ms >= began) run.frames_from_start_ms.push_back(r.duration_ms);
      }
    }
    if (!sigterm_after_ms) hold_at("end", chat->pid());
    run.sent_bytes_at_sigterm = std::min(c.text.size(), group->rounds_written() * c.deltas_per_piece * (c.deltas.empty() ? 0 : c.deltas[0].size()));
    run.peak_rss_mb = status_mb(chat->pid(), "VmHWM");
    run.end_rss_mb = status_mb(chat->pid(), "VmRSS");
    run.end_anon_mb = status_mb(chat->pid(), "RssAnon");
    if (c.long_reply && !sigterm_after_ms) {
      wait_anonymous_steady(chat->pid());
      run.rested_anon_mb = status_mb(chat->pid(), "RssAnon");
    }
    const double at = monotonic_ms();
    kill(chat->pid(), SIGTERM);
    while (chat->running() && monotonic_ms() - at < 10000) std::this_thread::sleep_for(1ms);
    if (!chat->running()) {
      run.sigterm_ms = monotonic_ms() - at;
      run.exit_status = WIFEXITED(chat->status()) ? WEXITSTATUS(chat->status()) : 128 + WTERMSIG(chat->status());
    }
    if (run.exit_status != 0) {
      const std::string log = chat->log();
      std::fprintf(stderr, "the program ended with status %d; the end of its log:\n%s\n", run.exit_status,
                   log.substr(log.size() > 4000 ? log.size() - 4000 : 0).c_str());
    }
    chat->stop(SIGKILL);
  };
  if (sigterm_after_ms) {
    while (monotonic_ms() - began < *sigterm_after_ms && chat->running()) {
      note_streamed();
      std::this_thread::sleep_for(1ms);
    }
    sigterm();
  } else {
    // Until the reply has ended, then until no frame over the budget came for 3 s (the window is
    // done with it), typing all along. A case whose frames after the end are measured waits 2 s
    // after the end instead (the last update's frame), then types for 5 s.
    while (chat->running() && monotonic_ms() < deadline) {
      note_streamed();
      if (streamed_at && c.frames_after) {
        if (monotonic_ms() - *streamed_at > 2000) break;
      } else if (streamed_at) {
        double slow = *streamed_at;
        for (const FrameRecord& r : chat->frames()) {
          if (r.at_ms >= *streamed_at && r.duration_ms > kFrameBudgetMs) slow = std::max(slow, r.at_ms);
        }
        if (monotonic_ms() - slow > 3000) {
          run.settle_s = (slow - *streamed_at) / 1000.0;
          break;
        }
      }
      type_once_a_second();
      std::this_thread::sleep_for(5ms);
    }
    if (c.frames_after && streamed_at) {
      // The frames after the reply ended: keystrokes and the caret's blinking only.
      const double from = monotonic_ms();
      const double until = from + 5000;
      while (monotonic_ms() < until && chat->running()) {
        type_once_a_second();
        std::this_thread::sleep_for(5ms);
      }
      for (const FrameRecord& r : chat->frames()) {
        if (r.at_ms >= from) run.frames_after_ms.push_back(r.duration_ms);
      }
    }
    sigterm();
  }
  // PROGRAM_BENCH_KEYS=1: every key's delay, from the reply's start, and the frames (with their
  // parts) that were built or presented while a key over 50 ms waited for its frame.
  if (std::getenv("PROGRAM_BENCH_KEYS") && !sigterm_after_ms) {
    const std::vector<FrameRecord> built = chat->frames(), shown = chat->presented();
    for (std::size_t k = 0; k < key_at_ms.size() && k < run.keystroke_ms.size(); ++k) {
      const double at = key_at_ms[k], wait = run.keystroke_ms[k];
      std::fprintf(stderr, "key %zu at %.0f ms into the reply: %.1f ms\n", k + 1, at - began, wait);
      if (wait <= 50) continue;
      for (const auto* list : {&built, &shown}) {
        for (const FrameRecord& r : *list) {
          if (r.at_ms < at - 100 || r.at_ms - r.duration_ms > at + wait) continue;
          std::fprintf(stderr, "   %s frame ended %+.1f ms after the key, %.1f ms", list == &built ? "built" : "presented",
                       r.at_ms - at, r.duration_ms);
          for (double part : r.parts) std::fprintf(stderr, " %.1f", part);
          std::fprintf(stderr, "\n");
        }
      }
    }
  }
  group->abandon();
  if (auto text = stored_reply(f.store())) {
    run.stored_bytes = text->size();
    run.stored_whole = *text == c.text;
    run.stored_prefix = c.text.compare(0, text->size(), *text) == 0;
  }
  return run;
}

double max_of(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

int run_hostile(int rounds, const std::vector<std::string>& only) {
  std::printf("== replies of hostile size and shape, a key typed into the composer once a second; load %s\n",
              load_average().c_str());
  auto x = connect_x_user();
  if (!x) return 1;
  vendor_server::VendorServer server;
  route_lm_studio(server);
  auto store_template = make_store_template("one-thread", server.base_url(), one_thread_sql());
  if (!store_template) return 1;
  fs::path cache = fresh_folder("warm-cache");
  std::vector<std::pair<std::string, std::string>> programs{{"this build", TOVANA_PROGRAM}};
  if (!g_old_program.empty()) programs.emplace_back("old build", g_old_program);
  std::vector<HostileCase (*)()> makers{&big_table, &tiny_deltas, &combining_marks, &long_chat_reply};
  // SIGTERM at these moments after the reply began, one a round, round robin.
  const double moments_ms[] = {300, 1500, 4000};
  for (auto make : makers) {
    const HostileCase c = make();
    if (!only.empty() && std::find(only.begin(), only.end(), c.name) == only.end()) continue;
    std::printf("-- %s: %zu bytes in %zu deltas\n", c.label.c_str(), c.text.size(), c.deltas.size());
    for (int round = 0; round < rounds; ++round) {
      for (const auto& [side, program] : programs) {
        auto full = run_hostile_case(c, *x, server, *store_template, cache, program, std::nullopt, std::chrono::seconds(300));
        if (!full) return 1;
        const double reply_mb = static_cast<double>(c.text.size()) / (1 << 20);
        const double rss_target = full->idle_rss_mb + 4 * reply_mb + 100;
        const double longest_key = max_of(full->keystroke_ms);
        const std::string key_target = c.frames_after ? "" : longest_key <= 100 ? " (target <= 100 ms: met)" : " (target <= 100 ms: NOT met)";
        const std::string lost = full->keystrokes_lost ? ", " + std::to_string(full->keystrokes_lost) + " not shown within the wait" : "";
        char settled[96] = "";
        if (!c.frames_after) {
          std::snprintf(settled, sizeof settled, full->settle_s < 0 ? "; no quiet 3 s within the limit"
                                                                     : "; the last frame over 16.7 ms came %.1f s after the end",
                        full->settle_s);
        }
        std::printf("  round %d %s: streamed in %.1f s (%.0f deltas/s); keystroke to frame: %zu samples, median %.0f ms, "
                    "longest %.0f ms%s%s%s\n",
                    round + 1, side.c_str(), full->streamed_s, full->deltas_per_s, full->keystroke_ms.size(),
                    full->keystroke_ms.empty() ? 0.0 : percentile(full->keystroke_ms, 50), longest_key, key_target.c_str(),
                    lost.c_str(), settled);
        std::printf("    peak RSS %.1f MB, idle %.1f MB: target <= %.1f MB (idle + 4 x %.1f MB + 100 MB): %s; at the end RSS %.1f MB, "
                    "anonymous %.1f MB\n", full->peak_rss_mb, full->idle_rss_mb, rss_target, reply_mb,
                    full->peak_rss_mb <= rss_target ? "met" : "NOT met", full->end_rss_mb, full->end_anon_mb);
        if (c.long_reply) {
          const double longest = max_of(full->frames_from_start_ms);
          const auto over = std::count_if(full->frames_from_start_ms.begin(), full->frames_from_start_ms.end(),
                                          [](double ms) { return ms > 50.0; });
          const double anon_target = full->idle_anon_mb + 4 * reply_mb;
          std::printf("    frames from the reply's start to 3 s after its end: %zu, median %.2f ms, longest %.2f ms, %ld over "
                      "50 ms (target none: %s); anonymous memory after %.1f MB, idle %.1f MB (%.1f MB with the "
                      "conversation open): target <= %.1f MB (idle + 4 MB x %.2f MiB): %s; once it rested, no typing "
                      "%.1f MB (idle + %.1f MB)\n",
                      full->frames_from_start_ms.size(),
                      full->frames_from_start_ms.empty() ? 0.0 : percentile(full->frames_from_start_ms, 50), longest,
                      static_cast<long>(over), over == 0 && !full->frames_from_start_ms.empty() ? "met" : "NOT met",
                      full->end_anon_mb, full->idle_anon_mb, full->opened_anon_mb, anon_target, reply_mb,
                      full->end_anon_mb <= anon_target ? "met" : "NOT met", full->rested_anon_mb,
                      full->rested_anon_mb - full->idle_anon_mb);
        }
        if (c.frames_after) {
          const double longest = max_of(full->frames_after_ms);
          std::printf("    frames from 2 s after the reply ended, 5 s of typing: %zu, median %.2f ms, longest %.2f ms "
                      "(target every one <= %.1f ms: %s)\n",
                      full->frames_after_ms.size(),
                      full->frames_after_ms.empty() ? 0.0 : percentile(full->frames_after_ms, 50), longest, kFrameBudgetMs,
                      !full->frames_after_ms.empty() && longest <= kFrameBudgetMs ? "met" : "NOT met");
        }
        std::printf("    SIGTERM after the end: exit status %d in %s (target 0 within 1 s: %s); store holds %zu of %zu bytes, "
                    "the whole reply: %s\n",
                    full->exit_status, full->sigterm_ms ? (std::to_string(*full->sigterm_ms).substr(0, 6) + " ms").c_str() : "> 10 s",
                    full->exit_status == 0 && full->sigterm_ms && *full->sigterm_ms <= 1000 ? "met" : "NOT met", full->stored_bytes,
                    c.text.size(), full->stored_whole ? "yes" : "NO");
        const double moment = moments_ms[round % 3];
        auto cut = run_hostile_case(c, *x, server, *store_template, cache, program, moment, std::chrono::seconds(60));
        if (!cut) return 1;
        std::printf("    SIGTERM %.1f s into the reply: exit status %d in %s (target 0 within 1 s: %s); store holds %zu bytes "
                    "(a prefix of the reply: %s; the server had sent about %zu)\n",
                    moment / 1000, cut->exit_status,
                    cut->sigterm_ms ? (std::to_string(*cut->sigterm_ms).substr(0, 6) + " ms").c_str() : "> 10 s",
                    cut->exit_status == 0 && cut->sigterm_ms && *cut->sigterm_ms <= 1000 ? "met" : "NOT met", cut->stored_bytes,
                    cut->stored_prefix ? "yes" : "NO", cut->sent_bytes_at_sigterm);
      }
    }
  }
  std::printf("  load %s\n", load_average().c_str());
  return 0;
}


// ---- start, warm and cold ----

// Start to first frame of both sides, warm (a shader cache kept from a first run; the chat
// program on a store of 1,000 conversations) and cold (a first start: an empty shader cache, the
// chat program on fresh folders), all four interleaved; each side's CPU by its first frame; and the
// cold start's floor (run_floor_state) in the same rounds.
int run_start(int samples, const std::optional<fs::path>& store_template, const std::string& base) {
  std::printf("== start to first frame, warm and cold, load %s\n", load_average().c_str());
  struct Kind {
    Side side;
    bool cold = false;
    std::string label;
  };
  std::vector<Kind> kinds;
  for (bool cold : {false, true}) {
    for (const Side& side : sides()) {
      kinds.push_back({side, cold, side.label + (cold ? ", cold" : ", warm")});
      if (cold) kinds.back().side.stored = false;
    }
  }
  std::vector<Side> warm_sides;
  for (const Kind& k : kinds) {
    if (!k.cold) warm_sides.push_back(k.side);
  }
  warm(warm_sides, store_template, base);
  for (Kind& k : kinds) {
    if (k.cold) continue;
    for (const Side& w : warm_sides) {
      if (w.label == k.side.label) k.side.cache = w.cache;
    }
  }
  std::map<std::string, Stats> to_frame, cpu;
  std::map<std::string, Stats> floor;
  for (int i = 0; i < samples; ++i) {
    for (Kind& k : kinds) {
      if (k.cold) k.side.cache = fresh_folder("cold-cache");
      Folders f = sample_folders(k.side.chat && k.side.stored ? store_template : std::nullopt, base);
      const std::vector<unsigned long> before = screen_before();
      auto child = start_side(k.side, f);
      auto frame = first_presented_ms(*child, before);
      if (!frame) {
        const bool ended = !child->running();
        const int st = child->status();
        std::fprintf(stderr, "%s: no first frame (%s, %.0f ms after its start)\n%s\n", k.label.c_str(),
                     !ended ? "still running"
                     : WIFSIGNALED(st) ? ("killed by signal " + std::to_string(WTERMSIG(st))).c_str()
                                       : ("exited with " + std::to_string(WEXITSTATUS(st))).c_str(),
                     monotonic_ms() - child->started_ms(), child->log().c_str());
        return 1;
      }
      const ProcessCounters counters = read_counters(child->pid());
      to_frame[k.label].add(*frame - child->started_ms());
      cpu[k.label].add(counters.cpu_ms);
    }
    // The cold start's floors, in the same rounds.
    for (const FloorState& state : kFloorStates) {
      const char* which = state.mode;
      Folders f = sample_folders(std::nullopt, base);
      auto child = start_own_child(f, fresh_folder("cold-cache"), which);
      const double end = monotonic_ms() + 60000;
      while (!child->state_drawn_ms() && monotonic_ms() < end) {
        if (!child->running()) {
          std::this_thread::sleep_for(50ms);  // its last line may still be on its way
          break;
        }
        std::this_thread::sleep_for(1ms);
      }
      const std::optional<double> drawn = child->state_drawn_ms();
      if (!drawn) {
        std::fprintf(stderr, "%s: no state drawn\n%s\n", which, child->log().c_str());
        return 1;
      }
      floor[which].add(*drawn - child->started_ms());
    }
  }
  for (const Kind& k : kinds) {
    std::printf("  %-22s start to first frame min %.1f ms, median %.1f ms; CPU by then min %.1f ms, median %.1f ms\n",
                k.label.c_str(), to_frame[k.label].min(), to_frame[k.label].median(), cpu[k.label].min(),
                cpu[k.label].median());
  }
  for (const char* temperature : {"warm", "cold"}) {
    const std::string chat = std::string("chat program, ") + temperature, bare = std::string("bare window, ") + temperature;
    const double ratio = to_frame[chat].median() / to_frame[bare].median();
    std::printf("  %s: chat / bare median %.2fx, min %.2fx (target <= 2x: %s)\n", temperature, ratio,
                to_frame[chat].min() / to_frame[bare].min(), ratio <= 2.0 ? "met" : "NOT met");
  }
  // No first start can show a frame before its driver is ready and has compiled the states that
  // frame draws with; the costliest of them alone, with nothing else of a program, is the floor.
  const Stats& bare_cold = to_frame["bare window, cold"];
  std::printf("  cold floor: a fresh process that only makes the driver ready on a surfaceless context and draws one\n"
              "    state of the first frame, from a fresh shader cache\n");
  for (const FloorState& state : kFloorStates) {
    const Stats& s = floor[state.mode];
    std::printf("    %-34s min %.1f ms, median %.1f ms; / bare median %.2fx; chat cold over it: median %.1f ms\n", state.label,
                s.min(), s.median(), s.median() / bare_cold.median(), to_frame["chat program, cold"].median() - s.median());
  }
  std::printf("  load %s\n", load_average().c_str());
  return 0;
}

// ---- anonymous memory at 0 and 10,000 conversations ----

// `n` conversations of one thread with a question and a reply each.
std::string conversations_sql(int n) {
  std::string sql = thousand_conversations_sql();
  const std::string from = "WHERE i < 1000", to = "WHERE i < " + std::to_string(n);
  sql.replace(sql.find(from), from.size(), to);
  return sql;
}

int run_memory(int rounds, const std::string& base) {
  std::printf("== anonymous memory with the window open and idle, load %s\n", load_average().c_str());
  auto ten_thousand = make_store_template("ten-thousand", base, conversations_sql(10000));
  if (!ten_thousand) return 1;
  // A store the program made and left empty: no conversation.
  auto empty = make_store_template("empty", base, "SELECT 1;");
  if (!empty) return 1;
  struct Memory {
    Side side;
    std::optional<fs::path> store;
  };
  std::vector<Memory> all{{{"bare window", false, {}}, std::nullopt},
                          {{"chat, 0 conversations", true, {}}, empty},
                          {{"chat, 10,000 conversations", true, {}}, ten_thousand}};
  for (Memory& m : all) {
    std::vector<Side> one{m.side};
    warm(one, m.store, base);
    m.side.cache = one[0].cache;
  }
  std::map<std::string, Stats> anon, rss;
  for (int round = 0; round < rounds; ++round) {
    for (Memory& m : all) {
      Folders f = sample_folders(m.store, base);
      const auto before = screen_before();
      auto child = start_side(m.side, f);
      if (!first_presented_ms(*child, before)) {
        std::fprintf(stderr, "%s: no first frame\n%s\n", m.side.label.c_str(), child->log().c_str());
        return 1;
      }
      child->wait_quiet(3s);
      std::this_thread::sleep_for(2s);
      auto memory = memory_breakdown(child->pid());
      anon[m.side.label].add(static_cast<double>(memory["(anonymous pages in all)"]) / 1024.0);
      rss[m.side.label].add(static_cast<double>(resident_kb(memory)) / 1024.0);
      std::printf("  round %d %-27s anonymous %.1f MB (RSS %.1f MB)\n", round + 1, m.side.label.c_str(),
                  anon[m.side.label].samples.back(), rss[m.side.label].samples.back());
    }
  }
  const std::string bare = "bare window";
  std::printf("  bare window anonymous min %.1f MB, median %.1f MB\n", anon[bare].min(), anon[bare].median());
  for (const char* chat : {"chat, 0 conversations", "chat, 10,000 conversations"}) {
    const double over = anon[chat].median() - anon[bare].median();
    std::printf("  %-27s anonymous min %.1f MB, median %.1f MB; less the bare window's (medians) %.1f MB (target <= 12 MB: %s)\n",
                chat, anon[chat].min(), anon[chat].median(), over, over <= 12.0 ? "met" : "NOT met");
  }
  std::printf("  load %s\n", load_average().c_str());
  return 0;
}

// ---- frames that change little, in the real window ----

// One conversation of one thread of `n` messages: questions and replies of three paragraphs.
std::string long_conversation_sql(int n) {
  std::string sql =
      "BEGIN;INSERT INTO conversations (id, name, provider_id, is_temporary) VALUES (1, 'Long conversation', 'lm-studio', 0);"
      "INSERT INTO threads (id, conversation_id, provider_id, model_id) VALUES (1, 1, 'lm-studio', 'openai/gpt-oss-20b');";
  for (int i = 0; i < n; ++i) {
    std::string text;
    if (i % 2 == 0) {
      text = "Question " + std::to_string(i / 2) + ": how do I sort a list of words by their length, the longest first?";
    } else {
      for (int p = 0; p < 3; ++p) {
        text += "Use the **sorted** function with a key, for instance `sorted(words, key=len, reverse=True)`, which "
                "returns a new list and leaves the old one as it was; paragraph " + std::to_string(p) + ".\n\n";
      }
    }
    sql += "INSERT INTO messages (thread_id, role, content) VALUES (1, '" + std::string(i % 2 == 0 ? "User" : "Assistant") +
           "', " + sql_text(text_content(text)) + ");";
  }
  return sql + "COMMIT;";
}

// The process's CPU and its drawn frames over a stretch of time.
struct Stretch {
  double cpu_ms = 0;
  std::size_t frames = 0;
  double seconds = 0;
};
Stretch measure_stretch(Child& child, const std::function<void()>& during) {
  const double cpu = read_counters(child.pid()).cpu_ms, at = monotonic_ms();
  const std::size_t frames = child.frames().size();
  during();
  return {read_counters(child.pid()).cpu_ms - cpu, child.frames().size() - frames, (monotonic_ms() - at) / 1000.0};
}

// Until a frame is drawn after `frames` (at most `patience`).
bool wait_frame(Child& child, std::size_t frames, std::chrono::milliseconds patience) {
  const double end = monotonic_ms() + static_cast<double>(patience.count());
  while (monotonic_ms() < end && child.running()) {
    if (child.frames().size() > frames) return true;
    std::this_thread::sleep_for(2ms);
  }
  return false;
}

// The CPU of each kind of thread of `pid` (the scheduler's nanoseconds, /proc/<pid>/task/*/schedstat):
// the main thread, the GL thread, the rasteriser's threads, the pacing thread and the rest. Threads
// that ended meanwhile are not counted.
const char* const kThreadKinds[] = {"main", "GL", "rasteriser", "pacing", "other"};
std::map<std::string, double> thread_cpu_ms(pid_t pid) {
  std::map<std::string, double> cpu;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "task", error)) {
    std::string comm;
    std::getline(std::ifstream(entry.path() / "comm"), comm);
    unsigned long long ns = 0;
    std::ifstream(entry.path() / "schedstat") >> ns;
    const std::string kind = entry.path().filename() == std::to_string(pid) ? "main"
                             : comm == "GlRender"                         ? "GL"
                             : comm.rfind("llvmpipe", 0) == 0             ? "rasteriser"
                             : comm == "FramePacing"                      ? "pacing"
                                                                          : "other";
    cpu[kind] += static_cast<double>(ns) / 1e6;
  }
  return cpu;
}

// One side's figures: a caret blink's frame, the idle seconds around it and a one-notch scroll
// (with its split by thread).
struct FrameCost {
  Stats blink, idle, scroll_frame, scroll_notch, frames_per_notch;
  std::map<std::string, Stats> notch_threads;
  Stats notch_frame_ms;  // the main thread's frame step (build to hand-over), wall time
};

// One round of the frame costs of the chat program at `program`; false (said) when it failed.
bool frame_cost_round(e2e::X11User& x, const std::string& program, const fs::path& cache, const fs::path& store_template,
                      const std::string& base, FrameCost& cost) {
  Folders f = sample_folders(store_template, base);
  const auto before = screen_before();
  auto chat = start_chat(f, cache, program);
  if (!first_presented_ms(*chat, before)) {
    std::fprintf(stderr, "no first frame:\n%s\n", chat->log().c_str());
    return false;
  }
  chat->wait_quiet(2s);
  std::vector<e2e::TopWindow> windows = x.windows_of(chat->pid());
  if (windows.empty()) {
    std::fprintf(stderr, "the chat program's window was not found\n");
    return false;
  }
  focus_window(windows.back().id);
  // A new conversation, its composer clicked: the caret blinks. The pointer then leaves the
  // window's controls alone, and input is over a second before the stretch starts.
  click(x, 89, 24);
  chat->wait_quiet(500ms);
  click(x, 450, 312);
  x.move_pointer(450, 150);
  std::this_thread::sleep_for(2s);
  const Stretch blinking = measure_stretch(*chat, [] { std::this_thread::sleep_for(10s); });
  if (blinking.frames == 0) {
    std::fprintf(stderr, "the caret did not blink (no frame in 10 s)\n%s\n", chat->log().c_str());
    return false;
  }
  cost.blink.add(blinking.cpu_ms / static_cast<double>(blinking.frames));
  cost.idle.add(blinking.cpu_ms / blinking.seconds);
  // The stored conversation, opened from the sidebar, which folds again; a click on the column's
  // blank left edge takes the focus from the composer (no caret blinks), and the pointer rests
  // over the column.
  click(x, 44, 24);
  chat->wait_quiet(1s);
  click(x, 150, 120);
  chat->wait_quiet(1s);
  click(x, 44, 24);
  chat->wait_quiet(1s);
  click(x, 20, 300);
  x.move_pointer(450, 250);
  chat->wait_quiet(1500ms);
  std::vector<double> notches, frames;
  std::map<std::string, std::vector<double>> threads;
  std::vector<double> steps;
  for (int i = 0; i < 20; ++i) {
    const std::size_t drawn = chat->frames().size();
    const std::map<std::string, double> threads_before = thread_cpu_ms(chat->pid());
    // Each notch's whole cost: its frames, and the window's presents in the second after input.
    const Stretch notch = measure_stretch(*chat, [&] {
      wheel_notch(false);
      wait_frame(*chat, drawn, 2s);
      std::this_thread::sleep_for(1200ms);
    });
    const std::map<std::string, double> threads_after = thread_cpu_ms(chat->pid());
    for (const char* kind : kThreadKinds) {
      auto before = threads_before.find(kind), after = threads_after.find(kind);
      threads[kind].push_back((after == threads_after.end() ? 0.0 : after->second) -
                              (before == threads_before.end() ? 0.0 : before->second));
    }
    notches.push_back(notch.cpu_ms);
    frames.push_back(static_cast<double>(notch.frames));
    const std::vector<FrameRecord> drawn_frames = chat->frames();
    for (std::size_t f = drawn; f < drawn_frames.size(); ++f) steps.push_back(drawn_frames[f].duration_ms);
  }
  if (!steps.empty()) {
    std::sort(steps.begin(), steps.end());
    cost.notch_frame_ms.add(steps[steps.size() / 2]);
  }
  for (auto& [kind, each] : threads) {
    std::sort(each.begin(), each.end());
    cost.notch_threads[kind].add(each[each.size() / 2]);
  }
  std::sort(notches.begin(), notches.end());
  std::sort(frames.begin(), frames.end());
  const double median_notch = notches[notches.size() / 2], median_frames = frames[frames.size() / 2];
  cost.scroll_notch.add(median_notch);
  cost.frames_per_notch.add(median_frames);
  cost.scroll_frame.add(median_notch / std::max(1.0, median_frames));
  return true;
}

int run_frame_cost(int rounds, const std::string& base) {
  std::printf("== frames that change little in the real window (process CPU of every thread), load %s\n",
              load_average().c_str());
  auto x = connect_x_user();
  if (!x) return 1;
  auto store_template = make_store_template("long-conversation", base, long_conversation_sql(60));
  if (!store_template) return 1;
  std::vector<std::pair<std::string, std::string>> programs{{"chat program", TOVANA_PROGRAM}};
  if (!g_old_program.empty()) programs.emplace_back("old chat", g_old_program);
  std::map<std::string, FrameCost> costs;
  std::map<std::string, fs::path> caches;
  for (const auto& [label, program] : programs) caches[label] = fresh_folder("warm-cache");
  for (int round = 0; round < rounds; ++round) {
    // The side that goes first in a round paid a few percent more (the same build against itself):
    // the order turns round every round.
    std::vector<std::pair<std::string, std::string>> order = programs;
    if (round % 2 == 1) std::reverse(order.begin(), order.end());
    for (const auto& [label, program] : order) {
      FrameCost& c = costs[label];
      if (!frame_cost_round(*x, program, caches[label], *store_template, base, c)) return 1;
      std::printf("  round %d %-12s caret blink %.2f ms a frame, idle with the composer focused %.1f ms a second; "
                  "one-notch scroll %.2f ms (median of 20, %.0f frames each: %.2f ms a frame)\n",
                  round + 1, label.c_str(), c.blink.samples.back(), c.idle.samples.back(), c.scroll_notch.samples.back(),
                  c.frames_per_notch.samples.back(), c.scroll_frame.samples.back());
      std::printf("    a notch by thread (median of 20 each):");
      for (const char* kind : kThreadKinds) std::printf(" %s %.2f", kind, c.notch_threads.at(kind).samples.back());
      std::printf(" ms; the frame step %.2f ms (wall, median)\n",
                  c.notch_frame_ms.samples.empty() ? 0.0 : c.notch_frame_ms.samples.back());
    }
  }
  for (const auto& [label, program] : programs) {
    const FrameCost& c = costs[label];
    std::printf("  %s:\n", label.c_str());
    std::printf("    caret blink: min %.2f, median %.2f ms of process CPU a frame (target <= 3 ms: %s)\n", c.blink.min(),
                c.blink.median(), c.blink.median() <= 3.0 ? "met" : "NOT met");
    std::printf("    one-notch scroll: min %.2f, median %.2f ms a frame (%.2f / %.2f ms a notch with the second of "
                "presents after it, %.0f frames) (target <= 3 ms: %s)\n",
                c.scroll_frame.min(), c.scroll_frame.median(), c.scroll_notch.min(), c.scroll_notch.median(),
                c.frames_per_notch.median(), c.scroll_frame.median() <= 3.0 ? "met" : "NOT met");
    std::printf("    idle with the composer focused: min %.1f, median %.1f ms a second (target <= 5 ms: %s)\n", c.idle.min(),
                c.idle.median(), c.idle.median() <= 5.0 ? "met" : "NOT met");
  }
  std::printf("  load %s\n", load_average().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = argc > 1 ? argv[1] : "all";
  bool child = false;
  int samples = 10, rounds = 3, deltas = 2000;
  std::vector<std::string> cases;
  for (int i = 2; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--child")) child = true;
    else if (!std::strcmp(argv[i], "--case") && i + 1 < argc) cases.emplace_back(argv[++i]);
    else if (!std::strcmp(argv[i], "--samples") && i + 1 < argc) samples = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--deltas") && i + 1 < argc) deltas = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--old-program") && i + 1 < argc) g_old_program = argv[++i];
  }
  for (const FloorState& state : kFloorStates) {
    if (child && mode == state.mode) return run_floor_state(state.costliest);
  }
  if (child) return run_bare_window(kWidth, kHeight, false);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "no DISPLAY: run under dbus-run-session -- scripts/with-services\n");
    return 2;
  }
  g_root = fs::temp_directory_path() / ("tovana-program-bench-" + std::to_string(getpid()));
  fs::create_directories(g_root);
  int result = 0;
  if (mode == "all" || mode == "first-frame" || mode == "idle") {
    // The fake is no part of the start; the address only keeps LM Studio's list request local.
    vendor_server::VendorServer server;
    server.route("GET", "/api/v0/models", vendor_server::load_transcript("models_lm_studio_three.json"));
    auto store_template = make_store_template("thousand", server.base_url(), thousand_conversations_sql());
    if (!store_template) result = 1;
    if (!result && (mode == "all" || mode == "first-frame")) result = run_first_frame(samples, store_template, server.base_url());
    if (!result && (mode == "all" || mode == "idle")) result = run_idle(rounds, store_template, server.base_url());
  }
  if (!result && (mode == "all" || mode == "start" || mode == "memory" || mode == "frame-cost")) {
    vendor_server::VendorServer server;
    server.route("GET", "/api/v0/models", vendor_server::load_transcript("models_lm_studio_three.json"));
    if (mode == "all" || mode == "start") {
      auto store_template = make_store_template("thousand", server.base_url(), thousand_conversations_sql());
      result = store_template ? run_start(samples, store_template, server.base_url()) : 1;
    }
    if (!result && (mode == "all" || mode == "memory")) result = run_memory(rounds, server.base_url());
    if (!result && (mode == "all" || mode == "frame-cost")) result = run_frame_cost(rounds, server.base_url());
  }
  if (!result && (mode == "all" || mode == "streams")) result = run_streams(std::max(1, rounds - 1), deltas);
  if (!result && (mode == "all" || mode == "hostile")) result = run_hostile(mode == "hostile" ? std::max(1, rounds) : std::max(1, rounds - 2), cases);
  std::error_code error;
  fs::remove_all(g_root, error);
  return result;
}
