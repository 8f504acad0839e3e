#pragma once

#include "strands/Vec3f.h"

#include <array>
#include <cstdint>
#include <string>

namespace velloran {

// Number text of USD layers: locale-free, "." as the decimal point, no grouping. Each appends
// to the caller's text and keeps no state, so any number of threads may call them at once.

// The shortest text that reads back to the same float (plain notation on ties, exponent with a
// sign and at least two digits otherwise: 1e+05, 1.5e-05); NaN and infinities are written "0".
void appendFloat(std::string& text, float value);
// The shortest text that reads back to the same double; callers pass finite values.
void appendDouble(std::string& text, double value);
void appendInt(std::string& text, int32_t value);
void appendUnsigned(std::string& text, uint32_t value);
void appendInt64(std::string& text, int64_t value);
// "(x, y)", "(x, y, z)" and "(w, x, y, z)" with appendFloat for each component.
void appendFloat2(std::string& text, const std::array<float, 2>& value);
void appendFloat3(std::string& text, const Vec3f& value);
void appendQuat(std::string& text, const std::array<float, 4>& wxyz);

} // namespace velloran
