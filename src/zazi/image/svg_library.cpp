// The SVG library's and cairo's functions the program's own rasterising calls (svg_raster.cpp),
// each handing on to the library opened at the first call. The program does not link them: linked,
// they and the dozen libraries they bring (pango, pixman, gdk-pixbuf, libxml2 ...) are mapped and
// relocated before main, and every symbol lookup of the start, the GL driver's among them, walks
// past them all. The SVG helper process (zazi-svg-render) links them and does not compile this file.
#include <cairo.h>
#include <dlfcn.h>
#include <librsvg/rsvg.h>

namespace zazi {
namespace {

struct SvgLibrary {
  bool loaded = false;
  RsvgHandle* (*new_from_data)(const guint8*, gsize, GError**) = nullptr;
  gboolean (*intrinsic_size_in_pixels)(RsvgHandle*, gdouble*, gdouble*) = nullptr;
  void (*intrinsic_dimensions)(RsvgHandle*, gboolean*, RsvgLength*, gboolean*, RsvgLength*, gboolean*,
                               RsvgRectangle*) = nullptr;
  gboolean (*render_document)(RsvgHandle*, cairo_t*, const RsvgRectangle*, GError**) = nullptr;
  cairo_surface_t* (*image_surface_create_for_data)(unsigned char*, cairo_format_t, int, int, int) = nullptr;
  cairo_t* (*create)(cairo_surface_t*) = nullptr;
  void (*destroy)(cairo_t*) = nullptr;
  void (*surface_flush)(cairo_surface_t*) = nullptr;
  void (*surface_destroy)(cairo_surface_t*) = nullptr;
};

template <typename F>
bool find(void* handle, const char* name, F& slot) {
  slot = reinterpret_cast<F>(dlsym(handle, name));
  return slot != nullptr;
}

// Opened once and never closed: handles of the libraries may live until the process ends.
const SvgLibrary& svg_library() {
  static const SvgLibrary library = [] {
    SvgLibrary l;
    void* rsvg = dlopen("librsvg-2.so.2", RTLD_NOW | RTLD_LOCAL);
    void* cairo = dlopen("libcairo.so.2", RTLD_NOW | RTLD_LOCAL);
    if (rsvg == nullptr || cairo == nullptr) return l;
    const bool all = find(rsvg, "rsvg_handle_new_from_data", l.new_from_data) &&
                     find(rsvg, "rsvg_handle_get_intrinsic_size_in_pixels", l.intrinsic_size_in_pixels) &&
                     find(rsvg, "rsvg_handle_get_intrinsic_dimensions", l.intrinsic_dimensions) &&
                     find(rsvg, "rsvg_handle_render_document", l.render_document) &&
                     find(cairo, "cairo_image_surface_create_for_data", l.image_surface_create_for_data) &&
                     find(cairo, "cairo_create", l.create) && find(cairo, "cairo_destroy", l.destroy) &&
                     find(cairo, "cairo_surface_flush", l.surface_flush) &&
                     find(cairo, "cairo_surface_destroy", l.surface_destroy);
    // Without one of them, none: the first call's error says so and nothing is drawn.
    if (!all) return SvgLibrary{};
    l.loaded = true;
    return l;
  }();
  return library;
}

}  // namespace
}  // namespace zazi

using zazi::svg_library;

extern "C" {

RsvgHandle* rsvg_handle_new_from_data(const guint8* data, gsize data_len, GError** error) {
  if (!svg_library().loaded) {
    g_set_error_literal(error, g_quark_from_static_string("zazi-svg-library"), 0, "the SVG library could not be loaded");
    return nullptr;
  }
  return svg_library().new_from_data(data, data_len, error);
}

// Every other call takes a handle made above, which only a loaded library gives.
gboolean rsvg_handle_get_intrinsic_size_in_pixels(RsvgHandle* handle, gdouble* out_width, gdouble* out_height) {
  return svg_library().intrinsic_size_in_pixels(handle, out_width, out_height);
}
void rsvg_handle_get_intrinsic_dimensions(RsvgHandle* handle, gboolean* out_has_width, RsvgLength* out_width,
                                          gboolean* out_has_height, RsvgLength* out_height, gboolean* out_has_viewbox,
                                          RsvgRectangle* out_viewbox) {
  svg_library().intrinsic_dimensions(handle, out_has_width, out_width, out_has_height, out_height, out_has_viewbox,
                                     out_viewbox);
}
gboolean rsvg_handle_render_document(RsvgHandle* handle, cairo_t* cr, const RsvgRectangle* viewport, GError** error) {
  return svg_library().render_document(handle, cr, viewport, error);
}

cairo_surface_t* cairo_image_surface_create_for_data(unsigned char* data, cairo_format_t format, int width, int height,
                                                     int stride) {
  return svg_library().image_surface_create_for_data(data, format, width, height, stride);
}
cairo_t* cairo_create(cairo_surface_t* target) { return svg_library().create(target); }
void cairo_destroy(cairo_t* cr) { svg_library().destroy(cr); }
void cairo_surface_flush(cairo_surface_t* surface) { svg_library().surface_flush(surface); }
void cairo_surface_destroy(cairo_surface_t* surface) { svg_library().surface_destroy(surface); }

}  // extern "C"
