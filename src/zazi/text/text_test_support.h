#pragma once
// For tests: the Linux text system with every embedded font added, made once per test binary.
#include <memory>

#include "xstd/fatal.h"
#include "zazi/text/embedded_fonts.h"
#include "zazi/text/platform_text_system.h"

namespace zazi {

inline std::shared_ptr<PlatformTextSystem> test_text_system() {
  static std::shared_ptr<PlatformTextSystem> system = [] {
    auto created = linux_text_system_new();
    if (!created) xstd::fatal(created.error().message());
    if (auto added = (*created)->add_fonts(embedded_font_data("fonts/")); !added) xstd::fatal(added.error().message());
    return *created;
  }();
  return system;
}

// A run of the whole text in IBM Plex Mono at 10 px (6 px per character), 14 px lines.
template <class Run>
Run mono_test_run(FontId mono, std::size_t len) {
  Run r;
  r.len = len;
  r.font_id = mono;
  r.font_size = geometry::px(10);
  r.line_height = geometry::px(14);
  return r;
}

}  // namespace zazi
