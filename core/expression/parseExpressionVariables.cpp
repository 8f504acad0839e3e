/*
 * Turns a JSON object into a flat list of named floats. parseExpressionVariables checks a member's
 * name, then tries its value as a plain number, as an object's "value" and as an array of three;
 * the readers return false on a mismatch so that the next shape can be tried. The first member
 * that fits none throws, and the list built so far is lost with it.
 */
#include "expression/parseExpressionVariables.h"

#include "expression/ExpressionError.h"

#include <nlohmann/json.hpp>

namespace velloran {

namespace {

bool isVariableName(const std::string& name) {
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (name.empty() || !(letter(name[0]) || name[0] == '_'))
        return false;
    for (char c : name)
        if (!(letter(c) || digit(c) || c == '_'))
            return false;
    return true;
}

// A JSON number, or null read as 0 so that a variable written from a non-finite number still
// loads.
bool readNumber(const nlohmann::json& value, float& out) {
    if (value.is_number()) {
        out = static_cast<float>(value.get<double>());
        return true;
    }
    if (value.is_null()) {
        out = 0.0f;
        return true;
    }
    return false;
}

// May leave out partly written when it returns false, so out counts only after true.
bool readVector(const nlohmann::json& value, float out[3]) {
    if (!value.is_array() || value.size() != 3)
        return false;
    for (std::size_t k = 0; k < 3; ++k)
        if (!readNumber(value[k], out[k]))
            return false;
    return true;
}

} // namespace

std::vector<ExpressionVariable> parseExpressionVariables(std::string_view text) {
    std::vector<ExpressionVariable> variables;
    if (text.empty())
        return variables;
    // Malformed text gives a discarded value here, not a parse exception, and so meets the same
    // throw as a non-object.
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false, false);
    if (!document.is_object())
        throw ExpressionError("variables are a JSON object of numbers and vectors");
    for (const auto& [name, value] : document.items()) {
        if (!isVariableName(name))
            throw ExpressionError("'" + name + "' is not a variable name (letters, digits and _)");
        float number = 0.0f;
        float vector[3];
        if (!value.is_object() && readNumber(value, number)) {
            variables.push_back({name, number});
        } else if (value.is_object() && value.contains("value") &&
                   readNumber(value["value"], number)) {
            variables.push_back({name, number});
        } else if (readVector(value, vector)) {
            static constexpr const char* suffixes[6] = {".x", ".r", ".y", ".g", ".z", ".b"};
            // k / 2 gives both spellings of a component one value: "tint": [1, 0.5, 0] yields 1
            // for tint.x and tint.r, 0.5 for tint.y and tint.g, 0 for tint.z and tint.b.
            for (int k = 0; k < 6; ++k)
                variables.push_back({name + suffixes[k], vector[k / 2]});
        } else {
            throw ExpressionError("$" + name + " is neither a number nor a vector of three");
        }
    }
    return variables;
}

} // namespace velloran
