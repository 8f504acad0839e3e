#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace velloran {

// The number arrays of one document being written: each array's finished text, referred to in
// the document by a string placeholder marker + index + "@".
struct FloatTexts {
    std::string marker = "@velloran.floats:";
    std::vector<std::string> texts;
};

// Appends the shortest text that reads back as exactly this float: "-0.0" for negative zero,
// fixed or scientific notation, whichever is shorter (fixed on a tie), or the double's shortest
// text where reading the float's text as a double and rounding it would give another float.
void appendFloatText(std::string& out, float value);

// Appends the array's text "[v0,v1,...]". Throws GroomFileError
// "groom file: '<name>' holds a non-finite value at index <i>".
void appendFloatArray(std::string& out, const float* values, std::size_t count,
                      const std::string& name);

// Keeps the finished text of a JSON value in `texts` and returns its placeholder.
nlohmann::json placeholderFor(FloatTexts& texts, std::string text);

// Prints the array into `texts` and returns its placeholder as a JSON string. Throws
// GroomFileError "groom file: '<name>' holds a non-finite value at index <i>".
nlohmann::json floatArrayJson(FloatTexts& texts, const float* values, std::size_t count,
                              const std::string& name);

// The dumped document with every placeholder replaced by its array's text.
std::string spliceFloatArrays(const FloatTexts& texts, const std::string& dumped);

// How many placeholders of this marker the dumped document holds: more than the texts when a
// string of the document itself looks like one.
std::size_t countPlaceholders(const FloatTexts& texts, const std::string& dumped);

} // namespace velloran
