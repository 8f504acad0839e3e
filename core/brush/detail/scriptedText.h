#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velloran::detail {

// The readings of the texts scripts and the command line hand the brush, made to agree with the
// application's own (Qt's QString) readings of the same UTF-8 text.

// Without the white space at both ends: the characters Unicode counts as spaces, tab, line and
// paragraph separators among them (Qt's QChar::isSpace).
std::string_view trimSpaces(std::string_view text);
// The pieces between runs of that white space, none empty.
std::vector<std::string_view> splitAtSpaces(std::string_view text);

// The whole text as a decimal number in the C locale: an optional sign, digits with at most one
// '.', an optional exponent; or "inf" (signed) or "nan" in any case. `ok` false, 0 returned, for
// anything else, and for a value too small for a double; a value too large gives infinity with
// `ok` false.
double readDouble(std::string_view text, bool& ok);
// The same read as a double, then as a float: infinity with `ok` false past the float's range,
// 0 with `ok` false for a value the float cannot tell from 0.
float readFloat(std::string_view text, bool& ok);
// The whole text as an optionally signed decimal integer of 32 bits; `ok` false, 0 returned,
// for anything else.
int32_t readInt(std::string_view text, bool& ok);

} // namespace velloran::detail
