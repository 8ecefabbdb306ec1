// The SVG library's and cairo's functions the program's own rasterising calls (svg_raster.cpp),
// each handing on to the library opened at the first call (xstd/lazy_library.h). The program does
// not link them: linked, they and the dozen libraries they bring (pango, pixman, gdk-pixbuf,
// libxml2 ...) are mapped and relocated before main, and every symbol lookup of the start, the GL
// driver's among them, walks past them all. The SVG helper process (zazi-svg-render) links them
// and does not compile this file.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include "xstd/lazy_library.h"

namespace zazi {
namespace {

xstd::LazyLibrary& rsvg() {
  static xstd::LazyLibrary library("librsvg-2.so.2");
  return library;
}

xstd::LazyLibrary& cairo() {
  static xstd::LazyLibrary library("libcairo.so.2");
  return library;
}

}  // namespace
}  // namespace zazi

using zazi::cairo;
using zazi::rsvg;

extern "C" {

RsvgHandle* rsvg_handle_new_from_data(const guint8* data, gsize data_len, GError** error) {
  if (!rsvg().available() || !cairo().available()) {
    g_set_error_literal(error, g_quark_from_static_string("zazi-svg-library"), 0, "the SVG library could not be loaded");
    return nullptr;
  }
  return XSTD_LAZY_CALL(rsvg(), rsvg_handle_new_from_data)(data, data_len, error);
}

// Every other call takes a handle made above, which only loaded libraries give.
gboolean rsvg_handle_get_intrinsic_size_in_pixels(RsvgHandle* handle, gdouble* out_width, gdouble* out_height) {
  return XSTD_LAZY_CALL(rsvg(), rsvg_handle_get_intrinsic_size_in_pixels)(handle, out_width, out_height);
}
void rsvg_handle_get_intrinsic_dimensions(RsvgHandle* handle, gboolean* out_has_width, RsvgLength* out_width,
                                          gboolean* out_has_height, RsvgLength* out_height, gboolean* out_has_viewbox,
                                          RsvgRectangle* out_viewbox) {
  XSTD_LAZY_CALL(rsvg(), rsvg_handle_get_intrinsic_dimensions)(handle, out_has_width, out_width, out_has_height,
                                                               out_height, out_has_viewbox, out_viewbox);
}
gboolean rsvg_handle_render_document(RsvgHandle* handle, cairo_t* cr, const RsvgRectangle* viewport, GError** error) {
  return XSTD_LAZY_CALL(rsvg(), rsvg_handle_render_document)(handle, cr, viewport, error);
}

cairo_surface_t* cairo_image_surface_create_for_data(unsigned char* data, cairo_format_t format, int width, int height,
                                                     int stride) {
  return XSTD_LAZY_CALL(cairo(), cairo_image_surface_create_for_data)(data, format, width, height, stride);
}
cairo_t* cairo_create(cairo_surface_t* target) { return XSTD_LAZY_CALL(cairo(), cairo_create)(target); }
void cairo_destroy(cairo_t* cr) { XSTD_LAZY_CALL(cairo(), cairo_destroy)(cr); }
void cairo_surface_flush(cairo_surface_t* surface) { XSTD_LAZY_CALL(cairo(), cairo_surface_flush)(surface); }
void cairo_surface_destroy(cairo_surface_t* surface) { XSTD_LAZY_CALL(cairo(), cairo_surface_destroy)(surface); }

}  // extern "C"
