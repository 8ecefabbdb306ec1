/*
 * Answers font and metrics queries from two caches, each under its own reader-writer lock, and
 * turns to the platform on a miss. resolve_font goes through font_id for the wanted font and then
 * for the fallbacks in order, so failed probes are remembered too. font_for_id searches that same
 * cache by value and thus knows only fonts looked up before.
 */
#include "zazi/text/text_system.h"

#include <mutex>

#include "xstd/fatal.h"

namespace zazi {

TextSystem::TextSystem(std::shared_ptr<PlatformTextSystem> platform) : platform_(std::move(platform)) {
  auto features = font_features({});
  for (const char* family : {"Vud Plex Mono", "Helvetica", "Segoe UI", "Ubuntu", "Adwaita Sans", "Cantarell",
                             "Noto Sans", "DejaVu Sans", "Arial"}) {
    Font f = font(xstd::SharedString(std::string_view(family)));
    f.features = features;
    fallback_stack_.push_back(std::move(f));
  }
}

tl::expected<void, Error> TextSystem::add_fonts(std::vector<FontData> fonts) {
  return platform_->add_fonts(std::move(fonts));
}

tl::expected<FontId, Error> TextSystem::font_id(const Font& font) {
  {
    std::shared_lock lock(font_ids_lock_);
    if (auto it = font_ids_.find(font); it != font_ids_.end()) {
      if (const auto* id = std::get_if<FontId>(&it->second)) return *id;
      // Only the message was kept, so a repeated failure is a new Error built from that text.
      return tl::unexpected(Error(std::get<std::string>(it->second)));
    }
  }
  auto result = platform_->font_id(font);
  // No lock is held while the platform is asked. Two threads missing the same font may both ask
  // it, and the later answer replaces the earlier.
  std::unique_lock lock(font_ids_lock_);
  if (result) {
    font_ids_.insert_or_assign(font, *result);
  } else {
    font_ids_.insert_or_assign(font, result.error().message());
  }
  return result;
}

FontId TextSystem::resolve_font(const Font& font) {
  if (auto id = font_id(font)) return *id;
  for (const auto& fallback : fallback_stack_) {
    if (auto id = font_id(fallback)) return *id;
  }
  std::string families;
  for (const auto& fallback : fallback_stack_) {
    if (!families.empty()) families += ", ";
    families += fallback.family.view();
  }
  xstd::fatal("failed to resolve font '" + font.family.str() + "' or any of the fallbacks: " + families);
}

std::optional<Font> TextSystem::font_for_id(FontId font_id) {
  std::shared_lock lock(font_ids_lock_);
  for (const auto& [font, id] : font_ids_) {
    if (const FontId* resolved = std::get_if<FontId>(&id); resolved && *resolved == font_id) return font;
  }
  return std::nullopt;
}

FontMetrics TextSystem::font_metrics(FontId font_id) {
  {
    std::shared_lock lock(metrics_lock_);
    if (auto it = metrics_.find(font_id); it != metrics_.end()) return it->second;
  }
  std::unique_lock lock(metrics_lock_);
  // Another thread may have filled the entry between the two locks; inserted tells. The platform
  // is called under the exclusive lock, so readers never see the empty entry.
  auto [it, inserted] = metrics_.try_emplace(font_id);
  if (inserted) it->second = platform_->font_metrics(font_id);
  return it->second;
}

geometry::Bounds<Pixels> TextSystem::font_bounding_box(FontId font_id, Pixels font_size) {
  auto m = font_metrics(font_id);
  // Pixels per design unit: 20 px at 1000 units per em gives 0.02, so 500 units become 10 px.
  float k = font_size.value / static_cast<float>(m.units_per_em);
  return {{Pixels(m.bounding_box.origin.x * k), Pixels(m.bounding_box.origin.y * k)},
          {Pixels(m.bounding_box.size.width * k), Pixels(m.bounding_box.size.height * k)}};
}

}  // namespace zazi
