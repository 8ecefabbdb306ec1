#pragma once
// OpenGL 3.3 core entry points come straight from libOpenGL (the vendor-neutral dispatcher), so no
// loader is needed; EGL picks the driver behind it.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glcorearb.h>

#include <string>

namespace zazi::gl {

// "GL error 0x0502" style text of glGetError's answer; empty when there was none.
inline std::string take_error_text() {
  GLenum error = glGetError();
  if (error == GL_NO_ERROR) return {};
  static const char* digits = "0123456789abcdef";
  std::string text = "GL error 0x";
  for (int shift = 12; shift >= 0; shift -= 4) text += digits[(error >> shift) & 0xf];
  while (glGetError() != GL_NO_ERROR) {
  }
  return text;
}

}  // namespace zazi::gl
