#pragma once
// The GLSL programs of the seven pipelines. Every program reads its instances as raw 32-bit words
// from a buffer texture (unit 1), in the byte layout the scene stores, and the frame's constants
// from the "GlobalParams" uniform block (binding 0).
#include <string>

namespace zazi {

enum class ShaderModule { Quad = 0, Shadow = 1, Underline = 2, PathRasterization = 3, PathSprite = 4, MonochromeSprite = 5, PolychromeSprite = 6,
                          SolidQuad = 7,   // quads with solid fills and solid borders only
                          FillQuad = 8,    // quads with solid fills and no borders
                          SharpShadow = 9 };  // shadows without blur

// How many 32-bit words one texel of the module's instance buffer holds: 4 (an RGBA32UI buffer) for
// the quads, shadows, underlines and monochrome sprites, whose programs fetch a record four words at
// a time; else 1.
int instance_texel_words(ShaderModule module);

std::string vertex_shader_source(ShaderModule module);
std::string fragment_shader_source(ShaderModule module);

}  // namespace zazi
