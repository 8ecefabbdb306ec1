#pragma once
// The font values a text style carries: weight, style, OpenType features and fallback families.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace zazi {

enum class FontStyle : std::uint8_t { Normal = 0, Italic = 1, Oblique = 2 };

// CSS scale: 400 regular, 700 bold.
struct FontWeight {
  float value = 400.0f;
  static constexpr FontWeight thin() { return {100.0f}; }
  static constexpr FontWeight light() { return {300.0f}; }
  static constexpr FontWeight normal() { return {400.0f}; }
  static constexpr FontWeight medium() { return {500.0f}; }
  static constexpr FontWeight semibold() { return {600.0f}; }
  static constexpr FontWeight bold() { return {700.0f}; }
  friend bool operator==(FontWeight a, FontWeight b) { return a.value == b.value; }
};

struct FontFeature {
  std::string tag;
  std::uint32_t value = 0;
  friend bool operator==(const FontFeature&, const FontFeature&) = default;
};

// A shared list of OpenType feature settings; copies share it, the default is one shared empty list.
class FontFeatures {
 public:
  FontFeatures();
  explicit FontFeatures(std::vector<FontFeature> features);
  std::span<const FontFeature> items() const { return *list_; }
  bool empty() const { return list_->empty(); }
  friend bool operator==(const FontFeatures& a, const FontFeatures& b) {
    return a.list_ == b.list_ || *a.list_ == *b.list_;
  }

 private:
  std::shared_ptr<const std::vector<FontFeature>> list_;
};

// Family names to try, in order, for characters the font lacks.
class FontFallbacks {
 public:
  FontFallbacks() : list_(std::make_shared<const std::vector<std::string>>()) {}
  explicit FontFallbacks(std::vector<std::string> families)
      : list_(std::make_shared<const std::vector<std::string>>(std::move(families))) {}
  std::span<const std::string> families() const { return *list_; }
  friend bool operator==(const FontFallbacks& a, const FontFallbacks& b) {
    return a.list_ == b.list_ || *a.list_ == *b.list_;
  }

 private:
  std::shared_ptr<const std::vector<std::string>> list_;
};

}  // namespace zazi
