#pragma once
// The seven render pipelines: a GLSL program, a blend mode and a growable instance buffer read by
// the shaders through a buffer texture. Buffers grow to the next power of two of the largest upload
// and never shrink.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include <tl/expected.hpp>

#include "zazi/future/error.h"
#include "zazi/renderer/gl.h"
#include "zazi/renderer/shaders.h"

namespace zazi {

enum class BlendMode { Common, PathRasterization, PathSprite };

// Uploads take turns over a few buffers, so one never overwrites storage that a frame still being
// rasterised reads, and never allocates afresh (llvmpipe zero-fills every new buffer).
constexpr std::size_t kInstanceSlots = 3;

struct InstanceSlot {
  GLuint buffer = 0;
  GLuint texture = 0;         // the buffer texture over `buffer`
  std::size_t capacity = 0;   // in instances
};

struct PipelineState {
  std::string label;
  // Each program is built at its first use unless built ahead: llvmpipe keeps about 1 MB of code
  // for each, and a window seldom draws with all of them.
  ShaderModule module = ShaderModule::Quad;
  std::optional<ShaderModule> simple_module;  // for batches without the costly features (quads: solid fills, solid borders)
  std::optional<ShaderModule> fill_module;    // for batches with fewer still (quads: solid fills, no borders)
  GLuint program = 0;  // 0: not built yet
  GLuint simple_program = 0;
  GLuint fill_program = 0;
  // Where each program (program, simple, fill) takes whether its clip planes cut (-1: nowhere), and
  // what it was last given (-1: nothing yet): a uniform set again costs the driver an upload a draw.
  std::array<GLint, 3> planes_off_at{-1, -1, -1};
  std::array<int, 3> planes_off_given{-1, -1, -1};
  std::array<InstanceSlot, kInstanceSlots> slots;
  std::size_t slot = 0;         // the slot of the last upload
  std::size_t buffer_size = 0;  // capacity in instances
  std::size_t stride = 0;       // bytes per instance
  BlendMode blend = BlendMode::Common;
  // The buffer texture's texel: a word, or four for a stride of whole four-word texels, which the
  // shader then fetches four words at a time (llvmpipe pays for every fetch of every vertex).
  GLenum texel_format = GL_R32UI;
};

struct RenderPipelines {
  PipelineState shadow;
  PipelineState quad;
  PipelineState path_rasterization;
  PipelineState path_sprite;
  PipelineState underline;
  PipelineState monochrome_sprite;
  PipelineState polychrome_sprite;
  GLuint global_params = 0;  // the 32-byte "GlobalParams" uniform buffer
  GLuint vertex_array = 0;   // empty: vertices come from gl_VertexID
  GLuint nearest_sampler = 0;  // for sprite batches that sample only texel centres

  std::array<PipelineState*, 7> all() {
    return {&shadow, &quad, &path_rasterization, &path_sprite, &underline, &monochrome_sprite, &polychrome_sprite};
  }
};

// Which programs are built when the pipelines are: all of them, those most first frames draw with
// (boxes and text), or none; the rest at their first use.
enum class ProgramsAhead { All, FirstFrame, AtFirstUse };

// Builds every pipeline on the current context, in table order; the first failure ends it and
// deletes what was made. `enough`, once set (from another thread), ends the building ahead: the
// programs not built by then are built at their first use.
tl::expected<RenderPipelines, Error> create_render_pipelines(ProgramsAhead ahead = ProgramsAhead::FirstFrame,
                                                             const std::atomic<bool>* enough = nullptr);
// Builds, on the current context, the programs not built yet that a window of boxes, text, links
// and shadows draws with (quads, text, underlines, shadows; not images or paths), the cheapest
// first; stops once `enough` is set (from another thread). The first failure is the result.
tl::expected<void, Error> build_common_programs(RenderPipelines& pipelines, const std::atomic<bool>* enough = nullptr);

// Draws with the programs built, one state after another as frames draw with them, on the current
// context: onto a target of the frame's format, blended as each pipeline blends, sprites from
// textures of the atlas's formats sampled both ways. The software
// driver compiles the code of each such state when a context first draws with it (tenths of a
// second, for a window's first frame), for that context; a frame on this context finds it
// compiled, and one on another context loads it from the driver's shader cache (a tenth of the
// time) once the driver has written it there. Paths are left out (their target is large and few frames draw any). Stops once `enough`
// is set (from another thread).
//
// With `only`, draws that one state, after the state `only->after` where it is given (the
// driver's code for a state depends on what the draw before it left bound); their programs are
// built first where they are not yet.
inline constexpr std::size_t kScissoredClear = 100;  // a step: a clear of part of the target
struct WarmState {
  std::size_t step = 0;  // in the table of states, most drawn first, or kScissoredClear
  bool planes = true;    // the clip planes cut (the same state either way)
  std::optional<std::size_t> after = std::nullopt;  // the step drawn just before it
  bool scissored = false;  // the step drawn with the scissor on (as a damaged rectangle is)
};
void warm_pipeline_states(RenderPipelines& pipelines, const std::atomic<bool>* enough = nullptr,
                          std::optional<WarmState> only = std::nullopt);
// The states a first frame of boxes, text, links and shadows draws with, in the order it does.
std::span<const WarmState> first_frame_warm_states();
// The same states, the costliest for the software driver to compile first (it takes several times
// longer over boxes with borders, text sampled between texels and blurred shadows than over a clear).
std::span<const WarmState> first_frame_warm_states_costliest_first();
// The states frames after the first draw a damaged rectangle with (scissored), most drawn first.
std::span<const WarmState> scissored_warm_states();

// Pipelines built on one context of a share group, for another: `release_unshared_objects` deletes
// what only the building context sees (the vertex array) while it is current, and
// `make_unshared_objects` makes it again on the context now current.
void release_unshared_objects(RenderPipelines& pipelines);
tl::expected<void, Error> make_unshared_objects(RenderPipelines& pipelines);
// Deletes the GL objects (the context must be current).
void destroy_render_pipelines(RenderPipelines& pipelines);

// The smallest power of two that holds `count` (1 gives 1, 65 gives 128).
std::size_t grown_buffer_size(std::size_t count);

// Uploads `count` instances of the pipeline's stride from `data`, first growing the buffer (with its
// info line "Updating <label> buffer size from <old> to <new>") when it is too small. On failure
// the old buffer stays.
tl::expected<void, Error> update_instance_buffer(PipelineState& pipeline, const void* data, std::size_t count);

// Which of a pipeline's programs a batch needs; a pipeline without the cheaper one uses the next
// costlier one.
enum class ProgramVariant { Full, Simple, Fill };

// Binds the pipeline's program for `variant` (built now if it was not yet), blend mode and instance
// buffer, and `texture` (0: none) on unit 0, sampled with the nearest texel when `nearest` and with
// the texture's own filter otherwise; the clip planes (enabled by enable_clip_planes) cut when
// `planes`, and keep everything otherwise.
tl::expected<void, Error> bind_pipeline(PipelineState& pipeline, const RenderPipelines& pipelines, GLuint texture,
                                        ProgramVariant variant = ProgramVariant::Full, bool nearest = false,
                                        bool planes = true);
// Enables the four clip planes every program writes, on the current context; programs then say
// through bind_pipeline whether they cut.
void enable_clip_planes();

// Whether that step of warm_pipeline_states's table draws with the pipeline (false for a clear).
bool warm_step_draws_with(RenderPipelines& pipelines, std::size_t step, const PipelineState& pipeline);

// The step of warm_pipeline_states's table that draws with that program and sampling, if one does.
std::optional<std::size_t> warm_step_of(RenderPipelines& pipelines, PipelineState& pipeline, ProgramVariant variant,
                                        bool nearest);

}  // namespace zazi
