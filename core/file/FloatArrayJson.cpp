/*
 * Prints float arrays outside the JSON library and puts them into the document after it is dumped.
 * While the document is built, each array's text goes into a FloatTexts and a short placeholder
 * string takes its place; the splice then swaps the placeholders for the texts. A placeholder
 * holds only an index, so the same FloatTexts, with its marker and order unchanged, must serve
 * from the first array to the splice.
 */
#include "file/FloatArrayJson.h"

#include "file/GroomFileError.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstring>

namespace velloran {

namespace {

// Begins with the opening quote so that the splice removes the quotes too and leaves an array, not
// a string.
std::string placeholderPrefix(const FloatTexts& texts) { return "\"" + texts.marker; }

} // namespace

void appendFloatText(std::string& out, float value) {
    // -0.0f equals 0.0f, so the sign bit decides. to_chars would print "-0", which a JSON reader
    // can take for the integer 0, losing the sign.
    if (value == 0.0f && std::signbit(value)) {
        out += "-0.0";
        return;
    }
    char buffer[64];
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    double readBack = 0.0;
    std::from_chars(buffer, end, readBack);
    // tupleElement reads a number as a double and then narrows it; this test makes the same two
    // roundings.
    if (static_cast<float>(readBack) != value)
        end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value)).ptr;
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

void appendFloatArray(std::string& out, const float* values, std::size_t count,
                      const std::string& name) {
    out.reserve(out.size() + 10 * count + 2);
    out += '[';
    for (std::size_t i = 0; i < count; ++i) {
        // JSON has no spelling for NaN or infinity. The throw leaves `out` half written, so
        // floatArrayJson prints into a local string and `texts` stays as it was.
        if (!std::isfinite(values[i]))
            throw GroomFileError("groom file: '" + name + "' holds a non-finite value at index " +
                                 std::to_string(i));
        if (i > 0)
            out += ',';
        appendFloatText(out, values[i]);
    }
    out += ']';
}

nlohmann::json placeholderFor(FloatTexts& texts, std::string text) {
    texts.texts.push_back(std::move(text));
    return texts.marker + std::to_string(texts.texts.size() - 1) + "@";
}

nlohmann::json floatArrayJson(FloatTexts& texts, const float* values, std::size_t count,
                              const std::string& name) {
    std::string text;
    appendFloatArray(text, values, count, name);
    return placeholderFor(texts, std::move(text));
}

std::string spliceFloatArrays(const FloatTexts& texts, const std::string& dumped) {
    const std::string prefix = placeholderPrefix(texts);
    std::string out;
    out.reserve(dumped.size());
    std::size_t from = 0;
    while (true) {
        const std::size_t at = dumped.find(prefix, from);
        // When nothing was found this sum wraps around, but it is then not used.
        const std::size_t digits = at + prefix.size();
        const std::size_t close =
            at == std::string::npos ? std::string::npos : dumped.find("@\"", digits);
        std::size_t index = 0;
        const bool found =
            close != std::string::npos &&
            std::from_chars(dumped.data() + digits, dumped.data() + close, index).ptr ==
                dumped.data() + close &&
            index < texts.texts.size();
        if (!found) {
            out.append(dumped, from, std::string::npos);
            return out;
        }
        out.append(dumped, from, at - from);
        out += texts.texts[index];
        from = close + 2;
    }
}

std::size_t countPlaceholders(const FloatTexts& texts, const std::string& dumped) {
    const std::string prefix = placeholderPrefix(texts);
    std::size_t count = 0;
    // Matches the prefix alone, without looking at the index or the closing mark.
    for (std::size_t at = dumped.find(prefix); at != std::string::npos;
         at = dumped.find(prefix, at + prefix.size()))
        ++count;
    return count;
}

} // namespace velloran
