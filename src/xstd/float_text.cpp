#include "xstd/float_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace xstd {

namespace {

// Long enough for the fixed form of any double: 309 integer digits, or "0." with 323 zeros and
// up to 17 significant digits for the smallest subnormals.
constexpr std::size_t kBufferSize = 400;

template <class F>
void append_float(std::string& out, F value, bool dot0) {
  if (std::isnan(value)) {
    out.append("NaN");
    return;
  }
  if (std::isinf(value)) {
    out.append(value < 0 ? "-inf" : "inf");
    return;
  }
  char buffer[kBufferSize];
  auto result = std::to_chars(buffer, buffer + kBufferSize, value, std::chars_format::fixed);
  if (result.ec != std::errc()) {
    out.append("NaN");  // unreachable: the buffer fits every finite value
    return;
  }
  std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  out.append(text);
  if (dot0 && text.find('.') == std::string_view::npos) out.append(".0");
}

}  // namespace

std::string f32_text(float value) {
  std::string out;
  append_float(out, value, false);
  return out;
}

std::string f64_text(double value) {
  std::string out;
  append_float(out, value, false);
  return out;
}

std::string f32_text_dot0(float value) {
  std::string out;
  append_float(out, value, true);
  return out;
}

std::string f64_text_dot0(double value) {
  std::string out;
  append_float(out, value, true);
  return out;
}

void append_f32(std::string& out, float value, bool dot0) { append_float(out, value, dot0); }
void append_f64(std::string& out, double value, bool dot0) { append_float(out, value, dot0); }

}  // namespace xstd
