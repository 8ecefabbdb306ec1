#pragma once
// Shortest round-trip decimal text of floats, always in fixed notation (never an exponent).
#include <string>

namespace xstd {

// "0.1", "280", "-0", "NaN", "inf", "-inf".
std::string f32_text(float value);
std::string f64_text(double value);
// As above, with ".0" appended to whole finite values: "280.0", "-0.0".
std::string f32_text_dot0(float value);
std::string f64_text_dot0(double value);
// Append forms for hot paths.
void append_f32(std::string& out, float value, bool dot0);
void append_f64(std::string& out, double value, bool dot0);

}  // namespace xstd
