/*
 * Puts the place into the text before the base class is built, because runtime_error takes what()
 * at construction, while the bare message is kept separately.
 */
#include "expression/ExpressionError.h"

namespace velloran {

namespace {

std::string placedText(const std::string& message, std::int32_t line, std::int32_t column) {
    if (line <= 0)
        return message;
    return message + " (line " + std::to_string(line) + ", column " + std::to_string(column) + ")";
}

} // namespace

ScriptError::ScriptError(const std::string& message, std::int32_t line, std::int32_t column)
    : ExpressionError(placedText(message, line, column)), message_(message), line_(line),
      column_(column) {}

} // namespace velloran
