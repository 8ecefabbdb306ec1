/*
 * Builds the GL programs, instance buffers and shared objects that draws use, and binds them.
 * ensure_program links each program once, ahead of time or at the first bind that needs it;
 * instance data goes into a ring of buffer-backed textures. A draw calls update_instance_buffer
 * first, which picks the slot, then bind_pipeline, which binds that slot. The warm-up functions
 * draw empty instances through the same two calls, so that drivers finish work they put off until
 * a state is first drawn. The GL calls need a context current on the calling thread.
 */
#include "zazi/renderer/pipelines.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "xlog/log.h"
#include "xstd/str.h"

namespace zazi {
namespace {

constexpr const char* kTarget = "zazi::renderer::pipelines";

tl::expected<GLuint, Error> compile(GLenum stage, const std::string& source) {
  GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // Holds at least one character even when the driver reports no log; c_str() below ends the
    // text at the terminator, which the reported length includes.
    std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    glDeleteShader(shader);
    return tl::unexpected(Error(xstd::str(stage == GL_VERTEX_SHADER ? "vertex" : "fragment", " shader: ", log.c_str())));
  }
  return shader;
}

tl::expected<GLuint, Error> link_program(ShaderModule module) {
  auto vertex = compile(GL_VERTEX_SHADER, vertex_shader_source(module));
  if (!vertex) return tl::unexpected(vertex.error());
  auto fragment = compile(GL_FRAGMENT_SHADER, fragment_shader_source(module));
  if (!fragment) {
    glDeleteShader(*vertex);
    return tl::unexpected(fragment.error());
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, *vertex);
  glAttachShader(program, *fragment);
  glLinkProgram(program);
  // A shader attached to a program is only marked for deletion and goes away with the program, so
  // both can be released here whether or not linking worked.
  glDeleteShader(*vertex);
  glDeleteShader(*fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetProgramInfoLog(program, length, nullptr, log.data());
    glDeleteProgram(program);
    return tl::unexpected(Error(xstd::str("linking: ", log.c_str())));
  }
  // glUniform1i acts on the program in use. Units 1 and 0 and block binding 0 must match what
  // bind_pipeline binds. A uniform the program does not use has location -1 and is skipped. The
  // program keeps these values, so setting them once is enough.
  glUseProgram(program);
  if (GLint at = glGetUniformLocation(program, "instances"); at >= 0) glUniform1i(at, 1);
  if (GLint at = glGetUniformLocation(program, "sprite_texture"); at >= 0) glUniform1i(at, 0);
  if (GLint at = glGetUniformLocation(program, "blur_rows"); at >= 0) glUniform1i(at, 4);
  GLuint block = glGetUniformBlockIndex(program, "GlobalParams");
  if (block != GL_INVALID_INDEX) glUniformBlockBinding(program, block, 0);
  glUseProgram(0);
  return program;
}

// Runs before anything is allocated, so a refused growth leaves the pipeline's size as it was. If
// the driver reports no positive maximum, the check is skipped.
tl::expected<void, Error> check_limit(const PipelineState& pipeline, std::size_t instances) {
  GLint max_texels = 0;
  glGetIntegerv(GL_MAX_TEXTURE_BUFFER_SIZE, &max_texels);
  if (max_texels > 0 && instances * pipeline.stride / 4 > static_cast<std::size_t>(max_texels)) {
    return tl::unexpected(Error(xstd::str(pipeline.label, " buffer of ", instances, " instances exceeds the driver's limit")));
  }
  return {};
}

// Gives the slot `instances` × stride bytes (at least one texel, so the buffer texture is never empty).
tl::expected<void, Error> allocate_storage(const PipelineState& pipeline, InstanceSlot& slot, std::size_t instances) {
  std::size_t bytes = instances * pipeline.stride;
  glBindBuffer(GL_TEXTURE_BUFFER, slot.buffer);
  const std::size_t texel = pipeline.texel_format == GL_RGBA32UI ? 16 : 4;
  // Null data reserves fresh storage without contents, dropping what the slot held; a shadow slot
  // for 4 instances gets 4 * 112 = 448 bytes.
  glBufferData(GL_TEXTURE_BUFFER, static_cast<GLsizeiptr>(bytes < texel ? texel : bytes), nullptr, GL_STREAM_DRAW);
  glBindTexture(GL_TEXTURE_BUFFER, slot.texture);
  glTexBuffer(GL_TEXTURE_BUFFER, pipeline.texel_format, slot.buffer);
  if (std::string error = gl::take_error_text(); !error.empty()) {
    // Zero makes the next update that reaches this slot allocate again instead of writing into
    // storage that may not exist.
    slot.capacity = 0;
    return tl::unexpected(Error(error));
  }
  slot.capacity = instances;
  return {};
}

// Zero names are skipped, so a half-built pipeline can be passed, and the reset at the end makes a
// second call do nothing.
void destroy_pipeline(PipelineState& pipeline) {
  if (pipeline.program != 0) glDeleteProgram(pipeline.program);
  if (pipeline.simple_program != 0) glDeleteProgram(pipeline.simple_program);
  if (pipeline.fill_program != 0) glDeleteProgram(pipeline.fill_program);
  for (InstanceSlot& slot : pipeline.slots) {
    if (slot.buffer != 0) glDeleteBuffers(1, &slot.buffer);
    if (slot.texture != 0) glDeleteTextures(1, &slot.texture);
  }
  pipeline = PipelineState{};
}

// The program slot of `variant` and its module; a pipeline without the cheaper one uses the next
// costlier one.
std::pair<GLuint*, ShaderModule> program_slot(PipelineState& pipeline, ProgramVariant variant) {
  // The shadow pipeline has a simple module but no fill module, so Fill and Simple both give its
  // simple program; the underline pipeline has neither, so every variant gives `program`.
  if (variant == ProgramVariant::Fill && pipeline.fill_module) return {&pipeline.fill_program, *pipeline.fill_module};
  if (variant != ProgramVariant::Full && pipeline.simple_module) return {&pipeline.simple_program, *pipeline.simple_module};
  return {&pipeline.program, pipeline.module};
}

// Index into planes_off_at and planes_off_given: 0 full, 1 simple, 2 fill. The pointer must be to
// a member of this same pipeline, as any other address counts as full.
std::size_t program_index(const PipelineState& pipeline, const GLuint* program) {
  if (program == &pipeline.simple_program) return 1;
  if (program == &pipeline.fill_program) return 2;
  return 0;
}

// Links a program once and returns the kept name afterwards. A failure leaves the slot at 0, so
// the next call tries again.
tl::expected<GLuint, Error> ensure_program(PipelineState& pipeline, ProgramVariant variant) {
  auto [program, module] = program_slot(pipeline, variant);
  if (*program != 0) return *program;
  auto linked = link_program(module);
  if (!linked) return tl::unexpected(std::move(linked).error().context(xstd::str("Building ", pipeline.label)));
  *program = *linked;
  pipeline.planes_off_at[program_index(pipeline, program)] = glGetUniformLocation(*program, "planes_off");
  // -1 equals neither 0 nor 1, so the first bind after linking sets the uniform.
  pipeline.planes_off_given[program_index(pipeline, program)] = -1;
  return *program;
}

// `enough` is a stop signal read between programs: a link already started is finished, the others
// stay at 0 for ensure_program to build at first use, and creation still succeeds. The buffers are
// allocated either way.
tl::expected<PipelineState, Error> pipeline_state_new(std::string label, ShaderModule module,
                                                      std::optional<ShaderModule> simple_module,
                                                      std::optional<ShaderModule> fill_module, std::size_t stride,
                                                      std::size_t buffer_size, BlendMode blend, bool ahead,
                                                      GLenum texel_format, const std::atomic<bool>* enough) {
  PipelineState pipeline;
  pipeline.label = std::move(label);
  pipeline.stride = stride;
  pipeline.texel_format = texel_format;
  pipeline.blend = blend;
  pipeline.module = module;
  pipeline.simple_module = simple_module;
  pipeline.fill_module = fill_module;
  if (ahead) {
    // The cheapest first: a plain box needs only the fill program.
    for (ProgramVariant variant : {ProgramVariant::Fill, ProgramVariant::Simple, ProgramVariant::Full}) {
      if (enough && enough->load()) break;
      if (auto built = ensure_program(pipeline, variant); !built) {
        destroy_pipeline(pipeline);
        return tl::unexpected(built.error());
      }
    }
  }
  pipeline.buffer_size = buffer_size;
  for (InstanceSlot& slot : pipeline.slots) {
    glGenBuffers(1, &slot.buffer);
    glGenTextures(1, &slot.texture);
    if (auto ok = allocate_storage(pipeline, slot, buffer_size); !ok) {
      destroy_pipeline(pipeline);
      return tl::unexpected(ok.error());
    }
  }
  return pipeline;
}

}  // namespace

// Gives the smallest power of two not below `count`: 0 and 1 give 1, 65 gives 128. Doubling keeps
// reallocations few as a scene grows.
std::size_t grown_buffer_size(std::size_t count) {
  std::size_t size = 1;
  while (size < count) size <<= 1;
  return size;
}

// Fills one pipeline per table row, then makes the objects they share. On failure everything made
// so far is destroyed; rows not reached hold zero names, which the destroy functions skip.
tl::expected<RenderPipelines, Error> create_render_pipelines(ProgramsAhead ahead, const std::atomic<bool>* enough) {
  RenderPipelines pipelines;
  struct Spec {
    PipelineState RenderPipelines::*member;
    const char* label;
    ShaderModule module;
    // Bytes per instance. Whole four-word texels need a multiple of 16; 172 is not one, but it
    // makes 43 one-word texels.
    std::size_t stride;
    std::size_t initial;
    BlendMode blend;
    std::optional<ShaderModule> simple = std::nullopt;
    std::optional<ShaderModule> fill = std::nullopt;
    bool first_frame = false;  // boxes and text
  };
  const Spec specs[] = {
      {&RenderPipelines::shadow, "shadow_pipeline", ShaderModule::Shadow, 112, 4, BlendMode::Common,
       ShaderModule::SharpShadow},
      {&RenderPipelines::quad, "quad_pipeline", ShaderModule::Quad, 240, 64, BlendMode::Common, ShaderModule::SolidQuad,
       ShaderModule::FillQuad, true},
      {&RenderPipelines::path_rasterization, "path_rasterization_pipeline", ShaderModule::PathRasterization, 172, 32,
       BlendMode::PathRasterization},
      {&RenderPipelines::path_sprite, "path_sprite_pipeline", ShaderModule::PathSprite, 16, 4, BlendMode::PathSprite},
      {&RenderPipelines::underline, "underline_pipeline", ShaderModule::Underline, 64, 4, BlendMode::Common},
      {&RenderPipelines::monochrome_sprite, "monochrome_sprite_pipeline", ShaderModule::MonochromeSprite, 112, 512,
       BlendMode::Common, std::nullopt, std::nullopt, true},
      {&RenderPipelines::polychrome_sprite, "polychrome_sprite_pipeline", ShaderModule::PolychromeSprite, 96, 16,
       BlendMode::Common},
  };
  for (const Spec& spec : specs) {
    // FirstFrame links only the rows marked first_frame, the quad and monochrome sprite pipelines;
    // other programs are linked by build_common_programs or at their first bind.
    bool build_now = ahead == ProgramsAhead::All || (ahead == ProgramsAhead::FirstFrame && spec.first_frame);
    auto made = pipeline_state_new(spec.label, spec.module, spec.simple, spec.fill, spec.stride, spec.initial, spec.blend,
                                   build_now, instance_texel_words(spec.module) == 4 ? GL_RGBA32UI : GL_R32UI, enough);
    if (!made) {
      destroy_render_pipelines(pipelines);
      return tl::unexpected(made.error());
    }
    pipelines.*spec.member = std::move(*made);
  }
  glGenBuffers(1, &pipelines.global_params);
  glBindBuffer(GL_UNIFORM_BUFFER, pipelines.global_params);
  glBufferData(GL_UNIFORM_BUFFER, 32, nullptr, GL_DYNAMIC_DRAW);
  glGenVertexArrays(1, &pipelines.vertex_array);
  glGenSamplers(1, &pipelines.nearest_sampler);
  // A sampler bound to a texture unit overrides the texture's own filter and wrap settings, so one
  // texture can be sampled both ways without being changed.
  glSamplerParameteri(pipelines.nearest_sampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glSamplerParameteri(pipelines.nearest_sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glSamplerParameteri(pipelines.nearest_sampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glSamplerParameteri(pipelines.nearest_sampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
  if (std::string error = gl::take_error_text(); !error.empty()) {
    destroy_render_pipelines(pipelines);
    return tl::unexpected(Error(error));
  }
  return pipelines;
}

// Returns success when `enough` stops it, so success does not mean that every program exists. The
// polychrome and path pipelines are not part of it.
tl::expected<void, Error> build_common_programs(RenderPipelines& pipelines, const std::atomic<bool>* enough) {
  for (PipelineState* pipeline : {&pipelines.quad, &pipelines.monochrome_sprite, &pipelines.shadow, &pipelines.underline}) {
    for (ProgramVariant variant : {ProgramVariant::Fill, ProgramVariant::Simple, ProgramVariant::Full}) {
      if (enough && enough->load()) return {};
      if (auto built = ensure_program(*pipeline, variant); !built) return tl::unexpected(built.error());
    }
  }
  return {};
}

namespace {

struct WarmStep {
  PipelineState* pipeline;
  ProgramVariant variant;
  GLuint texture;
  bool nearest;
};
constexpr std::size_t kWarmSteps = 10;

// What frames draw most, first: boxes, text, shadows, links' underlines; then the rest.
std::array<WarmStep, kWarmSteps> warm_steps(RenderPipelines& pipelines, GLuint mono_atlas, GLuint poly_atlas) {
  // The position in this table is the step number that WarmState, warm_step_of and the lists below
  // use, so a reordering has to be carried into those lists. The pointers reach into `pipelines`,
  // which must outlive the array.
  return {{{&pipelines.quad, ProgramVariant::Simple, 0, false},
           {&pipelines.quad, ProgramVariant::Fill, 0, false},
           {&pipelines.monochrome_sprite, ProgramVariant::Full, mono_atlas, false},
           {&pipelines.shadow, ProgramVariant::Full, 0, false},
           {&pipelines.underline, ProgramVariant::Full, 0, false},
           {&pipelines.monochrome_sprite, ProgramVariant::Full, mono_atlas, true},
           {&pipelines.quad, ProgramVariant::Full, 0, false},
           {&pipelines.shadow, ProgramVariant::Simple, 0, false},
           {&pipelines.polychrome_sprite, ProgramVariant::Full, poly_atlas, false},
           {&pipelines.polychrome_sprite, ProgramVariant::Full, poly_atlas, true}}};
}

}  // namespace

// Textures play no part in the lookup, hence the zeros. A shadow asked for with Fill finds step 7,
// as Fill and Simple share its simple program; an underline of any variant finds step 4. A
// combination without a row, such as quads with `nearest`, gives nullopt.
std::optional<std::size_t> warm_step_of(RenderPipelines& pipelines, PipelineState& pipeline, ProgramVariant variant,
                                        bool nearest) {
  const std::array<WarmStep, kWarmSteps> steps = warm_steps(pipelines, 0, 0);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // Variants a pipeline has no program of draw with the same program.
    if (steps[i].pipeline == &pipeline && steps[i].nearest == nearest &&
        program_slot(pipeline, steps[i].variant).first == program_slot(pipeline, variant).first) {
      return i;
    }
  }
  return std::nullopt;
}

bool warm_step_draws_with(RenderPipelines& pipelines, std::size_t step, const PipelineState& pipeline) {
  const std::array<WarmStep, kWarmSteps> steps = warm_steps(pipelines, 0, 0);
  return step < steps.size() && steps[step].pipeline == &pipeline;
}

std::span<const WarmState> first_frame_warm_states() {
  // Indices into the table of warm_pipeline_states: shadows, boxes, a clear of part of the frame
  // (the driver draws it with a program of its own), text sampled both ways, underlines. None
  // depends on the draw before it or on whether the planes cut, so each compiles alone beside the
  // others.
  static constexpr WarmState kStates[] = {{3, true}, {0, true}, {kScissoredClear, false}, {2, true}, {5, true}, {4, true}};
  return kStates;
}

// Holds the same six states as first_frame_warm_states, only in another order.
std::span<const WarmState> first_frame_warm_states_costliest_first() {
  // Boxes with borders, text sampled between texels, blurred shadows, text on texel centres,
  // underlines, the clear.
  static constexpr WarmState kStates[] = {{0, true}, {2, true}, {3, true}, {5, true}, {4, true}, {kScissoredClear, false}};
  return kStates;
}

// Covers steps 0 to 7 with the planes on and the scissor set; the polychrome steps 8 and 9 are not
// among them.
std::span<const WarmState> scissored_warm_states() {
  // Text sampled both ways, boxes, shadows, underlines.
  static constexpr WarmState kStates[] = {
      {2, true, std::nullopt, true}, {5, true, std::nullopt, true}, {0, true, std::nullopt, true},
      {7, true, std::nullopt, true}, {3, true, std::nullopt, true}, {1, true, std::nullopt, true},
      {6, true, std::nullopt, true}, {4, true, std::nullopt, true}};
  return kStates;
}

// With `only`, links and draws that one state; without it, draws each step whose program already
// exists, once with planes and once without. It overwrites global_params and leaves the viewport,
// blending, clip planes and bindings changed, so the caller must set its own before drawing. The
// vertex array must exist in the current context.
void warm_pipeline_states(RenderPipelines& pipelines, const std::atomic<bool>* enough, std::optional<WarmState> only) {
  constexpr GLsizei kSide = 16;
  // The frame target's format (the renderer's), and the atlas's two kinds of texture.
  GLuint target = 0, target_color = 0;
  glGenTextures(1, &target_color);
  glBindTexture(GL_TEXTURE_2D, target_color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kSide, kSide, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glGenFramebuffers(1, &target);
  glBindFramebuffer(GL_FRAMEBUFFER, target);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target_color, 0);
  GLuint atlas[2] = {0, 0};
  glGenTextures(2, atlas);
  // Kind 0 has one channel for monochrome sprites and kind 1 four for polychrome ones, the order
  // in which warm_steps takes them.
  for (int kind = 0; kind < 2; ++kind) {
    glBindTexture(GL_TEXTURE_2D, atlas[kind]);
    glTexImage2D(GL_TEXTURE_2D, 0, kind == 0 ? GL_R8 : GL_RGBA8, kSide, kSide, 0, kind == 0 ? GL_RED : GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
    glViewport(0, 0, kSide, kSide);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    const float globals[8] = {0, 0, 0, 0, static_cast<float>(kSide), static_cast<float>(kSide), 0, 0};
    glBindBuffer(GL_UNIFORM_BUFFER, pipelines.global_params);
    glBufferData(GL_UNIFORM_BUFFER, sizeof globals, globals, GL_DYNAMIC_DRAW);
    const std::array<WarmStep, kWarmSteps> steps = warm_steps(pipelines, atlas[0], atlas[1]);
    std::vector<std::uint8_t> instance;
    bool planes_cut = true;
    // A zeroed instance draws nothing, but its draw sets every state up as a visible one does.
    auto draw_step = [&](std::size_t index, bool build) {
      const WarmStep& step = steps[index];
      PipelineState& pipeline = *step.pipeline;
      // The sweep uses only programs already linked; without this test bind_pipeline would link
      // the absent ones.
      if (!build && *program_slot(pipeline, step.variant).first == 0) return;
      instance.assign(pipeline.stride, 0);
      if (!update_instance_buffer(pipeline, instance.data(), 1)) return;
      if (!bind_pipeline(pipeline, pipelines, step.texture, step.variant, step.nearest, planes_cut)) return;
      glDrawArrays(GL_TRIANGLES, 0, 6);
    };
    enable_clip_planes();
    auto use_planes = [&](bool planes) { planes_cut = planes; };
    if (only && !(enough && enough->load())) {
      // The one state asked for, after the one before it; bind_pipeline builds their programs.
      use_planes(only->planes);
      for (const std::optional<std::size_t> index : {only->after, std::optional<std::size_t>(only->step)}) {
        if (!index) continue;
        if (*index == kScissoredClear) {
          // The scissor covers 8x8 of the 16x16 target, so the clear touches only part of it.
          glEnable(GL_SCISSOR_TEST);
          glScissor(0, 0, kSide / 2, kSide / 2);
          glClearColor(1, 1, 1, 1);
          glClear(GL_COLOR_BUFFER_BIT);
          glDisable(GL_SCISSOR_TEST);
        } else if (*index < steps.size()) {
          // A damaged rectangle draws both inside the scissor.
          const bool scissor = only->scissored;
          if (scissor) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, kSide / 2, kSide / 2);
          }
          draw_step(*index, true);
          if (scissor) glDisable(GL_SCISSOR_TEST);
        }
      }
    }
    // Drawn with the clip planes on (most of a frame), then off (scissored runs).
    for (const bool planes : {true, false}) {
      if (only) break;
      use_planes(planes);
      for (std::size_t index = 0; index < steps.size(); ++index) {
        if (enough && enough->load()) break;
        draw_step(index, false);
      }
    }
  }
  // Waits until the draws are finished, so the work they set off is done when the function
  // returns. Error text is discarded at the end so that a later check does not report a warm-up
  // error as its own.
  glFinish();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &target);
  glDeleteTextures(1, &target_color);
  glDeleteTextures(2, atlas);
  (void)gl::take_error_text();
}

// Vertex arrays belong to one context, while programs, buffers, textures and samplers can be
// shared between contexts. Call this with the array's own context current, then
// make_unshared_objects on the one that draws.
void release_unshared_objects(RenderPipelines& pipelines) {
  if (pipelines.vertex_array != 0) glDeleteVertexArrays(1, &pipelines.vertex_array);
  pipelines.vertex_array = 0;
}

// Does nothing while a name is held, so release_unshared_objects has to run first when changing
// contexts.
tl::expected<void, Error> make_unshared_objects(RenderPipelines& pipelines) {
  if (pipelines.vertex_array == 0) glGenVertexArrays(1, &pipelines.vertex_array);
  if (std::string error = gl::take_error_text(); !error.empty()) return tl::unexpected(Error(error));
  return {};
}

void destroy_render_pipelines(RenderPipelines& pipelines) {
  for (PipelineState* pipeline : pipelines.all()) destroy_pipeline(*pipeline);
  if (pipelines.global_params != 0) glDeleteBuffers(1, &pipelines.global_params);
  if (pipelines.vertex_array != 0) glDeleteVertexArrays(1, &pipelines.vertex_array);
  if (pipelines.nearest_sampler != 0) glDeleteSamplers(1, &pipelines.nearest_sampler);
  pipelines.global_params = 0;
  pipelines.vertex_array = 0;
  pipelines.nearest_sampler = 0;
}

// Slots grow one at a time: buffer_size rises now, and the others are enlarged when their turn
// comes, as their capacity is then below it. For quads, 100 instances raise 64 to 128. Call it
// before bind_pipeline, which binds the slot chosen here.
tl::expected<void, Error> update_instance_buffer(PipelineState& pipeline, const void* data, std::size_t count) {
  const std::size_t old_size = pipeline.buffer_size;
  if (old_size < count) {
    std::size_t new_size = grown_buffer_size(count);
    XLOG_INFO(kTarget, xstd::str("Updating ", pipeline.label, " buffer size from ", old_size, " to ", new_size));
    if (auto ok = check_limit(pipeline, new_size); !ok) return ok;
    pipeline.buffer_size = new_size;
  }
  // Moving to the next slot avoids writing over data that the GPU may still be reading for an
  // earlier draw.
  pipeline.slot = (pipeline.slot + 1) % kInstanceSlots;
  InstanceSlot& slot = pipeline.slots[pipeline.slot];
  if (slot.capacity < pipeline.buffer_size) {
    if (auto ok = allocate_storage(pipeline, slot, pipeline.buffer_size); !ok) {
      // Go back to the old capacity so the pipeline stays usable.
      pipeline.buffer_size = old_size;
      (void)allocate_storage(pipeline, slot, old_size);
      return ok;
    }
  }
  if (count == 0) return {};
  glBindBuffer(GL_TEXTURE_BUFFER, slot.buffer);
  glBufferSubData(GL_TEXTURE_BUFFER, 0, static_cast<GLsizeiptr>(count * pipeline.stride), data);
  if (std::string error = gl::take_error_text(); !error.empty()) return tl::unexpected(Error(error));
  return {};
}

// Turns on clip distances 0 to 3, which then stay on; bind_pipeline's `planes` changes a uniform
// rather than these switches.
void enable_clip_planes() {
  for (GLenum plane = 0; plane < 4; ++plane) glEnable(GL_CLIP_DISTANCE0 + plane);
}

tl::expected<void, Error> bind_pipeline(PipelineState& pipeline, const RenderPipelines& pipelines, GLuint texture,
                                        ProgramVariant variant, bool nearest, bool planes) {
  auto program = ensure_program(pipeline, variant);
  if (!program) return tl::unexpected(program.error());
  glUseProgram(*program);
  const std::size_t index = program_index(pipeline, program_slot(pipeline, variant).first);
  // The last value is remembered per program, because GL keeps uniforms in the program, and an
  // unchanged one is not sent again. A program without the uniform has location -1.
  if (pipeline.planes_off_at[index] >= 0 && pipeline.planes_off_given[index] != (planes ? 0 : 1)) {
    glUniform1f(pipeline.planes_off_at[index], planes ? 0.0f : 1.0f);
    pipeline.planes_off_given[index] = planes ? 0 : 1;
  }
  glBindVertexArray(pipelines.vertex_array);
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, pipelines.global_params);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_BUFFER, pipeline.slots[pipeline.slot].texture);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Sampler 0 gives the texture its own filter settings back after a nearest draw.
  glBindSampler(0, nearest ? pipelines.nearest_sampler : 0);
  // Common multiplies the source colour by its alpha and adds the alphas: 0.5 over 0.25 gives
  // 0.75. PathRasterization takes premultiplied colour and lets the source cover the target's
  // alpha: 0.5 + 0.25 * 0.5 = 0.625. PathSprite takes premultiplied colour but adds the alphas.
  switch (pipeline.blend) {
    case BlendMode::Common: glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE); break;
    case BlendMode::PathRasterization:
      glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case BlendMode::PathSprite: glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE); break;
  }
  return {};
}

}  // namespace zazi
