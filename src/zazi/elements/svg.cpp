#include "zazi/elements/svg.h"

#include <cmath>
#include <mutex>
#include <string>
#include <unordered_set>

#include "xlog/log.h"
#include "zazi/elements/img_assets.h"

namespace zazi {

TransformationMatrix transformation_matrix_rotate(const TransformationMatrix& m, float radians) {
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  if (c == 1.0f && s == 0.0f) return m;
  TransformationMatrix out = m;
  const auto& r = m.rotation_scale;
  out.rotation_scale = {{{r[0][0] * c + r[0][1] * s, r[0][1] * c - r[0][0] * s},
                         {r[1][0] * c + r[1][1] * s, r[1][1] * c - r[1][0] * s}}};
  return out;
}

namespace {

// The translation grows by rotation_scale × offset.
void translate_by(TransformationMatrix& m, float x, float y) {
  if (x == 0.0f && y == 0.0f) return;
  const auto& r = m.rotation_scale;
  m.translation = {r[0][0] * x + r[0][1] * y + m.translation[0], r[1][0] * x + r[1][1] * y + m.translation[1]};
}

// A failing icon fails again on every frame it is drawn: each (path, failure) is logged the first
// time only. Past the bound every failure is logged, so memory stays small.
constexpr std::size_t kRememberedFailures = 1024;

bool first_failure(std::string_view path, const std::string& message) {
  static std::mutex mutex;
  static std::unordered_set<std::string> seen;
  std::string key = std::string(path) + '\n' + message;
  std::lock_guard lock(mutex);
  if (seen.size() >= kRememberedFailures) return !seen.contains(key);
  return seen.insert(std::move(key)).second;
}

Point<Pixels> centre_of(const Bounds<Pixels>& b) {
  return {b.origin.x + b.size.width * 0.5f, b.origin.y + b.size.height * 0.5f};
}

}  // namespace

TransformationMatrix transformation_to_matrix(const Transformation& t, Point<Pixels> centre, float scale_factor) {
  const float cx = centre.x.value * scale_factor;
  const float cy = centre.y.value * scale_factor;
  TransformationMatrix m = TransformationMatrix::unit();
  translate_by(m, cx + t.translate.x * scale_factor, cy + t.translate.y * scale_factor);
  m = transformation_matrix_rotate(m, t.rotate);
  if (t.scale.width != 1.0f || t.scale.height != 1.0f) {
    m.rotation_scale[0][0] *= t.scale.width;
    m.rotation_scale[1][0] *= t.scale.width;
    m.rotation_scale[0][1] *= t.scale.height;
    m.rotation_scale[1][1] *= t.scale.height;
  }
  translate_by(m, -cx, -cy);
  return m;
}

std::pair<LayoutId, Svg::RequestLayoutState> Svg::request_layout(const std::optional<UniqueElementId>&, Window& window,
                                                                 App& app) {
  StyleRefinement& base = interactivity.base_style;
  if (!base.size.width && !base.size.height) {
    const Length side(window.text_style().font_size.to_pixels(window.rem_size()));
    base.min_size = {side, side};
    base.max_size = {side, side};
  }
  LayoutId id = interactivity_request_layout(interactivity, window, app, [](const Style& style, Window& w) {
    return w.request_layout(style, {});
  });
  return {id, {}};
}

Svg::PrepaintState Svg::prepaint(const std::optional<UniqueElementId>&, Bounds<Pixels> bounds, RequestLayoutState&,
                                 Window& window, App& app) {
  return interactivity_prepaint(interactivity, bounds, {}, window, app,
                                [](const Style&, Point<Pixels>, const std::optional<Hitbox>&, Window&) {});
}

void Svg::paint(const std::optional<UniqueElementId>&, Bounds<Pixels> bounds, RequestLayoutState&,
                PrepaintState& hitbox, Window& window, App& app) {
  interactivity_paint(interactivity, bounds, hitbox, window, app, [&](const Style&, Window& w) {
    if (!path) return;
    const Hsla color = w.text_style().color;
    const TransformationMatrix matrix =
        transformation ? transformation_to_matrix(*transformation, centre_of(bounds), w.scale_factor())
                       : TransformationMatrix::unit();
    auto painted = w.paint_svg(bounds, *path, matrix, color, app_svg_renderer(app));
    if (!painted && first_failure(path->view(), painted.error().message()))
      xlog::log_error_at_location(__FILE__, __LINE__, painted.error().message());
  });
}

}  // namespace zazi
