/*
 * Turns a float or double into its shortest round-trip decimal text without an exponent. The
 * public functions all go through append_float, which takes the significant digits and the decimal
 * exponent from std::to_chars and then places the point itself. The template keeps the argument's
 * own type, since widening a float first would bring out digits it does not need.
 */
#include "xstd/float_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace xstd {

namespace {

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
  // The shortest round-trip digits come from the scientific form; they are then laid out in fixed
  // notation, padded with zeros, so 1e30f reads "1000000000000000000000000000000", not its exact value.
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  // The sign is read from the text, not from a comparison with zero, so -0.0 keeps its minus.
  bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  std::size_t e_at = text.find('e');
  std::string_view mantissa = text.substr(0, e_at);
  int exponent = 0;
  // from_chars rejects a leading '+', so it is skipped, while a '-' is left for it to parse:
  // "1e+20" gives 20 and "1e-07" gives -7.
  std::from_chars(text.data() + e_at + 1 + (text[e_at + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
  char digits[32];
  std::size_t count = 0;
  for (char c : mantissa) {
    if (c != '.') digits[count++] = c;
  }
  while (count > 1 && digits[count - 1] == '0') --count;
  if (negative) out.push_back('-');
  bool whole;
  if (exponent >= 0) {
    // 280 arrives as 2.8e+02: digits "28", int_len 3, so one zero is added. 12.5 arrives as
    // 1.25e+01: digits "125", int_len 2, so the point goes after "12".
    std::size_t int_len = static_cast<std::size_t>(exponent) + 1;
    if (count <= int_len) {
      out.append(digits, count);
      out.append(int_len - count, '0');
      whole = true;
    } else {
      out.append(digits, int_len);
      out.push_back('.');
      out.append(digits + int_len, count - int_len);
      whole = false;
    }
  } else {
    whole = count == 1 && digits[0] == '0';
    if (whole) {
      out.push_back('0');
    } else {
      out.append("0.");
      // For 1e-07 this writes 7 - 1 = 6 zeros, and the digit lands in the seventh place.
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out.append(digits, count);
    }
  }
  if (dot0 && whole) out.append(".0");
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
