#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace velloran::detail {

// The text's JSON value, the same as nlohmann::json::parse(text) gives, kinds of number
// included (a whole number without a sign unsigned, with one signed, else floating point) and
// the last of repeated keys kept, with the library's exceptions. The common text is read here
// in one pass: strings of well-formed UTF-8 with the short escapes, whole numbers of up to 18
// digits, numbers with a fraction or exponent in double's range, nesting to depth 512. Any
// other text (\u escapes, longer whole numbers, a byte order mark, bad JSON) is read again by
// the library, which gives its value or its error.
nlohmann::json parseJsonText(const std::string& text);

} // namespace velloran::detail
