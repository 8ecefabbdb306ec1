// The driver's own floor for a first frame: the least a program can do to show one frame on this
// X11 server through the same EGL and OpenGL 3.3 core path as the framework's renderer (one window,
// one context, one small program compiled, one quad drawn, the swap waited for), with none of the
// framework. Apart from bare_window.cpp: the Xlib headers' names clash with the framework's.
#include "floor_window.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <X11/Xlib.h>
#include <sys/stat.h>
#include <unistd.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_support.h"
#include "process_support.h"

namespace {

int fail(const char* what) {
  std::fprintf(stderr, "floor window: %s failed\n", what);
  return 1;
}

GLuint compile(GLenum kind, const char* source) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  return ok ? shader : 0;
}

}  // namespace

int run_floor_window(int width, int height, bool quit_after_frame) {
  const double start_cpu = process_cpu_ms();
  // The same cache folder the framework's programs use, so cold and warm mean the same on both sides.
  if (const char* cache = std::getenv("XDG_CACHE_HOME")) {
    const std::string folder = std::string(cache) + "/tovana-ai-chat";
    mkdir(cache, 0700);
    mkdir(folder.c_str(), 0700);
    setenv("MESA_SHADER_CACHE_DIR", folder.c_str(), 0);
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) return fail("XOpenDisplay");
  const double opened_at = monotonic_ms();
  ::Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), 0, 0, 0);
  XSelectInput(display, window, StructureNotifyMask | ExposureMask);
  XMapWindow(display, window);

  auto get_display = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!get_display) return fail("eglGetPlatformDisplayEXT");
  EGLDisplay egl = get_display(EGL_PLATFORM_X11_KHR, display, nullptr);
  if (egl == EGL_NO_DISPLAY || !eglInitialize(egl, nullptr, nullptr)) return fail("eglInitialize");
  if (!eglBindAPI(EGL_OPENGL_API)) return fail("eglBindAPI");
  const EGLint config_attributes[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                      EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
  EGLConfig config;
  EGLint count = 0;
  if (!eglChooseConfig(egl, config_attributes, &config, 1, &count) || count < 1) return fail("eglChooseConfig");
  const EGLint context_attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                                       EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  EGLContext context = eglCreateContext(egl, config, EGL_NO_CONTEXT, context_attributes);
  if (context == EGL_NO_CONTEXT) return fail("eglCreateContext");
  EGLSurface surface = eglCreateWindowSurface(egl, config, window, nullptr);
  if (surface == EGL_NO_SURFACE) return fail("eglCreateWindowSurface");
  if (!eglMakeCurrent(egl, surface, surface, context)) return fail("eglMakeCurrent");

  GLuint vertex = compile(GL_VERTEX_SHADER,
                          "#version 330 core\n"
                          "void main() { vec2 p = vec2(gl_VertexID & 1, gl_VertexID >> 1) * 1.6 - 0.8;"
                          " gl_Position = vec4(p, 0.0, 1.0); }\n");
  GLuint fragment = compile(GL_FRAGMENT_SHADER,
                            "#version 330 core\nout vec4 colour;\n"
                            "void main() { colour = vec4(0.25, 0.45, 0.75, 1.0); }\n");
  if (!vertex || !fragment) return fail("glCompileShader");
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) return fail("glLinkProgram");
  GLuint vertex_array = 0;
  glGenVertexArrays(1, &vertex_array);
  glBindVertexArray(vertex_array);

  // The frame goes to a mapped window, as the framework's first frame does.
  for (XEvent event;;) {
    XNextEvent(display, &event);
    if (event.type == MapNotify) break;
  }
  glViewport(0, 0, width, height);
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glUseProgram(program);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  if (!eglSwapBuffers(egl, surface)) return fail("eglSwapBuffers");
  glFinish();
  const double now = monotonic_ms();
  std::printf("frame %.3f %.3f %.3f\n", now, now - opened_at, process_cpu_ms() - start_cpu);
  std::fflush(stdout);
  if (quit_after_frame) _exit(0);
  for (;;) pause();
}
