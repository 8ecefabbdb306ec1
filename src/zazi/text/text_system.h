#pragma once
// The one shared text system of the application: font lookups through the platform, cached for the
// life of the process (failures included), with a fixed stack of fallback families, and the font
// metrics cache that painting reads.
#include <memory>
#include <optional>
#include <shared_mutex>
#include <unordered_map>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

#include "zazi/future/error.h"
#include "zazi/text/platform_text_system.h"

namespace zazi {

class TextSystem {
 public:
  explicit TextSystem(std::shared_ptr<PlatformTextSystem> platform);

  // The platform's text system (line layout and rasterisation go to it directly).
  const std::shared_ptr<PlatformTextSystem>& platform() const { return platform_; }

  // Hands font files to the platform; its result unchanged.
  tl::expected<void, Error> add_fonts(std::vector<FontData> fonts);
  // Cached lookup; a failed lookup is cached as its text and answered without asking again.
  tl::expected<FontId, Error> font_id(const Font& font);
  // The font, else the first of the fallback stack that resolves; fatal when none does.
  FontId resolve_font(const Font& font);
  const std::vector<Font>& fallback_stack() const { return fallback_stack_; }

  // A font looked up earlier that resolved to `font_id` (test tools: which weight a stretch asked for).
  std::optional<Font> font_for_id(FontId font_id);
  FontMetrics font_metrics(FontId font_id);
  // The font's bounding box scaled from design units to font_size.
  geometry::Bounds<Pixels> font_bounding_box(FontId font_id, Pixels font_size);

 private:
  std::shared_ptr<PlatformTextSystem> platform_;
  std::vector<Font> fallback_stack_;
  std::shared_mutex font_ids_lock_;
  std::unordered_map<Font, std::variant<FontId, std::string>> font_ids_;
  std::shared_mutex metrics_lock_;
  std::unordered_map<FontId, FontMetrics> metrics_;
};

}  // namespace zazi
