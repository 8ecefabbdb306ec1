#pragma once
// For the windows' tests: what covers the title bar a window draws. Each hitbox of the last frame
// that lies in the title bar (its top `height` pixels) is tried at its centre and 1 px inside each
// corner: it is covered there when the hit test meets a hitbox from outside the title bar first (a
// press would reach that one instead).
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "zazi/window/frame.h"
#include "zazi/window/window.h"

namespace tovana_ai_chat::testing {

inline std::vector<std::string> covered_title_bar_hitboxes(zazi::Window& window, float height) {
  const zazi::Frame& frame = window.rendered_frame();
  auto in_bar = [&](const zazi::Hitbox& h) { return h.bounds.bottom().value <= height + 0.5f; };
  std::unordered_set<zazi::HitboxId> bar;
  for (const zazi::Hitbox& h : frame.hitboxes) {
    if (in_bar(h)) bar.insert(h.id);
  }
  std::vector<std::string> out;
  for (const zazi::Hitbox& h : frame.hitboxes) {
    if (!in_bar(h)) continue;
    const zazi::ScaledBounds b = zazi::bounds_intersect(h.bounds, h.content_mask.bounds);
    const float l = b.origin.x.value, t = b.origin.y.value, r = b.right().value, btm = b.bottom().value;
    if (r - l < 3.0f || btm - t < 3.0f) continue;
    const float points[5][2] = {{(l + r) / 2, (t + btm) / 2}, {l + 1, t + 1}, {r - 1, t + 1}, {l + 1, btm - 1}, {r - 1, btm - 1}};
    for (const auto& p : points) {
      const zazi::MouseHitTest hit = frame.hit_test({geometry::Pixels(p[0]), geometry::Pixels(p[1])});
      for (zazi::HitboxId id : hit.ids) {
        if (id == h.id) break;
        if (bar.count(id) > 0) continue;
        out.push_back("hitbox at (" + std::to_string(l) + ", " + std::to_string(t) + ") " + std::to_string(r - l) + "x" +
                      std::to_string(btm - t) + ", covered at (" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ")");
        break;
      }
    }
  }
  return out;
}

// The top of the last frame's first text that is exactly `text`; none without one.
inline std::optional<float> text_top(zazi::Window& window, const std::string& text) {
  for (const zazi::InspectedText& t : window.rendered_frame().inspected_texts) {
    std::string all;
    for (const zazi::InspectedTextRun& r : t.runs) all += r.text;
    if (all == text) return t.bounds.origin.y.value;
  }
  return std::nullopt;
}

}  // namespace tovana_ai_chat::testing
