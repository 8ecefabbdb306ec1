#pragma once
// One OpenGL 3.3 core context through EGL: either surfaceless (offscreen targets, tests, the headless
// platform) or bound to an X11 window's EGL surface. Contexts ask for reset notification
// (robust access, lose-context-on-reset) and fall back to a plain context when the driver has none.
#include <memory>
#include <span>
#include <string>

#include <tl/expected.hpp>

#include "zazi/future/error.h"
#include "zazi/renderer/gl.h"

typedef struct _XDisplay Display;

namespace zazi {

// A rectangle of a window surface, in GL's rows (bottom-up), as EGL's damage lists take them.
struct SurfaceRect {
  int x = 0, y = 0, width = 0, height = 0;
};

class EglContext {
 public:
  static tl::expected<std::unique_ptr<EglContext>, Error> create_surfaceless();
  // `transparent` asks for a config with an 8-bit alpha channel; the config whose native visual is
  // the window's own visual is preferred.
  static tl::expected<std::unique_ptr<EglContext>, Error> create_for_x11_window(Display* display, unsigned long window,
                                                                            bool transparent);
  // A context for windows of that visual, made before the window and current on no thread; where
  // the display allows it, `make_current` makes it current without a surface until
  // `attach_x11_window`.
  static tl::expected<std::unique_ptr<EglContext>, Error> create_for_x11_visual(Display* display, unsigned long visual_id,
                                                                            bool transparent);
  // A context of the same display and config that shares this one's programs, buffers, textures
  // and samplers (not its vertex arrays or framebuffers), current on no thread and made current
  // without a surface. The driver keeps state of its own for each context that builds a program,
  // which goes with that context.
  tl::expected<std::unique_ptr<EglContext>, Error> create_shared() const;
  // Gives the context the window's surface and makes it current.
  tl::expected<void, Error> attach_x11_window(unsigned long window);
  // Leaves the context current on no thread, so another thread may take it.
  void release_current();
  bool is_for(Display* display, unsigned long visual_id, bool transparent) const {
    return x_display_ == display && visual_id_ == visual_id && transparent_ == transparent;
  }
  ~EglContext();
  EglContext(const EglContext&) = delete;
  EglContext& operator=(const EglContext&) = delete;

  tl::expected<void, Error> make_current();
  tl::expected<void, Error> swap_buffers();
  // Presents the back buffer, telling the driver that only `damage` changed since the last
  // present where it can be told (all of it when empty).
  tl::expected<void, Error> swap_buffers(std::span<const SurfaceRect> damage);

  // What the back buffer holds when a frame begins (the context current on the window's
  // surface): 1 the last frame presented, n the frame presented n - 1 before it, 0 nothing known.
  // The driver's buffer age where it tells it; 1 on a surface that keeps its back buffer across a
  // present (asked for wherever the config allows it); else 0.
  int back_buffer_age() const;
  // Whether the driver's present can be told what changed.
  bool presents_damage() const { return swap_with_damage_ != nullptr; }
  // Tells the driver the part of the back buffer the frame will draw, where it asks to know.
  void set_damage_region(std::span<const SurfaceRect> region);

  bool has_window_surface() const { return surface_ != EGL_NO_SURFACE; }
  // Whether glGetGraphicsResetStatus reports real resets on this context.
  bool reset_notification() const { return reset_notification_; }
  std::string client_apis() const;
  std::string egl_version() const;

 private:
  EglContext() = default;
  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT;
  EGLSurface surface_ = EGL_NO_SURFACE;
  EGLConfig config_ = nullptr;
  bool reset_notification_ = false;
  // Of the window surface.
  bool buffer_age_ = false;
  bool partial_update_ = false;
  bool preserved_ = false;
  PFNEGLSWAPBUFFERSWITHDAMAGEKHRPROC swap_with_damage_ = nullptr;
  PFNEGLSETDAMAGEREGIONKHRPROC set_damage_region_ = nullptr;
  bool x11_ = false;
  Display* x_display_ = nullptr;
  unsigned long visual_id_ = 0;
  bool transparent_ = false;
};

// Text of eglGetError's answer, as "EGL_BAD_MATCH (0x3009)".
std::string egl_error_text();

}  // namespace zazi
