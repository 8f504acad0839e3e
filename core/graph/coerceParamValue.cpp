/*
 * Converts parameter values from one kind to another, for constant fields and for values fed into
 * a param. Both conversions go through numericValue, so doubles, integers and bools count as
 * numbers in either, while texts and vectors do not.
 */
#include "graph/coerceParamValue.h"

#include "graph/FieldValue.h"
#include "graph/GraphError.h"
#include "graph/detail/joinTexts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace velloran {

namespace {

std::optional<double> numericValue(const ParamValue& value) {
    if (const double* number = std::get_if<double>(&value))
        return *number;
    if (const long long* integer = std::get_if<long long>(&value))
        return static_cast<double>(*integer);
    if (const bool* flag = std::get_if<bool>(&value))
        return *flag ? 1.0 : 0.0;
    return std::nullopt;
}

// Six decimals in the C locale whatever the process locale is: the message must not depend on
// it.
std::string fixedDecimal(double x) {
    // The longest fixed form of a double has a sign, 309 digits, a point and six decimals, 317
    // characters, so to_chars has room and its error code needs no check.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

} // namespace

std::shared_ptr<const FieldValue> constantFieldOf(const ParamValue* value) {
    if (value == nullptr)
        return nullptr;
    if (const auto number = numericValue(*value))
        return constantField(static_cast<float>(*number));
    return nullptr;
}

ParamValue coerceParamValue(const ParamValue& fed, const ParamSpec& spec) {
    const std::string prefix = "param '" + spec.name + "' takes " +
                               valueKindName(valueKindOf(spec.defaultValue, !spec.choices.empty()));
    const std::optional<double> number = numericValue(fed);
    // The cases are positions in the ParamValue variant: bool, integer, double, text, vector.
    // Reordering the variant means reordering them. A break leads to the throw at the end.
    switch (spec.defaultValue.index()) {
    case 0:
        // 0.5 gives false and 0.51 true; NaN gives false.
        if (number)
            return *number > 0.5;
        break;
    case 1:
        if (number) {
            constexpr double twoTo63 = 9223372036854775808.0;
            // The negated test also refuses NaN, which fails both comparisons. 2^63 itself is
            // excluded, being one more than the largest long long, and a cast beyond the range
            // would be undefined.
            if (!(*number >= -twoTo63 && *number < twoTo63))
                throw GraphError(prefix + ": " + fixedDecimal(*number) +
                                 " is out of range for an integer");
            return static_cast<long long>(std::round(*number));
        }
        break;
    case 2:
        if (number)
            return *number;
        break;
    case 3:
        if (const auto* text = std::get_if<std::string>(&fed)) {
            // A spec without choices takes any text.
            if (!spec.choices.empty() &&
                std::find(spec.choices.begin(), spec.choices.end(), *text) == spec.choices.end())
                throw GraphError(prefix + ": '" + *text + "' is not one of its choices (" +
                                 detail::joinTexts(spec.choices, ", ") + ")");
            return *text;
        }
        break;
    case 4:
        if (const auto* vector = std::get_if<Vec3f>(&fed))
            return *vector;
        if (number) {
            const auto x = static_cast<float>(*number);
            return Vec3f{x, x, x};
        }
        break;
    default:
        break;
    }
    throw GraphError(prefix + " and cannot take " + valueKindName(valueKindOf(fed, false)));
}

} // namespace velloran
