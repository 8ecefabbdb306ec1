#include "zazi/renderer/x11_image_present.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <optional>

namespace zazi {

struct X11ImagePresent::Impl {
  xcb_connection_t* connection = nullptr;
  xcb_window_t window = 0;
  xcb_gcontext_t gc = 0;
  std::uint8_t depth = 0;
  std::size_t max_request_bytes = 0;
  // Memory shared with the server: the pixels go without being copied through the socket (a
  // notch's strip is a fifth of a megabyte). Given up for good when the server cannot attach it.
  bool can_share = false;
  xcb_shm_seg_t segment = 0;
  std::uint32_t* shared = nullptr;
  std::size_t shared_words = 0;
  bool put_from_shared = false;  // since the last flush
  // Asked after the last frame's puts from the shared memory: once answered, the server read them.
  std::optional<xcb_get_input_focus_cookie_t> read_fence;

  void wait_until_read() {
    if (!read_fence) return;
    std::free(xcb_get_input_focus_reply(connection, *read_fence, nullptr));
    read_fence.reset();
  }
  void drop_shared() {
    if (shared == nullptr) return;
    xcb_shm_detach(connection, segment);
    shmdt(shared);
    shared = nullptr;
    shared_words = 0;
  }
  // A segment of `words` pixels attached on both sides; false (and no more sharing) when it cannot be.
  bool share(std::size_t words) {
    const int id = shmget(IPC_PRIVATE, words * 4, IPC_CREAT | 0600);
    if (id < 0) return can_share = false;
    void* address = shmat(id, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
      shmctl(id, IPC_RMID, nullptr);
      return can_share = false;
    }
    const xcb_shm_seg_t seg = xcb_generate_id(connection);
    xcb_generic_error_t* error = xcb_request_check(connection, xcb_shm_attach_checked(connection, seg, id, 1));
    // Removed once both sides let go of it, a crash's included.
    shmctl(id, IPC_RMID, nullptr);
    if (error != nullptr) {
      std::free(error);
      shmdt(address);
      return can_share = false;
    }
    segment = seg;
    shared = static_cast<std::uint32_t*>(address);
    shared_words = words;
    return true;
  }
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
      const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection, &xcb_shm_id);
      impl.can_share = shm != nullptr && shm->present;
    }
  }
  std::free(geometry);
  std::free(attributes);
  return made;
}

X11ImagePresent::~X11ImagePresent() {
  if (!impl_) return;
  impl_->wait_until_read();
  impl_->drop_shared();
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

std::span<std::uint32_t> X11ImagePresent::shared_pixels(std::size_t words) {
  Impl& impl = *impl_;
  if (!impl.can_share || words == 0) return {};
  impl.wait_until_read();
  if (words > impl.shared_words) {
    impl.drop_shared();
    if (!impl.share(words)) return {};
  }
  return {impl.shared, words};
}

void X11ImagePresent::put_shared(int x, int y, int width, int height, std::size_t offset) {
  Impl& impl = *impl_;
  if (width <= 0 || height <= 0 || impl.shared == nullptr ||
      offset + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > impl.shared_words) {
    return;
  }
  const auto w = static_cast<std::uint16_t>(width), h = static_cast<std::uint16_t>(height);
  xcb_shm_put_image(impl.connection, impl.window, impl.gc, w, h, 0, 0, w, h, static_cast<std::int16_t>(x),
                    static_cast<std::int16_t>(y), impl.depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, impl.segment,
                    static_cast<std::uint32_t>(offset * 4));
  impl.put_from_shared = true;
}

void X11ImagePresent::move(int x, int y, int width, int height, int dy) {
  if (width <= 0 || height <= 0) return;
  const Impl& impl = *impl_;
  xcb_copy_area(impl.connection, impl.window, impl.window, impl.gc, static_cast<std::int16_t>(x),
                static_cast<std::int16_t>(y - dy), static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height));
}

void X11ImagePresent::flush() {
  Impl& impl = *impl_;
  if (impl.put_from_shared) {
    impl.read_fence = xcb_get_input_focus(impl.connection);
    impl.put_from_shared = false;
  }
  xcb_flush(impl.connection);
}

}  // namespace zazi
