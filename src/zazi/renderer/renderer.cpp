#include "zazi/renderer/renderer.h"

#include <X11/Xlib.h>
#include <malloc.h>
#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <limits>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "xlog/log.h"
#include "xstd/str.h"
#include "xstd/thread_heaps.h"
#include "zazi/renderer/clear_rect.h"
#include "zazi/renderer/clip_runs.h"
#include "zazi/renderer/device_loss.h"
#include "zazi/renderer/egl_context.h"
#include "zazi/renderer/finish_all.h"
#include "zazi/renderer/frame_reuse.h"
#include "zazi/renderer/gl_atlas.h"
#include "zazi/renderer/gl_thread.h"
#include "zazi/renderer/gpu_info.h"
#include "zazi/renderer/occlusion.h"
#include "zazi/renderer/pipelines.h"
#include "zazi/renderer/rendering_params.h"
#include "zazi/renderer/x11_image_present.h"
#include "zazi/scene/scene.h"

namespace zazi {
namespace {

constexpr const char* kTarget = "zazi::renderer::renderer";

// Built by the renderer from each path vertex; the path shaders read it word by word.
struct PathRasterizationVertex {
  ScaledPoint xy_position;
  ScaledPoint st_position;
  Background color;
  ScaledBounds bounds;
};
static_assert(sizeof(PathRasterizationVertex) == 172 && std::is_trivially_copyable_v<PathRasterizationVertex>);
static_assert(offsetof(PathRasterizationVertex, st_position) == 8 && offsetof(PathRasterizationVertex, color) == 16 &&
              offsetof(PathRasterizationVertex, bounds) == 156);

struct PathSprite {
  ScaledBounds bounds;
};
static_assert(sizeof(PathSprite) == 16);

// The shaders read these records as raw words at these offsets.
static_assert(sizeof(Shadow) == 108 && offsetof(Shadow, blur_radius) == 8 && offsetof(Shadow, element_bounds) == 12 &&
              offsetof(Shadow, element_corner_radii) == 28 && offsetof(Shadow, bounds) == 44 &&
              offsetof(Shadow, corner_radii) == 60 && offsetof(Shadow, content_mask) == 76 &&
              offsetof(Shadow, color) == 92);
// A shadow as its program reads it, in whole four-word texels (the software driver compiles one
// fetch of four words into less code than four fetches of one).
struct ShadowTexels {
  Shadow shadow;
  std::uint32_t pad = 0;
};
static_assert(sizeof(ShadowTexels) == 112 && offsetof(ShadowTexels, shadow) == 0 &&
              std::is_trivially_copyable_v<ShadowTexels>);
static_assert(sizeof(Quad) == 240 && offsetof(Quad, border_style) == 4 && offsetof(Quad, bounds) == 8 &&
              offsetof(Quad, content_mask) == 24 && offsetof(Quad, fill) == 40 && offsetof(Quad, border_color) == 180 &&
              offsetof(Quad, corner_radii) == 196 && offsetof(Quad, border_widths) == 212);
static_assert(sizeof(Underline) == 64 && offsetof(Underline, bounds) == 8 && offsetof(Underline, content_mask) == 24 &&
              offsetof(Underline, color) == 40 && offsetof(Underline, thickness) == 56 && offsetof(Underline, wavy) == 60);
static_assert(sizeof(MonochromeSprite) == 112 && offsetof(MonochromeSprite, bounds) == 8 &&
              offsetof(MonochromeSprite, content_mask) == 24 && offsetof(MonochromeSprite, color) == 40 &&
              offsetof(MonochromeSprite, tile) == 56 && offsetof(MonochromeSprite, transformation) == 88);
static_assert(sizeof(PolychromeSprite) == 96 && offsetof(PolychromeSprite, grayscale) == 8 &&
              offsetof(PolychromeSprite, opacity) == 12 && offsetof(PolychromeSprite, bounds) == 16 &&
              offsetof(PolychromeSprite, content_mask) == 32 && offsetof(PolychromeSprite, corner_radii) == 48 &&
              offsetof(PolychromeSprite, tile) == 64);
static_assert(offsetof(Background, color) == 4 && offsetof(Background, linear_gradient) == 20 &&
              offsetof(Background, radial_gradient) == 68 && offsetof(Background, slash_pattern) == 116 &&
              offsetof(Background, pad) == 136);

// The 32-byte "GlobalParams" block, std140: vec4, vec2, float, uint.
struct GlobalParams {
  float gamma_ratios[4];
  float viewport_size[2];
  float grayscale_enhanced_contrast;
  std::uint32_t pad;
};
static_assert(sizeof(GlobalParams) == 32);

// GL_MESA_pack_invert's switch: reads hand their rows top-down.
constexpr GLenum kPackInvert = 0x8758;

// llvmpipe bins every frame's triangles into tens of megabytes of fresh blocks and frees them when
// the frame is rasterised; with glibc's defaults the freed heap top goes back to the system each
// frame and the next frame page-faults it in again, which cost the submitting thread more than its
// vertex work. Software drivers keep a free heap top of up to a frame's bins instead; more than that
// (what a long reply's layout frees) goes back, so it is not kept for the rest of the process.
void keep_heap_for_software_rendering(const std::string& renderer_name) {
  static std::once_flag once;
  if (!gpu_specs_from({}, renderer_name, {}, {}).is_software_emulated) return;
  std::call_once(once, [] {
    xstd::keep_heap_free_top(std::size_t{64} << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
  });
}

// A sprite drawn at its tile's size on whole device pixels samples only texel centres, where the
// nearest texel is what linear filtering gives; the software driver filters at a fraction of the cost.
bool on_texel_centres(const ScaledBounds& bounds, const AtlasTile& tile) {
  auto whole = [](float v) { return v == std::floor(v); };
  return whole(bounds.origin.x.value) && whole(bounds.origin.y.value) &&
         bounds.size.width.value == static_cast<float>(tile.bounds.size.width.value) &&
         bounds.size.height.value == static_cast<float>(tile.bounds.size.height.value);
}
bool on_texel_centres(const PolychromeSprite& sprite) { return on_texel_centres(sprite.bounds, sprite.tile); }
bool on_texel_centres(const MonochromeSprite& sprite) {
  const TransformationMatrix& t = sprite.transformation;
  return t.rotation_scale == TransformationMatrix::unit().rotation_scale && t.translation[0] == std::floor(t.translation[0]) &&
         t.translation[1] == std::floor(t.translation[1]) && on_texel_centres(sprite.bounds, sprite.tile);
}
template <typename Sprite>
bool all_on_texel_centres(std::span<const Sprite> sprites) {
  return std::all_of(sprites.begin(), sprites.end(), [](const Sprite& sprite) { return on_texel_centres(sprite); });
}

// Whether two scenes hold the same primitives, byte for byte, in the same order (scenes with
// paths are taken as different): then they draw the same pixels.
bool same_primitives(const Scene& a, const Scene& b) {
  if (!a.paths().empty() || !b.paths().empty()) return false;
  auto same = [](const auto& x, const auto& y) {
    using T = typename std::decay_t<decltype(x)>::value_type;
    static_assert(std::is_trivially_copyable_v<T>);
    return x.size() == y.size() && (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(T)) == 0);
  };
  return same(a.quads(), b.quads()) && same(a.monochrome_sprites(), b.monochrome_sprites()) &&
         same(a.shadows(), b.shadows()) && same(a.underlines(), b.underlines()) &&
         same(a.polychrome_sprites(), b.polychrome_sprites()) && same(a.reserved_primitives(), b.reserved_primitives());
}

const char* reset_reason(GLenum status) {
  switch (status) {
    case GL_GUILTY_CONTEXT_RESET: return "the context caused a GPU reset";
    case GL_INNOCENT_CONTEXT_RESET: return "another context caused a GPU reset";
    default: return "the GPU was reset";
  }
}

// A test holds the loading of noted states to see that setting a window up waits for none of it.
struct LoadingAheadHold {
  std::mutex mutex;
  std::condition_variable released;
  bool held = false;
};
LoadingAheadHold& loading_ahead_hold() {
  static LoadingAheadHold hold;
  return hold;
}

}  // namespace

// Threads joined when they go (or are replaced).
struct JoinedThreads {
  std::vector<std::thread> threads;
  JoinedThreads() = default;
  JoinedThreads(JoinedThreads&&) = default;
  JoinedThreads& operator=(JoinedThreads&& other) {
    join();
    threads = std::move(other.threads);
    return *this;
  }
  ~JoinedThreads() { join(); }
  void join() {
    for (std::thread& thread : threads) {
      if (thread.joinable()) thread.join();
    }
    threads.clear();
  }
};

// What Renderer::start_driver_for_x11 made for the first window of a connection.
struct StartedDriver {
  Display* display = nullptr;
  std::thread thread;
  // Written by the thread, read after it was joined; the context is current on no thread.
  std::unique_ptr<EglContext> context;
  std::optional<RenderPipelines> pipelines;
  std::unique_ptr<EglContext> builder;  // the context the programs were built on (after `context`: goes first)
  JoinedThreads fillers;  // see start_state_fillers
  std::vector<std::pair<WarmState, std::shared_future<void>>> filling;  // each filler's state, ready when done
  // Set when the first window takes the driver: it waits for the program being built, not for
  // the rest (a window that draws a box needs one cheap program, a window of text and borders
  // more, which a program with more to do before its first frame finds built).
  std::atomic<bool> enough{false};
};

std::mutex g_started_mutex;
std::unique_ptr<StartedDriver>& started_driver() {
  static std::unique_ptr<StartedDriver> started;
  return started;
}

// The driver's name and version on the current context: what the notes beside the shader cache are for.
std::string current_driver_text() {
  const GLubyte* name = glGetString(GL_RENDERER);
  const GLubyte* version = glGetString(GL_VERSION);
  return xstd::str(name != nullptr ? reinterpret_cast<const char*>(name) : "", "\n",
                   version != nullptr ? reinterpret_cast<const char*>(version) : "");
}

// A note beside the driver's shader cache, when the program set its folder.
std::optional<std::filesystem::path> shader_cache_note(const char* name) {
  const char* folder = std::getenv("MESA_SHADER_CACHE_DIR");
  if (folder == nullptr || *folder == '\0') return std::nullopt;
  return std::filesystem::path(folder) / name;
}

std::string read_note(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string warm_state_line(const WarmState& state) {
  return xstd::str(state.step, ' ', state.planes ? 1 : 0, ' ', state.after ? static_cast<long long>(*state.after) : -1, '\n');
}

// A software driver compiles the code of each pipeline state for each context, one state after
// another on the thread that draws, and keeps it in its shader cache, which every context of the
// process reads. On a first start the states a first frame draws are compiled at once, each on a
// context and thread of its own, and the window's first frame waits for each state's filler
// instead of compiling it in turn (a tenth of a second each). Once all are compiled a note beside
// the cache says so for this driver, and later starts, which find them in the cache, start none.
void start_state_fillers(StartedDriver& started, const std::string& driver) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // No short-lived threads for LeakSanitizer's tracer (see start_driver_for_x11).
  (void)started;
  (void)driver;
#else
  if (std::getenv("MESA_SHADER_CACHE_DISABLE") != nullptr) return;  // nothing would be kept
  struct Fill {
    std::optional<std::filesystem::path> note;
    std::string text;  // the driver and the states
    std::atomic<std::size_t> left{0};
    std::atomic<bool> failed{false};
    // The driver makes one context at a time, a few milliseconds each, whichever thread asks:
    // the fillers take turns, the costliest state first, so the one the frame waits longest for
    // starts first instead of whenever it wins the race.
    std::mutex turn_mutex;
    std::condition_variable turn_passed;
    std::size_t turn = 0;
  };
  auto fill = std::make_shared<Fill>();
  fill->note = shader_cache_note("first-frame-states");
  fill->text = driver + '\n';
  for (const WarmState& state : first_frame_warm_states()) fill->text += warm_state_line(state);
  if (fill->note && read_note(*fill->note) == fill->text) return;
  const std::span<const WarmState> states = first_frame_warm_states_costliest_first();
  fill->left = states.size();
  for (const WarmState& state : states) {
    std::promise<void> done;
    std::shared_future<void> ready = done.get_future().share();
    try {
      // A surfaceless context: the X11 connection is the program's to use meanwhile.
      started.fillers.threads.emplace_back([state, fill, turn = started.filling.size(), done = std::move(done)]() mutable {
        pthread_setname_np(pthread_self(), "GlStateFill");
        xstd::give_back_at_thread_end();  // what it freed, its end included, goes back then
        bool drawn = false;
        auto context = [&] {
          std::unique_lock lock(fill->turn_mutex);
          fill->turn_passed.wait(lock, [&] { return fill->turn == turn; });
          auto made = EglContext::create_surfaceless();
          ++fill->turn;
          fill->turn_passed.notify_all();
          return made;
        }();
        if (context && (*context)->make_current()) {
          if (auto made = create_render_pipelines(ProgramsAhead::AtFirstUse)) {
            warm_pipeline_states(*made, nullptr, state);
            destroy_render_pipelines(*made);
            drawn = true;
          }
          glFinish();
          (*context)->release_current();
        }
        done.set_value();
        if (!drawn) fill->failed = true;
        if (--fill->left == 0 && !fill->failed && fill->note) {
          std::ofstream(*fill->note, std::ios::binary | std::ios::trunc) << fill->text;
        }
      });
    } catch (const std::system_error&) {
      fill->failed = true;
      fill->left -= states.size() - started.filling.size();
      return;
    }
    started.filling.emplace_back(state, std::move(ready));
  }
#endif
}

// The driver's GLSL compiler sets its built-in functions up once for the process, at the first
// compile, behind a lock: every filler's first compile waits for it (nearly two hundredths of a
// second on llvmpipe). A tiny compile on the window's context starts it while the fillers still
// make their contexts.
void start_shader_compiler(EglContext& context) {
  if (!context.make_current()) return;
  GLuint shader = glCreateShader(GL_VERTEX_SHADER);
  const char* text = "#version 330 core\nvoid main() { gl_Position = vec4(0.0); }\n";
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  glDeleteShader(shader);
  (void)gl::take_error_text();
  context.release_current();
}

void start_driver(StartedDriver& started, unsigned long visual) {
  auto context = EglContext::create_for_x11_visual(started.display, visual, false);
  if (!context) {
    XLOG_DEBUG(kTarget, xstd::str("Starting the GL driver ahead: ", context.error().message()));
    return;
  }
  started.context = std::move(*context);
  if (started.context->make_current()) {
    const GLubyte* name = glGetString(GL_RENDERER);
    const std::string renderer_name = name != nullptr ? reinterpret_cast<const char*>(name) : "";
    const std::string driver = current_driver_text();
    const bool software = name != nullptr && gpu_specs_from({}, renderer_name, {}, {}).is_software_emulated;
    started.context->release_current();
    if (software) {
      // Before the fillers: their compiles' large buffers then come from the heap, not from maps
      // whose unmapping stops every thread of the process.
      keep_heap_for_software_rendering(renderer_name);
      start_state_fillers(started, driver);
      if (!started.filling.empty()) start_shader_compiler(*started.context);
    }
  }
  // A window that came while the driver loaded waits for nothing more.
  if (started.enough) return;
  // The programs are built on a second context that shares them with the window's, and which goes
  // after the window's first frame: the driver's state for compiling (some 7 MB on llvmpipe) lives
  // while a context that compiled lives, and a window that never draws with a program (one box is
  // a clear) would keep it for nothing; a first frame that builds programs of its own still finds it.
  auto builder = started.context->create_shared();
  if (!builder) {
    XLOG_DEBUG(kTarget, xstd::str("Building programs ahead: ", builder.error().message()));
    return;
  }
  // The programs are built on the second context, then drawn with once on the window's (an
  // offscreen frame of their states, which the software driver compiles for the context that
  // draws); a window that comes takes what is done.
  if ((*builder)->make_current()) {
    if (auto made = create_render_pipelines(ProgramsAhead::FirstFrame, &started.enough)) {
      started.pipelines = std::move(*made);
      if (!build_common_programs(*started.pipelines, &started.enough)) {
        XLOG_DEBUG(kTarget, "Building programs ahead failed; they are built at their first use");
      }
      release_unshared_objects(*started.pipelines);
    }
    glFinish();  // the programs are whole before another context uses them
    (*builder)->release_current();
  }
  // The states a first frame draws first, in its order (from the shader cache on a later start,
  // a hundredth of a second each), then the rest; not while fillers compile them (the window
  // would wait here for this thread's own compiling of a state, not for the cache).
  if (started.pipelines && started.filling.empty() && !started.enough && started.context->make_current()) {
    if (make_unshared_objects(*started.pipelines)) {
      for (const WarmState& state : first_frame_warm_states()) warm_pipeline_states(*started.pipelines, &started.enough, state);
      warm_pipeline_states(*started.pipelines, &started.enough);
    }
    started.context->release_current();
  }
  started.builder = std::move(*builder);
}

// The started context and programs, when they were made for this window's kind.
struct TakenDriver {
  std::unique_ptr<EglContext> context;
  std::optional<RenderPipelines> pipelines;
  std::unique_ptr<EglContext> builder;
  JoinedThreads fillers;
  std::vector<std::pair<WarmState, std::shared_future<void>>> filling;
};
std::optional<TakenDriver> take_started_driver(Display* display, unsigned long window, bool transparent) {
  std::lock_guard lock(g_started_mutex);
  std::unique_ptr<StartedDriver>& started = started_driver();
  if (!started || started->display != display || transparent) return std::nullopt;
  started->enough = true;
  if (started->thread.joinable()) started->thread.join();
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.visual == nullptr) return std::nullopt;
  if (!started->context || !started->context->is_for(display, XVisualIDFromVisual(attributes.visual), false)) {
    return std::nullopt;
  }
  TakenDriver taken{std::move(started->context), std::move(started->pipelines), std::move(started->builder),
                    std::move(started->fillers), std::move(started->filling)};
  started.reset();
  return taken;
}

struct Renderer::Impl {
  // What the renderer was created for; recovery makes the same kind again.
  Display* x_display = nullptr;
  unsigned long x_window = 0;
  bool transparent = false;
  bool offscreen = true;

  std::unique_ptr<EglContext> context;
  // The started driver's second context, until the first frame is drawn (after `context`: goes first).
  std::unique_ptr<EglContext> builder_context;
  // Destroys it off the drawing thread (the driver takes milliseconds to free what it holds).
  std::thread builder_drop;
  // The started driver's state fillers, joined with the builder's drop (or at the end), and the
  // states they compile not drawn here yet.
  JoinedThreads fillers;
  std::vector<std::pair<WarmState, std::shared_future<void>>> filling;
  std::shared_ptr<GlAtlas> atlas;
  RenderPipelines pipelines;
  std::vector<PathRasterizationVertex> path_vertices;
  std::vector<PathSprite> path_sprites;
  std::vector<ClipItem> clip_items;
  std::vector<ClearRect> frame_clears;
  // Each scene quad's clear, by its index among the scene's quads (worked out once a frame).
  std::vector<std::optional<ClearRect>> quad_clears;
  // In a pass over damage, the last quad cleared over all of it (its batch, and its place in that
  // batch): what the pass would draw before it is painted over by it, so the pass starts there.
  struct PassStart {
    std::size_t batch = 0, quad = 0;
  };
  std::optional<PassStart> pass_start;
  std::size_t quads_skipped = 0;  // of the batch being drawn, those before the pass's start
  // The frame's shadows as drawn (blurred ones left out where an opaque box covers them later) and
  // where each scene shadow's pieces start, one past the end last.
  std::vector<Shadow> shadow_pieces;
  std::vector<ShadowTexels> shadow_texels;  // the same, as uploaded
  std::vector<std::size_t> shadow_first;
  std::vector<ClipRun> clip_run_list;
  // The clipping state within a frame: whether the clip planes cut the draws that follow.
  bool planes_on = false;
  bool scissor_on = false;
  // The rectangle a pass draws again (target rows, bottom-up); none: the whole target.
  std::optional<ClipRun> damage;
  ClipRect damage_rect;  // the same in device rows, top-down
  std::vector<std::optional<ClipRect>> batch_reach;  // of the frame's batches, when drawn over damage
  // The frame's batches, walked once: every pass over damage goes through them again. And of each
  // sprite batch whether its sprites lie on the texel grid, once asked (-1 before).
  const Scene* batches_scene = nullptr;
  std::vector<PrimitiveBatch> frame_batches;
  std::vector<std::int8_t> batch_nearest;
  std::size_t batch_index = 0;  // of the batch being drawn
  // A frame drawn over damage uploads, of the sprites, only those each pass draws, pass after pass:
  // a text's glyphs are not in the order of its lines, so those of a strip lie scattered through
  // the list, one short draw each. Per pass: the scene index of each sprite kept, and where the
  // pass's sprites start in the upload.
  template <class T>
  struct PassSprites {
    std::vector<ClipRect> reach;  // each sprite's clipped rectangle, by its scene index
    std::vector<T> upload;
    std::vector<std::vector<std::uint32_t>> index;
    std::vector<std::size_t> first;
  };
  PassSprites<MonochromeSprite> pass_monochrome;
  PassSprites<PolychromeSprite> pass_polychrome;
  bool sprites_by_pass = false;
  std::size_t damage_pass = 0;  // the pass being drawn, of those
  std::size_t rectangle_draws = 0;  // of the frame drawn last (on the GL thread)

  DeviceSize requested;  // as last asked for, zero sides included (on the GL thread)
  DeviceSize asked;      // the same, on the thread that asks
  DeviceSize target;     // at least 1 x 1
  GLuint frame_buffer = 0;        // the colour target frames are drawn on
  GLuint frame_color = 0;         // its texture
  // The target a frame that moves a region is drawn on, copying from the other: the two change
  // places at each such frame. Made at the first.
  GLuint other_buffer = 0;
  GLuint other_color = 0;
  // Where the other target may show something else than `frame_color` (it holds an older frame):
  // a move copies only these, and the region. Unknown (everywhere) when empty.
  std::optional<std::vector<PixelRect>> other_differs;
  // What `frame_color` shows, while the next frame may keep some of it; none after a failed frame
  // and whenever the targets are made again.
  std::optional<FrameRecord> last_frame;
  std::optional<FrameRecord> spare_record;  // the one before, kept for its memory
  std::uint64_t last_atlas_generation = 0;
  GlobalParams last_globals{};
  // What the frame's uniform buffer holds, when known: a frame with the same parameters writes
  // nothing (the driver's buffer write is some ten microseconds of a scroll frame). The warm-up draws
  // write parameters of their own into it.
  std::optional<GlobalParams> globals_held;
  bool reuse_frames = true;
  // A window's: what each of the last presents changed, newest last, so that a back buffer that
  // holds an older frame is brought up to date by copying only those; and whether the window lost
  // what it showed (the next present hands over the whole frame).
  std::deque<std::vector<PixelRect>> presented_changes;
  std::atomic<bool> window_lost{false};
  // A software driver's window: frames are shown by writing what changed to the server, which the
  // driver's own present cannot be told (it sends the whole window); none: the driver presents.
  std::unique_ptr<X11ImagePresent> image_present;
  bool driver_present = false;  // a test's choice: the driver presents even then
  // The driver hands read rows top-down, as the server takes them: no pass over them to turn
  // them round (a scroll's strip is some 200 KB). A test may turn it off.
  bool reads_top_down = false;
  // Written to the server, a scroll moves the window's pixels there and only what this frame drew
  // is read from the target: its moved region is not copied (a third of the frame's bytes copied
  // per notch), so the target then holds up to date only what was drawn since. A frame drawn whole
  // makes it whole again; so does a window that lost its pixels.
  bool target_partial = false;
  std::vector<std::uint32_t> present_pixels;
  GLuint path_msaa_buffer = 0;    // 4-sample path target
  GLuint path_msaa_color = 0;
  GLuint path_resolve_buffer = 0; // its single-sample resolve, read by the path sprites
  GLuint path_resolve_texture = 0;
  GLint samples = 4;
  bool had_paths = false;  // a frame drew paths: the path targets follow the frame's size

  std::atomic<bool> lost{false};
  bool simulate_reset = false;

  // Programs built with the context before it was this renderer's.
  std::optional<RenderPipelines> started_pipelines;
  // The context was started before the window: what was not built ahead by the time the window
  // came is built at its first use.
  bool started_context = false;
  // Such a window's first frame: the first-frame states it drew with, noted beside the shader cache
  // once it is drawn; and whether it was handed over, which ends the loading of the states noted
  // by an earlier start (see warm_noted_states).
  bool first_frame_drawn = false;
  std::vector<WarmState> first_frame_drew;
  std::atomic<bool> first_frame_handed{false};
  std::atomic<std::size_t> states_loaded_ahead{0};  // counted on the GL thread
  std::atomic<std::size_t> filled_states_loaded{0};  // the same, of the fillers' states
  // The scissored states a window's later frames draw damage with, drawn on its own context while
  // it is idle (see warm_scissored_states); on the GL thread.
  bool scissored_warm_started = false;
  std::size_t scissored_states_warmed = 0;
  bool closing = false;

  // The atlas's textures as they were when the frame being drawn was handed over.
  std::array<std::vector<GLuint>, 2> frame_textures;
  // Frames handed over to be drawn on the GL thread (`submit`): copies of their scenes, what the
  // last drawing answered, and on the caller's side the memory of a record and what it asked for.
  // While the caller copies the next scene, the GL thread reads the scene handed over last and
  // the one the last frame's record reads (until the frame handed over is planned against it,
  // however many frames later when frames are not drawn meanwhile): neither is taken.
  std::vector<std::shared_ptr<Scene>> pending;
  std::shared_ptr<const Scene> handed_scene;
  const Scene* last_frame_scene = nullptr;  // as it was when the GL thread was last waited for
  // The groups of the scene handed over last, to tell the next one's move by (the caller's side).
  std::vector<PlacedGroup> handed_groups;
  std::optional<FrameRecord> caller_spare;
  bool caller_reuse = true;
  // The caller's side: the scene handed over last (in `pending`) is what the target shows, drawn
  // at this size and atlas generation, unless the drawing failed; a scene the same as it is not
  // drawn again (a window presents its last frame again often, after input).
  bool handed_shows = false;
  DeviceSize handed_size;
  std::uint64_t handed_generation = 0;
  tl::expected<void, Error> pending_result;
  std::function<void(Error, bool)> failed_frame;
  // Last: it is the first to go, and runs what is queued before the rest goes.
  GlThread gl;

  // Runs `work` on the GL thread with the context current; false without a context.
  bool run_current(const std::function<void()>& work) {
    bool ran = false;
    gl.run([&] {
      if (!make_current()) return;
      work();
      ran = true;
    });
    return ran;
  }
  // What the atlas runs its GL work through.
  GlAtlas::RunGl atlas_runner() {
    return [this](const std::function<void()>& work) { return run_current(work); };
  }
  GlAtlas::PostGl atlas_poster() {
    // A lost context drops the atlas's tiles with it (handle_device_lost), queued uploads too.
    return [this](std::function<void()> work) {
      gl.post([this, work = std::move(work)] {
        if (make_current()) work();
      });
      return true;
    };
  }
  // The contexts go on the thread they are current on.
  void drop_contexts() {
    gl.run([this] {
      builder_context.reset();
      context.reset();
    });
  }

  tl::expected<void, Error> make_context() {
    started_context = false;
    if (!offscreen) {
      if (std::optional<TakenDriver> taken = take_started_driver(x_display, x_window, transparent)) {
        if (auto ok = taken->context->attach_x11_window(x_window); !ok) {
          return tl::unexpected(std::move(ok).error().context("Creating the OpenGL context"));
        }
        context = std::move(taken->context);
        started_pipelines = std::move(taken->pipelines);
        builder_context = std::move(taken->builder);
        fillers = std::move(taken->fillers);
        filling = std::move(taken->filling);
        started_context = true;
        return {};
      }
    }
    auto made = offscreen ? EglContext::create_surfaceless()
                          : EglContext::create_for_x11_window(x_display, x_window, transparent);
    if (!made) return tl::unexpected(std::move(made).error().context("Creating the OpenGL context"));
    context = std::move(*made);
    return {};
  }

  bool make_current() { return context && context->make_current().has_value(); }

  // A window on a software driver that cannot be told what changed is shown by writing the
  // changes to the server.
  void use_image_present(const std::string& renderer_name) {
    image_present.reset();
    if (offscreen || driver_present || context->presents_damage()) return;
    if (!gpu_specs_from({}, renderer_name, {}, {}).is_software_emulated) return;
    image_present = X11ImagePresent::create(x_display, x_window);
    reads_top_down = false;
    if (!image_present) return;
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count && !reads_top_down; ++i) {
      const GLubyte* name = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
      reads_top_down = name != nullptr && std::strcmp(reinterpret_cast<const char*>(name), "GL_MESA_pack_invert") == 0;
    }
  }

  void drop_builder_context() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // As the driver's start: no short-lived thread for LeakSanitizer's tracer to trip on.
    builder_context.reset();
#else
    try {
      builder_drop = std::thread([builder = std::move(builder_context), fillers = std::move(fillers)]() mutable {
        pthread_setname_np(pthread_self(), "GlContextDrop");
        xstd::give_back_at_thread_end();  // what it freed, its end included, goes back then
        fillers.join();
        builder.reset();
      });
    } catch (const std::system_error&) {
      builder_context.reset();
    }
#endif
  }

  // Deletes a framebuffer and its colour texture, either of them made or not.
  static void delete_color_target(GLuint& buffer, GLuint& color) {
    if (buffer != 0) glDeleteFramebuffers(1, &buffer);
    if (color != 0) glDeleteTextures(1, &color);
    buffer = color = 0;
  }

  void delete_targets() {
    presented_changes.clear();
    delete_color_target(frame_buffer, frame_color);
    delete_color_target(other_buffer, other_color);
    last_frame.reset();
    other_differs.reset();
    if (path_msaa_buffer != 0) glDeleteFramebuffers(1, &path_msaa_buffer);
    if (path_msaa_color != 0) glDeleteRenderbuffers(1, &path_msaa_color);
    path_msaa_buffer = path_msaa_color = 0;
    delete_color_target(path_resolve_buffer, path_resolve_texture);
  }

  tl::expected<void, Error> create_targets() {
    delete_targets();
    GLint max_samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
    samples = std::clamp(max_samples, 1, 4);
    // A window's frames are drawn on a texture of their own too, and shown by a copy, so that the
    // next frame can keep what did not change.
    if (auto ok = create_frame_target(frame_buffer, frame_color); !ok) return ok;
    // The path targets (five times the frame's bytes) wait for the first frame with paths.
    if (had_paths) {
      if (auto ok = create_path_targets(); !ok) return ok;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, frame_buffer);
    if (std::string error = gl::take_error_text(); !error.empty()) return tl::unexpected(Error(error));
    return {};
  }

  // Eight bits per RGBA channel, stored in the byte order of a window surface: Mesa's software
  // driver takes its rectangle path (one pass per rectangle instead of one per triangle) only for
  // that order, so the offscreen frame is drawn the way a window's is.
  tl::expected<void, Error> create_frame_target(GLuint& buffer, GLuint& color) {
    return create_color_target(buffer, color, GL_RGBA, GL_BGRA, "the frame target is incomplete");
  }

  // A texture of the target's size, sampled at the nearest texel, and a framebuffer drawing on it.
  tl::expected<void, Error> create_color_target(GLuint& buffer, GLuint& color, GLint internal_format, GLenum format,
                                                const char* incomplete) {
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, internal_format, target.width, target.height, 0, format, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glGenFramebuffers(1, &buffer);
    glBindFramebuffer(GL_FRAMEBUFFER, buffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return tl::unexpected(Error(incomplete));
    return {};
  }

  tl::expected<void, Error> create_path_targets() {
    had_paths = true;
    const GLsizei w = target.width;
    const GLsizei h = target.height;
    glGenRenderbuffers(1, &path_msaa_color);
    glBindRenderbuffer(GL_RENDERBUFFER, path_msaa_color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glGenFramebuffers(1, &path_msaa_buffer);
    glBindFramebuffer(GL_FRAMEBUFFER, path_msaa_buffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, path_msaa_color);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      return tl::unexpected(Error("the multisampled path target is incomplete"));
    }
    if (auto ok = create_color_target(path_resolve_buffer, path_resolve_texture, GL_RGBA8, GL_RGBA,
                                      "the path resolve target is incomplete");
        !ok) {
      return ok;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, frame_buffer);
    if (std::string error = gl::take_error_text(); !error.empty()) return tl::unexpected(Error(error));
    return {};
  }

  // Builds everything that lives on the context, on the current one.
  tl::expected<void, Error> create_resources() {
    globals_held.reset();
    if (auto ok = create_targets(); !ok) return tl::unexpected(std::move(ok).error().context("Creating render targets"));
    if (started_pipelines) {
      pipelines = std::move(*started_pipelines);
      started_pipelines.reset();
      if (auto ok = make_unshared_objects(pipelines); !ok) {
        return tl::unexpected(std::move(ok).error().context("Creating render pipelines"));
      }
      return {};
    }
    auto pipelines_made = create_render_pipelines(started_context ? ProgramsAhead::AtFirstUse : ProgramsAhead::FirstFrame);
    if (!pipelines_made) return tl::unexpected(std::move(pipelines_made).error().context("Creating render pipelines"));
    pipelines = std::move(*pipelines_made);
    return {};
  }

  // Draws warm-up states on this renderer's context, which leaves their parameters in the frame's buffer.
  void warm_states(const std::atomic<bool>* enough, const WarmState& state) {
    globals_held.reset();
    warm_pipeline_states(pipelines, enough, state);
  }

  void destroy_resources() {
    destroy_render_pipelines(pipelines);
    delete_targets();
  }

  bool check_reset() {
    GLenum status = GL_NO_ERROR;
    if (simulate_reset) {
      simulate_reset = false;
      status = GL_UNKNOWN_CONTEXT_RESET;
    } else if (context->reset_notification()) {
      status = glGetGraphicsResetStatus();
    }
    if (status == GL_NO_ERROR) return false;
    lost = true;
    report_context_loss(reset_reason(status));
    return true;
  }

  std::string scene_counts(const Scene& scene) const {
    return xstd::str("scene too large: ", scene.paths().size(), " paths, ", scene.shadows().size(), " shadows, ",
                     scene.quads().size(), " quads, ", scene.underlines().size(), " underlines, ",
                     scene.monochrome_sprites().size(), " mono, ", scene.polychrome_sprites().size(), " poly, ",
                     scene.reserved_primitives().size(), " surfaces");
  }

  void bind_frame_target() {
    glBindFramebuffer(GL_FRAMEBUFFER, frame_buffer);
    glViewport(0, 0, target.width, target.height);
  }

  // Draws instances [start, start + count) of what the pipeline's last upload holds.
  tl::expected<void, Error> draw_rectangles(PipelineState& pipeline, std::size_t start, std::size_t count,
                                            GLuint texture, ProgramVariant variant = ProgramVariant::Full,
                                            bool nearest = false) {
    constexpr std::size_t kVertices = 6;
    if ((start + count) * kVertices > static_cast<std::size_t>(std::numeric_limits<GLint>::max())) {
      return tl::unexpected(Error(xstd::str(pipeline.label, ": ", start + count, " instances exceed one draw")));
    }
    if (noting_first_frame() || !filling.empty()) {
      if (const std::optional<std::size_t> step = warm_step_of(pipelines, pipeline, variant, nearest)) {
        first_frame_state(*step);
      }
    }
    if (auto bound = bind_pipeline(pipeline, pipelines, texture, variant, nearest, planes_on); !bound) return bound;
    // Mesa's software driver splits longer runs at 4095 vertices, which pairs triangles of
    // different rectangles and loses its one-pass rectangle path for the whole run.
    constexpr std::size_t kRectanglesPerDraw = 4092 / kVertices;
    for (std::size_t done = 0; done < count; done += kRectanglesPerDraw) {
      const std::size_t part = std::min(kRectanglesPerDraw, count - done);
      glDrawArrays(GL_TRIANGLES, static_cast<GLint>((start + done) * kVertices), static_cast<GLsizei>(part * kVertices));
      ++rectangle_draws;
    }
    return {};
  }

  bool noting_first_frame() const { return started_context && !first_frame_drawn; }
  // A first-frame state about to be drawn with (whether the planes cut is no part of it): noted
  // while the first frame is drawn, and drawn once its filler is done, if one compiles it: the
  // driver then loads it from its cache in a fraction of the time compiling it here would take.
  void first_frame_state(std::size_t step) {
    if (noting_first_frame()) {
      for (const WarmState& state : first_frame_warm_states()) {
        if (state.step != step) continue;
        const bool noted = std::any_of(first_frame_drew.begin(), first_frame_drew.end(),
                                       [&](const WarmState& drew) { return drew.step == state.step; });
        if (!noted) first_frame_drew.push_back(state);
        break;
      }
    }
    if (!filling.empty()) wait_for_step(step);
  }
  void wait_for_step(std::size_t step) {
    for (auto it = filling.begin(); it != filling.end(); ++it) {
      if (it->first.step == step) {
        it->second.wait();
        filling.erase(it);
        return;
      }
    }
  }

  void use_planes(bool on) {
    planes_on = on;
  }
  void use_scissor(const ClipRun* run) {
    if (run == nullptr && !damage) {
      if (scissor_on) glDisable(GL_SCISSOR_TEST);
      scissor_on = false;
      return;
    }
    set_scissor(run != nullptr ? *run : *damage);
  }
  // Scissors to `r` within the pass's damage.
  void set_scissor(ClipRun r) {
    if (damage) {
      const int right = std::min(r.x + r.width, damage->x + damage->width);
      const int top = std::min(r.y + r.height, damage->y + damage->height);
      r.x = std::max(r.x, damage->x);
      r.y = std::max(r.y, damage->y);
      r.width = std::max(0, right - r.x);
      r.height = std::max(0, top - r.y);
    }
    if (!scissor_on) glEnable(GL_SCISSOR_TEST);
    scissor_on = true;
    glScissor(r.x, r.y, r.width, r.height);
  }
  // Whether an item the pass would draw touches its damage.
  bool in_damage(const ClipItem& item) const {
    return !is_empty(intersect(intersect(item.extent, item.mask), damage_rect));
  }

  // Draws primitives [start, start + count) of `all` split into runs by how they are clipped.
  template <typename T>
  tl::expected<void, Error> draw_clipped(PipelineState& pipeline, std::span<const T> all, std::size_t start,
                                         std::size_t count, GLuint texture, ProgramVariant variant = ProgramVariant::Full,
                                         bool nearest = false) {
    clip_items.clear();
    for (const T& primitive : all.subspan(start, count)) {
      clip_items.push_back({clip_extent(primitive), clip_rect(primitive.content_mask.bounds)});
    }
    // A pass over damage draws the stretches of rectangles that reach into it.
    for (std::size_t from = 0; from < count;) {
      std::size_t to = count;
      if (damage) {
        while (from < count && !in_damage(clip_items[from])) ++from;
        to = from;
        while (to < count && in_damage(clip_items[to])) ++to;
        if (from == to) break;
      }
      clip_runs(std::span<const ClipItem>(clip_items).subspan(from, to - from), target.width, target.height, clip_run_list);
      for (const ClipRun& run : clip_run_list) {
        use_planes(run.mode == ClipMode::ClipPlanes);
        use_scissor(run.mode == ClipMode::Scissored ? &run : nullptr);
        if (auto ok = draw_rectangles(pipeline, start + from + run.begin, run.end - run.begin, texture, variant, nearest); !ok) {
          return ok;
        }
      }
      from = to;
    }
    return {};
  }

  // The sprites of `all` each of the `passes` draws, in order.
  template <class T>
  static void gather_by_pass(const std::vector<T>& all, std::span<const PixelRect> passes, PassSprites<T>& out) {
    std::vector<ClipRect>& reach = out.reach;
    out.upload.clear();
    out.index.resize(passes.size());
    out.first.clear();
    reach.clear();
    for (const T& sprite : all) reach.push_back(intersect(clip_extent(sprite), clip_rect(sprite.content_mask.bounds)));
    for (std::size_t pass = 0; pass < passes.size(); ++pass) {
      const PixelRect& d = passes[pass];
      const ClipRect within{static_cast<float>(d.left), static_cast<float>(d.top), static_cast<float>(d.right),
                            static_cast<float>(d.bottom)};
      out.first.push_back(out.upload.size());
      out.index[pass].clear();
      for (std::size_t i = 0; i < all.size(); ++i) {
        if (is_empty(intersect(reach[i], within))) continue;
        out.index[pass].push_back(static_cast<std::uint32_t>(i));
        out.upload.push_back(all[i]);
      }
    }
  }

  // Every rectangle kind's instances go up once per frame; batches draw slices of them. A frame
  // drawn only over the damage `passes` uploads the sprites by pass (see PassSprites).
  tl::expected<void, Error> upload_instances(const Scene& scene, std::span<const PixelRect> passes = {}) {
    auto upload = [](PipelineState& pipeline, const auto& list) -> tl::expected<void, Error> {
      if (list.empty()) return {};
      return update_instance_buffer(pipeline, list.data(), list.size());
    };
    shadow_pieces.clear();
    shadow_first.clear();
    for (const Shadow& shadow : scene.shadows()) {
      shadow_first.push_back(shadow_pieces.size());
      if (!(shadow.blur_radius * 0.5f < 0.05f)) {
        if (auto cover = largest_cover_after(scene.quads(), shadow.order, clip_extent(shadow))) {
          shadow_around(shadow, *cover, shadow_pieces);
          continue;
        }
      }
      shadow_pieces.push_back(shadow);
    }
    shadow_first.push_back(shadow_pieces.size());
    shadow_texels.resize(shadow_pieces.size());
    for (std::size_t i = 0; i < shadow_pieces.size(); ++i) shadow_texels[i].shadow = shadow_pieces[i];
    if (auto ok = upload(pipelines.shadow, shadow_texels); !ok) return ok;
    if (auto ok = upload(pipelines.quad, scene.quads()); !ok) return ok;
    if (auto ok = upload(pipelines.underline, scene.underlines()); !ok) return ok;
    sprites_by_pass = !passes.empty();
    if (sprites_by_pass) {
      gather_by_pass(scene.monochrome_sprites(), passes, pass_monochrome);
      gather_by_pass(scene.polychrome_sprites(), passes, pass_polychrome);
      if (auto ok = upload(pipelines.monochrome_sprite, pass_monochrome.upload); !ok) return ok;
      return upload(pipelines.polychrome_sprite, pass_polychrome.upload);
    }
    if (auto ok = upload(pipelines.monochrome_sprite, scene.monochrome_sprites()); !ok) return ok;
    return upload(pipelines.polychrome_sprite, scene.polychrome_sprites());
  }

  // Draws the sprites of a batch: in a pass over damage those the pass uploaded, else its slice.
  template <class T>
  tl::expected<void, Error> draw_sprites(PipelineState& pipeline, const PrimitiveBatch& batch, const std::vector<T>& all,
                                         const PassSprites<T>& by_pass) {
    if (auto ok = draw_sprites_texture_check(batch.texture_id); !ok) return ok;
    // Sampled as the whole batch would be, so that the damage shows what a whole frame does.
    bool nearest = false;
    if (batches_scene == batch.scene && batch_index < batch_nearest.size()) {
      std::int8_t& known = batch_nearest[batch_index];
      if (known < 0) known = all_on_texel_centres(batch.primitives<T>()) ? 1 : 0;
      nearest = known == 1;
    } else {
      nearest = all_on_texel_centres(batch.primitives<T>());
    }
    if (!damage || !sprites_by_pass) {
      return draw_clipped(pipeline, std::span<const T>(all), batch.start, batch.count, texture_of(batch.texture_id),
                          ProgramVariant::Full, nearest);
    }
    const std::vector<std::uint32_t>& index = by_pass.index[damage_pass];
    const auto lo = std::lower_bound(index.begin(), index.end(), static_cast<std::uint32_t>(batch.start));
    const auto hi = std::lower_bound(lo, index.end(), static_cast<std::uint32_t>(batch.start + batch.count));
    if (lo == hi) return {};
    const std::size_t first = by_pass.first[damage_pass] + static_cast<std::size_t>(lo - index.begin());
    return draw_clipped(pipeline, std::span<const T>(by_pass.upload), first, static_cast<std::size_t>(hi - lo),
                        texture_of(batch.texture_id), ProgramVariant::Full, nearest);
  }

  // The frame's texture of the atlas; 0 for one that is gone.
  GLuint texture_of(AtlasTextureId id) const {
    const std::size_t kind = static_cast<std::size_t>(id.kind);
    return kind < frame_textures.size() && id.index < frame_textures[kind].size() ? frame_textures[kind][id.index] : 0;
  }

  tl::expected<void, Error> draw_sprites_texture_check(AtlasTextureId id) const {
    if (texture_of(id) == 0) {
      return tl::unexpected(Error(xstd::str("the scene names atlas texture ", id.index,
                                            id.kind == AtlasTextureKind::Monochrome ? " (monochrome)" : " (polychrome)",
                                            ", which no longer exists")));
    }
    return {};
  }

  // Paths of one batch are rasterised together with 4 samples, resolved, then composited onto the
  // frame once; the vertex upload's failure is answered bare.
  tl::expected<void, Error> draw_paths(std::span<const Path> paths, bool* bare_error) {
    if (path_msaa_buffer == 0) {
      if (auto ok = create_path_targets(); !ok) return tl::unexpected(std::move(ok).error().context("Creating render targets"));
    }
    use_planes(true);
    use_scissor(nullptr);
    glBindFramebuffer(GL_FRAMEBUFFER, path_msaa_buffer);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    path_vertices.clear();
    for (const Path& path : paths) {
      ScaledBounds clipped = bounds_intersect(path.bounds, path.content_mask.bounds);
      for (const PathVertex& vertex : path.vertices) {
        path_vertices.push_back({vertex.xy_position, vertex.st_position, path.color, clipped});
      }
    }
    if (auto ok = update_instance_buffer(pipelines.path_rasterization, path_vertices.data(), path_vertices.size()); !ok) {
      *bare_error = true;
      return ok;
    }
    if (auto bound = bind_pipeline(pipelines.path_rasterization, pipelines, 0); !bound) return bound;
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(path_vertices.size()));

    glBindFramebuffer(GL_READ_FRAMEBUFFER, path_msaa_buffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, path_resolve_buffer);
    glBlitFramebuffer(0, 0, target.width, target.height, 0, 0, target.width, target.height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    bind_frame_target();

    path_sprites.clear();
    if (paths.front().order == paths.back().order) {
      for (const Path& path : paths) path_sprites.push_back({bounds_intersect(path.bounds, path.content_mask.bounds)});
    } else {
      ScaledBounds all = bounds_intersect(paths.front().bounds, paths.front().content_mask.bounds);
      for (const Path& path : paths.subspan(1)) all = geometry::bounds_union(all, bounds_intersect(path.bounds, path.content_mask.bounds));
      path_sprites.push_back({all});
    }
    if (auto ok = update_instance_buffer(pipelines.path_sprite, path_sprites.data(), path_sprites.size()); !ok) return ok;
    return draw_rectangles(pipelines.path_sprite, 0, path_sprites.size(), path_resolve_texture);
  }

  tl::expected<void, Error> draw_batch(const PrimitiveBatch& batch, bool* bare_error) {
    switch (batch.kind) {
      case PrimitiveKind::Shadow: {
        // The software driver runs the blur's loop for every pixel of a batch that has one blurred
        // shadow only; a batch of sharp ones (row rules, rings) takes the program without it.
        ProgramVariant variant = ProgramVariant::Simple;
        for (const Shadow& s : batch.primitives<Shadow>()) {
          if (!(s.blur_radius * 0.5f < 0.05f)) {
            variant = ProgramVariant::Full;
            break;
          }
        }
        const std::size_t first = shadow_first[batch.start];
        return draw_clipped(pipelines.shadow, std::span<const Shadow>(shadow_pieces), first,
                            shadow_first[batch.start + batch.count] - first, 0, variant);
      }
      case PrimitiveKind::Quad: {
        std::span<const Quad> quads = batch.primitives<Quad>();
        const std::span<const Quad> all_quads(batch.scene->quads());
        ProgramVariant variant = ProgramVariant::Fill;
        for (const Quad& q : quads) {
          if (q.fill.fill_type != FillType::Solid || q.border_style != BorderStyle::Solid) {
            variant = ProgramVariant::Full;
            break;
          }
          const ScaledEdges& w = q.border_widths;
          if (w.top.value > 0 || w.right.value > 0 || w.bottom.value > 0 || w.left.value > 0) variant = ProgramVariant::Simple;
        }
        // Large opaque rectangles become scissored clears, which the software driver fills at
        // memory speed instead of shading every pixel; the rest of the run is drawn around them in order.
        std::size_t from = quads_skipped;
        for (std::size_t i = quads_skipped; i < quads.size(); ++i) {
          const std::optional<ClearRect>& clear = quad_clears[batch.start + i];
          if (!clear) continue;
          if (i > from) {
            if (auto ok = draw_clipped(pipelines.quad, all_quads, batch.start + from, i - from, 0, variant); !ok) return ok;
          }
          if (!damage || in_damage(ClipItem{clip_extent(quads[i]), clip_rect(quads[i].content_mask.bounds)})) {
            set_scissor(ClipRun{0, 0, ClipMode::Scissored, clear->x, clear->y, clear->width, clear->height});
            glClearColor(clear->rgb[0], clear->rgb[1], clear->rgb[2], 1.0f);
            // A clear of all of the target needs no program.
            const bool whole = clear->x <= 0 && clear->y <= 0 && clear->x + clear->width >= target.width &&
                               clear->y + clear->height >= target.height;
            if (!whole) first_frame_state(kScissoredClear);
            glClear(GL_COLOR_BUFFER_BIT);
          }
          from = i + 1;
        }
        if (from == quads.size()) return {};
        return draw_clipped(pipelines.quad, all_quads, batch.start + from, quads.size() - from, 0, variant);
      }
      case PrimitiveKind::Underline:
        return draw_clipped(pipelines.underline, std::span<const Underline>(batch.scene->underlines()), batch.start,
                            batch.count, 0);
      case PrimitiveKind::Path: {
        std::span<const Path> paths = batch.primitives<Path>();
        if (damage && std::none_of(paths.begin(), paths.end(), [&](const Path& p) {
              return in_damage(ClipItem{clip_rect(p.bounds), clip_rect(p.content_mask.bounds)});
            })) {
          return {};
        }
        return draw_paths(paths, bare_error);
      }
      case PrimitiveKind::MonochromeSprite:
        return draw_sprites(pipelines.monochrome_sprite, batch, batch.scene->monochrome_sprites(), pass_monochrome);
      case PrimitiveKind::PolychromeSprite:
        return draw_sprites(pipelines.polychrome_sprite, batch, batch.scene->polychrome_sprites(), pass_polychrome);
      case PrimitiveKind::Reserved: return {};
    }
    return {};
  }

  // Draws the scene whole on a target that holds only part of it (after moves the server made),
  // with the clears this frame's draw gathered for it.
  tl::expected<void, Error> make_target_whole(const Scene& scene) {
    if (!target_partial) return {};
    bind_frame_target();
    use_scissor(nullptr);
    if (auto ok = upload_instances(scene); !ok) return tl::unexpected(std::move(ok).error().context(scene_counts(scene)));
    if (!clears_cover(frame_clears, target.width, target.height)) {
      glClearColor(0, 0, 0, 0);
      glClear(GL_COLOR_BUFFER_BIT);
    }
    damage.reset();
    if (auto ok = draw_batches(scene); !ok) return ok;
    target_partial = false;
    return {};
  }

  tl::expected<RgbaImage, Error> read_pixels() {
    if (auto ok = context->make_current(); !ok) return tl::unexpected(ok.error());
    RgbaImage image;
    image.width = target.width;
    image.height = target.height;
    image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, frame_buffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels.data());
    if (std::string error = gl::take_error_text(); !error.empty()) return tl::unexpected(Error(error));
    // GL's rows run bottom to top.
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    std::vector<std::uint8_t> swap(row);
    for (std::int32_t y = 0; y < image.height / 2; ++y) {
      std::uint8_t* top = image.pixels.data() + static_cast<std::size_t>(y) * row;
      std::uint8_t* bottom = image.pixels.data() + static_cast<std::size_t>(image.height - 1 - y) * row;
      std::memcpy(swap.data(), top, row);
      std::memcpy(top, bottom, row);
      std::memcpy(bottom, swap.data(), row);
    }
    return image;
  }

  // What a frame keeps of its scene to compare the next with; none when it is past comparing or
  // frames are not kept. Made in `memory` (a record before last: a scene's record is over a
  // hundred kilobytes, and fresh memory costs page faults every frame). `kept`: the record holds
  // the scene and reads it there instead of copying it (one of `pending`, which nothing changes
  // while it is held).
  static std::optional<FrameRecord> record_of(const Scene& scene, DeviceSize size, bool reuse, std::optional<FrameRecord> memory,
                                              std::shared_ptr<const Scene> kept = nullptr) {
    // Comparing costs about a third of a microsecond a primitive: a scene past this many is drawn
    // whole rather than compared.
    constexpr std::size_t kMaxComparedPrimitives = 20000;
    std::size_t primitives = 0;
    for (std::size_t kind = 0; kind < kPrimitiveKindCount; ++kind) primitives += scene.primitive_count(static_cast<PrimitiveKind>(kind));
    if (!reuse || primitives > kMaxComparedPrimitives) return std::nullopt;
    const std::int32_t width = std::max(size.width, 1), height = std::max(size.height, 1);
    if (!memory) memory.emplace();
    if (kept) memory->record_kept(std::move(kept), width, height);
    else memory->record(scene, width, height);
    return memory;
  }

  // A frame drawn here, recorded here; then the started driver's second context once a frame
  // was drawn at a size.
  tl::expected<void, Error> draw_frame(const Scene& scene) {
    std::optional<FrameRecord> record = record_of(scene, target, reuse_frames, std::exchange(spare_record, std::nullopt));
    return draw_frame(scene, std::move(record), atlas->generation());
  }
  tl::expected<void, Error> draw_frame(const Scene& scene, std::optional<FrameRecord> record, std::uint64_t generation,
                                       const std::optional<RegionMove>& scene_move = std::nullopt) {
    auto drawn = draw(scene, std::move(record), generation, scene_move);
    if (drawn && noting_first_frame() && requested.width > 0 && requested.height > 0) note_first_frame();
    if (drawn && !offscreen && !scissored_warm_started && requested.width > 0 && requested.height > 0) {
      scissored_warm_started = true;
      warm_scissored_state(0);
    }
    if (builder_context && requested.width > 0 && requested.height > 0) drop_builder_context();
    return drawn;
  }

  // What the first frame drew with, in its order, for the next start (written only when it changed).
  void note_first_frame() {
    first_frame_drawn = true;
    const std::optional<std::filesystem::path> note = shader_cache_note("first-frame-drawn");
    if (!note) return;
    std::string text = current_driver_text() + '\n';
    for (const WarmState& state : first_frame_drew) text += warm_state_line(state);
    first_frame_drew = {};
    if (read_note(*note) != text) std::ofstream(*note, std::ios::binary | std::ios::trunc) << text;
  }

  // A window on a started driver whose states are in the driver's cache (no fillers) loads the
  // states that the last start's first frame drew with, one task each, while the caller builds its
  // first frame (a hundredth of a second each, which that frame would wait for); the first frame
  // handed over ends it. A window that drew none (one box is a clear) loads none.
  void warm_noted_states() {
    if (!started_context || !filling.empty()) return;
    const std::optional<std::filesystem::path> note = shader_cache_note("first-frame-drawn");
    if (!note) return;
    const std::string text = read_note(*note);
    const std::string driver = current_driver_text() + '\n';
    if (text.compare(0, driver.size(), driver) != 0) return;
    auto states = std::make_shared<std::vector<WarmState>>();
    for (const WarmState& state : first_frame_warm_states()) {
      if (text.find(warm_state_line(state), driver.size()) != std::string::npos) states->push_back(state);
    }
    // In the order the frame drew them.
    std::sort(states->begin(), states->end(), [&](const WarmState& a, const WarmState& b) {
      return text.find(warm_state_line(a), driver.size()) < text.find(warm_state_line(b), driver.size());
    });
    // Text drawn: its atlas texture made now, so that painting the frame's glyphs waits for none of this.
    if (std::any_of(states->begin(), states->end(), [&](const WarmState& state) {
          return warm_step_draws_with(pipelines, state.step, pipelines.monochrome_sprite);
        })) {
      atlas->make_texture_ahead(AtlasTextureKind::Monochrome);
    }
    post_warm_state(std::move(states), 0);
  }
  // A first start's window: while the fillers compile, the state of each filler done is drawn on this
  // context (the driver loads it from its cache) when the thread is idle, in the order they end,
  // so that a first frame that waits for the slowest does not then load the others one after
  // another; a frame coming meanwhile goes first and waits for what it draws with, as before.
  void load_filled_states() {
    if (filling.empty()) return;
    gl.post_when_idle([this] {
      if (closing || lost || filling.empty() || !make_current()) return;
      for (auto it = filling.begin(); it != filling.end();) {
        if (it->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
          ++it;
          continue;
        }
        const WarmState state = it->first;
        it = filling.erase(it);
        warm_states(nullptr, state);
        filled_states_loaded.fetch_add(1, std::memory_order_relaxed);
        break;  // one at a time: a frame handed over meanwhile goes first
      }
      load_filled_states();
    }, std::chrono::milliseconds(1));
  }

  // A first start's frame, before it sets anything up: the fillers' states it draws with are
  // loaded in the order their fillers end, each while the slower ones still compile, instead of
  // one after another once the frame reaches the slowest (the frame drew shadows first). What it
  // draws with is told from its primitives as the batches choose their programs, erring towards
  // more; a state it draws nothing with (a window of one box is a clear) is not waited for.
  void load_filled_states_for(const Scene& scene) {
    bool blurred = false, bordered = false, part_cleared = false, sampled = false, on_texels = false;
    for (const Shadow& shadow : scene.shadows()) blurred = blurred || !(shadow.blur_radius * 0.5f < 0.05f);
    for (const Quad& quad : scene.quads()) {
      const ScaledEdges& w = quad.border_widths;
      bordered = bordered || w.top.value > 0 || w.right.value > 0 || w.bottom.value > 0 || w.left.value > 0;
      if (const std::optional<ClearRect> clear = clear_rect_of(quad, target.width, target.height)) {
        part_cleared = part_cleared || clear->x > 0 || clear->y > 0 || clear->x + clear->width < target.width ||
                       clear->y + clear->height < target.height;
      }
    }
    for (const MonochromeSprite& sprite : scene.monochrome_sprites()) {
      (on_texel_centres(sprite) ? on_texels : sampled) = true;
    }
    auto needed = [&](const WarmState& state) {
      if (state.step == kScissoredClear) return part_cleared;
      if (warm_step_draws_with(pipelines, state.step, pipelines.shadow)) return blurred;
      if (warm_step_draws_with(pipelines, state.step, pipelines.quad)) return bordered;
      if (warm_step_draws_with(pipelines, state.step, pipelines.underline)) return !scene.underlines().empty();
      if (warm_step_draws_with(pipelines, state.step, pipelines.monochrome_sprite)) {
        return warm_step_of(pipelines, pipelines.monochrome_sprite, ProgramVariant::Full, true) == state.step ? on_texels
                                                                                                               : sampled;
      }
      return true;
    };
    for (;;) {
      std::shared_future<void> pending;
      for (auto it = filling.begin(); it != filling.end();) {
        if (!needed(it->first)) {
          ++it;
        } else if (it->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
          if (!pending.valid()) pending = it->second;
          ++it;
        } else {
          const WarmState state = it->first;
          it = filling.erase(it);
          warm_states(nullptr, state);
          filled_states_loaded.fetch_add(1, std::memory_order_relaxed);
        }
      }
      if (!pending.valid()) return;
      pending.wait_for(std::chrono::milliseconds(1));
    }
  }

  void post_warm_state(std::shared_ptr<std::vector<WarmState>> states, std::size_t next) {
    if (next >= states->size()) return;
    gl.post([this, states = std::move(states), next]() mutable {
      {
        LoadingAheadHold& hold = loading_ahead_hold();
        std::unique_lock lock(hold.mutex);
        // Bounded, so that a set-up that waits for the loading fails its test instead of hanging.
        hold.released.wait_for(lock, std::chrono::seconds(10), [&] { return !hold.held; });
      }
      if (first_frame_handed || !make_current()) return;
      warm_states(&first_frame_handed, (*states)[next]);
      states_loaded_ahead.fetch_add(1, std::memory_order_relaxed);
      post_warm_state(std::move(states), next + 1);
    });
  }

  // A software driver builds the code of a state the first time a context draws with it, scissored
  // or not, and not from what another context drew: the first damage drawn inside the scissor would
  // wait tens of milliseconds a state. Once the window's first frame and any animation after it are
  // done, each such state is drawn into a tiny target of the window's own context, one task each
  // when the thread is idle, so that a frame coming meanwhile waits for one state at most.
  void warm_scissored_state(std::size_t next) {
    constexpr std::chrono::milliseconds kQuiet{100};  // longer than a frame of an animation
    const std::span<const WarmState> states = scissored_warm_states();
    if (next >= states.size()) return;
    gl.post_when_idle([this, next, states] {
      if (closing || lost || !make_current()) return;
      warm_states(nullptr, states[next]);
      ++scissored_states_warmed;
      warm_scissored_state(next + 1);
    }, kQuiet);
  }

  // `record` is the scene's (none: the frame is drawn whole), `generation` the atlas's when it was painted.
  // `scene_move`: the move the scene tells of since the frame before, when it tells of one.
  tl::expected<void, Error> draw(const Scene& scene, std::optional<FrameRecord> record, std::uint64_t generation,
                                 const std::optional<RegionMove>& scene_move) {
    if (requested.width <= 0 || requested.height <= 0) return {};
    if (lost) return tl::unexpected(Error("the OpenGL context was lost and is not recreated yet"));
    if (auto ok = context->make_current(); !ok) return ok;
    if (check_reset()) return tl::unexpected(Error("the OpenGL context was reset; the frame is dropped"));
    rectangle_draws = 0;
    // The scene held last may be this frame's memory with other contents.
    batches_scene = nullptr;
    if (!filling.empty()) load_filled_states_for(scene);

    const TextRenderingParams& text = rendering_parameters();
    GlobalParams globals{};
    std::memcpy(globals.gamma_ratios, text.gamma_ratios.data(), sizeof globals.gamma_ratios);
    globals.viewport_size[0] = static_cast<float>(target.width);
    globals.viewport_size[1] = static_cast<float>(target.height);
    globals.grayscale_enhanced_contrast = text.grayscale_enhanced_contrast;
    if (!globals_held || std::memcmp(&*globals_held, &globals, sizeof globals) != 0) {
      glBindBuffer(GL_UNIFORM_BUFFER, pipelines.global_params);
      glBufferData(GL_UNIFORM_BUFFER, sizeof globals, &globals, GL_DYNAMIC_DRAW);
      globals_held = globals;
    }

    bind_frame_target();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    enable_clip_planes();
    use_planes(true);
    scissor_on = false;
    // Opaque boxes cleared over the whole target leave nothing of a clear of the frame's own.
    frame_clears.clear();
    quad_clears.clear();
    for (const Quad& quad : scene.quads()) {
      quad_clears.push_back(clear_rect_of(quad, target.width, target.height));
      if (quad_clears.back()) frame_clears.push_back(*quad_clears.back());
    }
    const bool covered = clears_cover(frame_clears, target.width, target.height);

    FramePlan plan;
    if (record && last_frame && generation == last_atlas_generation &&
        std::memcmp(&globals, &last_globals, sizeof globals) == 0) {
      plan = plan_frame(*last_frame, *record, scene_move);
    }
    // Until this frame is whole, the target shows nothing the next one could keep.
    spare_record = std::move(last_frame);
    last_frame.reset();
    if (spare_record) spare_record->let_go();
    // The server holds the last frame and moves the region itself.
    const bool keeps_window = image_present != nullptr && !plan.full && plan.move.has_value();
    if (!plan.full && plan.move && !keeps_window && !copy_moved(*plan.move)) plan = FramePlan{};
    if (plan.full) {
      other_differs.reset();
    } else if (keeps_window) {
      other_differs.reset();
    } else if (plan.move) {
      // The targets changed places: the other now shows the last frame, which this one changes
      // in the region and where it draws.
      other_differs = plan.damage;
      other_differs->push_back(plan.move->region);
    } else if (other_differs) {
      other_differs->insert(other_differs->end(), plan.damage.begin(), plan.damage.end());
      if (other_differs->size() > 2 * kMaxDamageRects) other_differs = merge_damage(std::move(*other_differs));
    }

    const bool draws = plan.full || plan.move || !plan.damage.empty();
    const std::span<const PixelRect> passes = plan.full ? std::span<const PixelRect>() : std::span<const PixelRect>(plan.damage);
    if (draws) {
      if (auto ok = upload_instances(scene, passes); !ok) return tl::unexpected(std::move(ok).error().context(scene_counts(scene)));
    }
    if (plan.full) {
      if (!covered) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
      }
      if (auto ok = draw_batches(scene); !ok) return ok;
    }
    if (!plan.damage.empty()) measure_batches(scene);
    // A plan drawn whole has no damage.
    for (damage_pass = 0; damage_pass < plan.damage.size(); ++damage_pass) {
      const PixelRect& d = plan.damage[damage_pass];
      damage = ClipRun{0, 0, ClipMode::Scissored, d.left, target.height - d.bottom, d.right - d.left, d.bottom - d.top};
      damage_rect = ClipRect{static_cast<float>(d.left), static_cast<float>(d.top), static_cast<float>(d.right),
                             static_cast<float>(d.bottom)};
      pass_start = last_clear_over(scene, d);
      if (!covered && !pass_start) {
        use_scissor(nullptr);
        glClearColor(0, 0, 0, 0);
        first_frame_state(kScissoredClear);
        glClear(GL_COLOR_BUFFER_BIT);
      }
      auto ok = draw_batches(scene);
      damage.reset();
      pass_start.reset();
      if (!ok) return ok;
    }
    target_partial = !plan.full && (target_partial || keeps_window);
    // A reset during the frame means what was drawn cannot be trusted: present nothing.
    if (check_reset()) return tl::unexpected(Error("the OpenGL context was reset; the frame is dropped"));
    if (offscreen) {
      // As a window's present does: the frame is rasterised now, not left in the driver's bins
      // for the next frame's opaque boxes to throw away unseen. A frame that drew nothing wakes
      // no rasteriser.
      if (draws) glFlush();
    } else {
      std::vector<PixelRect> changed;
      if (plan.full) {
        changed.push_back({0, 0, target.width, target.height});
      } else {
        changed = plan.damage;
        if (plan.move) changed.push_back(plan.move->region);
      }
      if (auto ok = present(scene, std::move(changed), plan.full ? std::nullopt : plan.move, plan.damage); !ok) return ok;
    }
    last_frame = std::move(record);
    last_atlas_generation = generation;
    last_globals = globals;
    return {};
  }

  // Shows the frame on the window: copies onto the back buffer what it lacks of the frame (what
  // this frame changed, and what the frames presented since the one it holds changed; everything
  // when the driver does not say what it holds) and presents it, telling the driver what changed.
  // A frame that changed nothing is not presented, unless the window lost what it showed.
  // `move` and `drawn` say how the changes came: a region moved, and rectangles drawn after it.
  tl::expected<void, Error> present(const Scene& scene, std::vector<PixelRect> changed, const std::optional<RegionMove>& move,
                                    const std::vector<PixelRect>& drawn) {
    constexpr std::size_t kPresentHistory = 4;
    const PixelRect all{0, 0, target.width, target.height};
    for (PixelRect& r : changed) r = intersect(r, all);
    std::erase_if(changed, [](const PixelRect& r) { return r.empty(); });
    const bool lost = window_lost.exchange(false);
    if (changed.empty() && !lost) return {};
    if (image_present) {
      if (lost) {
        if (auto ok = make_target_whole(scene); !ok) return ok;
        return put_changes({all}, std::nullopt);
      }
      // The window shows the last frame: a moved region moves there too, and only what was drawn
      // after the move is written.
      if (move) return put_changes(drawn, move);
      return put_changes(std::move(changed), std::nullopt);
    }
    const int age = context->back_buffer_age();
    std::vector<PixelRect> copy;
    if (age <= 0 || static_cast<std::size_t>(age) - 1 > presented_changes.size()) {
      copy.push_back(all);
    } else {
      copy = changed;
      for (std::size_t i = 0; i + 1 < static_cast<std::size_t>(age); ++i) {
        const std::vector<PixelRect>& earlier = presented_changes[presented_changes.size() - 1 - i];
        copy.insert(copy.end(), earlier.begin(), earlier.end());
      }
      if (copy.size() > kMaxDamageRects) copy = merge_damage(std::move(copy));
    }
    auto surface_rects = [&](const std::vector<PixelRect>& rects) {
      std::vector<SurfaceRect> out;
      for (const PixelRect& r : rects) out.push_back({r.left, target.height - r.bottom, r.right - r.left, r.bottom - r.top});
      return out;
    };
    context->set_damage_region(surface_rects(copy));
    use_scissor(nullptr);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_buffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    for (const PixelRect& r : copy) copy_rows(r, 0);
    bind_frame_target();
    if (std::string error = gl::take_error_text(); !error.empty()) {
      presented_changes.clear();
      return tl::unexpected(Error(xstd::str("Showing the frame failed: ", error)));
    }
    // A window that lost its pixels takes them all.
    if (lost) changed = {all};
    if (auto ok = context->swap_buffers(surface_rects(changed)); !ok) {
      presented_changes.clear();
      return tl::unexpected(std::move(ok).error().context("Presenting the window surface failed"));
    }
    presented_changes.push_back(std::move(changed));
    if (presented_changes.size() > kPresentHistory) presented_changes.pop_front();
    return {};
  }

  // Writes the rectangles of the frame to the window, after moving the region there: the server
  // keeps what the window showed.
  tl::expected<void, Error> put_changes(std::vector<PixelRect> rects, const std::optional<RegionMove>& move) {
    if (move) {
      const PixelRect& r = move->region;
      const PixelRect kept = intersect(r, PixelRect{r.left, r.top + move->dy, r.right, r.bottom + move->dy});
      image_present->move(kept.left, kept.top, kept.right - kept.left, kept.bottom - kept.top, move->dy);
    }
    if (rects.size() > kMaxDamageRects) rects = merge_damage(std::move(rects));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_buffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    if (reads_top_down) glPixelStorei(kPackInvert, GL_TRUE);
    // Read straight into memory the server shares, when it does; each rectangle after the last.
    std::size_t words = 0;
    for (const PixelRect& r : rects) words += static_cast<std::size_t>(r.right - r.left) * static_cast<std::size_t>(r.bottom - r.top);
    const std::span<std::uint32_t> shared = image_present->shared_pixels(words);
    std::size_t offset = 0;
    for (const PixelRect& r : rects) {
      const int width = r.right - r.left, height = r.bottom - r.top;
      const std::size_t row = static_cast<std::size_t>(width), count = row * static_cast<std::size_t>(height);
      // Only grown: a resize back up to a size it had would zero what the read overwrites.
      if (shared.empty() && present_pixels.size() < count) present_pixels.resize(count);
      std::uint32_t* pixels = shared.empty() ? present_pixels.data() : shared.data() + offset;
      // The frame's bytes as the window keeps them: blue, green, red and alpha from the low byte.
      glReadPixels(r.left, target.height - r.bottom, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
      // GL's rows run bottom-up, unless the driver turned them.
      for (int y = 0; y < height / 2 && !reads_top_down; ++y) {
        std::swap_ranges(pixels + row * static_cast<std::size_t>(y), pixels + row * static_cast<std::size_t>(y + 1),
                         pixels + row * static_cast<std::size_t>(height - 1 - y));
      }
      if (shared.empty()) {
        image_present->put(r.left, r.top, width, height, std::span<const std::uint32_t>(pixels, count));
      } else {
        image_present->put_shared(r.left, r.top, width, height, offset);
        offset += count;
      }
    }
    image_present->flush();
    if (reads_top_down) glPixelStorei(kPackInvert, GL_FALSE);
    bind_frame_target();
    if (std::string error = gl::take_error_text(); !error.empty()) {
      return tl::unexpected(Error(xstd::str("Showing the frame failed: ", error)));
    }
    return {};
  }

  // The scene's batches, in order (walked once a frame).
  const std::vector<PrimitiveBatch>& batches_of(const Scene& scene) {
    if (batches_scene != &scene) {
      frame_batches.clear();
      BatchIterator batches = scene.batches();
      while (std::optional<PrimitiveBatch> batch = batches.next()) frame_batches.push_back(*batch);
      batch_nearest.assign(frame_batches.size(), -1);
      batches_scene = &scene;
    }
    return frame_batches;
  }

  // For each batch of the scene, in order, a rectangle over every pixel its primitives may draw
  // (what a pass over damage tests them against): such a pass skips the batches it misses.
  void measure_batches(const Scene& scene) {
    batch_reach.clear();
    for (const PrimitiveBatch& each : batches_of(scene)) {
      const PrimitiveBatch* batch = &each;
      ClipRect reach{0, 0, 0, 0};
      bool any = false;
      auto add_clipped = [&](const ClipRect& r) {
        if (is_empty(r)) return;
        reach = any ? ClipRect{std::min(reach.left, r.left), std::min(reach.top, r.top), std::max(reach.right, r.right),
                               std::max(reach.bottom, r.bottom)}
                    : r;
        any = true;
      };
      auto add = [&](const ClipRect& extent, const ScaledBounds& mask) { add_clipped(intersect(extent, clip_rect(mask))); };
      // The sprites' clipped rectangles, as the upload by pass worked them out this frame.
      auto add_gathered = [&](const auto& sprites, const std::vector<ClipRect>& gathered) {
        if (!sprites_by_pass || gathered.size() != sprites.size() || batch->start + batch->count > gathered.size()) return false;
        for (std::size_t k = batch->start; k < batch->start + batch->count; ++k) add_clipped(gathered[k]);
        return true;
      };
      visit_primitive_kind(batch->kind, [&](auto kind) {
        using T = typename decltype(kind)::type;
        if constexpr (std::is_same_v<T, Shadow>) {
          // Drawn as the pieces the upload cut it into.
          for (std::size_t k = shadow_first[batch->start]; k < shadow_first[batch->start + batch->count]; ++k) {
            add(clip_extent(shadow_pieces[k]), shadow_pieces[k].content_mask.bounds);
          }
        } else if constexpr (std::is_same_v<T, Path>) {
          for (const Path& p : batch->primitives<Path>()) add(clip_rect(p.bounds), p.content_mask.bounds);
        } else if constexpr (std::is_same_v<T, MonochromeSprite> || std::is_same_v<T, PolychromeSprite>) {
          bool gathered = false;
          if constexpr (std::is_same_v<T, MonochromeSprite>) gathered = add_gathered(scene.monochrome_sprites(), pass_monochrome.reach);
          else gathered = add_gathered(scene.polychrome_sprites(), pass_polychrome.reach);
          if (!gathered) {
            for (const T& p : batch->primitives<T>()) add(clip_extent(p), p.content_mask.bounds);
          }
        } else if constexpr (!std::is_same_v<T, ReservedPrimitive>) {
          for (const T& p : batch->primitives<T>()) add(clip_extent(p), p.content_mask.bounds);
        }
      });
      batch_reach.push_back(any ? std::optional<ClipRect>(reach) : std::nullopt);
    }
  }

  // The last quad of `scene` cleared over all of `d` (top-down pixels), when one is.
  std::optional<PassStart> last_clear_over(const Scene& scene, const PixelRect& d) {
    std::optional<PassStart> last;
    const std::vector<PrimitiveBatch>& batches = batches_of(scene);
    for (std::size_t index = 0; index < batches.size(); ++index) {
      const PrimitiveBatch* batch = &batches[index];
      if (batch->kind != PrimitiveKind::Quad) continue;
      for (std::size_t i = 0; i < batch->count; ++i) {
        const std::optional<ClearRect>& c = quad_clears[batch->start + i];
        if (c && c->x <= d.left && d.right <= c->x + c->width && c->y <= target.height - d.bottom &&
            target.height - d.top <= c->y + c->height) {
          last = PassStart{index, i};
        }
      }
    }
    return last;
  }

  tl::expected<void, Error> draw_batches(const Scene& scene) {
    const std::vector<PrimitiveBatch>& batches = batches_of(scene);
    for (std::size_t index = 0; index < batches.size(); ++index) {
      const PrimitiveBatch* batch = &batches[index];
      batch_index = index;
      if (batch->count == 0) continue;
      if (pass_start && index < pass_start->batch) continue;
      if (damage && index < batch_reach.size() && (!batch_reach[index] || is_empty(intersect(*batch_reach[index], damage_rect)))) {
        continue;
      }
      quads_skipped = pass_start && index == pass_start->batch ? pass_start->quad : 0;
      bool bare_error = false;
      if (auto ok = draw_batch(*batch, &bare_error); !ok) {
        if (bare_error) return ok;
        return tl::unexpected(std::move(ok).error().context(scene_counts(scene)));
      }
    }
    return {};
  }

  // Copies `to` (device rows) from the bound read framebuffer, `dy` rows above, onto the bound
  // draw framebuffer.
  void copy_rows(const PixelRect& to, int dy) {
    if (to.empty()) return;
    const int h = target.height;  // GL's rows run bottom-up
    glBlitFramebuffer(to.left, h - to.bottom + dy, to.right, h - to.top + dy, to.left, h - to.bottom, to.right, h - to.top,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }

  // Starts a frame that moves a region on the other target: the last frame copied onto it, the
  // region moved and the rest in place. False (the frame is drawn whole) when that target cannot
  // be had.
  bool copy_moved(const RegionMove& move) {
    if (other_buffer == 0) other_differs.reset();
    if (other_buffer == 0 && !create_frame_target(other_buffer, other_color)) {
      delete_color_target(other_buffer, other_color);
      (void)gl::take_error_text();
      bind_frame_target();
      return false;
    }
    std::swap(frame_buffer, other_buffer);
    std::swap(frame_color, other_color);
    // Unscaled copies between targets of one format: the software driver copies the memory.
    use_scissor(nullptr);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, other_buffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame_buffer);
    const PixelRect& r = move.region;
    const PixelRect kept = intersect(r, PixelRect{r.left, r.top + move.dy, r.right, r.bottom + move.dy});
    // Outside the region, what the target does not show yet; inside it, the part kept, moved (the
    // rows the move uncovers are drawn).
    const PixelRect all{0, 0, target.width, target.height};
    for (const PixelRect& d : other_differs ? std::span<const PixelRect>(*other_differs) : std::span<const PixelRect>(&all, 1)) {
      const PixelRect s = intersect(d, all);
      copy_rows({s.left, s.top, s.right, std::min(s.bottom, r.top)}, 0);
      copy_rows({s.left, std::max(s.top, r.bottom), s.right, s.bottom}, 0);
      const int top = std::max(s.top, r.top), bottom = std::min(s.bottom, r.bottom);
      copy_rows({s.left, top, std::min(s.right, r.left), bottom}, 0);
      copy_rows({std::max(s.left, r.right), top, s.right, bottom}, 0);
    }
    copy_rows(kept, move.dy);
    bind_frame_target();
    if (std::string error = gl::take_error_text(); !error.empty()) {
      // The target was not filled: the whole frame is drawn on it.
      XLOG_DEBUG(kTarget, xstd::str("Copying the last frame: ", error));
      return false;
    }
    return true;
  }
};

namespace {

std::mutex g_live_mutex;
std::vector<Renderer::Impl*>& live_renderers() {
  static std::vector<Renderer::Impl*> live;
  return live;
}

}  // namespace

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {
  std::lock_guard lock(g_live_mutex);
  live_renderers().push_back(impl_.get());
}

void finish_all_renderers() {
  std::lock_guard lock(g_live_mutex);
  for (Renderer::Impl* impl : live_renderers()) {
    impl->gl.run([impl] {
      if (impl->make_current()) glFinish();
    });
  }
}

Renderer::~Renderer() {
  {
    std::lock_guard lock(g_live_mutex);
    std::erase(live_renderers(), impl_.get());
  }
  Impl& impl = *impl_;
  impl.gl.run([&] {
    impl.closing = true;
    if (impl.builder_drop.joinable()) impl.builder_drop.join();
    if (impl.make_current()) impl.destroy_resources();
  });
  impl.atlas->handle_device_lost({});
  impl.drop_contexts();
}

namespace {

// Makes the context and what the renderer draws with, on its GL thread.
tl::expected<void, Error> build_on_gl_thread(Renderer::Impl& impl, DeviceSize size) {
  impl.requested = size;
  impl.target = {std::max(size.width, 1), std::max(size.height, 1)};
  if (auto ok = impl.make_context(); !ok) return ok;
  impl.atlas = std::make_shared<GlAtlas>(impl.atlas_runner(), impl.atlas_poster());
  if (auto ok = impl.create_resources(); !ok) {
    impl.destroy_resources();
    return ok;
  }
  const GLubyte* name = glGetString(GL_RENDERER);
  std::string renderer_name = name != nullptr ? reinterpret_cast<const char*>(name) : "unknown";
  XLOG_INFO(kTarget, xstd::str("Using GPU: ", renderer_name));
  keep_heap_for_software_rendering(renderer_name);
  impl.use_image_present(renderer_name);
  impl.warm_noted_states();
  impl.load_filled_states();
  return {};
}

tl::expected<std::unique_ptr<Renderer::Impl>, Error> build(std::unique_ptr<Renderer::Impl> impl, DeviceSize size) {
  tl::expected<void, Error> built;
  impl->asked = size;
  impl->gl.run([&] { built = build_on_gl_thread(*impl, size); });
  if (!built) {
    impl->drop_contexts();
    return tl::unexpected(std::move(built).error());
  }
  return impl;
}

}  // namespace

tl::expected<std::unique_ptr<Renderer>, Error> Renderer::create_for_window(Display* display, unsigned long window,
                                                                           DeviceSize size, bool transparent) {
  auto impl = std::make_unique<Impl>();
  impl->x_display = display;
  impl->x_window = window;
  impl->transparent = transparent;
  impl->offscreen = false;
  auto built = build(std::move(impl), size);
  if (!built) return tl::unexpected(std::move(built).error().context("Creating OpenGL renderer"));
  return std::unique_ptr<Renderer>(new Renderer(std::move(*built)));
}

void use_shader_cache_folder(const std::filesystem::path& folder) {
  if (std::getenv("MESA_SHADER_CACHE_DISABLE") != nullptr || std::getenv("MESA_GLSL_CACHE_DIR") != nullptr) return;
  // Mesa makes only the last folder of the path; without the rest it would keep no cache.
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  setenv("MESA_SHADER_CACHE_DIR", folder.c_str(), 0);
}

void Renderer::start_driver_for_x11(Display* display) {
  std::lock_guard lock(g_started_mutex);
  std::unique_ptr<StartedDriver>& started = started_driver();
  if (started) return;
  started = std::make_unique<StartedDriver>();
  started->display = display;
  unsigned long visual = XVisualIDFromVisual(DefaultVisual(display, DefaultScreen(display)));
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // LeakSanitizer's tracer has crashed on threads that ended just before it stopped the process;
  // the same work in line keeps what the tests see.
  start_driver(*started, visual);
#else
  started->thread = std::thread([raw = started.get(), visual] {
    pthread_setname_np(pthread_self(), "GlDriverStart");
    xstd::give_back_at_thread_end();  // what it freed, its end included, goes back then
    start_driver(*raw, visual);
  });
#endif
}

void Renderer::drop_started_driver(Display* display) {
  std::unique_ptr<StartedDriver> dropped;
  {
    std::lock_guard lock(g_started_mutex);
    std::unique_ptr<StartedDriver>& started = started_driver();
    if (!started || started->display != display) return;
    dropped = std::move(started);
  }
  dropped->enough = true;
  if (dropped->thread.joinable()) dropped->thread.join();
  // The programs go with their context.
}

tl::expected<std::unique_ptr<Renderer>, Error> Renderer::create_offscreen(DeviceSize size) {
  auto built = build(std::make_unique<Impl>(), size);
  if (!built) return tl::unexpected(std::move(built).error().context("Creating OpenGL renderer"));
  return std::unique_ptr<Renderer>(new Renderer(std::move(*built)));
}

tl::expected<void, Error> Renderer::resize(DeviceSize size) {
  Impl& impl = *impl_;
  if (size != impl.asked) impl.handed_shows = false;
  impl.asked = size;
  tl::expected<void, Error> resized;
  impl.gl.run([&] {
    if (size == impl.requested) return;
    impl.requested = size;
    DeviceSize target{std::max(size.width, 1), std::max(size.height, 1)};
    if (target == impl.target) return;
    impl.target = target;
    if (impl.lost) return;  // recovery builds the targets at the stored size
    if (auto ok = impl.context->make_current(); !ok) {
      resized = ok;
    } else if (auto made = impl.create_targets(); !made) {
      resized = tl::unexpected(std::move(made).error().context("Failed to resize render targets"));
    }
  });
  return resized;
}

DeviceSize Renderer::size() const { return impl_->asked; }

tl::expected<void, Error> Renderer::draw(const Scene& scene) {
  Impl& impl = *impl_;
  impl.first_frame_handed = true;
  impl.handed_shows = false;
  impl.handed_groups.clear();
  impl.gl.wait();
  impl.pending_result = {};
  impl.frame_textures = impl.atlas->texture_names();
  tl::expected<void, Error> drawn;
  impl.gl.run([&] { drawn = impl.draw_frame(scene); });
  return drawn;
}

void Renderer::fill_states_for_testing(std::vector<std::pair<std::size_t, std::shared_future<void>>> steps) {
  impl_->gl.run([&] {
    for (auto& [step, done] : steps) {
      for (const WarmState& state : first_frame_warm_states()) {
        if (state.step == step) impl_->filling.emplace_back(state, std::move(done));
      }
    }
  });
}

std::size_t Renderer::filled_states_loaded_for_testing() {
  return impl_->filled_states_loaded.load(std::memory_order_relaxed);
}

std::size_t Renderer::states_loaded_ahead_for_testing() {
  return impl_->states_loaded_ahead.load(std::memory_order_relaxed);
}

void Renderer::hold_loading_ahead_for_testing(bool held) {
  LoadingAheadHold& hold = loading_ahead_hold();
  {
    std::lock_guard lock(hold.mutex);
    hold.held = held;
  }
  hold.released.notify_all();
}

std::size_t Renderer::rectangle_draws_for_testing() {
  std::size_t draws = 0;
  impl_->gl.run([&] { draws = impl_->rectangle_draws; });
  return draws;
}

std::size_t Renderer::scissored_states_warmed_for_testing() {
  std::size_t warmed = 0;
  impl_->gl.run([&] { warmed = impl_->scissored_states_warmed; });
  return warmed;
}

namespace {

std::chrono::nanoseconds thread_cpu_time() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

}  // namespace

tl::expected<void, Error> Renderer::submit(const Scene& scene) {
  Impl& impl = *impl_;
  impl.first_frame_handed = true;
  const std::uint64_t generation = impl.atlas->generation();
  if (impl.handed_shows && impl.caller_reuse && !impl.window_lost && impl.asked == impl.handed_size &&
      generation == impl.handed_generation && impl.handed_scene && same_primitives(scene, *impl.handed_scene)) {
    impl.gl.wait();
    if (impl.pending_result) return {};
  }
  // Copied and recorded while the frame before is drawn (from another copy).
  auto free_copy = std::find_if(impl.pending.begin(), impl.pending.end(), [&](const std::shared_ptr<Scene>& s) {
    return s != impl.handed_scene && s.get() != impl.last_frame_scene;
  });
  if (free_copy == impl.pending.end()) free_copy = impl.pending.insert(impl.pending.end(), std::make_shared<Scene>());
  const std::shared_ptr<Scene> next_copy = *free_copy;
  Scene& next = *next_copy;
  // A scroll moves its rows' groups: the move is told to the GL thread, which then need not find
  // it among the primitives. The groups are held until the next hand-over.
  std::optional<RegionMove> scene_move;
  if (impl.handed_shows && impl.asked == impl.handed_size) {
    scene_move = moved_groups(impl.handed_groups, scene.groups(), impl.asked.width, impl.asked.height);
  }
  impl.handed_groups.assign(scene.groups().begin(), scene.groups().end());
  next.assign_drawn(scene);
  std::optional<FrameRecord> record =
      Impl::record_of(next, impl.asked, impl.caller_reuse, std::exchange(impl.caller_spare, std::nullopt), next_copy);
  const bool profiling = profiling_enabled();
  const auto handed = profiling ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
  impl.gl.wait();
  // Until the frame posted below is drawn, nothing else sets it.
  impl.last_frame_scene = impl.last_frame ? impl.last_frame->kept_scene() : nullptr;
  impl.handed_shows = true;
  impl.handed_size = impl.asked;
  impl.handed_generation = generation;
  tl::expected<void, Error> earlier = std::exchange(impl.pending_result, {});
  impl.caller_spare = std::exchange(impl.spare_record, std::nullopt);
  impl.frame_textures = impl.atlas->texture_names();
  // Profiled, a frame drawn in a frame step tells how long it took from the step's start until it
  // was presented and rasterised (what the user waits for), and where a slow one spent it: built on
  // the caller's thread, waiting for the frame before, queued, drawn and presented, rasterising the rest.
  std::optional<std::chrono::steady_clock::time_point> started;
  if (profiling) started = frame_step_started();
  const auto waited = profiling ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
  impl.handed_scene = next_copy;
  impl.gl.post([&impl, next_copy, record = std::move(record), generation, scene_move, started, handed, waited]() mutable {
    const Scene& next = *next_copy;
    const auto begun = std::chrono::steady_clock::now();
    // The drawing's own CPU time beside its wall time: a long draw that took little CPU waited for
    // a core (a loaded machine), one that took it all did more work.
    const std::chrono::nanoseconds cpu_begun = started ? thread_cpu_time() : std::chrono::nanoseconds{};
    impl.pending_result = impl.draw_frame(next, std::move(record), generation, scene_move);
    if (!impl.pending_result && impl.failed_frame) impl.failed_frame(impl.pending_result.error(), impl.lost);
    if (started) {
      const auto drawn = std::chrono::steady_clock::now();
      const std::chrono::nanoseconds cpu_drawn = thread_cpu_time();
      if (impl.make_current()) glFinish();
      const auto done = std::chrono::steady_clock::now();
      const std::string line = "frame presented: " + short_duration_text(done - *started) + " (built " +
                               short_duration_text(handed - *started) + ", waited " + short_duration_text(waited - handed) +
                               ", queued " + short_duration_text(begun - waited) + ", drawn " +
                               short_duration_text(drawn - begun) + ", rasterised " + short_duration_text(done - drawn) +
                               ", drawing's CPU " + short_duration_text(cpu_drawn - cpu_begun) + ")\n";
      std::fwrite(line.data(), 1, line.size(), stderr);
    }
  });
  return earlier;
}

void Renderer::on_failed_frame(std::function<void(Error, bool)> handler) {
  // Queued, not waited for: a window is set up while its thread loads the first frame's states.
  impl_->gl.post([impl = impl_.get(), handler = std::move(handler)]() mutable { impl->failed_frame = std::move(handler); });
}

tl::expected<void, Error> Renderer::finish() {
  impl_->gl.wait();
  return impl_->pending_result;
}

std::shared_ptr<PlatformAtlas> Renderer::sprite_atlas() const { return impl_->atlas; }
const std::shared_ptr<GlAtlas>& Renderer::gl_atlas() const { return impl_->atlas; }

tl::expected<GpuSpecs, Error> Renderer::gpu_info() {
  Impl& impl = *impl_;
  tl::expected<GpuSpecs, Error> specs = tl::unexpected(Error("no OpenGL context"));
  impl.gl.run([&] {
    if (auto ok = impl.context->make_current(); !ok) specs = tl::unexpected(ok.error());
    else specs = current_gpu_specs(impl.context->client_apis());
  });
  return specs;
}

bool Renderer::context_lost() const { return impl_->lost; }

tl::expected<void, Error> Renderer::recreate() {
  Impl& impl = *impl_;
  impl.handed_shows = false;
  tl::expected<void, Error> recreated;
  // The atlas's textures and every GL object die with the old context. The atlas is emptied here,
  // not on the GL thread: painting holds the atlas's lock while it waits for that thread.
  impl.gl.run([&] {
    if (impl.make_current()) impl.destroy_resources();
  });
  impl.atlas->handle_device_lost(impl.atlas_runner(), impl.atlas_poster());
  impl.gl.run([&] {
    impl.pipelines = RenderPipelines{};
    impl.frame_buffer = impl.frame_color = impl.other_buffer = impl.other_color = 0;
    impl.path_msaa_buffer = impl.path_msaa_color = 0;
    impl.last_frame.reset();
    impl.other_differs.reset();
    impl.path_resolve_buffer = impl.path_resolve_texture = 0;
    impl.context.reset();
    if (auto ok = impl.make_context(); !ok) {
      recreated = ok;
      return;
    }
    if (auto ok = impl.create_resources(); !ok) {
      impl.destroy_resources();
      recreated = ok;
      return;
    }
    impl.lost = false;
  });
  return recreated;
}

bool Renderer::handle_device_lost() {
  bool recovered = retry_rebuild("OpenGL renderer handling context loss",
                                 "OpenGL renderer failed to recover from context loss after multiple attempts", kTarget,
                                 [this] { return recreate(); });
  if (recovered) XLOG_INFO(kTarget, "OpenGL renderer recreated after context loss.");
  return recovered;
}

void Renderer::simulate_context_reset_for_testing() {
  impl_->handed_shows = false;
  impl_->gl.run([&] { impl_->simulate_reset = true; });
}

void Renderer::window_contents_lost() { impl_->window_lost = true; }

void Renderer::present_through_driver_for_testing() {
  impl_->handed_shows = false;
  impl_->gl.run([&] {
    impl_->driver_present = true;
    impl_->image_present.reset();
    impl_->last_frame.reset();
  });
}

void Renderer::read_rows_bottom_up_for_testing() {
  impl_->gl.run([impl = impl_.get()] { impl->reads_top_down = false; });
}

void Renderer::set_frame_reuse(bool reuse) {
  impl_->caller_reuse = reuse;
  impl_->handed_shows = false;
  impl_->gl.run([&] {
    impl_->reuse_frames = reuse;
    if (!reuse) impl_->last_frame.reset();
  });
}

tl::expected<RgbaImage, Error> Renderer::read_pixels() {
  Impl& impl = *impl_;
  if (!impl.offscreen) return tl::unexpected(Error("only offscreen targets read their pixels back"));
  tl::expected<RgbaImage, Error> read = tl::unexpected(Error("no OpenGL context"));
  impl.gl.run([&] { read = impl.read_pixels(); });
  return read;
}

}  // namespace zazi
