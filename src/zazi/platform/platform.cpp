#include "zazi/platform/platform.h"

#include "xstd/fatal.h"

namespace zazi {

void Platform::reserved_unimplemented_1() { xstd::fatal("not implemented"); }
void Platform::reserved_unimplemented_2() { xstd::fatal("not implemented"); }

Task<tl::expected<std::vector<std::string>, Error>> Platform::screen_capture_sources() {
  return Task<tl::expected<std::vector<std::string>, Error>>::ready(
      tl::unexpected(Error("zadi was compiled without the screen-capture feature")));
}

Task<tl::expected<void, Error>> Platform::register_url_scheme(std::string_view) {
  return Task<tl::expected<void, Error>>::ready(tl::unexpected(Error("register_url_scheme unimplemented")));
}

}  // namespace zazi
