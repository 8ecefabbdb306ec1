/*
 * Defines the FontFeatures constructors; default ones share one immutable empty list, built on
 * first use, so later ones allocate nothing and compare equal by pointer.
 */
#include "zazi/style/font_values.h"

namespace zazi {

namespace {
const std::shared_ptr<const std::vector<FontFeature>>& empty_features() {
  static const auto empty = std::make_shared<const std::vector<FontFeature>>();
  return empty;
}
}  // namespace

FontFeatures::FontFeatures() : list_(empty_features()) {}
FontFeatures::FontFeatures(std::vector<FontFeature> features)
    : list_(std::make_shared<const std::vector<FontFeature>>(std::move(features))) {}

}  // namespace zazi
