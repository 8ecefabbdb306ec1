#include "zazi/renderer/x11_image_present.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace zazi {

struct X11ImagePresent::Impl {
  xcb_connection_t* connection = nullptr;
  xcb_window_t window = 0;
  xcb_gcontext_t gc = 0;
  std::uint8_t depth = 0;
  std::size_t max_request_bytes = 0;
};

namespace {

// The visual of `id` on the screens of the setup; none when it is not there.
const xcb_visualtype_t* find_visual(const xcb_setup_t* setup, xcb_visualid_t id) {
  for (xcb_screen_iterator_t screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen)) {
    for (xcb_depth_iterator_t depth = xcb_screen_allowed_depths_iterator(screen.data); depth.rem; xcb_depth_next(&depth)) {
      for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(depth.data); v.rem; xcb_visualtype_next(&v)) {
        if (v.data->visual_id == id) return v.data;
      }
    }
  }
  return nullptr;
}

// Whether the server keeps pixels of `depth` in 32-bit words.
bool words_of_32_bits(const xcb_setup_t* setup, std::uint8_t depth) {
  for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
    if (f.data->depth == depth) return f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32;
  }
  return false;
}

}  // namespace

std::unique_ptr<X11ImagePresent> X11ImagePresent::create(Display* display, unsigned long window) {
  xcb_connection_t* connection = XGetXCBConnection(display);
  if (connection == nullptr) return nullptr;
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const std::uint8_t host_order =
      std::endian::native == std::endian::little ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST;
  if (setup == nullptr || setup->image_byte_order != host_order) return nullptr;
  const auto id = static_cast<xcb_window_t>(window);
  xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
  xcb_get_window_attributes_reply_t* attributes =
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr);
  std::unique_ptr<X11ImagePresent> made;
  if (geometry != nullptr && attributes != nullptr) {
    const xcb_visualtype_t* visual = find_visual(setup, attributes->visual);
    if (visual != nullptr && visual->red_mask == 0xff0000u && visual->green_mask == 0xff00u && visual->blue_mask == 0xffu &&
        words_of_32_bits(setup, geometry->depth)) {
      made.reset(new X11ImagePresent());
      made->impl_ = std::make_unique<Impl>();
      Impl& impl = *made->impl_;
      impl.connection = connection;
      impl.window = id;
      impl.depth = geometry->depth;
      impl.max_request_bytes = static_cast<std::size_t>(xcb_get_maximum_request_length(connection)) * 4;
      impl.gc = xcb_generate_id(connection);
      // A move's copy from pixels the server does not have is reported (a graphics expose), and
      // a copy that had them all says so (no expose), which the window's event handling passes by.
      const std::uint32_t exposures = 1;
      xcb_create_gc(connection, impl.gc, id, XCB_GC_GRAPHICS_EXPOSURES, &exposures);
    }
  }
  std::free(geometry);
  std::free(attributes);
  return made;
}

X11ImagePresent::~X11ImagePresent() {
  if (!impl_) return;
  xcb_free_gc(impl_->connection, impl_->gc);
  xcb_flush(impl_->connection);
}

void X11ImagePresent::put(int x, int y, int width, int height, std::span<const std::uint32_t> pixels) {
  if (width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return;
  const Impl& impl = *impl_;
  // A request holds its 24-byte header and whole rows up to the server's limit.
  constexpr std::size_t kHeader = 24;
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
  const int rows_per_request =
      static_cast<int>(std::max<std::size_t>(1, (std::max(impl.max_request_bytes, kHeader + row_bytes) - kHeader) / row_bytes));
  for (int row = 0; row < height; row += rows_per_request) {
    const int rows = std::min(rows_per_request, height - row);
    const std::uint32_t* data = pixels.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width);
    xcb_put_image(impl.connection, XCB_IMAGE_FORMAT_Z_PIXMAP, impl.window, impl.gc, static_cast<std::uint16_t>(width),
                  static_cast<std::uint16_t>(rows), static_cast<std::int16_t>(x), static_cast<std::int16_t>(y + row), 0,
                  impl.depth, static_cast<std::uint32_t>(static_cast<std::size_t>(rows) * row_bytes),
                  reinterpret_cast<const std::uint8_t*>(data));
  }
}

void X11ImagePresent::move(int x, int y, int width, int height, int dy) {
  if (width <= 0 || height <= 0) return;
  const Impl& impl = *impl_;
  xcb_copy_area(impl.connection, impl.window, impl.window, impl.gc, static_cast<std::int16_t>(x),
                static_cast<std::int16_t>(y - dy), static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height));
}

void X11ImagePresent::flush() { xcb_flush(impl_->connection); }

}  // namespace zazi
