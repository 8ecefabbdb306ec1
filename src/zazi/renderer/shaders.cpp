/*
 * Assembles the GLSL source of the vertex and fragment stage for a given ShaderModule from string
 * pieces. Both stages start with the same prelude, which declares the globals and the word access
 * to the instance buffer; the vertex stage then adds the rectangle and clipping helpers, and the
 * module's own main comes last. Vertex code finds its record from gl_VertexID, so no vertex
 * attributes are declared. Some modules share one text and differ in preprocessor defines. The
 * word offsets in the shaders are a contract with whatever fills the instance buffer, and the
 * texel width from instance_texel_words must match that buffer's format.
 */
#include "zazi/renderer/shaders.h"

namespace zazi {
namespace {

// Shared by both stages.
// INSTANCE_TEXEL_WORDS tells how many words one texel of the instance buffer holds (1 or 4).
constexpr const char* kVersion = "#version 330 core\n";
// Under std140 the block is 32 bytes: the ratios at 0, the viewport at 16, the contrast at 24 and
// the pad at 28, so the order of members is part of the interface. With four words to a texel,
// word 13 is component 1 of texel 3. rect_int adds a half because an interpolated 7 may arrive as
// 6.9999 and would otherwise truncate to 6. The selects in hsla_to_rgba must run from the highest
// sector down, since the last true one wins: h = 2.5 passes the tests for 5, 4 and 3 and keeps the
// third. Signed distances are negative inside a rectangle.
constexpr const char* kPrelude = R"glsl(
layout(std140) uniform GlobalParams {
  vec4 gamma_ratios;
  vec2 viewport_size;
  float grayscale_enhanced_contrast;
  uint global_pad;
};
uniform usamplerBuffer instances;

#if INSTANCE_TEXEL_WORDS == 4
uint word_at(int i) { return texelFetch(instances, i >> 2)[i & 3]; }
#else
uint word_at(int i) { return texelFetch(instances, i).r; }
#endif
float float_at(int i) { return uintBitsToFloat(word_at(i)); }
vec2 vec2_at(int i) { return vec2(float_at(i), float_at(i + 1)); }
vec4 vec4_at(int i) { return vec4(float_at(i), float_at(i + 1), float_at(i + 2), float_at(i + 3)); }

// Values of one rectangle reach the fragment stage interpolated between equal corners rather than
// flat: Mesa's software driver shades two triangles as one rectangle only when no input is flat.
int rect_int(float value) { return int(value + 0.5); }

vec4 hsla_to_rgba(vec4 hsla) {
  float h = hsla.x * 6.0;
  float chroma = (1.0 - abs(2.0 * hsla.z - 1.0)) * hsla.y;
  float x = chroma * (1.0 - abs(mod(h, 2.0) - 1.0));
  float m = hsla.z - chroma / 2.0;
  // The sector picked by selects rather than a chain of branches: the same values, and less code
  // for the software driver to compile into every state that draws a colour.
  vec3 rgb = mix(vec3(chroma, 0.0, x), vec3(x, 0.0, chroma), bvec3(h < 5.0));
  rgb = mix(rgb, vec3(0.0, x, chroma), bvec3(h < 4.0));
  rgb = mix(rgb, vec3(0.0, chroma, x), bvec3(h < 3.0));
  rgb = mix(rgb, vec3(x, chroma, 0.0), bvec3(h < 2.0));
  rgb = mix(rgb, vec3(chroma, x, 0.0), bvec3(h < 1.0));
  return vec4(rgb + m, hsla.w);
}

// radii: top-left, top-right, bottom-right, bottom-left; c is relative to the rectangle's centre.
float pick_radius(vec2 c, vec4 radii) {
  if (c.x < 0.0) return c.y < 0.0 ? radii.x : radii.w;
  return c.y < 0.0 ? radii.y : radii.z;
}

float rounded_rect_sdf(vec2 p, vec2 origin, vec2 size, vec4 radii) {
  vec2 half_size = size * 0.5;
  vec2 c = p - (origin + half_size);
  float r = min(pick_radius(c, radii), min(half_size.x, half_size.y));
  vec2 q = abs(c) - half_size + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
)glsl";

// The two constants in unit_vertex are bit masks indexed by corner: 0x32 has bits 1, 4 and 5 set,
// the corners with x = 1, and 0x2C has bits 2, 3 and 5, those with y = 1. Vertex 7 is thus corner
// 1 of rectangle 1, at (1, 0). device_to_ndc flips y: device (0, 0) becomes (-1, 1). clip_to gives
// the distances to the left, right, top and bottom edge of a mask stored as origin and size; a
// negative one is cut, so x = 5 against a mask starting at 10 gives -5 and falls away.
constexpr const char* kVertexCommon = R"glsl(
out float gl_ClipDistance[4];

// Rectangles are two triangles, six vertices each, in one plain draw: llvmpipe runs an instanced
// draw as one small draw per instance on the submitting thread. Corners 0 1 2, 2 1 3.
int rect_index() { return gl_VertexID / 6; }
vec2 unit_vertex() {
  int corner = gl_VertexID % 6;
  return vec2(float((0x32 >> corner) & 1), float((0x2C >> corner) & 1));
}

vec4 device_to_ndc(vec2 position) {
  return vec4(position / viewport_size * vec2(2.0, -2.0) + vec2(-1.0, 1.0), 0.0, 1.0);
}

// The four planes stay enabled and this says whether they cut (0) or keep everything (1): enabling
// them changes a program's vertex code in the software driver, so a program is one state either way.
uniform float planes_off;

void clip_to(vec2 position, vec4 mask) {
  vec4 distances = vec4(position.x - mask.x, mask.x + mask.z - position.x, position.y - mask.y,
                        mask.y + mask.w - position.y);
  if (planes_off > 0.5) distances = vec4(1.0);
  gl_ClipDistance[0] = distances.x;
  gl_ClipDistance[1] = distances.y;
  gl_ClipDistance[2] = distances.z;
  gl_ClipDistance[3] = distances.w;
}
)glsl";

// Fills (quads and paths) read their gradient words in the fragment stage, so solid fills cost
// nothing extra per pixel.
constexpr const char* kFragmentFill = R"glsl(
vec3 srgb_to_linear(vec3 c) {
  return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}
vec3 linear_to_srgb(vec3 c) {
  return mix(c * 12.92, 1.055 * pow(max(c, vec3(0.0)), vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
vec3 linear_to_oklab(vec3 c) {
  vec3 lms = vec3(0.4122214708 * c.r + 0.5363325363 * c.g + 0.0514459929 * c.b,
                  0.2119034982 * c.r + 0.6806995451 * c.g + 0.1073969566 * c.b,
                  0.0883024619 * c.r + 0.2817188376 * c.g + 0.6299787005 * c.b);
  lms = sign(lms) * pow(abs(lms), vec3(1.0 / 3.0));
  return vec3(0.2104542553 * lms.x + 0.7936177850 * lms.y - 0.0040720468 * lms.z,
              1.9779984951 * lms.x - 2.4285922050 * lms.y + 0.4505937099 * lms.z,
              0.0259040371 * lms.x + 0.7827717662 * lms.y - 0.8086757660 * lms.z);
}
vec3 oklab_to_linear(vec3 c) {
  vec3 lms = vec3(c.x + 0.3963377774 * c.y + 0.2158037573 * c.z,
                  c.x - 0.1055613458 * c.y - 0.0638541728 * c.z,
                  c.x - 0.0894841775 * c.y - 1.2914855480 * c.z);
  lms = lms * lms * lms;
  return vec3(4.0767416621 * lms.x - 3.3077115913 * lms.y + 0.2309699292 * lms.z,
              -1.2684380046 * lms.x + 2.6097574011 * lms.y - 0.3413193965 * lms.z,
              -0.0041960863 * lms.x - 0.7034186147 * lms.y + 1.7076147010 * lms.z);
}

vec4 mix_stops(vec4 a, vec4 b, float t, uint color_space) {
  if (color_space == 1u) {
    vec3 lab = mix(linear_to_oklab(srgb_to_linear(a.rgb)), linear_to_oklab(srgb_to_linear(b.rgb)), t);
    return vec4(clamp(linear_to_srgb(oklab_to_linear(lab)), 0.0, 1.0), mix(a.a, b.a, t));
  }
  return mix(a, b, t);
}

float stop_t(float t, float p0, float p1) { return clamp((t - p0) / max(p1 - p0, 1e-6), 0.0, 1.0); }

// b: the word index of a Background record, fill_type its first word (handed down flat, so solid
// fills fetch nothing per pixel); p, origin, size in device pixels.
vec4 background_color(int b, uint fill_type, vec2 p, vec2 origin, vec2 size, vec4 solid) {
  if (fill_type == 0u) return solid;
  vec2 half_size = size * 0.5;
  vec2 center = origin + half_size;
  if (fill_type == 1u) {
    // 0 degrees points up, 90 to the right; the gradient line spans the box in that direction.
    float angle = radians(float_at(b + 5));
    vec2 direction = vec2(sin(angle), -cos(angle));
    float extent = abs(direction.x) * size.x + abs(direction.y) * size.y;
    float t = dot(p - center, direction) / max(extent, 1e-6) + 0.5;
    return mix_stops(hsla_to_rgba(vec4_at(b + 8)), hsla_to_rgba(vec4_at(b + 13)),
                     stop_t(t, float_at(b + 7), float_at(b + 12)), word_at(b + 6));
  }
  if (fill_type == 2u) {
    vec2 offset = p - center;
    float t = word_at(b + 28) == 1u ? length(offset) / max(length(half_size), 1e-6)
                                     : length(offset / max(half_size, vec2(1e-6)));
    return mix_stops(hsla_to_rgba(vec4_at(b + 19)), hsla_to_rgba(vec4_at(b + 24)),
                     stop_t(t, float_at(b + 18), float_at(b + 23)), word_at(b + 17));
  }
  // Diagonal stripes, each as high as the pattern says, with an equal gap.
  vec4 stripe = hsla_to_rgba(vec4_at(b + 29));
  float height = max(float_at(b + 33), 1.0);
  float d = mod(dot(p - origin, vec2(0.70710678, 0.70710678)), 2.0 * height);
  float coverage = clamp(min(d, height - d) + 0.5, 0.0, 1.0);
  return vec4(stripe.rgb, stripe.a * coverage);
}

// Straight-alpha "top over bottom".
vec4 over(vec4 top, vec4 bottom) {
  float a = top.a + bottom.a * (1.0 - top.a);
  if (a <= 0.0) return vec4(0.0);
  return vec4((top.rgb * top.a + bottom.rgb * bottom.a * (1.0 - top.a)) / a, a);
}
)glsl";

// ---- quads (60 words, read as fifteen texels of four words) ----
// What is the same for every pixel of a quad is worked out per vertex: the software driver runs the
// fragment stage on the CPU, and it interpolates these as cheaply as it would read them flat.
constexpr const char* kQuadVertex = R"glsl(
noperspective out vec2 v_local;         // the position relative to the quad's centre
noperspective out vec2 v_half_size;
noperspective out vec4 v_radii;         // none larger than half the shorter side
noperspective out vec4 v_inner;         // the inside of the border: centre (relative) and half size
noperspective out vec4 v_inner_radii;
noperspective out vec4 v_fill;
noperspective out vec4 v_border_color;  // transparent when no side has a border
noperspective out vec4 v_bounds;
noperspective out vec4 v_widths;
noperspective out vec2 v_position;
noperspective out float v_index;
noperspective out float v_border_style;
noperspective out float v_fill_type;
void main() {
  int base = rect_index() * 15;
  uvec4 t0 = texelFetch(instances, base), t1 = texelFetch(instances, base + 1), t2 = texelFetch(instances, base + 2);
  uvec4 t3 = texelFetch(instances, base + 3), t11 = texelFetch(instances, base + 11);
  uvec4 t12 = texelFetch(instances, base + 12), t13 = texelFetch(instances, base + 13);
  uvec4 t14 = texelFetch(instances, base + 14);
  vec4 bounds = uintBitsToFloat(uvec4(t0.zw, t1.xy));  // words 2-5
  vec2 position = bounds.xy + unit_vertex() * bounds.zw;
  gl_Position = device_to_ndc(position);
  clip_to(position, uintBitsToFloat(uvec4(t1.zw, t2.xy)));  // 6-9
  vec4 radii = uintBitsToFloat(uvec4(t12.yzw, t13.x));      // 49-52
  vec4 widths = uintBitsToFloat(uvec4(t13.yzw, t14.x));     // 53-56: top, right, bottom, left
  vec2 half_size = bounds.zw * 0.5;
  vec2 center = bounds.xy + half_size;
  v_local = position - center;
  v_half_size = half_size;
  v_radii = min(radii, vec4(min(half_size.x, half_size.y)));
  vec2 inner_origin = bounds.xy + vec2(widths.w, widths.x);
  vec2 inner_size = bounds.zw - vec2(widths.w + widths.y, widths.x + widths.z);
  if (inner_size.x > 0.0 && inner_size.y > 0.0) {
    vec2 inner_half = inner_size * 0.5;
    vec4 inner_radii = max(radii - vec4(max(widths.w, widths.x), max(widths.y, widths.x),
                                        max(widths.y, widths.z), max(widths.w, widths.z)), vec4(0.0));
    v_inner = vec4(inner_origin + inner_half - center, inner_half);
    v_inner_radii = min(inner_radii, vec4(min(inner_half.x, inner_half.y)));
  } else {
    // No inside: the border covers the whole quad.
    v_inner = vec4(0.0, 0.0, -1e6, -1e6);
    v_inner_radii = vec4(0.0);
  }
  v_fill = hsla_to_rgba(uintBitsToFloat(uvec4(t2.w, t3.xyz)));                // 11-14
  vec4 border_color = hsla_to_rgba(uintBitsToFloat(uvec4(t11.yzw, t12.x)));  // 45-48
  v_border_color = any(greaterThan(widths, vec4(0.0))) ? border_color : vec4(border_color.rgb, 0.0);
  v_bounds = bounds;
  v_widths = widths;
  v_position = position;
  v_index = float(rect_index());
  v_border_style = float(t0.y);  // word 1
  v_fill_type = float(t2.z);     // word 10
}
)glsl";

// QUAD_FULL 0 builds the program for batches of solid fills and solid borders, QUAD_BORDER 0 the one
// for solid fills without borders: llvmpipe runs both sides of every branch under a mask, so code a
// batch does not need would still cost every pixel.
constexpr const char* kQuadFragment = R"glsl(
noperspective in vec2 v_local;
noperspective in vec2 v_half_size;
noperspective in vec4 v_radii;
noperspective in vec4 v_fill;
out vec4 frag_color;

#if QUAD_BORDER
noperspective in vec4 v_inner;
noperspective in vec4 v_inner_radii;
noperspective in vec4 v_border_color;
#endif

#if QUAD_FULL
noperspective in vec4 v_bounds;
noperspective in vec4 v_widths;  // top, right, bottom, left
noperspective in vec2 v_position;
noperspective in float v_index;
noperspective in float v_border_style;
noperspective in float v_fill_type;

// Dashes along the nearest edge: two border widths on, one off.
float dash_coverage(vec2 p) {
  vec4 distances = vec4(p.y - v_bounds.y, v_bounds.x + v_bounds.z - p.x, v_bounds.y + v_bounds.w - p.y, p.x - v_bounds.x);
  vec4 scaled = distances / max(v_widths, vec4(1e-3));
  float along;
  float width;
  if (min(scaled.x, scaled.z) <= min(scaled.y, scaled.w)) {
    along = p.x - v_bounds.x;
    width = scaled.x <= scaled.z ? v_widths.x : v_widths.z;
  } else {
    along = p.y - v_bounds.y;
    width = scaled.w <= scaled.y ? v_widths.w : v_widths.y;
  }
  float period = 3.0 * max(width, 1.0);
  float d = mod(along, period);
  return clamp(min(d, 2.0 * max(width, 1.0) - d) + 0.5, 0.0, 1.0);
}
#endif

// c relative to the centre; radii already no larger than half the shorter side.
float centred_rect_sdf(vec2 c, vec2 half_size, vec4 radii) {
  float r = pick_radius(c, radii);
  vec2 q = abs(c) - half_size + r;
  return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

void main() {
  float outer = centred_rect_sdf(v_local, v_half_size, v_radii);
  float outer_alpha = clamp(0.5 - outer, 0.0, 1.0);
  if (outer_alpha <= 0.0) discard;
#if QUAD_FULL
  vec4 color = background_color(rect_int(v_index) * 60 + 10, uint(rect_int(v_fill_type)), v_position, v_bounds.xy,
                                v_bounds.zw, v_fill);
#else
  vec4 color = v_fill;
#endif
#if QUAD_BORDER
  float inner = centred_rect_sdf(v_local - v_inner.xy, v_inner.zw, v_inner_radii);
  float border = clamp(0.5 + inner, 0.0, 1.0);
#if QUAD_FULL
  if (v_border_style == 1.0 && border > 0.0) border *= dash_coverage(v_position);
#endif
  color = over(vec4(v_border_color.rgb, v_border_color.a * border), color);
#endif
  frag_color = vec4(color.rgb, color.a * outer_alpha);
}
)glsl";

// ---- shadows (28 words, read as seven texels of four words) ----
constexpr const char* kShadowVertex = R"glsl(
// The shadow's own values are the same for every pixel: read once per vertex, handed on flat.
flat out vec4 v_shadow_bounds;
flat out vec4 v_shadow_radii;
flat out vec4 v_element;
flat out vec4 v_element_radii;
flat out vec4 v_color;
flat out float v_sigma;
flat out uint v_inset;
noperspective out vec2 v_position;
void main() {
  int base = rect_index() * 7;
  uvec4 t0 = texelFetch(instances, base), t1 = texelFetch(instances, base + 1), t2 = texelFetch(instances, base + 2);
  uvec4 t3 = texelFetch(instances, base + 3), t4 = texelFetch(instances, base + 4), t5 = texelFetch(instances, base + 5);
  uvec4 t6 = texelFetch(instances, base + 6);
  float sigma = uintBitsToFloat(t0.z) * 0.5;               // word 2
  uint inset = t0.y;                                       // 1
  vec4 element = uintBitsToFloat(uvec4(t0.w, t1.xyz));     // 3-6
  vec4 shadow = uintBitsToFloat(uvec4(t2.w, t3.xyz));      // 11-14
  vec4 bounds;
  if (inset == 1u) {
    bounds = element;  // an inset shadow stays inside its element
  } else {
    bounds = shadow;
    bounds.xy -= vec2(3.0 * sigma);
    bounds.zw += vec2(6.0 * sigma);
  }
  vec2 position = bounds.xy + unit_vertex() * bounds.zw;
  gl_Position = device_to_ndc(position);
  clip_to(position, uintBitsToFloat(uvec4(t4.w, t5.xyz)));  // 19-22
  v_position = position;
  v_shadow_bounds = shadow;
  v_shadow_radii = uintBitsToFloat(uvec4(t3.w, t4.xyz));    // 15-18
  v_element = element;
  v_element_radii = uintBitsToFloat(uvec4(t1.w, t2.xyz));   // 7-10
  v_color = hsla_to_rgba(uintBitsToFloat(uvec4(t5.w, t6.xyz)));  // 23-26
  v_sigma = sigma;
  v_inset = inset;
}
)glsl";

// Rows are sampled at the middle of equal steps over three sigmas either way, limited to the box.
// With sigma 2 deep inside a tall box the range is -6 to 6, the step 3 and the rows sit at -4.5,
// -1.5, 1.5 and 4.5. The step divides by 4, so blur_rows must be 4: a smaller count leaves part of
// the range out, and an unset uniform is 0 and draws no outer blur. Beyond the reach of the blur
// both limits clamp to the same value, the step is 0 and so is alpha. The test for a tiny sigma
// comes before the divisions by sigma.
constexpr const char* kShadowFragment = R"glsl(
flat in vec4 v_shadow_bounds;
flat in vec4 v_shadow_radii;
flat in vec4 v_element;
flat in vec4 v_element_radii;
flat in vec4 v_color;
flat in float v_sigma;
flat in uint v_inset;
noperspective in vec2 v_position;
out vec4 frag_color;

// 4, set when the program is linked: a count the compiler cannot see keeps one copy of a row's code
// instead of four unrolled ones, which the software driver compiles into the state a first start's
// first frame waits for (the same arithmetic, row by row).
uniform int blur_rows;
float gaussian(float x, float sigma) { return exp(-(x * x) / (2.0 * sigma * sigma)) / (2.5066283 * sigma); }

vec2 erf_approx(vec2 x) {
  vec2 s = sign(x);
  vec2 a = abs(x);
  vec2 r = 1.0 + (0.278393 + (0.230389 + 0.078108 * (a * a)) * a) * a;
  r *= r;
  return s - s / (r * r);
}

// The blur of a rounded box is the box's coverage along x, integrated over a few gaussian-weighted
// rows in y.
float blur_along_x(float x, float y, float sigma, float corner, vec2 half_size) {
  float delta = min(half_size.y - corner - abs(y), 0.0);
  float curved = half_size.x - corner + sqrt(max(0.0, corner * corner - delta * delta));
  vec2 integral = 0.5 + 0.5 * erf_approx((x + vec2(-curved, curved)) * (0.70710678 / sigma));
  return integral.y - integral.x;
}

float blurred_box(vec2 p, vec4 bounds, vec4 radii, float sigma) {
#if !SHADOW_BLUR
  return clamp(0.5 - rounded_rect_sdf(p, bounds.xy, bounds.zw, radii), 0.0, 1.0);
#else
  if (sigma < 0.05) return clamp(0.5 - rounded_rect_sdf(p, bounds.xy, bounds.zw, radii), 0.0, 1.0);
  vec2 half_size = bounds.zw * 0.5;
  vec2 point = p - (bounds.xy + half_size);
  float corner = min(pick_radius(point, radii), min(half_size.x, half_size.y));
  float low = point.y - half_size.y;
  float high = point.y + half_size.y;
  float start = clamp(-3.0 * sigma, low, high);
  float end = clamp(3.0 * sigma, low, high);
  float step_size = (end - start) / 4.0;
  float y = start + step_size * 0.5;
  float alpha = 0.0;
  for (int i = 0; i < blur_rows; i++) {
    alpha += blur_along_x(point.x, point.y - y, sigma, corner, half_size) * gaussian(y, sigma) * step_size;
    y += step_size;
  }
  return alpha;
#endif
}

void main() {
  // The blur written once for both kinds: each copy is more code for the software driver to
  // compile in a state that a first start's first frame waits for.
  float alpha = blurred_box(v_position, v_shadow_bounds, v_shadow_radii, v_sigma);
  if (v_inset == 1u) {
    float inside = clamp(0.5 - rounded_rect_sdf(v_position, v_element.xy, v_element.zw, v_element_radii), 0.0, 1.0);
    alpha = inside * (1.0 - alpha);
  }
  frag_color = vec4(v_color.rgb, v_color.a * alpha);
}
)glsl";

// ---- underlines (16 words, read as four texels of four words) ----
// The words are read per vertex, none per pixel: a fragment stage that reads the instance buffer
// has the software driver key its code on whatever sampler the draw before left in that slot (a
// buffer texture sets none), so underlines drawn after text would be compiled again.
constexpr const char* kUnderlineVertex = R"glsl(
noperspective out vec2 v_position;
noperspective out vec4 v_bounds;
noperspective out vec4 v_color;
noperspective out float v_thickness;
noperspective out float v_wavy;
void main() {
  int base = rect_index() * 4;
  uvec4 t0 = texelFetch(instances, base), t1 = texelFetch(instances, base + 1), t2 = texelFetch(instances, base + 2);
  uvec4 t3 = texelFetch(instances, base + 3);
  vec4 bounds = uintBitsToFloat(uvec4(t0.zw, t1.xy));  // words 2-5
  vec2 position = bounds.xy + unit_vertex() * bounds.zw;
  gl_Position = device_to_ndc(position);
  clip_to(position, uintBitsToFloat(uvec4(t1.zw, t2.xy)));  // 6-9
  v_position = position;
  v_bounds = bounds;
  v_color = hsla_to_rgba(uintBitsToFloat(uvec4(t2.zw, t3.xy)));  // 10-13
  v_thickness = uintBitsToFloat(t3.z);  // 14
  v_wavy = float(t3.w);                 // 15
}
)glsl";

// A straight underline fills its whole rectangle with alpha 1; the wave is computed just for
// records whose last word is 1. With a height of 6 and a thickness of 2, the amplitude is 2 and
// the wavelength 24. The vertical distance is divided by sqrt(1 + slope * slope) to approximate
// the distance at right angles to the curve; without that the stroke would look thinner on its
// steep parts. For this thickness alpha is 1 up to 0.5 from the wave, 0.5 at 1 and 0 from 1.5 on.
// The lower bound on the wavelength keeps k finite when the height is 0.
constexpr const char* kUnderlineFragment = R"glsl(
noperspective in vec2 v_position;
noperspective in vec4 v_bounds;
noperspective in vec4 v_color;
noperspective in float v_thickness;
noperspective in float v_wavy;
out vec4 frag_color;
void main() {
  vec4 bounds = v_bounds;
  float thickness = v_thickness;
  float alpha = 1.0;
  if (rect_int(v_wavy) == 1) {
    // A sine wave through the middle of the bounds, its amplitude filling what the stroke leaves.
    float amplitude = max(bounds.w - thickness, 0.0) * 0.5;
    float wavelength = max(4.0 * bounds.w, 2.0);
    float k = 6.2831853 / wavelength;
    float x = v_position.x - bounds.x;
    float wave = bounds.y + bounds.w * 0.5 + amplitude * sin(k * x);
    float slope = amplitude * k * cos(k * x);
    float distance = abs(v_position.y - wave) / sqrt(1.0 + slope * slope);
    alpha = clamp(thickness * 0.5 + 0.5 - distance, 0.0, 1.0);
  }
  frag_color = vec4(v_color.rgb, v_color.a * alpha);
}
)glsl";

// ---- monochrome sprites (28 words, read as seven texels of four words) ----
constexpr const char* kMonochromeVertex = R"glsl(
uniform sampler2D sprite_texture;
noperspective out vec4 v_color;
noperspective out vec2 v_uv;
void main() {
  int base = rect_index() * 7;
  uvec4 t0 = texelFetch(instances, base), t1 = texelFetch(instances, base + 1), t2 = texelFetch(instances, base + 2);
  uvec4 t3 = texelFetch(instances, base + 3), t4 = texelFetch(instances, base + 4), t5 = texelFetch(instances, base + 5);
  uvec4 t6 = texelFetch(instances, base + 6);
  vec4 bounds = uintBitsToFloat(uvec4(t0.zw, t1.xy));  // words 2-5
  vec4 mask = uintBitsToFloat(uvec4(t1.zw, t2.xy));    // 6-9
  vec4 hsla = uintBitsToFloat(uvec4(t2.zw, t3.xy));    // 10-13
  uvec4 tile_words = uvec4(t4.zw, t5.xy);              // 18-21
  vec4 matrix = uintBitsToFloat(uvec4(t5.zw, t6.xy));  // 22-25
  vec2 unit = unit_vertex();
  vec2 position = bounds.xy + unit * bounds.zw;
  mat2 rotation_scale = mat2(matrix.x, matrix.z, matrix.y, matrix.w);
  position = rotation_scale * position + uintBitsToFloat(t6.zw);
  gl_Position = device_to_ndc(position);
  clip_to(position, mask);
  vec4 tile = vec4(ivec4(tile_words));
  v_uv = (tile.xy + unit * tile.zw) / vec2(textureSize(sprite_texture, 0));
  v_color = hsla_to_rgba(hsla);
}
)glsl";

// Coverage goes through two curves, contrast first and gamma second, and both leave 0 and 1 where
// they are, so they reshape just the partly covered edge pixels. The contrast strength falls with
// the text's brightness: full up to 0.5, half at 0.625, none from 0.75 on. With strength 1,
// coverage 0.5 becomes 0.5 * 2 / 1.5, about 0.667. The gamma step weighs its correction with a *
// (1 - a); x and z of gamma_ratios scale with brightness while y and w do not, so the order of the
// four matters. The colour leaves with straight alpha.
constexpr const char* kMonochromeFragment = R"glsl(
uniform sampler2D sprite_texture;
noperspective in vec4 v_color;
noperspective in vec2 v_uv;
out vec4 frag_color;

float color_brightness(vec3 color) { return dot(color, vec3(0.30, 0.59, 0.11)); }

// Light text on dark backgrounds gets more contrast; dark text less.
float light_on_dark_contrast(float enhanced_contrast, vec3 color) {
  return enhanced_contrast * clamp(4.0 * (0.75 - color_brightness(color)), 0.0, 1.0);
}
float enhance_contrast(float alpha, float k) { return alpha * (k + 1.0) / (alpha * k + 1.0); }
float apply_alpha_correction(float a, float brightness, vec4 g) {
  float correction = (g.x * brightness + g.y) * a + (g.z * brightness + g.w);
  return a + a * (1.0 - a) * correction;
}

void main() {
  float coverage = texture(sprite_texture, v_uv).r;
  float contrasted = enhance_contrast(coverage, light_on_dark_contrast(grayscale_enhanced_contrast, v_color.rgb));
  float alpha = clamp(apply_alpha_correction(contrasted, color_brightness(v_color.rgb), gamma_ratios), 0.0, 1.0);
  frag_color = vec4(v_color.rgb, v_color.a * alpha);
}
)glsl";

// ---- polychrome sprites (24 words) ----
constexpr const char* kPolychromeVertex = R"glsl(
uniform sampler2D sprite_texture;
noperspective out float v_index;
noperspective out vec2 v_position;
noperspective out vec2 v_uv;
void main() {
  int base = rect_index() * 24;
  vec4 bounds = vec4_at(base + 4);
  vec2 unit = unit_vertex();
  vec2 position = bounds.xy + unit * bounds.zw;
  gl_Position = device_to_ndc(position);
  clip_to(position, vec4_at(base + 8));
  vec4 tile = vec4(ivec4(word_at(base + 20), word_at(base + 21), word_at(base + 22), word_at(base + 23)));
  v_uv = (tile.xy + unit * tile.zw) / vec2(textureSize(sprite_texture, 0));
  v_position = position;
  v_index = float(rect_index());
}
)glsl";

// Unlike the monochrome stage, this one fetches its record again for each pixel, so v_index has to
// come through rect_int before it is multiplied by 24. Word 2 equal to 1 turns the sample grey by
// a weighted sum, word 3 is a factor on alpha, words 4 to 7 are the bounds and 12 to 15 the corner
// radii. The rounded corners are cut by coverage: a pixel centre exactly on the edge has distance
// 0 and inside 0.5, so with a factor of 0.5 a quarter of the sampled alpha remains. The rgb is not
// multiplied by alpha.
constexpr const char* kPolychromeFragment = R"glsl(
uniform sampler2D sprite_texture;
noperspective in float v_index;
noperspective in vec2 v_position;
noperspective in vec2 v_uv;
out vec4 frag_color;
void main() {
  int base = rect_int(v_index) * 24;
  vec4 bounds = vec4_at(base + 4);
  float inside = clamp(0.5 - rounded_rect_sdf(v_position, bounds.xy, bounds.zw, vec4_at(base + 12)), 0.0, 1.0);
  vec4 sampled = texture(sprite_texture, v_uv);
  if (word_at(base + 2) == 1u) sampled.rgb = vec3(dot(sampled.rgb, vec3(0.2126, 0.7152, 0.0722)));
  frag_color = vec4(sampled.rgb, sampled.a * float_at(base + 3) * inside);
}
)glsl";

// ---- path rasterisation (43 words per vertex) ----
constexpr const char* kPathRasterizationVertex = R"glsl(
flat out int v_base;
flat out uint v_fill_type;
flat out vec4 v_bounds;
flat out vec4 v_solid;
out vec2 v_position;
out vec2 v_st;
void main() {
  int base = gl_VertexID * 43;
  vec2 position = vec2_at(base);
  vec4 bounds = vec4_at(base + 39);
  gl_Position = device_to_ndc(position);
  clip_to(position, bounds);
  v_position = position;
  v_st = vec2_at(base + 2);
  v_base = base;
  v_fill_type = word_at(base + 4);
  v_bounds = bounds;
  v_solid = hsla_to_rgba(vec4_at(base + 5));
}
)glsl";

// f is zero on the curve, and dividing it by the length of its screen-space gradient turns it into
// a distance in pixels: coverage is 0.5 on the curve and reaches 0 or 1 half a pixel to either
// side. A flat triangle has f = -1 and no gradient, so the lower bound of 1e-6 prevents a division
// by zero and the result clamps to 1. The flat inputs come from a single vertex of the triangle,
// so its vertices should carry the same fill and bounds. The output is premultiplied, unlike the
// other shape stages: colour alpha 0.5 at coverage 0.5 gives alpha 0.25 and rgb times 0.25.
constexpr const char* kPathRasterizationFragment = R"glsl(
flat in int v_base;
flat in uint v_fill_type;
flat in vec4 v_bounds;
flat in vec4 v_solid;
in vec2 v_position;
in vec2 v_st;
out vec4 frag_color;
void main() {
  // s*s - t < 0 inside a quadratic segment; flat triangles carry st = (0, 1).
  vec2 dx = dFdx(v_st);
  vec2 dy = dFdy(v_st);
  vec2 gradient = vec2(2.0 * v_st.x * dx.x - dx.y, 2.0 * v_st.x * dy.x - dy.y);
  float f = v_st.x * v_st.x - v_st.y;
  float coverage = clamp(0.5 - f / max(length(gradient), 1e-6), 0.0, 1.0);
  vec4 color = background_color(v_base + 4, v_fill_type, v_position, v_bounds.xy, v_bounds.zw, v_solid);
  float alpha = color.a * coverage;
  frag_color = vec4(color.rgb * alpha, alpha);
}
)glsl";

// ---- path sprites (4 words) ----
constexpr const char* kPathSpriteVertex = R"glsl(
void main() {
  vec4 bounds = vec4_at(rect_index() * 4);
  vec2 position = bounds.xy + unit_vertex() * bounds.zw;
  gl_Position = device_to_ndc(position);
  clip_to(position, bounds);
}
)glsl";

// The texel is copied unfiltered and unchanged, so colours written premultiplied by the path stage
// stay premultiplied; multiplying by alpha again here would darken soft edges. Both passes address
// pixels through gl_FragCoord, which is why no texture coordinates are passed and no y flip is
// needed. A target of another size would break this one-to-one match.
constexpr const char* kPathSpriteFragment = R"glsl(
uniform sampler2D sprite_texture;
out vec4 frag_color;
void main() {
  // The intermediate target has the frame's size, so the pixel under this fragment is its own.
  frag_color = texelFetch(sprite_texture, ivec2(gl_FragCoord.xy), 0);
}
)glsl";

// Builds the common head of both stages. GLSL wants the version directive ahead of any other code,
// and INSTANCE_TEXEL_WORDS has to be defined before kPrelude, whose conditional picks the matching
// word_at. Since both stages call this with the same module, they agree on how the instance buffer
// is read.
std::string prelude(ShaderModule module) {
  return std::string(kVersion) + "#define INSTANCE_TEXEL_WORDS " + std::to_string(instance_texel_words(module)) + "\n" +
         kPrelude;
}

}  // namespace

// The result describes the format the instance buffer must be bound with for this module: one or
// four unsigned words to a texel. The vertex stages of the modules that return 4 fetch whole
// texels by index, for example 15 to a quad, so a one-word format would make them read the wrong
// words. Their record sizes of 60, 28 and 16 words are multiples of four, as this addressing
// requires.
int instance_texel_words(ShaderModule module) {
  switch (module) {
    case ShaderModule::Quad:
    case ShaderModule::SolidQuad:
    case ShaderModule::FillQuad:
    case ShaderModule::MonochromeSprite:
    case ShaderModule::Shadow:
    case ShaderModule::SharpShadow:
    case ShaderModule::Underline: return 4;
    // Path rasterisation, path sprites and polychrome sprites end up here and read through word_at
    // or its wrappers. A path vertex takes 43 words, which does not divide into texels of four. A
    // newly added module also lands here without a warning, so one whose shader fetches whole
    // texels must be listed above.
    default: return 1;
  }
}

// The pieces are joined in dependency order, because GLSL needs a function declared before it is
// used: the prelude's accessors, then the rectangle and clipping helpers, then a main that calls
// them. The outputs of the chosen text must match by name and type the inputs of the fragment text
// picked for the same module.
std::string vertex_shader_source(ShaderModule module) {
  std::string source = prelude(module) + kVertexCommon;
  switch (module) {
    case ShaderModule::Quad:
    case ShaderModule::SolidQuad:
    // One text serves the three quad modules; outputs that a reduced fragment stage does not
    // declare simply go unused. The inner radii are taken from the radii as given and capped
    // afterwards. For a 100 by 40 quad with radius 30 and borders of 2, the outer radius is capped
    // to 20, and the inner box of 96 by 36 gets 30 - 2 = 28, capped to 18. When the borders leave
    // no inside, the huge negative half size makes the inner distance large and positive
    // everywhere, so border coverage is 1.
    case ShaderModule::FillQuad: return source + kQuadVertex;
    case ShaderModule::Shadow:
    // Sigma is half of the record's word 2, and an outer shadow's rectangle grows by three sigmas
    // on each side to hold the blur: a value of 8 gives sigma 4 and 12 extra pixels per side. The
    // unextended shadow box is still what goes to the fragment stage, which measures its distances
    // from that.
    case ShaderModule::SharpShadow: return source + kShadowVertex;
    case ShaderModule::Underline: return source + kUnderlineVertex;
    // Paths do not use rect_index: each vertex has a record of its own, starting at word 43 *
    // gl_VertexID, and the draw is made of plain triangles. The last four words serve both as the
    // clip mask and as the box that gradients are laid out in.
    case ShaderModule::PathRasterization: return source + kPathRasterizationVertex;
    // A path sprite is clipped to its own bounds, which cuts nothing from the rectangle but still
    // writes the clip distances the enabled planes need.
    case ShaderModule::PathSprite: return source + kPathSpriteVertex;
    // GLSL matrices are filled by column, so the middle two words are swapped on the way into
    // mat2; the record holds the matrix by row. The transform applies to the device position and
    // not to an offset from the sprite's origin, while the texture coordinates use the
    // untransformed corner, so the image turns with its rectangle. The mask is tested after the
    // transform.
    case ShaderModule::MonochromeSprite: return source + kMonochromeVertex;
    case ShaderModule::PolychromeSprite: return source + kPolychromeVertex;
  }
  // Reached just for a value that matches none of the cases; the text then has no main and cannot
  // be linked into a program.
  return source;
}

// Defines are placed after the prelude and ahead of the module's text, whose conditionals test
// them. The vertex helpers are left out, since gl_VertexID and the clip distance outputs belong to
// the vertex stage.
std::string fragment_shader_source(ShaderModule module) {
  std::string source = prelude(module);
  switch (module) {
    // kFragmentFill has to precede kQuadFragment, which calls background_color and over. The fill
    // record starts at word 10 of the quad. For a linear fill at 90 degrees on a box 200 wide, the
    // direction is (1, 0) and the extent 200, so t runs from 0 at the left edge to 1 at the right.
    // Two stops at the same place become a hard step, because the divisor is held at 1e-6 or more.
    // A dashed border of width 2 has a period of 6: it is on for 4 pixels and off for 2.
    case ShaderModule::Quad: return source + "#define QUAD_FULL 1\n#define QUAD_BORDER 1\n" + kFragmentFill + kQuadFragment;
    case ShaderModule::SolidQuad:
      // This variant takes v_fill as the colour and never looks at the fill type or the border
      // style, so a gradient or dashed quad drawn with it would come out solid. Batches must be
      // sorted before the module is chosen.
      return source + "#define QUAD_FULL 0\n#define QUAD_BORDER 1\n" + kFragmentFill + kQuadFragment;
    case ShaderModule::FillQuad:
      // Here the border inputs are compiled out as well, and a quad with border widths would show
      // just its fill.
      return source + "#define QUAD_FULL 0\n#define QUAD_BORDER 0\n" + kFragmentFill + kQuadFragment;
    case ShaderModule::Shadow: return source + "#define SHADOW_BLUR 1\n" + kShadowFragment;
    // The edge is a one-pixel ramp around the shadow's outline, whatever sigma the record holds.
    // The vertex stage still enlarges the rectangle by that sigma; the additional pixels get alpha
    // 0.
    case ShaderModule::SharpShadow: return source + "#define SHADOW_BLUR 0\n" + kShadowFragment;
    case ShaderModule::Underline: return source + kUnderlineFragment;
    // The same background_color serves paths, with the record at word 4 of the vertex instead of
    // word 10 of a quad. The record's layout is therefore shared: its first word is the type and
    // the next four are the solid colour, so moving a field affects both modules.
    case ShaderModule::PathRasterization: return source + kFragmentFill + kPathRasterizationFragment;
    case ShaderModule::PathSprite: return source + kPathSpriteFragment;
    case ShaderModule::MonochromeSprite: return source + kMonochromeFragment;
    case ShaderModule::PolychromeSprite: return source + kPolychromeFragment;
  }
  return source;
}

}  // namespace zazi
