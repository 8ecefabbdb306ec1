#include "zazi/renderer/egl_context.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "xstd/str.h"

namespace zazi {
namespace {

// Mesa's software rasteriser starts a thread per core and wakes every one of them for each frame.
// A window's frames keep most of their pixels and draw a strip or a caret, which two threads
// rasterise for less CPU than four; on a busy machine each more thread is one more that waits for
// a core while the frame's read-back waits for all of them (more frames over their budget). Set
// before main (no other thread can read the environment yet), and only where the user has not chosen.
const bool g_rasteriser_threads = [] {
  if (std::thread::hardware_concurrency() > 2) setenv("LP_NUM_THREADS", "2", 0);
  return true;
}();

// eglTerminate drops every context of a display, so one EGLDisplay stays initialised while any
// context of this process uses it.
std::mutex g_displays_mutex;
std::map<EGLDisplay, int>& display_users() {
  static std::map<EGLDisplay, int> users;
  return users;
}

// The GL driver that an initialised display loaded stays loaded for the life of the process. The
// driver keeps one-time state in its own memory, which is lost (never freed) each time the last
// display is terminated and the driver unloaded, and loading it again costs as much as the first time.
// The walk only collects the paths: it holds a loader lock that dlopen takes the other way round,
// so a dlopen inside it deadlocks with a library opened on another thread meanwhile.
void keep_loaded_gl_drivers() {
  std::vector<std::string> drivers;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        const char* name = info->dlpi_name;
        if (name == nullptr || *name == '\0') return 0;
        if (std::strstr(name, "/dri/") != nullptr || std::strstr(name, "libgallium") != nullptr) {
          static_cast<std::vector<std::string>*>(data)->emplace_back(name);
        }
        return 0;
      },
      &drivers);
  // Takes a reference that is never given back; RTLD_NOLOAD loads nothing new.
  for (const std::string& name : drivers) dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

tl::expected<void, Error> acquire_display(EGLDisplay display) {
  std::lock_guard lock(g_displays_mutex);
  int& users = display_users()[display];
  if (users == 0) {
    EGLint major = 0;
    EGLint minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
      display_users().erase(display);
      return tl::unexpected(Error(egl_error_text()).context("Initialising the EGL display"));
    }
    keep_loaded_gl_drivers();
  }
  ++users;
  return {};
}

// The surfaceless display stays initialised for the life of the process (re-initialising it for every
// offscreen target costs a driver load); an X11 display is terminated with its last context, before
// its connection can close.
void release_display(EGLDisplay display, bool keep) {
  std::lock_guard lock(g_displays_mutex);
  auto it = display_users().find(display);
  if (it == display_users().end()) return;
  if (--it->second == 0 && !keep) {
    eglTerminate(display);
    display_users().erase(it);
  }
}

bool has_extension(const char* list, const char* name) {
  if (list == nullptr) return false;
  std::size_t length = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length) {
    bool starts = p == list || p[-1] == ' ';
    bool ends = p[length] == ' ' || p[length] == '\0';
    if (starts && ends) return true;
  }
  return false;
}

EGLDisplay platform_display(EGLenum platform, void* native) {
  auto get = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (get == nullptr) return EGL_NO_DISPLAY;
  return get(platform, native, nullptr);
}

// A 3.3 core context, robust when the driver allows it. A context that shares `share`'s objects
// must ask for the same reset strategy as it (`*robust` in, then): the driver refuses a mismatch.
EGLContext create_gl_context(EGLDisplay display, EGLConfig config, bool* robust, EGLContext share = EGL_NO_CONTEXT) {
  const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
  const bool try_robust = share == EGL_NO_CONTEXT ? has_extension(extensions, "EGL_EXT_create_context_robustness") : *robust;
  if (try_robust) {
    const EGLint robust_attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                        3,
                                        EGL_CONTEXT_MINOR_VERSION,
                                        3,
                                        EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                        EGL_CONTEXT_OPENGL_ROBUST_ACCESS,
                                        EGL_TRUE,
                                        EGL_CONTEXT_OPENGL_RESET_NOTIFICATION_STRATEGY,
                                        EGL_LOSE_CONTEXT_ON_RESET,
                                        EGL_NONE};
    EGLContext context = eglCreateContext(display, config, share, robust_attributes);
    if (context != EGL_NO_CONTEXT || share != EGL_NO_CONTEXT) {
      *robust = context != EGL_NO_CONTEXT;
      return context;
    }
  }
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
  *robust = false;
  return eglCreateContext(display, config, share, attributes);
}

}  // namespace

std::string egl_error_text() {
  EGLint error = eglGetError();
  const char* name = "EGL error";
  switch (error) {
    case EGL_SUCCESS: name = "EGL_SUCCESS"; break;
    case EGL_NOT_INITIALIZED: name = "EGL_NOT_INITIALIZED"; break;
    case EGL_BAD_ACCESS: name = "EGL_BAD_ACCESS"; break;
    case EGL_BAD_ALLOC: name = "EGL_BAD_ALLOC"; break;
    case EGL_BAD_ATTRIBUTE: name = "EGL_BAD_ATTRIBUTE"; break;
    case EGL_BAD_CONFIG: name = "EGL_BAD_CONFIG"; break;
    case EGL_BAD_CONTEXT: name = "EGL_BAD_CONTEXT"; break;
    case EGL_BAD_CURRENT_SURFACE: name = "EGL_BAD_CURRENT_SURFACE"; break;
    case EGL_BAD_DISPLAY: name = "EGL_BAD_DISPLAY"; break;
    case EGL_BAD_MATCH: name = "EGL_BAD_MATCH"; break;
    case EGL_BAD_NATIVE_PIXMAP: name = "EGL_BAD_NATIVE_PIXMAP"; break;
    case EGL_BAD_NATIVE_WINDOW: name = "EGL_BAD_NATIVE_WINDOW"; break;
    case EGL_BAD_PARAMETER: name = "EGL_BAD_PARAMETER"; break;
    case EGL_BAD_SURFACE: name = "EGL_BAD_SURFACE"; break;
    case EGL_CONTEXT_LOST: name = "EGL_CONTEXT_LOST"; break;
    default: break;
  }
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%04x", static_cast<unsigned>(error));
  return xstd::str(name, " (", hex, ")");
}

tl::expected<std::unique_ptr<EglContext>, Error> EglContext::create_surfaceless() {
  std::unique_ptr<EglContext> self(new EglContext());
  const char* client_extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (has_extension(client_extensions, "EGL_MESA_platform_surfaceless")) {
    self->display_ = platform_display(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY);
  }
  if (self->display_ == EGL_NO_DISPLAY) self->display_ = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (self->display_ == EGL_NO_DISPLAY) return tl::unexpected(Error("no EGL display is available"));
  if (auto ok = acquire_display(self->display_); !ok) {
    self->display_ = EGL_NO_DISPLAY;
    return tl::unexpected(ok.error());
  }
  if (!eglBindAPI(EGL_OPENGL_API)) return tl::unexpected(Error(egl_error_text()).context("Binding the OpenGL API"));
  EGLConfig config = EGL_NO_CONFIG_KHR;
  const char* extensions = eglQueryString(self->display_, EGL_EXTENSIONS);
  if (!has_extension(extensions, "EGL_KHR_surfaceless_context")) {
    return tl::unexpected(Error("the EGL display cannot make a context current without a surface"));
  }
  if (!has_extension(extensions, "EGL_KHR_no_config_context") &&
      !has_extension(extensions, "EGL_MESA_configless_context")) {
    const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(self->display_, wanted, &config, 1, &count) || count == 0) {
      return tl::unexpected(Error("no EGL config renders OpenGL"));
    }
  }
  self->context_ = create_gl_context(self->display_, config, &self->reset_notification_);
  if (self->context_ == EGL_NO_CONTEXT) {
    return tl::unexpected(Error(egl_error_text()).context("Creating an OpenGL 3.3 core context"));
  }
  if (auto ok = self->make_current(); !ok) return tl::unexpected(ok.error());
  return self;
}

tl::expected<std::unique_ptr<EglContext>, Error> EglContext::create_for_x11_window(Display* x_display,
                                                                               unsigned long window,
                                                                               bool transparent) {
  XWindowAttributes window_attributes{};
  VisualID visual_id = 0;
  if (XGetWindowAttributes(x_display, window, &window_attributes) != 0 && window_attributes.visual != nullptr) {
    visual_id = XVisualIDFromVisual(window_attributes.visual);
  }
  auto self = create_for_x11_visual(x_display, visual_id, transparent);
  if (!self) return self;
  if (auto ok = (*self)->attach_x11_window(window); !ok) return tl::unexpected(ok.error());
  return self;
}

tl::expected<std::unique_ptr<EglContext>, Error> EglContext::create_for_x11_visual(Display* x_display,
                                                                               unsigned long visual_id,
                                                                               bool transparent) {
  std::unique_ptr<EglContext> self(new EglContext());
  self->x11_ = true;
  self->x_display_ = x_display;
  self->visual_id_ = visual_id;
  self->transparent_ = transparent;
  self->display_ = platform_display(EGL_PLATFORM_X11_KHR, x_display);
  if (self->display_ == EGL_NO_DISPLAY) self->display_ = eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(x_display));
  if (self->display_ == EGL_NO_DISPLAY) return tl::unexpected(Error("no EGL display for the X11 connection"));
  if (auto ok = acquire_display(self->display_); !ok) {
    self->display_ = EGL_NO_DISPLAY;
    return tl::unexpected(ok.error());
  }
  if (!eglBindAPI(EGL_OPENGL_API)) return tl::unexpected(Error(egl_error_text()).context("Binding the OpenGL API"));

  const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_RED_SIZE, 8,
                           EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, transparent ? 8 : 0, EGL_NONE};
  EGLint count = 0;
  eglChooseConfig(self->display_, wanted, nullptr, 0, &count);
  std::vector<EGLConfig> configs(static_cast<std::size_t>(count));
  if (count == 0 || !eglChooseConfig(self->display_, wanted, configs.data(), count, &count) || count == 0) {
    return tl::unexpected(Error("no EGL config draws 8-bit RGB into X11 windows"));
  }
  // Frames are drawn on a texture and copied onto the surface, which a multisampled surface does
  // not take: configs without sample buffers go first.
  std::stable_partition(configs.begin(), configs.end(), [&](EGLConfig config) {
    EGLint sample_buffers = 0;
    eglGetConfigAttrib(self->display_, config, EGL_SAMPLE_BUFFERS, &sample_buffers);
    return sample_buffers == 0;
  });
  EGLConfig chosen = configs[0];
  for (EGLConfig config : configs) {
    EGLint native = 0;
    eglGetConfigAttrib(self->display_, config, EGL_NATIVE_VISUAL_ID, &native);
    if (visual_id != 0 && static_cast<VisualID>(native) == visual_id) {
      chosen = config;
      break;
    }
  }
  self->config_ = chosen;
  self->context_ = create_gl_context(self->display_, chosen, &self->reset_notification_);
  if (self->context_ == EGL_NO_CONTEXT) {
    return tl::unexpected(Error(egl_error_text()).context("Creating an OpenGL 3.3 core context"));
  }
  return self;
}

tl::expected<std::unique_ptr<EglContext>, Error> EglContext::create_shared() const {
  std::unique_ptr<EglContext> other(new EglContext());
  if (auto ok = acquire_display(display_); !ok) return tl::unexpected(ok.error());
  other->display_ = display_;
  other->config_ = config_;
  other->x11_ = x11_;
  other->x_display_ = x_display_;
  other->visual_id_ = visual_id_;
  other->transparent_ = transparent_;
  other->reset_notification_ = reset_notification_;
  if (!eglBindAPI(EGL_OPENGL_API)) return tl::unexpected(Error(egl_error_text()).context("Binding the OpenGL API"));
  other->context_ = create_gl_context(display_, config_, &other->reset_notification_, context_);
  if (other->context_ == EGL_NO_CONTEXT) {
    return tl::unexpected(Error(egl_error_text()).context("Creating a context that shares objects"));
  }
  return other;
}

tl::expected<void, Error> EglContext::attach_x11_window(unsigned long window) {
  EGLNativeWindowType native_window = window;
  surface_ = eglCreateWindowSurface(display_, config_, native_window, nullptr);
  if (surface_ == EGL_NO_SURFACE) {
    return tl::unexpected(Error(egl_error_text()).context("Creating the EGL window surface"));
  }
  if (auto ok = make_current(); !ok) return ok;
  // Pacing comes from the frame pacing thread; presenting never waits for a vertical blank.
  eglSwapInterval(display_, 0);
  // A frame changes a little of the window: the present copies and hands over only that where the
  // driver says what the back buffer holds, or keeps it across presents.
  const char* extensions = eglQueryString(display_, EGL_EXTENSIONS);
  partial_update_ = has_extension(extensions, "EGL_KHR_partial_update");
  buffer_age_ = partial_update_ || has_extension(extensions, "EGL_EXT_buffer_age");
  if (partial_update_) {
    set_damage_region_ = reinterpret_cast<PFNEGLSETDAMAGEREGIONKHRPROC>(eglGetProcAddress("eglSetDamageRegionKHR"));
  }
  if (has_extension(extensions, "EGL_KHR_swap_buffers_with_damage")) {
    swap_with_damage_ =
        reinterpret_cast<PFNEGLSWAPBUFFERSWITHDAMAGEKHRPROC>(eglGetProcAddress("eglSwapBuffersWithDamageKHR"));
  } else if (has_extension(extensions, "EGL_EXT_swap_buffers_with_damage")) {
    swap_with_damage_ =
        reinterpret_cast<PFNEGLSWAPBUFFERSWITHDAMAGEKHRPROC>(eglGetProcAddress("eglSwapBuffersWithDamageEXT"));
  }
  if (!buffer_age_) {
    EGLint surface_type = 0;
    eglGetConfigAttrib(display_, config_, EGL_SURFACE_TYPE, &surface_type);
    EGLint behaviour = 0;
    preserved_ = (surface_type & EGL_SWAP_BEHAVIOR_PRESERVED_BIT) != 0 &&
                 eglSurfaceAttrib(display_, surface_, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED) &&
                 eglQuerySurface(display_, surface_, EGL_SWAP_BEHAVIOR, &behaviour) && behaviour == EGL_BUFFER_PRESERVED;
    (void)eglGetError();  // a refused attribute leaves its error behind
  }
  return {};
}

int EglContext::back_buffer_age() const {
  if (surface_ == EGL_NO_SURFACE) return 0;
  if (buffer_age_) {
    EGLint age = 0;
    if (!eglQuerySurface(display_, surface_, EGL_BUFFER_AGE_EXT, &age)) {
      (void)eglGetError();
      return 0;
    }
    return age;
  }
  return preserved_ ? 1 : 0;
}

void EglContext::set_damage_region(std::span<const SurfaceRect> region) {
  if (set_damage_region_ == nullptr || surface_ == EGL_NO_SURFACE || region.empty()) return;
  static_assert(sizeof(SurfaceRect) == 4 * sizeof(EGLint));
  auto* rects = const_cast<EGLint*>(reinterpret_cast<const EGLint*>(region.data()));
  if (!set_damage_region_(display_, surface_, rects, static_cast<EGLint>(region.size()))) (void)eglGetError();
}

void EglContext::release_current() {
  if (eglGetCurrentContext() == context_) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

EglContext::~EglContext() {
  if (display_ == EGL_NO_DISPLAY) return;
  if (eglGetCurrentContext() == context_) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (surface_ != EGL_NO_SURFACE) eglDestroySurface(display_, surface_);
  if (context_ != EGL_NO_CONTEXT) eglDestroyContext(display_, context_);
  release_display(display_, !x11_);
}

tl::expected<void, Error> EglContext::make_current() {
  if (eglGetCurrentContext() == context_ && eglGetCurrentSurface(EGL_DRAW) == surface_) return {};
  if (!eglMakeCurrent(display_, surface_, surface_, context_)) {
    return tl::unexpected(Error(egl_error_text()).context("Making the OpenGL context current"));
  }
  return {};
}

tl::expected<void, Error> EglContext::swap_buffers() { return swap_buffers({}); }

tl::expected<void, Error> EglContext::swap_buffers(std::span<const SurfaceRect> damage) {
  if (surface_ == EGL_NO_SURFACE) return {};
  bool swapped = false;
  if (swap_with_damage_ != nullptr && !damage.empty()) {
    static_assert(sizeof(SurfaceRect) == 4 * sizeof(EGLint));
    swapped = swap_with_damage_(display_, surface_, reinterpret_cast<const EGLint*>(damage.data()),
                                static_cast<EGLint>(damage.size()));
  } else {
    swapped = eglSwapBuffers(display_, surface_);
  }
  if (!swapped) return tl::unexpected(Error(egl_error_text()));
  return {};
}

std::string EglContext::client_apis() const {
  const char* apis = eglQueryString(display_, EGL_CLIENT_APIS);
  return apis != nullptr ? apis : "";
}

std::string EglContext::egl_version() const {
  const char* version = eglQueryString(display_, EGL_VERSION);
  return version != nullptr ? version : "";
}

}  // namespace zazi
