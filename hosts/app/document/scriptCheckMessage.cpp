/*
 * Turns a script check's JSON report into plain text, one error after another, and answers
 * malformed reports with an empty message instead of a throw.
 */
#include "app/document/scriptCheckMessage.h"

#include "app/document/detail/jsonMembers.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>

namespace velloran::app {
namespace {

// A report's line or column as a whole number: a boolean counts 0 or 1, a fraction is cut off,
// anything else (or a number out of range) is 0.
int64_t reportPlace(const nlohmann::json& error, const char* key) {
    const nlohmann::json* value = detail::findMember(error, key);
    if (!value)
        return 0;
    if (value->is_boolean())
        return value->get<bool>() ? 1 : 0;
    if (value->is_number_integer())
        return value->get<int64_t>();
    if (value->is_number_float()) {
        // Cut off before the range test: 12.9 gives 12. The test has to precede the cast, because
        // converting a NaN or a huge double to an integer is undefined.
        double number = std::trunc(value->get<double>());
        constexpr double limit = static_cast<double>(std::numeric_limits<int32_t>::max());
        return std::isfinite(number) && std::abs(number) <= limit ? static_cast<int64_t>(number)
                                                                  : 0;
    }
    return 0;
}

} // namespace

std::string scriptCheckMessage(const std::string& report) {
    // The false turns parse exceptions off, so text that is no JSON gives a discarded value.
    const nlohmann::json parsed = nlohmann::json::parse(report, nullptr, false);
    const nlohmann::json* errors = detail::findMember(parsed, "errors");
    std::string message;
    if (!errors || !errors->is_array())
        return message;
    for (const nlohmann::json& error : *errors) {
        // The break goes in front of an error and only once there is text, so the message neither
        // starts nor ends with an extra one.
        if (!message.empty())
            message += "\n";
        if (int64_t line = reportPlace(error, "line"); line > 0)
            message += "line " + std::to_string(line) + ", column " +
                       std::to_string(reportPlace(error, "column")) + ": ";
        message += detail::textMember(error, "message");
    }
    return message;
}

} // namespace velloran::app
